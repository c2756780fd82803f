// KWDEMODL loads through LoadLibrary in both its forms (compiled into the
// process, and the Windows 3.x library file) and holds every resource of its
// table, with the layouts the loading program relies on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/win16/ne.h"
#include "platform/win16/windows.h"
#include "trailres/kwdemodl.h"

using namespace win16;
namespace fs = std::filesystem;

namespace {

// One row of resources.txt; fields after the kind are not kept.
struct Line {
    WORD type, id;
    DWORD size;
    std::string kind;
};

// Cuts each line at '#' and skips those without four readable fields, such as blank ones. A file
// that cannot be opened gives an empty list, which the count check in the first test turns into a
// failure.
std::vector<Line> table() {
    std::ifstream f(std::string(CLASSICS_SOURCE_DIR) + "/trailres/data/resources.txt");
    std::vector<Line> lines;
    for (std::string text; std::getline(f, text);) {
        std::istringstream in(text.substr(0, text.find('#')));
        Line l;
        if (in >> l.type >> l.id >> l.size >> l.kind) lines.push_back(l);
    }
    return lines;
}

// Kept outside the fixture because the lambdas that count the calls capture nothing. SetUp sets
// both back to 0 for each test.
int libMainCalls = 0, wepCalls = 0;

// Gives each test fresh, empty data and user directories, named by process id so that test
// processes running side by side do not share them.
struct Kwdemodl : ::testing::Test {
    fs::path base;
    void SetUp() override {
        resetForTest();
        base = fs::temp_directory_path() / ("kwdemodl_" + std::to_string(getpid()));
        fs::remove_all(base);
        fs::create_directories(base / "data");
        fs::create_directories(base / "user");
        libMainCalls = wepCalls = 0;
        // Registers the compiled form, with wrappers that count each call and then pass it on to
        // the real procedure.
        registerBuiltinLibrary({"KWDEMODL", kwdemodl_resources, kwdemodl_resources_count,
                                [](HINSTANCE h, WORD ds, WORD heap, LPSTR cmd) {
                                    ++libMainCalls;
                                    return LIBMAIN(h.value, ds, heap, cmd);
                                },
                                [](int exitType) {
                                    ++wepCalls;
                                    return WEP(exitType);
                                }});
    }
    void TearDown() override {
        resetForTest();
        fs::remove_all(base);
    }
    // Call this before LoadLibrary: the data directory decides whether a library file can be
    // found. The user directory stays the fixture's own.
    void roots(const fs::path& data) {
        setFileRoots(data.string(), (base / "user").string());
        setProgramDirectory("TAVIK");
    }
    // Returns a copy, made before the resource is freed, so it stays valid after FreeLibrary. A
    // resource that is not found gives an empty vector.
    std::vector<uint8_t> bytes(HINSTANCE lib, WORD type, WORD id) {
        HRSRC r = FindResource(lib, MAKEINTRESOURCE(id), MAKEINTRESOURCE(type));
        if (!r) return {};
        HGLOBAL g = LoadResource(lib, r);
        auto* p = static_cast<const uint8_t*>(LockResource(g));
        std::vector<uint8_t> v(p, p + SizeofResource(lib, r));
        FreeResource(g);
        return v;
    }
};

struct Control {
    int x, y, cx, cy, id;
    uint32_t style;
    int cls;
    std::string text;
};

// Reads a dialog template (Windows 3.x form) field by field.
std::vector<Control> controls(const std::vector<uint8_t>& t, std::string& caption, uint32_t& style) {
    size_t at = 0;
    // Reads 0 past the end, so a template that is too short yields zeros and empty strings, and
    // the string loop still ends.
    auto u8 = [&] { return at < t.size() ? t[at++] : 0; };
    auto u16 = [&] { return u8() | (u8() << 8); };
    auto sz = [&] {
        std::string s;
        for (uint8_t c; (c = static_cast<uint8_t>(u8())) != 0;) s += static_cast<char>(c);
        return s;
    };
    style = static_cast<uint32_t>(u16()) | (static_cast<uint32_t>(u16()) << 16);
    const int count = u8();
    // Skips the dialog's own position and size, four 16-bit values.
    at += 8;
    sz(), sz();  // no menu, no class
    caption = sz();
    std::vector<Control> list;
    for (int i = 0; i < count; ++i) {
        Control c;
        c.x = u16(), c.y = u16(), c.cx = u16(), c.cy = u16(), c.id = u16();
        c.style = static_cast<uint32_t>(u16()) | (static_cast<uint32_t>(u16()) << 16);
        // The class is read as a single byte, so this handles predefined control classes only,
        // such as 0x81 for an edit field.
        c.cls = u8();
        c.text = sz();
        // Steps over the count of extra creation data; a control that had such data would put the
        // following reads out of step.
        u8();
        list.push_back(c);
    }
    return list;
}

// Reads a signed little-endian value: bytes 2C 01 give 300, and FF FF gives -1. The caller must
// make sure that both bytes exist.
int16_t word(const std::vector<uint8_t>& b, size_t at) { return static_cast<int16_t>(b[at] | (b[at + 1] << 8)); }

}  // namespace

TEST_F(Kwdemodl, CompiledIntoTheProcess) {
    roots(base / "data");  // no library file: the compiled form is found
    HINSTANCE lib = LoadLibrary("KWDEMODL.DLL");
    // LoadLibrary reports a failure as a value below HINSTANCE_ERROR.
    ASSERT_GE(lib.value, HINSTANCE_ERROR);
    // Another case and no extension must still name the same module. This second load adds a
    // reference without running LIBMAIN again.
    EXPECT_EQ(LoadLibrary("kwdemodl"), lib);
    EXPECT_EQ(libMainCalls, 1);

    const auto lines = table();
    // The rows counted by group, 385 in all, so the compiled table checked below must hold 386.
    ASSERT_EQ(lines.size(), 1u + 8 + 26 + 260 + 37 + 1 + 18 + 34);
    for (const Line& l : lines) {
        HRSRC r = FindResource(lib, MAKEINTRESOURCE(l.id), MAKEINTRESOURCE(l.type));
        ASSERT_TRUE(r) << l.type << " " << l.id;
        EXPECT_EQ(SizeofResource(lib, r), l.size) << l.type << " " << l.id;
    }
    EXPECT_EQ(kwdemodl_resources_count, lines.size() + 1);  // and the one cursor image

    char text[600];
    // Strings are stored in blocks of 16, and 209 and 212 are slots 1 and 4 of the block for 208
    // to 223. The empty slot must read as length 0 although its block exists.
    EXPECT_EQ(LoadString(lib, 212, text, sizeof text), 0);  // the empty +4 slot of landmark 0
    EXPECT_STREQ(text, "");
    EXPECT_GT(LoadString(lib, 1597, text, sizeof text), 0);
    EXPECT_NE(std::strstr(text, "money to pay for all those things you're trying to buy.  You'll"), nullptr);
    EXPECT_GT(LoadString(lib, 209, text, sizeof text), 0);
    EXPECT_STREQ(text, "land1.wav");
    // String 2000 + k is a topic's title and must appear inside text 22100 + k, which ties the two
    // tables together. The last text is 22172, so 22173 must not be found.
    for (int k = 0; k < 73; ++k) {
        EXPECT_GT(LoadString(lib, static_cast<UINT>(2000 + k), text, sizeof text), 0) << k;
        auto topic = bytes(lib, RT_RCDATA, static_cast<WORD>(22100 + k));
        ASSERT_FALSE(topic.empty()) << k;
        EXPECT_EQ(topic.back(), 0);
        EXPECT_NE(std::string(topic.begin(), topic.end()).find(text), std::string::npos) << k;
        EXPECT_LE(topic.size(), 518u);
    }
    EXPECT_FALSE(FindResource(lib, MAKEINTRESOURCE(22173), MAKEINTRESOURCE(RT_RCDATA)));

    // Two loads need two frees, and WEP may run only at the second, when the last reference goes.
    FreeLibrary(lib);
    EXPECT_EQ(wepCalls, 0);
    FreeLibrary(lib);
    EXPECT_EQ(wepCalls, 1);
}

TEST_F(Kwdemodl, StoreDialogPutsItsControlsWhereTheyBelong) {
    roots(base / "data");
    HINSTANCE lib = LoadLibrary("KWDEMODL");
    std::string caption;
    uint32_t style = 0;
    auto list = controls(bytes(lib, RT_DIALOG, 215), caption, style);
    EXPECT_EQ(style, 0x50000000u);  // child pane, visible
    EXPECT_EQ(caption, "");
    // Looks controls up by id, whatever their order in the template. Two controls with one id
    // would merge here, so the count below is taken from the list.
    std::map<int, Control> byId;
    for (const Control& c : list) byId[c.id] = c;
    // The title and five headings, a grid of 7 rows by 5 columns, four fields below it and three
    // buttons: 48 controls.
    ASSERT_EQ(list.size(), 6u + 35 + 4 + 3);

    // A failed ASSERT inside a lambda leaves only the lambda, so a missing control is reported and
    // the remaining checks still run.
    auto at = [&](int id, int x, int y, int cx, int cy) {
        ASSERT_TRUE(byId.count(id)) << id;
        const Control& c = byId[id];
        EXPECT_EQ(std::vector<int>({c.x, c.y, c.cx, c.cy}), std::vector<int>({x, y, cx, cy})) << id;
    };
    at(1500, 84, 42, 160, 10);
    EXPECT_EQ(byId[1500].text, "Bram's General Store");
    const int heads[5][3] = {{1520, 84, 18}, {1521, 102, 18}, {1522, 120, 82}, {1523, 180, 43}, {1524, 222, 30}};
    for (const auto& h : heads) {
        at(h[0], h[1], 50, h[2], 10);
        EXPECT_TRUE(byId[h[0]].style & 0x00800000) << h[0];              // bordered
        EXPECT_EQ(byId[h[0]].style & 3, h[0] == 1522 ? 0u : 1u) << h[0];  // centred but "Item"
    }
    const int columns[5][2] = {{1530, 84}, {1540, 102}, {1550, 120}, {1560, 200}, {1570, 222}};
    const int widths[5] = {18, 18, 80, 22, 30};
    for (int c = 0; c < 5; ++c)
        for (int row = 0; row < 7; ++row) {
            // Ids count down a column and rows are 12 units apart: column 1540, row 3 is control
            // 1543 at y 57 + 36 = 93.
            const int id = columns[c][0] + row;
            at(id, columns[c][1], 57 + 12 * row, widths[c], 12);
            EXPECT_EQ(byId[id].cls, 0x81);
            // 0x800 is the read-only style of an edit field.
            EXPECT_EQ((byId[id].style & 0x800) != 0, c != 1) << id;  // only "Buy" is editable
        }
    at(1580, 200, 141, 20, 12);
    at(1581, 222, 141, 30, 12);
    at(1582, 190, 153, 35, 10);
    at(1583, 222, 153, 28, 10);
    EXPECT_EQ(byId[1583].text, "$1500.99");
    for (auto [id, x] : {std::pair{305, 5}, {313, 40}, {301, 75}}) {
        at(id, x, 154, 30, 14);
        EXPECT_EQ(byId[id].style, 0x5000000Bu) << id;  // owner-drawn, no caption
        EXPECT_EQ(byId[id].text, "");
    }
    FreeLibrary(lib);
}

TEST_F(Kwdemodl, LandmarkRoute) {
    roots(base / "data");
    HINSTANCE lib = LoadLibrary("KWDEMODL");
    std::vector<std::vector<uint8_t>> records;
    for (int k = 0; k < 18; ++k) {
        records.push_back(bytes(lib, 500, static_cast<WORD>(1200 + k)));
        // Checked before any field is read, since word() does not test its offset.
        ASSERT_EQ(records.back().size(), 184u);
        EXPECT_EQ(word(records.back(), 0), k);
    }
    const auto& end = records[17];
    // Offsets 18 and 20 hold the first way on and its distance, 22 and 24 the second. Landmark 17
    // ends the route, so all four are zero.
    EXPECT_EQ(std::vector<int>({word(end, 18), word(end, 20), word(end, 22), word(end, 24)}), std::vector<int>(4, 0));
    EXPECT_EQ(word(records[16], 22), 18);
    EXPECT_EQ(word(records[16], 24), 0);  // down the river: distance 0
    // Taking the first way on everywhere runs through 8 and 15 and the toll road.
    int miles = 0, k = 0, steps = 0;
    // The step limit ends the walk if the records form a loop. The distances add up as 102, 185,
    // 305 and so on, reaching 2084 at landmark 17 after 17 steps.
    while (k != 17 && steps++ < 18) {
        miles += word(records[static_cast<size_t>(k)], 20);
        k = word(records[static_cast<size_t>(k)], 18);
        // The next pass uses k as an index, so it is checked here first.
        ASSERT_TRUE(k >= 0 && k < 18);
    }
    EXPECT_EQ(miles, 2084);
    auto strip = bytes(lib, 2010, 1502);
    EXPECT_EQ(std::vector<int>({word(strip, 0), word(strip, 2), word(strip, 4), word(strip, 6)}),
              std::vector<int>({0, 381, 618, 40}));
    FreeLibrary(lib);
}

// The library file: the same resources, each padded to the module's alignment.
TEST_F(Kwdemodl, WindowsLibraryFile) {
    const fs::path data = fs::path(CLASSICS_BINARY_DIR) / "data" / "trailres";
    std::string error;
    auto file = readNeFileBytes((data / "KWDEMODL.DLL").string(), error);
    ASSERT_TRUE(file) << error;
    auto module = readNeModule(*file, error);
    ASSERT_TRUE(module) << error;
    EXPECT_EQ(module->moduleName, "KWDEMODL");
    ASSERT_EQ(module->exports.size(), 1u);
    EXPECT_EQ(module->exports[0].name, "WEP");
    EXPECT_EQ(module->exports[0].ordinal, 1);
    EXPECT_EQ(module->imports, std::vector<std::string>{"KERNEL"});
    EXPECT_EQ(module->expectedWindows, 0x0300);
    // Resource sizes in this format are counted in units of 1 << resourceShift. With a shift of 4,
    // a resource of 185 bytes takes up 192.
    const DWORD unit = 1u << module->resourceShift;

    roots(base / "data");
    HINSTANCE builtin = LoadLibrary("KWDEMODL");
    // Collects the compiled form's bytes first, while the data directory holds no library file, as
    // the reference for the file's contents.
    std::vector<std::pair<Line, std::vector<uint8_t>>> expected;
    for (const Line& l : table()) expected.push_back({l, bytes(builtin, l.type, l.id)});
    FreeLibrary(builtin);
    EXPECT_EQ(wepCalls, 1);

    // Starts again with the directory that holds the library file, so that the next load can find
    // it there.
    resetForTest();
    roots(data);
    HINSTANCE lib = LoadLibrary("KWDEMODL.DLL");
    ASSERT_GE(lib.value, HINSTANCE_ERROR);
    // The 1 is left over from the load of the compiled form above; loading the file must not add
    // to it.
    EXPECT_EQ(libMainCalls, 1);  // the file's code never runs
    for (const auto& [l, want] : expected) {
        auto got = bytes(lib, l.type, l.id);
        // A resource from the file comes back with its padding, so its size is the table's size
        // rounded up to a whole unit.
        ASSERT_EQ(got.size(), (l.size + unit - 1) / unit * unit) << l.type << " " << l.id;
        // Compares only the bytes of the compiled form; the padding after them is not checked.
        EXPECT_TRUE(std::equal(want.begin(), want.end(), got.begin())) << l.type << " " << l.id;
    }
    char text[64];
    // The empty string slot must read the same from the file as from the compiled form.
    EXPECT_EQ(LoadString(lib, 212, text, sizeof text), 0);
    FreeLibrary(lib);
}
