// Sprite sets, pictures and the blitter, written by the tools and read back.
#include <gtest/gtest.h>

#include <random>

#include "codecs/byteorder.h"
#include "story/engine/sprites.h"
#include "tools/story/writers.h"

namespace story {
namespace {

using storytools::MakeSprite;
using storytools::WriteSpriteSet;

// Makes sprites from a seeded generator until they take at least totalBytes in a set; the last one
// may go past it. Widths run from 20 to 109 and heights from 10 to 69, which keeps each sprite
// inside the encoder's limits, as MakeSprite throws beyond them.
std::vector<SpriteRecord> NoisySprites(uint32_t seed, size_t totalBytes) {
    std::mt19937 rng(seed);
    std::vector<SpriteRecord> out;
    size_t bytes = 0;
    while (bytes < totalBytes) {
        const int w = 20 + static_cast<int>(rng() % 90), h = 10 + static_cast<int>(rng() % 60);
        // Rows are rounded up to an even width, as MakeSprite expects: 21 wide takes 22 bytes a
        // row.
        std::vector<uint8_t> px(static_cast<size_t>((w + 1) & ~1) * h);
        // About one pixel in five is made transparent, which breaks the rows into many short runs;
        // the random bytes keep the data hard to compress.
        for (auto& p : px) p = rng() % 5 == 0 ? 0 : static_cast<uint8_t>(rng());
        out.push_back(MakeSprite(w, h, px, static_cast<uint8_t>(16 + rng() % 12), static_cast<uint8_t>(rng() % 12)));
        bytes += kSpriteHeaderBytes + out.back().block.size();
    }
    return out;
}

// The block holds the codes and then the pixels, so comparing it together with codeLength covers
// the whole drawing.
void ExpectSame(const SpriteRecord& a, const SpriteRecord& b) {
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.right, b.right);
    EXPECT_EQ(a.top, b.top);
    EXPECT_EQ(a.bottom, b.bottom);
    EXPECT_EQ(a.tint1, b.tint1);
    EXPECT_EQ(a.tint2, b.tint2);
    EXPECT_EQ(a.codeLength, b.codeLength);
    EXPECT_EQ(a.block, b.block);
}

// Where the first 60,000-byte piece of a set's block ends.
long FirstPieceEnd(const std::vector<uint8_t>& set) {
    // The set's 10-byte header is not compressed; the LZHUF block starts behind it.
    MemorySource src(set.data() + 10, set.size() - 10);
    LzhufDecodeChunked d;
    // The buffer needs the slack behind the piece as well as the piece's own size.
    std::vector<uint8_t> area(LzhufDecodeChunked::kChunkArea + LzhufDecodeChunked::kChunkSlack);
    return d.next(src, area.data(), area.size(), 0);
}

TEST(SpriteSets, LargeCompressedSetReadsAsItsUncompressedTwin) {
    // More than two pieces of 60,000 bytes, so the reader has to join pieces twice.
    auto base = NoisySprites(1, 125000);
    // A one-row sprite in front, widened until a header lies across the
    // first piece's end.
    int pad = 1;
    std::vector<SpriteRecord> sprites;
    std::vector<uint8_t> lzsp, uncs;
    bool straddled = false;
    // Every attempt writes both sets again and measures the piece again, since a wider front
    // sprite changes the compressed data too. Twelve attempts bound the search.
    for (int attempt = 0; attempt < 12 && !straddled; ++attempt) {
        sprites = base;
        // pad + 1 bytes are enough for one row at either parity: 3 needs 4, and 4 needs 4 of the 5
        // given.
        sprites.insert(sprites.begin(), MakeSprite(pad, 1, std::vector<uint8_t>(static_cast<size_t>(pad + 1), 7)));
        lzsp = WriteSpriteSet("LZSP", sprites, 3, 4);
        uncs = WriteSpriteSet("UNCS", sprites, 3, 4);
        const long piece = FirstPieceEnd(lzsp);
        // Offsets come from the uncompressed twin, because ReadIndex takes UNCS sets alone. Both
        // sets hold the same sequence behind a 10-byte header, so the offsets less 10 hold for the
        // decoded data as well.
        const auto index = ReadIndex(uncs, "OBJ.ACT");
        ASSERT_EQ(index.error, "");
        long before = 0;
        for (uint32_t off : index.offsets) {
            const long at = static_cast<long>(off) - 10;  // in the decoded sequence
            // The header must begin before the piece's end and finish after it; one that ends
            // exactly there is not split.
            if (at < piece && at + static_cast<long>(kSpriteHeaderBytes) > piece) straddled = true;
            if (at <= piece - 10) before = at;
        }
        // Moves the last header found at or before piece - 10 towards that spot, so that the end
        // falls inside it. With a piece of 60,000 and a header at 57,000, pad grows by 2,990. Each
        // 63 pixels also cost a code byte, so the step can overshoot, and another attempt is then
        // needed.
        pad += static_cast<int>(piece - 10 - before);
    }
    // Without this check the test could pass with no header split, and so leave the hard case
    // untried.
    ASSERT_TRUE(straddled) << "no header across the first piece's end";
    ASSERT_GT(uncs.size(), 120000u);
    const auto a = ReadSpriteSet(lzsp, "OBJ.ACT");
    const auto b = ReadSpriteSet(uncs, "OBJ.ACT");
    ASSERT_EQ(a.error, "");
    ASSERT_EQ(b.error, "");
    ASSERT_EQ(a.sprites.size(), sprites.size());
    ASSERT_EQ(b.sprites.size(), sprites.size());
    for (size_t i = 0; i < sprites.size(); ++i) {
        ExpectSame(a.sprites[i], b.sprites[i]);
        // Comparing with the sprites that were written as well rules out both readers making the
        // same mistake.
        ExpectSame(a.sprites[i], sprites[i]);
    }
    EXPECT_EQ(a.info.word1, 3);
    EXPECT_EQ(a.info.word2, 4);
    // A sprite read alone through the index.
    const auto index = ReadIndex(uncs, "OBJ.ACT");
    SpriteRecord one;
    // The index holds offsets from the start of the file, so SpriteAt takes the whole file and
    // needs no other sprite read first.
    ASSERT_TRUE(SpriteAt(uncs, index.offsets[5], one));
    ExpectSame(one, sprites[5]);
}

TEST(SpriteSets, DamagedFilesGiveTheProgramsMessage) {
    const auto sprites = NoisySprites(9, 3000);
    auto uncs = WriteSpriteSet("UNCS", sprites);
    auto lzst = WriteSpriteSet("LZST", sprites);
    struct Case {
        std::string name;
        std::vector<uint8_t> file;
        std::string start;
    };
    std::vector<Case> cases;
    auto abcd = uncs;
    std::copy_n("ABCD", 4, abcd.begin());
    cases.push_back({"ABCD kind", abcd, "Unrecognized header in C:\\QVR\\X.ACT"});
    // Six bytes hold the kind and the count but not the two words that complete the 10-byte
    // header.
    cases.push_back({"short", std::vector<uint8_t>(uncs.begin(), uncs.begin() + 6), "Problem reading file"});
    auto more = uncs;
    // The count stands at byte 4. One sprite too many makes the reader look for a header where the
    // data has ended.
    codecs::putLe16(&more[4], static_cast<uint16_t>(sprites.size() + 1));
    cases.push_back({"count past the data", more, "Problem reading file"});
    auto longer = uncs;
    // Byte 16 of a sprite header holds the code length, and 10 skips the set's own header. 65,535
    // is far more than the roughly 3,000 bytes in the set.
    codecs::putLe16(&longer[10 + 16], 0xFFFF);  // the first sprite's code length
    cases.push_back({"streams past the data", longer, "Problem reading file"});
    auto cut = std::vector<uint8_t>(lzst.begin(), lzst.end() - 20);
    cases.push_back({"truncated block", cut, "Problem reading file"});
    auto lzmore = lzst;
    // The count lies outside the compressed block, so the block still decodes whole and the
    // shortage shows up only afterwards.
    codecs::putLe16(&lzmore[4], static_cast<uint16_t>(sprites.size() + 1));
    cases.push_back({"compressed count past the data", lzmore, "Problem reading file"});
    for (const auto& c : cases) {
        const auto set = ReadSpriteSet(c.file, "C:\\QVR\\X.ACT");
        // rfind with position 0 tests the start of the message; the file name is looked for
        // anywhere in it.
        EXPECT_EQ(set.error.rfind(c.start, 0), 0u) << c.name << ": " << set.error;
        EXPECT_NE(set.error.find("C:\\QVR\\X.ACT"), std::string::npos) << c.name;
    }
    EXPECT_NE(ReadIndex(lzst, "X.ACT").error, "");   // an index only of UNCS
    EXPECT_NE(ReadIndex(longer, "X.ACT").error, "");
    SpriteRecord r;
    // Five bytes are left there, too few for a header.
    EXPECT_FALSE(SpriteAt(uncs, static_cast<uint32_t>(uncs.size() - 5), r));
    // Adding the 20 bytes of a header to this offset in 32 bits would wrap round to 4 and look
    // like a place inside the file.
    EXPECT_FALSE(SpriteAt(uncs, 0xFFFFFFF0u, r));
}

TEST(SpriteTable, SetsStackAndFlushFromTheTop) {
    SpriteTable t;
    std::string error;
    // Each sprite gets a one-byte block, so the counts are what the table's limits are tried on.
    auto setOf = [](int n) {
        SpriteSetFile s;
        s.sprites.resize(static_cast<size_t>(n));
        for (auto& r : s.sprites) r.block = {0};
        return s;
    };
    EXPECT_EQ(t.add(setOf(10), "A", error), 0);
    EXPECT_EQ(t.add(setOf(5), "B", error), 1);
    EXPECT_EQ(t.add(setOf(7), "C", error), 2);
    // Sprites are numbered through all sets: 10 in the first and 5 in the second put the third
    // set's first sprite at 15.
    EXPECT_EQ(t.firstOf(2), 15);
    // Flushing set 2 drops it and whatever lies above it, and keeps sets 0 and 1 with their
    // numbers.
    t.flush(2);
    EXPECT_EQ(t.spriteCount(), 15);
    EXPECT_EQ(t.setCount(), 2);
    EXPECT_EQ(t.firstOf(1), 10);
    // 15 + 1,086 is 1,101, one too many. The next add of 1,085 fills the table to exactly 1,100,
    // which also shows that the refused set left nothing behind.
    EXPECT_EQ(t.add(setOf(1086), "D", error), -1);  // past 1,100 sprites
    EXPECT_NE(error.find("D"), std::string::npos);
    EXPECT_EQ(t.add(setOf(1085), "E", error), 2);
    t.flush(0);
    // One sprite a set keeps the total far below 1,100, so the number of sets is the limit reached
    // here.
    for (int i = 0; i < kMaxSpriteSets; ++i) EXPECT_EQ(t.add(setOf(1), "F", error), i);
    EXPECT_EQ(t.add(setOf(1), "G", error), -1);  // past 25 sets
}

TEST(EncodeSprite, RunsExtentsAndLimits) {
    SpriteRecord r;
    std::vector<uint8_t> clear(4 * 3, 0);
    ASSERT_TRUE(EncodeSprite(r, 3, 3, clear.data()));
    // Each clear row is coded as a skip of one pixel, with 0x80 added to mark the start of a
    // further row; 0x00 ends the stream.
    EXPECT_EQ(std::vector<uint8_t>(r.block.begin(), r.block.begin() + r.codeLength), (std::vector<uint8_t>{0x01, 0x81, 0x81, 0x00}));
    EXPECT_EQ(r.pixelLength, 0);
    // With no pixel drawn the left edge stays above the right one, which tells an empty sprite
    // from one that is a single column wide.
    EXPECT_EQ(r.left, 1000);
    EXPECT_EQ(r.right, 0);
    // Two rows of 5 (stride 6): ". 7 7 . ." and "9 . . . 9".
    std::vector<uint8_t> px = {0, 7, 7, 0, 0, 0, 9, 0, 0, 0, 9, 0};
    ASSERT_TRUE(EncodeSprite(r, 5, 2, px.data()));
    // 0x01 skips one and 0x42 takes two pixels; 0xC1 starts the next row and takes one; 0x03 skips
    // three, 0x41 takes one and 0x00 ends. The clear pixels at the end of the first row get no
    // code.
    EXPECT_EQ(std::vector<uint8_t>(r.block.begin(), r.block.begin() + r.codeLength),
              (std::vector<uint8_t>{0x01, 0x42, 0xC1, 0x03, 0x41, 0x00}));
    EXPECT_EQ(std::vector<uint8_t>(r.block.begin() + r.codeLength, r.block.end()), (std::vector<uint8_t>{7, 7, 9, 9}));
    EXPECT_EQ(r.left, 0);
    // The edges are inclusive: the 9 in the last column gives 4, not 5, and two rows give a bottom
    // of 1.
    EXPECT_EQ(r.right, 4);
    EXPECT_EQ(r.bottom, 1);
    // A run longer than 63 is split.
    std::vector<uint8_t> wide(100, 5);
    ASSERT_TRUE(EncodeSprite(r, 100, 1, wide.data()));
    // 63 is the largest count that fits below the 0x40 flag, so 100 pixels become 63 + 37.
    EXPECT_EQ(r.block[0], 0x40 | 63);
    EXPECT_EQ(r.block[1], 0x40 | 37);
    // Only 512 pixels, so it is the height of 256 that is refused here and not the size.
    std::vector<uint8_t> tall(2 * 256, 1);
    EXPECT_FALSE(EncodeSprite(r, 2, 256, tall.data()));
    std::vector<uint8_t> big(200 * 200, 3);
    EXPECT_FALSE(EncodeSprite(r, 200, 200, big.data()));  // over 20,000 bytes
}

TEST(DrawSprite, ClippingAndMirroring) {
    // A 4 x 2 sprite: "1 2 3 4" / "5 . . 8".
    std::vector<uint8_t> px = {1, 2, 3, 4, 5, 0, 0, 8};
    const SpriteRecord s = MakeSprite(4, 2, px);
    // At x = -2 the first two columns fall off the left: straight, "3 4" remains; mirrored, the
    // row is "4 3 2 1" and "2 1" remains. With clip {2, 0, 4, 0} pixels 2 and 3 are drawn in
    // columns 2 and 3 of row 0, so the clip's right edge is exclusive and its bottom row
    // inclusive.
    struct Case {
        int x, y;
        bool mirrored;
        ClipRect clip;
        std::vector<uint8_t> want;  // the 6 x 3 canvas
    } cases[] = {
        {1, 0, false, {}, {255, 1, 2, 3, 4, 255, 255, 5, 255, 255, 8, 255, 255, 255, 255, 255, 255, 255}},
        {1, 0, true, {}, {255, 4, 3, 2, 1, 255, 255, 8, 255, 255, 5, 255, 255, 255, 255, 255, 255, 255}},
        {-2, 1, false, {}, {255, 255, 255, 255, 255, 255, 3, 4, 255, 255, 255, 255, 255, 8, 255, 255, 255, 255}},
        {-2, 1, true, {}, {255, 255, 255, 255, 255, 255, 2, 1, 255, 255, 255, 255, 255, 5, 255, 255, 255, 255}},
        {4, 2, false, {}, {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 1, 2}},
        {4, 2, true, {}, {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 4, 3}},
        {1, 0, false, {2, 1, 4, 1}, {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255}},
        {1, 0, false, {2, 0, 4, 0}, {255, 255, 2, 3, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255}},
        {0, -1, true, {}, {8, 255, 255, 5, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255}},
    };
    for (const Case& c : cases) {
        // 255 occurs in no sprite pixel here, so it shows both transparent places and places left
        // alone.
        std::vector<uint8_t> canvas(18, 255);
        DrawSprite(s, Canvas{canvas.data(), 6, 3}, c.clip, c.x, c.y, c.mirrored);
        EXPECT_EQ(canvas, c.want) << c.x << "," << c.y << (c.mirrored ? " mirrored" : "");
    }
    // A code stream that claims more pixels than it has stops at its end.
    SpriteRecord bad = s;
    bad.pixelLength = 2;
    // The codes still ask for four pixels in the first row, but the block now ends after two.
    // Pixel 1 must be drawn, and column 2 must stay 255.
    bad.block.resize(bad.codeLength + 2);
    std::vector<uint8_t> canvas(18, 255);
    DrawSprite(bad, Canvas{canvas.data(), 6, 3}, {}, 0, 0, false);
    EXPECT_EQ(canvas[0], 1);
    EXPECT_EQ(canvas[2], 255);
}

TEST(Pictures, PlainAndPackedRowsRoundTrip) {
    for (const char* kind : {"UNCP", "LZPX"}) {
        std::vector<storytools::PictureIn> pics;
        // 64 is the widest picture stored plainly, 65 the narrowest packed one, and 320 a full
        // screen row.
        for (int w : {64, 65, 320}) {
            storytools::PictureIn p;
            p.width = static_cast<uint16_t>(w);
            // The heights come out as 200, 199 and 43, which keeps each picture near 13,000
            // pixels.
            p.height = 200 * 64 / w > 200 ? 200 : static_cast<uint16_t>(std::min(200, 12800 / w + 3));
            p.palette.resize(768);
            for (size_t i = 0; i < 768; ++i) p.palette[i] = static_cast<uint8_t>(i % 64);
            p.pixels.resize(size_t{p.width} * p.height);
            // Changing bytes alternate with stretches of nearly constant ones, so packing meets
            // both literals and repeats.
            for (size_t i = 0; i < p.pixels.size(); ++i) p.pixels[i] = static_cast<uint8_t>(i / 7 % 3 == 0 ? i : i / 50);
            pics.push_back(p);
        }
        const auto file = storytools::WritePictureFile(kind, pics);
        for (int n = 0; n < 3; ++n) {
            const Picture pic = ReadPicture(file, n, "QVR.PIC");
            ASSERT_EQ(pic.error, "") << kind << n;
            EXPECT_EQ(pic.width, pics[static_cast<size_t>(n)].width);
            EXPECT_EQ(pic.height, pics[static_cast<size_t>(n)].height);
            EXPECT_EQ(pic.pixels, pics[static_cast<size_t>(n)].pixels);
            // All three pictures were given the same palette, so comparing with the first is
            // enough.
            EXPECT_EQ(std::vector<uint8_t>(pic.palette.begin(), pic.palette.end()), pics[0].palette);
        }
        EXPECT_NE(ReadPicture(file, 3, "QVR.PIC").error, "");  // past the offsets
        EXPECT_NE(ReadPicture(file, 0, "QVR.PIC", 100).error, "");  // larger than its buffer
    }
    // 64 wide is stored plainly, 65 packed: the record's length says so.
    storytools::PictureIn p{64, 2, std::vector<uint8_t>(768), std::vector<uint8_t>(128, 9)};
    auto plain = storytools::WritePictureFile("UNCP", {p});
    // The record starts behind 4 bytes of kind, 4 of offset and 4 of length, and its data length
    // stands at byte 1540. Plain data is 64 x 2 = 128 bytes.
    EXPECT_EQ(codecs::getLe16(&plain[8 + 4 + 1540]), 128);
    p.width = 65;
    p.pixels.assign(130, 9);
    auto packed = storytools::WritePictureFile("UNCP", {p});
    // Each row of 65 equal pixels packs into one repeat of two bytes, and there are two rows.
    EXPECT_EQ(codecs::getLe16(&packed[8 + 4 + 1540]), 4);
}

TEST(Pictures, DamagedPicturesGiveTheMessage) {
    // Three rows of 100 equal pixels, so the packed data is three repeats of two bytes each.
    storytools::PictureIn p{100, 3, std::vector<uint8_t>(768), std::vector<uint8_t>(300, 4)};
    const auto good = storytools::WritePictureFile("UNCP", {p});
    auto lengthPast = good;
    codecs::putLe32(&lengthPast[8], 0x7FFFFFFF);
    auto runPast = good;
    // A count byte n above 128 repeats the next byte 257 - n times, so 0x81 gives 128, and 128 +
    // 100 + 100 = 328 pixels.
    runPast[8 + 4 + story::kPictureHeader] = 0x81;  // the first run repeats 128: the last one passes 300 pixels
    auto shortRuns = good;
    // Four rows need 400 pixels; too few are refused just as too many are.
    codecs::putLe16(&shortRuns[8 + 4 + 2], 4);  // height 4: the runs end at 300 pixels
    auto abcd = good;
    std::copy_n("ABCD", 4, abcd.begin());
    auto offsetPast = good;
    codecs::putLe32(&offsetPast[4], 0xFFFFFF00u);
    int i = 0;
    for (const auto& f : {lengthPast, runPast, shortRuns, offsetPast}) {
        const Picture pic = ReadPicture(f, 0, "C:\\QVR\\QVR.PIC");
        EXPECT_EQ(pic.error.rfind("Problem reading file C:\\QVR\\QVR.PIC", 0), 0u) << i++ << pic.error;
        // A failed read hands out no partly filled picture.
        EXPECT_TRUE(pic.pixels.empty());
    }
    EXPECT_EQ(ReadPicture(abcd, 0, "P").error, "Unrecognized header in P\n");
    uint8_t out[4];
    const uint8_t runs[] = {0xFE, 7, 0x00, 8};  // 3 x 7 then 1 x 8
    EXPECT_TRUE(UnpackPixels(runs, 4, out, 4));
    // The repeat alone fills three of the four places, and output that is not filled counts as
    // failure.
    EXPECT_FALSE(UnpackPixels(runs, 2, out, 4));
    // The count 0x00 announces one literal byte, but the input ends before it.
    EXPECT_FALSE(UnpackPixels(runs, 3, out, 4));
}

}  // namespace
}  // namespace story
