/*
 * Tests the archive from the bit level up: hand-written LZ streams, packer round trips, index
 * lookups with their cache, damaged chunks, and last the built demo data. The fixture serves an
 * index and a data file from memory through SetFileOpener, so OpenArchive runs without touching a
 * disk. The opener and the open archive are global state and have to be put back after use:
 * TearDown does it for the fixture's tests, the demo data test does it by hand at its end.
 */
#include <cstdio>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include "exhibit/engine/archive.h"
#include "exhibit/engine/tests/test_support.h"
#include "tools/vestro/archive_writer.h"
#include "tools/vestro/lzpack.h"

namespace exhibit {
namespace {

using testing::ExitCodeOf;

// "1 10000010": bits in the order the decoder takes them.
std::vector<uint8_t> Bits(const std::string& text) {
    // Bits fill each byte from the lowest up: "1 10000010" becomes 83h, 00h. Blanks only help the
    // reader, and the unused high bits of the last byte stay 0.
    std::vector<uint8_t> out;
    int n = 0;
    for (char c : text) {
        if (c != '0' && c != '1') continue;
        if (n % 8 == 0) out.push_back(0);
        if (c == '1') out.back() = static_cast<uint8_t>(out.back() | 1 << (n % 8));
        ++n;
    }
    return out;
}

// The decoder stops once size bytes are out, so size has to be the exact length a case expects. A
// status other than Ok gives "<error>", which matches no expected text.
std::string Decode(const std::vector<uint8_t>& in, uint32_t size, LzStatus* status = nullptr) {
    std::string out(size, '\0');
    LzStatus s = LzDecode(in.data(), in.size(), reinterpret_cast<uint8_t*>(out.data()), size);
    if (status) *status = s;
    return s == LzStatus::Ok ? out : std::string("<error>");
}

TEST(LzUnpack, HandMadeBitStrings) {
    const std::string litA = "1 10000010 ";  // 'A' = 41h
    const std::string litB = "1 01000010 ";  // 'B' = 42h
    // A 1 bit starts an 8-bit literal, a 0 bit a match. The next bit picks a 10-bit (0) or 13-bit
    // (1) field d, and the copy starts d + 1 bytes back. The length is n zeros, a 1, then n + 2
    // bits v, and comes to (4 << n) - 2 + v: for n=1, v=7 that is 8 - 2 + 7 = 13. Fields are
    // written low bit first, so "01" is 2.
    struct Case {
        const char* what;
        std::string bits;
        std::string expect;
    } cases[] = {
        {"literal", litA, "A"},
        {"d=0, length 4 (10-bit)", litA + "0 0 0000000000 1 01", "AAAAA"},
        {"d=1 through the 13-bit field, length 2", litA + litB + "0 1 1000000000000 1 00", "ABAB"},
        {"length 5 (n=0, v=3)", litA + "0 0 0000000000 1 11", "AAAAAA"},
        {"length 6 (n=1, v=0)", litA + "0 0 0000000000 01 000", std::string(7, 'A')},
        {"length 13 (n=1, v=7)", litA + "0 0 0000000000 01 111", std::string(14, 'A')},
        {"length 1021 (n=7, v=511)", litA + "0 0 0000000000 00000001 111111111", std::string(1022, 'A')},
        {"a last match is cut at the size", litA + "0 0 0000000000 01 111", std::string(5, 'A')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Decode(Bits(c.bits), static_cast<uint32_t>(c.expect.size())), c.expect);
    }
}

TEST(LzUnpack, HostileStreamsStopWithoutWritingPastTheBuffer) {
    const std::string litA = "1 10000010 ";
    struct Case {
        const char* what;
        std::string bits;
        LzStatus expect;
    } cases[] = {
        {"distance before the output", litA + "0 0 1000000000 1 00", LzStatus::BadDistance},
        {"match at the very start", "0 0 0000000000 1 00", LzStatus::BadDistance},
        {"eight unary zeros", litA + "0 0 0000000000 00000000 1", LzStatus::BadLength},
        {"input ends", litA, LzStatus::InputEnded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LzStatus s;
        // 40 bytes are more than these streams can deliver, so the decoder has to read on into the
        // bad part. In the first case d=1 reaches two bytes back with only one written; eight
        // zeros go past the longest prefix, n=7.
        Decode(Bits(c.bits), 40, &s);
        EXPECT_EQ(s, c.expect);
    }
    // All zero bits used to loop forever in the length prefix.
    std::vector<uint8_t> zeros(64, 0);
    std::vector<uint8_t> out(100);
    // Only success is ruled out here; which error comes first is left open.
    EXPECT_NE(LzDecode(zeros.data(), zeros.size(), out.data(), 100), LzStatus::Ok);
}

// Blocks of 700 bytes take turns: noise from the generator's high byte, a pattern of period 37,
// then copies from 5000 back. That distance is beyond the 1024 the 10-bit field reaches, so it
// needs the 13-bit one. The same n and seed give the same bytes.
std::vector<uint8_t> Sample(size_t n, uint32_t seed) {
    std::vector<uint8_t> v(n);
    uint32_t s = seed;
    for (size_t i = 0; i < n; ++i) {
        s = s * 1103515245 + 12345;
        // Runs, repeats far and near, and noise.
        if ((i / 700) % 3 == 0) v[i] = static_cast<uint8_t>(s >> 24);
        else if ((i / 700) % 3 == 1) v[i] = static_cast<uint8_t>(i % 37);
        else v[i] = i >= 5000 ? v[i - 5000] : static_cast<uint8_t>(i / 50);
    }
    return v;
}

TEST(LzUnpack, PackerRoundTrips) {
    for (size_t n : {size_t{1}, size_t{2}, size_t{3}, size_t{1000}, size_t{32768}}) {
        SCOPED_TRACE(n);
        std::vector<uint8_t> data = Sample(n, static_cast<uint32_t>(n));
        std::vector<uint8_t> packed = vestro::LzPack(data.data(), data.size());
        std::vector<uint8_t> out(n);
        ASSERT_EQ(LzDecode(packed.data(), packed.size(), out.data(), static_cast<uint32_t>(n)), LzStatus::Ok);
        EXPECT_EQ(out, data);
    }
    // One literal (9 bits) and 20 matches of up to 1021 bytes (29 bits each) cover the run in 589
    // bits, about 74 bytes, so the limit of 100 fails a packer that misses long matches.
    std::vector<uint8_t> runs(20000, 7);
    EXPECT_LT(vestro::LzPack(runs.data(), runs.size()).size(), 100u);
}

class ArchiveTest : public ::testing::Test {
protected:
    void TearDown() override {
        CloseArchive();
        SetFileOpener(nullptr);
    }
    // Opens an archive built in memory.
    void Open(const vestro::ArchiveWriter& w) {
        std::vector<uint8_t> index, data;
        w.build(index, data);
        OpenBytes(index, data);
    }
    void OpenBytes(std::vector<uint8_t> index, std::vector<uint8_t> data) {
        // The opener captures copies, so it outlives the caller's vectors, and each opening gets a
        // file over the whole bytes again.
        SetFileOpener([index, data](const std::string& name) -> std::unique_ptr<ByteFile> {
            if (name == "vestro.RES") return std::make_unique<MemoryFile>(data);
            if (name == "vestro.NDX") return std::make_unique<MemoryFile>(index);
            return nullptr;
        });
        OpenArchive("vestro");
    }
};

TEST_F(ArchiveTest, IndexSearchAndCache) {
    vestro::ArchiveWriter w;
    w.add(100, {1}, false);
    w.add(200, {2, 2}, false);
    w.add(300, {3, 3, 3}, false);
    Open(w);
    int slot = FindResource(200);
    ASSERT_LT(slot, 8);
    EXPECT_EQ(CachedRecord(slot).size, 2u);
    EXPECT_EQ(FindResource(250), kNotFound);
    EXPECT_EQ(FindResource(50), kNotFound);
    EXPECT_EQ(ResourceSize(250), 0u);
    // Loading an id that is not in the index leaves the buffer alone, so the marker has to
    // survive.
    uint8_t b = 0xEE;
    LoadResource(250, &b, 0, 1);
    EXPECT_EQ(b, 0xEE);

    // Nine different ids push the first one out of the eight slots.
    vestro::ArchiveWriter many;
    for (uint16_t id = 1; id <= 9; ++id) many.add(id, {static_cast<uint8_t>(id)}, false);
    Open(many);
    for (uint16_t id = 1; id <= 9; ++id) FindResource(id);
    // IndexSearches counts only lookups the cache could not answer: id 9 is still in a slot and
    // adds none, while id 1 lost its slot to 9 and costs one more.
    uint32_t before = IndexSearches();
    FindResource(9);
    EXPECT_EQ(IndexSearches(), before);
    FindResource(1);
    EXPECT_EQ(IndexSearches(), before + 1);
}

TEST_F(ArchiveTest, PackedAndPlainResourcesRoundTrip) {
    // Larger than one chunk can hold: 40000 is a full chunk of 32768 and a last one of 7232, so
    // loading has to cross a chunk boundary.
    std::vector<uint8_t> big = Sample(40000, 5);
    std::vector<uint8_t> small = Sample(77, 9);
    vestro::ArchiveWriter w;
    w.add(7, big, true);
    w.add(8, small, false);
    w.add(9, small, true);
    Open(w);
    std::vector<uint8_t> out(ResourceSize(7));
    ASSERT_EQ(out.size(), 40000u);
    LoadWholeResource(7, out.data());
    EXPECT_EQ(out, big);
    for (uint16_t id : {8, 9}) {
        std::vector<uint8_t> o(ResourceSize(id));
        LoadWholeResource(id, o.data());
        EXPECT_EQ(o, small);
    }
    // Asking for the front of a packed resource writes only that much.
    std::vector<uint8_t> front(100);
    LoadResource(7, front.data(), 0, 100);
    EXPECT_TRUE(std::equal(front.begin(), front.end(), big.begin()));
}

TEST_F(ArchiveTest, DamagedChunksAreFatal) {
    std::vector<uint8_t> big = Sample(40000, 5);
    vestro::ArchiveWriter w;
    w.add(7, big, true);
    std::vector<uint8_t> index, data;
    w.build(index, data);
    struct Case {
        const char* what;
        // Offset of the 32-bit word to overwrite in the data file, where the first chunk starts
        // with its unpacked size at 0 and its packed size at 4. 0xFFFF is a marker instead: it
        // patches the record's size in the index.
        uint32_t at;
        uint32_t value;
    } cases[] = {
        {"first chunk unpacks to 0", 0, 0},
        {"first chunk above 32768", 0, 40000},
        {"a chunk before the last is short", 0, 30000},
        {"packed size beyond the file", 4, 0x7FFFFFF0},
        {"record size smaller than the chunks", 0xFFFF, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh copies, so each case carries just its own damage.
        std::vector<uint8_t> i2 = index, d2 = data;
        if (c.at == 0xFFFF) WriteU32(i2.data() + 12, c.value);
        else WriteU32(d2.data() + c.at, c.value);
        OpenBytes(i2, d2);
        std::vector<uint8_t> out(ResourceSize(7));
        EXPECT_EQ(ExitCodeOf([&] { LoadWholeResource(7, out.data()); }), 128);
        EXPECT_EQ(LastFatalMessage(), "*** Damaged Resource ***");
    }
}

TEST_F(ArchiveTest, MissingFilesAreNamedInUpperCase) {
    SetFileOpener([](const std::string&) { return nullptr; });
    EXPECT_EQ(ExitCodeOf([] { OpenArchive("vestro"); }), 128);
    // The data file is asked for before the index, so with both missing the message names the
    // .RES.
    EXPECT_EQ(LastFatalMessage(), "*** File Not Found: VESTRO.RES ***");
    EXPECT_EQ(ReplaceExtension("vestro", ".NDX"), "vestro.NDX");
    // A dot in a directory name does not count as an extension, so .NDX is appended here rather
    // than replacing everything after "a".
    EXPECT_EQ(ReplaceExtension("a.b\\vestro", ".NDX"), "a.b\\vestro.NDX");
    EXPECT_EQ(ReplaceExtension("x.dat", ".NDX"), "x.NDX");
}

}  // namespace
}  // namespace exhibit

#include "exhibit/engine/bitmap.h"
#include "exhibit/engine/text.h"

namespace exhibit {
namespace {

// Runs against the generated files on disk and is skipped when they have not been built. Ids, item
// counts and answer codes here are a contract between the data and the engine's routines, so a
// change on one side has to be made on the other.
TEST(DemoData, TheArchiveHoldsWhatTheEngineLoads) {
    std::string dir = std::string(CLASSICS_BINARY_DIR) + "/data/vestro/";
    if (!std::filesystem::exists(dir + "vestro.NDX")) GTEST_SKIP() << "demo data not built";
    testing::MemoryRig rig(0x8000, 0);
    SetFileOpener([dir](const std::string& name) -> std::unique_ptr<ByteFile> { return HostFile::open(dir + name); });
    OpenArchive("vestro");
    for (uint16_t id : {32033, 32034}) {
        Handle font = LoadFont(id);
        EXPECT_GE(BitmapRecord(font)->cel, 10);  // readable glyphs
        FreeBitmap(font);
    }
    // Every text the shared routines and the hub show, with the answers they test.
    std::vector<uint16_t> ids = {100, 101, 102, 103, 104, 105, 106, 28101, 28102};
    for (uint16_t id = 28113; id <= 28143; ++id)
        if ((id < 28121 || id > 28123) && id != 28126 && id != 28141) ids.push_back(id);
    for (uint16_t id : ids) {
        SCOPED_TRACE(id);
        ASSERT_GT(ResourceSize(id), 0u);
        Handle list = LoadItemList(id);
        const Item* items = LockItemList(list);
        int n = ItemCount(items);
        EXPECT_GT(n, 0);
        if (id == 28101) {
            EXPECT_EQ(n, 19);
        }
        if (id == 28102) {
            EXPECT_EQ(n, 25);
        }
        // Item 1 has to be the button that returns 1, since the order of the items decides which
        // answer comes first.
        if (id == 100 || id == 101 || id == 28125) {
            EXPECT_EQ(items[1].code, kItemButton);
            EXPECT_EQ(items[1].parameter, 1);  // the first answer is yes
        }
        if (id == 28128) {
            EXPECT_EQ(items[1].parameter, 3);  // quit, then back
        }
        FreeItemList(list);
    }
    for (uint16_t id = 32000; id <= 32032; ++id) EXPECT_GT(ResourceSize(id), 0u) << id;
    EXPECT_EQ(ResourceSize(32004), 128u * 48);
    Handle set = LoadSpriteSet(28000, false);
    EXPECT_EQ(FrameCount(set, 32), 9);
    ScreenRect r;
    FrameBounds(set, 32, 8, 24, 12, r);
    // The frame is 272 by 136 and is placed with its top left corner at the point passed in, (24,
    // 12).
    EXPECT_EQ(r, (ScreenRect{24, 12, 24 + 272, 12 + 136}));
    // A cel is loaded when first locked, with its pixels.
    uint16_t c = LockSpriteSet(set)->sequences[32][3].placements[0].cel;
    Bitmap* cel = LockBitmap(LockSpriteSet(set)->cels[c]);
    uint8_t v = 0;
    EXPECT_TRUE(GetPixel(*cel, 0, 0, v));
    EXPECT_EQ(v, 15);
    // Copied while the cel is still locked, because the pixel block is thrown out below and the
    // pointer would not hold.
    const std::vector<uint8_t> first(cel->pixels, cel->pixels + cel->width() * cel->height());
    UnlockBitmap(LockSpriteSet(set)->cels[c]);
    // Discarded (no XMS here), it comes back from the archive when locked
    // again, every time with the same pixels.
    for (int round = 0; round < 2; ++round) {
        DiscardFrame(set, 32, 3);
        Handle pixels = BitmapRecord(LockSpriteSet(set)->cels[c])->pixelBlock;
        // Proves the pixels really left memory; without this the next lock could pass on a block
        // that had simply stayed in place.
        EXPECT_TRUE(HandleFlags(pixels) & kMemOut);
        cel = LockBitmap(LockSpriteSet(set)->cels[c]);
        EXPECT_EQ(std::vector<uint8_t>(cel->pixels, cel->pixels + cel->width() * cel->height()), first) << round;
        UnlockBitmap(LockSpriteSet(set)->cels[c]);
    }
    FreeSpriteSet(set);
    CloseArchive();
    SetFileOpener(nullptr);
}

}  // namespace
}  // namespace exhibit
