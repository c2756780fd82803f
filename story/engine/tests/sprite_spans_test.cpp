// A sprite decoded into spans draws exactly what its code stream draws:
// every sprite shape (transparent runs at row starts and ends, runs past
// 63 pixels, empty rows, damaged streams) at every kind of clipping, plain
// and mirrored.
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "story/engine/sprites.h"

namespace story {
namespace {

// A bitmap of `width` x `height` (rows taken to the next even number)
// encoded as the program encodes its scaled objects; `opaque` says which
// pixels show, each with its own colour.
SpriteRecord Encoded(int width, int height, bool (*opaque)(int x, int y)) {
    const int stride = (width + 1) & ~1;
    std::vector<uint8_t> px(static_cast<size_t>(stride * height), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (opaque(x, y))
                px[static_cast<size_t>(y * stride + x)] = static_cast<uint8_t>(1 + (x * 7 + y * 13) % 250);
    SpriteRecord r;
    EXPECT_TRUE(EncodeSprite(r, width, height, px.data()));
    return r;
}

// A sprite of the given streams, as a damaged or hand-made file has them.
SpriteRecord Streams(int width, int height, std::vector<uint8_t> code, int pixels) {
    SpriteRecord r;
    r.width = static_cast<uint16_t>(width);
    r.height = static_cast<uint8_t>(height);
    r.codeLength = static_cast<uint16_t>(code.size());
    r.pixelLength = static_cast<uint16_t>(pixels);
    r.block = std::move(code);
    for (int i = 0; i < pixels; ++i) r.block.push_back(static_cast<uint8_t>(100 + i));
    return r;
}

struct Shape {
    const char* name;
    SpriteRecord sprite;
};

std::vector<Shape> Shapes() {
    return {
        // Clear columns at both ends of every row, a hole in the middle.
        {"ring", Encoded(9, 7, [](int x, int y) { return x >= 2 && x <= 6 && !(x == 4 && y == 3); })},
        // Rows that start or end opaque, and a clear row between.
        {"edges", Encoded(11, 5, [](int x, int y) { return y != 2 && (y % 2 == 0 ? x < 6 : x > 3); })},
        // Runs longer than one code (63), an odd width.
        {"wide", Encoded(131, 3, [](int x, int y) { return x % 70 != 69 || y == 1; })},
        {"clear", Encoded(5, 4, [](int, int) { return false; })},
        // Opaque codes that follow each other, a run past the width, a row
        // flag on an opaque code, a count of 0, rows past the height.
        {"hand-made", Streams(6, 3, {0x42, 0x43, 0x03, 0xC4, 0x40, 0x41, 0x82, 0x45, 0x80, 0x43, 0}, 17)},
        // More pixels claimed than the stream holds.
        {"short", Streams(6, 2, {0x46, 0xC6, 0}, 8)},
        // A stream that ends without its end code.
        {"unended", Streams(4, 2, {0x01, 0x43, 0xC2}, 5)},
    };
}

TEST(SpriteSpans, DrawWhatTheStreamsDraw) {
    struct Place {
        const char* name;
        int x, y;
        ClipRect clip;
    };
    constexpr int kWidth = 40, kHeight = 24;
    const Place places[] = {
        {"inside", 10, 8, {0, 0, kWidth, kHeight - 1}},
        {"past the left edge", -4, 8, {0, 0, kWidth, kHeight - 1}},
        {"past the right edge", kWidth - 3, 8, {0, 0, kWidth, kHeight - 1}},
        {"past the top edge", 10, -2, {0, 0, kWidth, kHeight - 1}},
        {"past the bottom edge", 10, kHeight - 2, {0, 0, kWidth, kHeight - 1}},
        {"clip on all sides", 3, 2, {5, 3, 9, 5}},
        {"clip wider than the canvas", -1, -1, {-10, -10, kWidth + 10, kHeight + 10}},
        {"off the canvas", kWidth + 5, 1, {0, 0, kWidth, kHeight - 1}},
        {"empty clip", 10, 8, {12, 9, 12, 8}},
    };
    for (const Shape& shape : Shapes()) {
        const SpriteSpans spans = DecodeSpans(shape.sprite);
        for (const Place& p : places)
            for (const bool mirrored : {false, true}) {
                std::vector<uint8_t> want(kWidth * kHeight), got;
                std::iota(want.begin(), want.end(), uint8_t{0});
                got = want;
                const Canvas wantCanvas{want.data(), kWidth, kHeight}, gotCanvas{got.data(), kWidth, kHeight};
                DrawSprite(shape.sprite, wantCanvas, p.clip, p.x, p.y, mirrored);
                DrawSpans(spans, gotCanvas, p.clip, p.x, p.y, mirrored);
                EXPECT_EQ(got, want) << shape.name << ", " << p.name << (mirrored ? ", mirrored" : "");
            }
    }
}

// The comparison above means something only when the streams draw: the
// shapes placed inside change the canvas, mirrored or not, differently.
TEST(SpriteSpans, EveryShapeButTheClearOneDraws) {
    for (const Shape& shape : Shapes()) {
        std::vector<uint8_t> blank(40 * 24, 0), plain = blank, mirrored = blank;
        DrawSpans(DecodeSpans(shape.sprite), Canvas{plain.data(), 40, 24}, {}, 10, 8, false);
        DrawSpans(DecodeSpans(shape.sprite), Canvas{mirrored.data(), 40, 24}, {}, 10, 8, true);
        const bool clear = std::string(shape.name) == "clear";
        EXPECT_EQ(plain != blank, !clear) << shape.name;
        EXPECT_EQ(mirrored != plain, !clear) << shape.name;
    }
}

// The screen's 200 rows bound drawing even on a taller canvas, as the
// streams' blitter has it (a scaled sprite is drawn into one).
TEST(SpriteSpans, RowsPastTheScreenAreNotDrawn) {
    const SpriteRecord s = Encoded(4, 250, [](int, int) { return true; });
    std::vector<uint8_t> want(4 * 250, 0), got = want;
    DrawSprite(s, Canvas{want.data(), 4, 250}, ClipRect{0, 0, 4, 249}, 0, 0, false);
    DrawSpans(DecodeSpans(s), Canvas{got.data(), 4, 250}, ClipRect{0, 0, 4, 249}, 0, 0, false);
    EXPECT_EQ(got, want);
    EXPECT_NE(got[199 * 4], 0);
    EXPECT_EQ(got[200 * 4], 0);
}

}  // namespace
}  // namespace story
