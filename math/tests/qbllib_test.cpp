// The resource library reader over libraries made by the maths layout of the
// library writer, and over damaged directories.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "codecs/byteorder.h"
#include "math/qbllib.h"
#include "tools/qbl/qbl.h"

namespace frimble {
namespace {

namespace fs = std::filesystem;

// Gives each test an empty folder of its own and a QuobFiles rooted in it. Libraries take *files
// by reference, so the fixture owns it for the whole test. The folder name joins the process id
// and the test name, so parallel runs don't share files.
struct QblTest : ::testing::Test {
    fs::path dir;
    std::unique_ptr<QuobFiles> files;
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("qbl_" + std::to_string(getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that stopped early may have left a folder of the same name, and its loose files
        // would change what mode 1 finds.
        fs::remove_all(dir);
        fs::create_directories(dir);
        files = hostFiles(dir.string());
    }
    void TearDown() override {
        // The resource test points these globals at libraries on its own stack. Those are gone by
        // now, so the pointers are cleared before another test can use them.
        gDataLib = gSoundLib = nullptr;
        fs::remove_all(dir);
    }
    // Writes or replaces one file. Parent folders are made first, so "frimlib/RLES/601.RLE" works
    // on an empty folder. The stream is a temporary that closes at the end of the statement, so
    // the bytes are on disk before a library opens the file.
    void put(const std::string& name, const std::vector<uint8_t>& bytes) {
        fs::create_directories((dir / name).parent_path());
        std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                          static_cast<std::streamsize>(bytes.size()));
    }
    // Builds seven resources of five types, added out of order so that sorting is left to the
    // writer. Id 601 occurs under both RLES and ACEL, and CBMP has three ids, one of them
    // negative.
    std::vector<uint8_t> sample() {
        tavikres::LibraryWriter w(tavikres::LibraryLayout::Math);
        w.add(makeTag("RLES"), 601, {1, 2, 3});
        w.add(makeTag("CBMP"), 600, std::vector<uint8_t>(10, 7));
        w.add(makeTag("CBMP"), static_cast<uint16_t>(-5), {9, 9});
        w.add(makeTag("CBMP"), 30000, {4});
        w.add(makeTag("ACEL"), 601, {0, 1, 0, 2, 0, 3});
        w.add(makeTag("TEXT"), 1, {'h', 'i'});
        w.add(makeTag("ZZZA"), 1, {0});
        return w.build();
    }
};

TEST_F(QblTest, FindsByTagOrderAndSignedIds) {
    put("data.qbl", sample());
    CQUOBLib lib(2, "data.qbl", "frimlib", *files);
    ASSERT_EQ(lib.Status(), kQuobOk);
    // Types ascend by the tag read little-endian: the fourth letter counts most.
    std::vector<std::string> order;
    for (const auto& t : lib.types()) order.push_back(tagLetters(t.tag));
    EXPECT_EQ(order, (std::vector<std::string>{"ZZZA", "ACEL", "CBMP", "RLES", "TEXT"}));
    const int first = lib.types()[lib.FindType(makeTag("CBMP"))].first;
    // The id -5 is added as 65531. Coming first, ahead of 600 and 30000, shows the table is sorted
    // by signed value; unsigned order would put it last.
    EXPECT_EQ(lib.resources()[first].id, -5);
    EXPECT_EQ(lib.GetSize(makeTag("CBMP"), -5), 2);
    EXPECT_EQ(lib.GetSize(makeTag("CBMP"), 600), 10);
    EXPECT_EQ(lib.GetSize(makeTag("CBMP"), 30000), 1);
    EXPECT_EQ(lib.Count(makeTag("CBMP")), 3);
    // Absent ids below, between and above; absent tags below and above.
    for (int16_t id : {-6, 0, 601, 30001}) EXPECT_EQ(lib.GetSize(makeTag("CBMP"), id), kQuobNotFound) << id;
    EXPECT_EQ(lib.FindType(makeTag("AAAA")), -1);
    EXPECT_EQ(lib.FindType(makeTag("ZZZZ")), -1);
    // RSND ends in D, so it would fall between ZZZA and ACEL. An absent type gives kQuobNoType,
    // which differs from the 0 of a type that is present but empty.
    EXPECT_EQ(lib.Count(makeTag("RSND")), kQuobNoType);
    std::vector<uint8_t> buf(16, 0xEE);
    EXPECT_EQ(lib.Read(makeTag("CBMP"), -5, buf.data(), static_cast<uint32_t>(buf.size())), kQuobOk);
    EXPECT_EQ(buf[0], 9);
    EXPECT_EQ(lib.Read(makeTag("CBMP"), 600, buf.data(), 4), kQuobReadFailed);  // more than the buffer holds
    // The name is put together from the folder, the tag, the id and the tag's first three letters.
    // No such file or resource exists here, so building it needs neither.
    EXPECT_EQ(lib.looseName(makeTag("ACEL"), -5), "frimlib\\ACEL\\-5.ACE");
}

TEST_F(QblTest, EmptyTypesAndDamagedDirectories) {
    std::vector<uint8_t> good = sample();
    // A type of no resources finds nothing.
    std::vector<uint8_t> empty = good;
    // ZZZA sorts first, so its 8-byte type entry starts at 88, right after the header. Its
    // resource count is the word at +4, byte 92.
    codecs::putLe16(empty.data() + 88 + 4, 0);
    put("empty.qbl", empty);
    CQUOBLib e(2, "empty.qbl", "", *files);
    ASSERT_EQ(e.Status(), kQuobOk);
    EXPECT_EQ(e.Count(makeTag("ZZZA")), 0);
    EXPECT_EQ(e.GetSize(makeTag("ZZZA"), 1), kQuobNotFound);

    // One way to damage the good library: cut it to keep bytes, or overwrite one word. Offset 0
    // can mean no patch because none of the cases touches the first word.
    struct Case {
        const char* name;
        size_t keep;     // bytes kept of the file
        size_t at;       // patched 16-bit word (0: none)
        uint16_t value;
        int16_t status;
    };
    // Five type entries of 8 bytes follow the 88-byte header, so the resource table starts at 128.
    const size_t resTable = 88 + 8 * 5;
    // Words 84 and 86 hold the type and resource counts. Keeping 133 bytes leaves the type table
    // whole but cuts the first 14-byte resource entry. The last case makes the first type start at
    // index 40 in a table of seven.
    const Case cases[] = {
        {"short header", 40, 0, 0, kQuobMissing},
        {"no types", good.size(), 84, 0, kQuobMissing},
        {"negative resource count", good.size(), 86, 0xFFFF, kQuobMissing},
        {"tables past the end", resTable + 5, 0, 0, kQuobMissing},
        {"type entries past the table", good.size(), 88 + 6, 40, kQuobMissing},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad(good.begin(), good.begin() + static_cast<ptrdiff_t>(c.keep));
        if (c.at) codecs::putLe16(bad.data() + c.at, c.value);
        put("bad.qbl", bad);
        CQUOBLib lib(2, "bad.qbl", "", *files);
        EXPECT_EQ(lib.Status(), c.status) << c.name;
        uint8_t buf[16];
        // RLES 601 is in the undamaged sample, so the refusal comes from the library's state and
        // not from a failed search.
        EXPECT_EQ(lib.Read(makeTag("RLES"), 601, buf, sizeof buf), kQuobMissing) << c.name;
    }
    // An entry whose data lies past the end of the file cannot be read.
    std::vector<uint8_t> far = good;
    CQUOBLib probe(2, "missing.qbl", "", *files);
    EXPECT_EQ(probe.Status(), kQuobMissing);
    put("far.qbl", far);
    CQUOBLib lib(2, "far.qbl", "", *files);
    // FindResource gives an index into the resource table. The intact copy is opened first to
    // learn it, as the patch below needs the entry's position.
    const int r = lib.FindResource(makeTag("TEXT"), 1);
    ASSERT_GE(r, 0);
    // The data offset is the 32-bit word at +10 of a 14-byte entry; index 6 would put it at 128 +
    // 84 + 10 = 222. The value is still positive when read as signed, so it tests the file's end
    // and not a negative offset.
    codecs::putLe32(far.data() + resTable + 14 * r + 10, 0x7FFFFF00);
    put("far.qbl", far);
    CQUOBLib far2(2, "far.qbl", "", *files);
    uint8_t buf[4];
    EXPECT_EQ(far2.Read(makeTag("TEXT"), 1, buf, sizeof buf), kQuobReadFailed);
}

TEST_F(QblTest, LooseFilesComeFirstInMode1) {
    put("data.qbl", sample());
    put("frimlib/RLES/601.RLE", {5, 6, 7, 8, 9});
    put("frimlib/CBMP/600.CBM", {});
    CQUOBLib lib(1, "data.qbl", "frimlib", *files);
    // The loose file has 5 bytes and the library's copy 3, so the size tells which one was used.
    EXPECT_EQ(lib.GetSize(makeTag("RLES"), 601), 5);
    EXPECT_EQ(lib.GetSize(makeTag("CBMP"), 600), 10);  // an empty loose file is no file
    // In mode 1 a library file that does not exist still leaves the status at kQuobOk, since loose
    // files can serve alone. The folder name may end in a backslash.
    CQUOBLib onlyLoose(1, "none.qbl", "frimlib\\", *files);
    EXPECT_EQ(onlyLoose.Status(), kQuobOk);
    EXPECT_EQ(onlyLoose.GetSize(makeTag("RLES"), 601), 5);
    EXPECT_EQ(onlyLoose.GetSize(makeTag("ACEL"), 601), kQuobNotFound);
}

TEST_F(QblTest, ResourcesKeepZeroBytesAfterTheirData) {
    put("data.qbl", sample());
    tavikres::LibraryWriter sw(tavikres::LibraryLayout::Math);
    sw.add(makeTag("RSND"), 1100, qbl::makeRsnd({1, 2, 3}));
    put("sound.qbl", sw.build());
    CQUOBLib data(2, "data.qbl", "frimlib", *files);
    CQUOBLib sound(2, "sound.qbl", "sndlib", *files);
    // CRsrc is given no library and finds one through these globals, so both are set before the
    // first resource is made.
    gDataLib = &data;
    gSoundLib = &sound;
    CRsrc pic(makeTag("CBMP"), 600);
    ASSERT_TRUE(pic.loaded());
    // The 10 stored bytes are followed by four zero bytes, which GetSize counts and storedSize
    // does not.
    EXPECT_EQ(pic.GetSize(), 14);
    EXPECT_EQ(pic.storedSize(), 10u);
    for (int i = 10; i < 14; ++i) EXPECT_EQ(pic.data()[i], 0);
    // The data library holds no RSND, so this one comes from the sound library.
    CRsrc snd(makeTag("RSND"), 1100);
    EXPECT_EQ(snd.GetSize(), 7);
    CRsrcString text(makeTag("TEXT"), 1);
    EXPECT_STREQ(text.text(), "hi");
    // Two letters and one closing zero, which lets text() be used as a C string.
    EXPECT_EQ(text.GetSize(), 3);
    CRsrc missing(makeTag("CBMP"), 601);
    EXPECT_FALSE(missing.loaded());
    EXPECT_EQ(missing.error(), "Unable to find QUOB resource: Type=CBMP, ID=601.");
    // An odd-sized table is refused, not swapped.
    CRsrc odd(makeTag("RLES"), 601);
    EXPECT_FALSE(odd.SwapWords());
    EXPECT_FALSE(odd.loaded());
    // ACEL 601 has 6 bytes, three whole words, so its first pair 0, 1 becomes 1, 0.
    CRsrc even(makeTag("ACEL"), 601);
    ASSERT_TRUE(even.SwapWords());
    EXPECT_EQ(even.data()[0], 1);
    EXPECT_EQ(even.data()[1], 0);
}

}  // namespace
}  // namespace frimble
