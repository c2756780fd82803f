/*
 * Compiles small scripts held in the tests and checks the resulting Windows 3.x resources byte by
 * byte, along with error messages and the C++ source emitted for a program. Files that a script
 * names are first written to a scratch directory; the text then goes through compileText, and the
 * wanted resource is looked up by type and name. Expected bytes are joined from literal pieces,
 * with numbers low byte first.
 */
#include "tools/rc/rc.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tools/rc/iconfile.h"

using namespace win16;
namespace fs = std::filesystem;

namespace {

using V = std::vector<uint8_t>;

// A scratch directory with the files a script names.
struct Dir {
    fs::path path;
    Dir() {
        path = fs::temp_directory_path() / ("rc_test_" + std::to_string(::getpid()));
        fs::create_directories(path);
    }
    ~Dir() { fs::remove_all(path); }
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(path / name, std::ios::binary) << text;
    }
    void write(const std::string& name, const V& bytes) const { tools::rc::writeBytes((path / name).string(), bytes); }
};

// A failed compile is recorded with its message and gives an empty vector, so a later find returns
// null and the test stops at its ASSERT_TRUE before using the pointer.
std::vector<ResourceEntry> compile(const std::string& script, const Dir& dir) {
    std::string error;
    auto r = tools::rc::compileText(script, dir.path.string(), {}, error);
    EXPECT_TRUE(r) << error;
    return r ? r->resources : std::vector<ResourceEntry>{};
}

// Gives the first match, or null; the pointer leads into `rs`, so the caller must keep that
// vector.
const ResourceEntry* find(const std::vector<ResourceEntry>& rs, ResId type, ResId name) {
    for (const auto& r : rs)
        if (r.type == type && r.name == name) return &r;
    return nullptr;
}
ResId num(uint16_t n) { return {n, {}}; }
ResId str(const char* s) { return {0, s}; }

V bytes(std::initializer_list<int> l) {
    V v;
    for (int b : l) v.push_back(static_cast<uint8_t>(b));
    return v;
}
V text(const char* s, bool nul = true) {
    V v(s, s + std::char_traits<char>::length(s));
    if (nul) v.push_back(0);
    return v;
}
V cat(std::initializer_list<V> parts) {
    V v;
    for (const V& p : parts) v.insert(v.end(), p.begin(), p.end());
    return v;
}

}  // namespace

TEST(ResourceCompiler, MenuWithHeaderIdsAndRightFlushedItem) {
    Dir d;
    d.write("ids.h", "#define IDM_NEW 1000\n#define IDM_HELP (5000 + 2)\nint notForScripts(void);\n");
    auto rs = compile(R"(#include "ids.h"
#include <windows.h>
MAINMENU MENU
BEGIN
    POPUP "&File"
    BEGIN
        MENUITEM "&New\tCtrl+N", IDM_NEW, GRAYED
        MENUITEM SEPARATOR
        MENUITEM "E&xit", 1006
    END
    POPUP "\aHelp", HELP
    BEGIN
        MENUITEM "&Index", IDM_HELP, CHECKED
    END
END
)", d);
    const ResourceEntry* m = find(rs, num(RT_MENU), str("MAINMENU"));
    ASSERT_TRUE(m);
    // After four zero header bytes, a popup is a flag word and text, an item a flag word, id and
    // text. 0x10 marks a popup, 0x80 the last entry of its level, 0x01 GRAYED, 0x08 CHECKED, so
    // the last popup with HELP (0x4000) is 0x4090. The separator is five zero bytes: flags, id and
    // an empty text.
    EXPECT_EQ(m->bytes, cat({bytes({0, 0, 0, 0}), bytes({0x10, 0}), text("&File"),
                             bytes({0x01, 0, 0xE8, 0x03}), text("&New\tCtrl+N"), bytes({0, 0, 0, 0, 0}),
                             bytes({0x80, 0, 0xEE, 0x03}), text("E&xit"), bytes({0x90, 0x40}), text("\aHelp"),
                             bytes({0x88, 0, 0x8A, 0x13}), text("&Index")}));
}

TEST(ResourceCompiler, AcceleratorsStringsAndRawData) {
    Dir d;
    auto rs = compile(R"(
100 ACCELERATORS
BEGIN
    VK_F1, 5002, VIRTKEY
    "^N", 1000
    "s", 1002, VIRTKEY, CONTROL
END
STRINGTABLE
BEGIN
    1, "one"
    17 "seventeen"
    31, "a ""quoted"" word"
END
7 RCDATA BEGIN 1, 0x1234, 5L, "ab", -1 END
12 2002 DISCARDABLE { 620, 381 }
PAL NAMEDTYPE BEGIN "x" END
)", d);
    const ResourceEntry* a = find(rs, num(RT_ACCELERATOR), num(100));
    ASSERT_TRUE(a);
    // Five bytes per key: flags, key word, id word. "^N" becomes control character 14, and "s"
    // with VIRTKEY the code of capital S; its flags 0x89 are VIRTKEY 0x01, CONTROL 0x08 and 0x80
    // for the last entry.
    EXPECT_EQ(a->bytes, bytes({0x01, 0x70, 0, 0x8A, 0x13, 0x00, 14, 0, 0xE8, 0x03, 0x89, 'S', 0, 0xEA, 0x03}));

    // Ids 1 and 17, 31 fall in blocks 1 and 2 (ids 0-15, 16-31).
    const ResourceEntry* b1 = find(rs, num(RT_STRING), num(1));
    const ResourceEntry* b2 = find(rs, num(RT_STRING), num(2));
    ASSERT_TRUE(b1 && b2);
    // A block has 16 strings, each a length byte and its characters without a NUL; absent ids keep
    // length zero. Id 1 is the second slot, so its 3 stands at index 1.
    V block1(16, 0);
    block1[1] = 3;
    block1.insert(block1.begin() + 2, {'o', 'n', 'e'});
    EXPECT_EQ(b1->bytes, block1);
    // Id 16 is absent (1 byte), 17 takes 1 + 9, ids 18 to 30 are 13 zero lengths, and 31 takes 1 +
    // 15, a doubled quote counting once.
    EXPECT_EQ(b2->bytes.size(), 1u + 10 + 13 + 16);
    EXPECT_EQ(b2->bytes[1], 9);
    EXPECT_EQ(std::string(b2->bytes.end() - 15, b2->bytes.end()), "a \"quoted\" word");

    const ResourceEntry* r = find(rs, num(RT_RCDATA), num(7));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->bytes, bytes({1, 0, 0x34, 0x12, 5, 0, 0, 0, 'a', 'b', 0xFF, 0xFF}));
    EXPECT_EQ(r->flags, 0x0030);
    const ResourceEntry* c = find(rs, num(2002), num(12));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->bytes, bytes({0x6C, 0x02, 0x7D, 0x01}));
    EXPECT_EQ(c->flags, 0x1030);
    ASSERT_TRUE(find(rs, str("NAMEDTYPE"), str("PAL")));
}

TEST(ResourceCompiler, DialogTemplate) {
    Dir d;
    auto rs = compile(R"(
215 DIALOG 0, 0, 240, 167
STYLE WS_CHILD | WS_VISIBLE
BEGIN
    CTEXT "Store", 1500, 84, 42, 160, 10
    EDITTEXT 1530, 84, 57, 18, 12, ES_RIGHT | ES_READONLY | NOT WS_TABSTOP
    CONTROL "", 305, "button", BS_OWNERDRAW | WS_CHILD | WS_VISIBLE, 5, 154, 30, 14
END
200 DIALOG 10, 20, 185, 110
STYLE WS_POPUP | DS_MODALFRAME
CAPTION "About"
FONT 8, "Helv"
BEGIN
    LISTBOX 23001, 10, 10, 110, 80, LBS_NOTIFY | WS_VSCROLL | WS_BORDER
END
)", d);
    const ResourceEntry* p = find(rs, num(RT_DIALOG), num(215));
    ASSERT_TRUE(p);
    // The header is style, item count, rectangle, and a zero byte each for menu, class and
    // caption; a control is rectangle, id, style, class byte, text and a closing zero. The edit
    // field's style 0x50800802 has child, visible and border bits by default plus the two ES_
    // styles, while NOT keeps WS_TABSTOP out.
    EXPECT_EQ(p->bytes, cat({bytes({0, 0, 0, 0x50, 3, 0, 0, 0, 0, 240, 0, 167, 0, 0, 0, 0}),
                             bytes({84, 0, 42, 0, 160, 0, 10, 0, 0xDC, 0x05, 1, 0, 2, 0x50, 0x82}), text("Store"),
                             bytes({0}),
                             bytes({84, 0, 57, 0, 18, 0, 12, 0, 0xFA, 0x05, 0x02, 0x08, 0x80, 0x50, 0x81}),
                             text(""), bytes({0}),
                             bytes({5, 0, 154, 0, 30, 0, 14, 0, 0x31, 0x01, 0x0B, 0, 0, 0x50, 0x80}), text(""),
                             bytes({0})}));
    const ResourceEntry* q = find(rs, num(RT_DIALOG), num(200));
    ASSERT_TRUE(q);
    // The style becomes 0x80C000C0: WS_POPUP and DS_MODALFRAME from the script, WS_CAPTION
    // (0x00C00000) because of CAPTION, and DS_SETFONT (0x40) because of FONT, which announces the
    // point size and face name after the caption.
    EXPECT_EQ(q->bytes, cat({bytes({0xC0, 0, 0xC0, 0x80, 1, 10, 0, 20, 0, 185, 0, 110, 0, 0, 0}), text("About"),
                             bytes({8, 0}), text("Helv"),
                             bytes({10, 0, 10, 0, 110, 0, 80, 0, 0xD9, 0x59, 1, 0, 0xA0, 0x50, 0x83}), text(""),
                             bytes({0})}));
}

TEST(ResourceCompiler, IconCursorBitmapAndFiles) {
    Dir d;
    std::vector<std::string> arrow(32, std::string(32, ' '));
    arrow[0] = "#";
    arrow[1] = "#o#";
    d.write("arrow.cur", tools::rc::makeCursorFile(arrow, 16, 16));
    d.write("app.ico", tools::rc::makeIconFile(std::vector<std::string>(32, std::string(32, 'c'))));
    d.write("pic.bmp", tools::rc::makeBitmapFile(3, 2, {1, 2, 3, 4, 5, 6}, {{0, 0, 0}, {255, 0, 0}}));
    d.write("blob.bin", V{9, 8, 7});
    auto rs = compile("1000 CURSOR arrow.cur\n100 ICON \"app.ico\"\n5 BITMAP pic.bmp\n2000 2000 blob.bin\n", d);
    const ResourceEntry* img = find(rs, num(RT_CURSOR), num(1));
    const ResourceEntry* grp = find(rs, num(RT_GROUP_CURSOR), num(1000));
    ASSERT_TRUE(img && grp);
    EXPECT_EQ(V(img->bytes.begin(), img->bytes.begin() + 4), bytes({16, 0, 16, 0}));
    // The hot spot takes 4 bytes; the image has 40 of header, 8 for two colours and 32 rows of 4
    // bytes for each of two masks.
    EXPECT_EQ(img->bytes.size(), 4u + 304);
    // Height 64 counts both masks, and 0x0134 = 308 bytes includes the hot spot; the final 1 is
    // the image resource's number.
    EXPECT_EQ(grp->bytes, bytes({0, 0, 2, 0, 1, 0, 32, 0, 64, 0, 1, 0, 1, 0, 0x34, 0x01, 0, 0, 1, 0}));
    const ResourceEntry* icon = find(rs, num(RT_GROUP_ICON), num(100));
    ASSERT_TRUE(icon);
    // An icon's group keeps the plain height 32; 0x02E8 = 744 is 40 + 64 of colours + 512 of
    // pixels + 128 of mask.
    EXPECT_EQ(icon->bytes, bytes({0, 0, 1, 0, 1, 0, 32, 32, 16, 0, 1, 0, 4, 0, 0xE8, 0x02, 0, 0, 1, 0}));
    ASSERT_TRUE(find(rs, num(RT_ICON), num(1)));
    const ResourceEntry* bmp = find(rs, num(RT_BITMAP), num(5));
    ASSERT_TRUE(bmp);
    EXPECT_EQ(bmp->bytes.size(), 40u + 8 + 8);
    // Rows are stored bottom first, each three pixels padded to four bytes.
    EXPECT_EQ(V(bmp->bytes.end() - 8, bmp->bytes.end()), bytes({4, 5, 6, 0, 1, 2, 3, 0}));
    const ResourceEntry* blob = find(rs, num(2000), num(2000));
    ASSERT_TRUE(blob);
    EXPECT_EQ(blob->bytes, bytes({9, 8, 7}));
}

TEST(ResourceCompiler, ErrorsNameTheLine) {
    Dir d;
    d.write("short.cur", V{0, 0, 2, 0, 5, 0});
    // Names the file system refuses as too long are files not found.
    const std::string tooLongName = "1 RCDATA \"/" + std::string(300, 'z') + "\"\n";
    const std::string tooLongInclude = "#include \"" + std::string(300, 'z') + ".h\"\n";
    struct Case {
        const char* script;
        const char* message;
    } cases[] = {
        {"1 MENU\nBEGIN\n MENUITEM \"x\", NOSUCH\nEND\n", "script:3: unknown name 'NOSUCH'"},
        {"1 RCDATA missing.bin\n", "script:1: cannot find file missing.bin"},
        {"1 CURSOR short.cur\n", "runs past the file"},
        {"STRINGTABLE BEGIN 1, \"a\" 1, \"b\" END\n", "defined twice"},
        {"1 DIALOG 0, 0, 10, 10\nBEGIN\n WIDGET 1, 2\nEND\n", "unknown dialog control WIDGET"},
        {"1 MENU BEGIN END\n", "empty menu"},
        {"#include \"nothere.h\"\n", "cannot find include file"},
        {tooLongName.c_str(), "cannot find file"},
        {tooLongInclude.c_str(), "cannot find include file"},
        {"1 RCDATA BEGIN \"open\n", "string not closed"},
        {"40000 RCDATA BEGIN 1 END\n", "above 32767"},
        {"1 MENU\nBEGIN\n POPUP \"a\"\n", "BEGIN expected"},
        {"1 RCDATA BEGIN 1, 2\n", "unexpected end"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(tools::rc::compileText(c.script, d.path.string(), {}, error)) << c.script;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.script << " -> " << error;
    }
}

TEST(ResourceCompiler, EmittedTableNamesEveryResource) {
    std::vector<ResourceEntry> rs = {{num(RT_RCDATA), num(7), 0x30, {1, 2, 3}},
                                     {str("PAL"), str("GAME"), 0x1030, {4, 5}}};
    auto e = tools::rc::emitCpp(rs, "demo_res", "/tmp/demo \"res\".bin");
    // One zero byte follows each resource, so the second starts at offset 4; the sizes 3 and 2 in
    // the table leave it out.
    EXPECT_EQ(e.blob, bytes({1, 2, 3, 0, 4, 5, 0}));
    EXPECT_NE(e.source.find("{10, nullptr, 7, nullptr, 48, demo_res_blob + 0, 3},"), std::string::npos) << e.source;
    EXPECT_NE(e.source.find("{0, \"PAL\", 0, \"GAME\", 4144, demo_res_blob + 4, 2},"), std::string::npos);
    // The path is escaped twice, for the assembler's string and for the C++ literal around it, so
    // a quote ends up behind three backslashes.
    EXPECT_NE(e.source.find(R"(.incbin \"/tmp/demo \\\"res\\\".bin\")"), std::string::npos) << e.source;
    EXPECT_NE(e.source.find("demo_res_count = 2;"), std::string::npos);
}

// Names defined in terms of each other cannot make the compiler run away.
TEST(ResourceCompiler, SelfReferencingNamesStop) {
    Dir d;
    // A doubles with each replacement, so a limit on depth alone would still allow 2 to the power
    // of that depth tokens; B and C form a loop of two.
    std::string script = "#define A A A\n#define B C\n#define C B\n1 RCDATA BEGIN A, B END\n";
    std::string error;
    EXPECT_FALSE(tools::rc::compileText(script, d.path.string(), {}, error));
    EXPECT_NE(error.find("'A' expands without end"), std::string::npos) << error;
}
