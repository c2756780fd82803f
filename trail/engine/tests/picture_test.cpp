// Pictures, dirty-rectangle regions, sprites and the display list.
#include <gtest/gtest.h>

#include "trail/engine/animsprite.h"
#include "trail/engine/picture.h"
#include "trail/engine/sprite.h"
#include "trail/engine/stage.h"
#include "trail/engine/tests/graphics_support.h"

namespace trail {
namespace {

using testing::celGroup;
using testing::pixelAt;
using testing::sameRect;
using testing::solid;

struct Graphics : ::testing::Test {
    void SetUp() override { win16::test::useVirtualBackend(); }
    void TearDown() override { win16::resetForTest(); }
};

TEST_F(Graphics, RegionsWidenToFourPixelColumnsAndMerge) {
    struct Case {
        const char* name;
        std::vector<Rect> add;
        std::vector<Rect> expect;
    };
    const Case cases[] = {
        {"widened", {Rect(10, 5, 20, 9)}, {Rect(10, 4, 20, 12)}},
        {"already aligned", {Rect(10, 8, 20, 12)}, {Rect(10, 8, 20, 12)}},
        {"identical merge", {Rect(0, 0, 10, 8), Rect(0, 0, 10, 8)}, {Rect(0, 0, 10, 8)}},
        {"vertical overlap merges", {Rect(0, 0, 100, 100), Rect(0, 60, 100, 200)}, {Rect(0, 0, 100, 200)}},
        {"small overlap stays apart", {Rect(0, 0, 100, 100), Rect(90, 90, 200, 200)},
         {Rect(0, 0, 100, 100), Rect(90, 88, 200, 200)}},
        {"touching stays apart", {Rect(0, 0, 10, 8), Rect(10, 0, 20, 8)}, {Rect(0, 0, 10, 8), Rect(10, 0, 20, 8)}},
    };
    for (const Case& c : cases) {
        RectRegion r;
        for (const Rect& a : c.add) r.add(a);
        ASSERT_EQ(r.count(), static_cast<int>(c.expect.size())) << c.name;
        for (size_t i = 0; i < c.expect.size(); ++i) EXPECT_TRUE(sameRect(r.rectAt(static_cast<int>(i)), c.expect[i])) << c.name;
    }
    // A full region takes further rectangles into its last entry.
    RectRegion full;
    for (int i = 0; i < RectRegion::kCapacity + 3; ++i)
        full.add(Rect(static_cast<int16_t>(i * 2), 0, static_cast<int16_t>(i * 2 + 1), 4));
    EXPECT_EQ(full.count(), RectRegion::kCapacity);
    EXPECT_EQ(full.rectAt(RectRegion::kCapacity - 1).bottom, 2 * (RectRegion::kCapacity + 2) + 1);
    EXPECT_TRUE(full.intersectsAny(Rect(0, 0, 1, 1)));
    EXPECT_FALSE(full.intersectsAny(Rect(0, 4, 1, 8)));
}

TEST_F(Graphics, PictureCopiesClipAndSkipTransparentPixels) {
    Picture p(Rect(0, 0, 10, 13), 8, 7);
    EXPECT_EQ(p.rowLength, 16);
    EXPECT_EQ(p.hasPixels, 1);
    p.fillRect(Rect(2, 2, 2, 9), 1);  // empty: nothing
    EXPECT_EQ(pixelAt(p, 3, 2), 7);
    p.fillRect(Rect(-5, -5, 2, 2), 3);  // clipped to the picture
    EXPECT_EQ(pixelAt(p, 1, 1), 3);
    EXPECT_EQ(pixelAt(p, 2, 2), 7);

    // A source 4 wide: columns 1 2 0 4 (0 transparent).
    Picture src(Rect(0, 0, 1, 4), 8, 0);
    uint8_t* s = src.lockPixels();
    s[0] = 1, s[1] = 2, s[2] = 0, s[3] = 4;
    src.unlockPixels();
    Picture d(Rect(0, 0, 1, 8), 8, 9);
    d.copyTransparent(src, src.bounds, Rect(0, 2, 1, 6), nullptr, false);
    EXPECT_EQ(pixelAt(d, 2, 0), 1);
    EXPECT_EQ(pixelAt(d, 4, 0), 9);  // transparent: unchanged
    EXPECT_EQ(pixelAt(d, 5, 0), 4);
    Picture m(Rect(0, 0, 1, 8), 8, 9);
    m.copyTransparent(src, src.bounds, Rect(0, 2, 1, 6), nullptr, true);
    EXPECT_EQ(pixelAt(m, 2, 0), 4);  // the rightmost source column comes first
    EXPECT_EQ(pixelAt(m, 3, 0), 9);
    EXPECT_EQ(pixelAt(m, 4, 0), 2);
    EXPECT_EQ(pixelAt(m, 5, 0), 1);
    // Partly left of the clip: the first visible column is the mirrored one
    // that belongs there.
    Picture c(Rect(0, 0, 1, 8), 8, 9);
    Rect clip(0, 4, 1, 8);
    c.copyTransparent(src, src.bounds, Rect(0, 2, 1, 6), &clip, true);
    EXPECT_EQ(pixelAt(c, 3, 0), 9);
    EXPECT_EQ(pixelAt(c, 4, 0), 2);
    EXPECT_EQ(pixelAt(c, 5, 0), 1);
    // Far outside: nothing, no fault.
    c.copyTransparent(src, src.bounds, Rect(30000, 30000, 30001, 30004), nullptr, true);
    c.copyFrom(src, Rect(-100, -100, 100, 100), Rect(-50, -50, 150, 150), 0, nullptr);
    EXPECT_EQ(pixelAt(c, 0, 0), 9);  // its source lies outside the source picture
    // An opaque copy moved left of the picture starts at the matching column.
    c.copyFrom(src, src.bounds, Rect(0, -2, 1, 2), 0, nullptr);
    EXPECT_EQ(pixelAt(c, 0, 0), 0);
    EXPECT_EQ(pixelAt(c, 1, 0), 4);
}

TEST_F(Graphics, StretchedCopyTakesTheNearestPixelAndSkipsTransparentOnes) {
    // A source 4 x 2: row 0 = 1 2 0 4, row 1 = 5 6 7 8.
    Picture src(Rect(0, 0, 2, 4), 8, 0);
    uint8_t* s = src.lockPixels();
    const uint8_t rows[2][4] = {{1, 2, 0, 4}, {5, 6, 7, 8}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) s[y * src.rowLength + x] = rows[y][x];
    src.unlockPixels();
    struct Case {
        const char* name;
        Rect dest;
        std::vector<std::pair<Point, uint8_t>> expect;  // (x, y) -> pixel
    };
    const Case cases[] = {
        {"same size", Rect(0, 0, 2, 4), {{{0, 0}, 1}, {{2, 0}, 9}, {{3, 1}, 8}}},
        {"halved to 2 x 1: the centres of row 1", Rect(0, 0, 1, 2), {{{0, 0}, 6}, {{1, 0}, 8}, {{0, 1}, 9}}},
        {"doubled", Rect(0, 0, 4, 8), {{{0, 0}, 1}, {{1, 1}, 1}, {{2, 0}, 2}, {{4, 0}, 9}, {{7, 3}, 8}}},
        {"moved and clipped", Rect(-1, -2, 1, 2), {{{0, 0}, 7}, {{1, 0}, 8}, {{2, 0}, 9}}},
        {"empty", Rect(2, 2, 2, 6), {{{2, 2}, 9}}},
    };
    for (const Case& c : cases) {
        Picture d(Rect(0, 0, 6, 10), 8, 9);
        d.copyStretchedTransparent(src, src.bounds, c.dest, nullptr);
        for (const auto& [at, v] : c.expect) EXPECT_EQ(pixelAt(d, at.h, at.v), v) << c.name << " " << at.h << "," << at.v;
    }
    // Far outside and a source rectangle beyond the source: nothing, no fault.
    Picture d(Rect(0, 0, 6, 10), 8, 9);
    d.copyStretchedTransparent(src, src.bounds, Rect(30000, 30000, 30001, 30004), nullptr);
    d.copyStretchedTransparent(src, Rect(-100, -100, 100, 100), Rect(0, 0, 6, 10), nullptr);
    EXPECT_EQ(pixelAt(d, 0, 0), 9);
}

// Each destination pixel inside the destination, the picture and the clip
// shows the source pixel under its centre, unless that one is 0 or outside
// the source picture. The source's pixels are numbered, every fifth or so 0.
void ExpectStretchedByThePixelRule(int sourceRows, int sourceColumns, int rows, int columns, const char* name,
                                   const Rect& source, const Rect& dest, const Rect& clip) {
    Picture src(Rect(0, 0, static_cast<int16_t>(sourceRows), static_cast<int16_t>(sourceColumns)), 8, 0);
    uint8_t* s = src.lockPixels();
    for (int y = 0; y < sourceRows; ++y)
        for (int x = 0; x < sourceColumns; ++x)
            s[y * src.rowLength + x] = static_cast<uint8_t>((x * 7 + y * 13) % 5 ? 1 + (x + 20 * y) % 255 : 0);
    src.unlockPixels();
    Picture d(Rect(0, 0, static_cast<int16_t>(rows), static_cast<int16_t>(columns)), 8, 250);
    d.copyStretchedTransparent(src, source, dest, &clip);
    const int sw = source.right - source.left, sh = source.bottom - source.top;
    const int dw = dest.right - dest.left, dh = dest.bottom - dest.top;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x) {
            uint8_t want = 250;
            const bool inside = y >= dest.top && y < dest.bottom && x >= dest.left && x < dest.right &&
                                y >= clip.top && y < clip.bottom && x >= clip.left && x < clip.right;
            const int sx = source.left + (2 * (x - dest.left) + 1) * sw / (2 * dw);
            const int sy = source.top + (2 * (y - dest.top) + 1) * sh / (2 * dh);
            if (inside && sx >= 0 && sx < sourceColumns && sy >= 0 && sy < sourceRows && pixelAt(src, sx, sy) != 0)
                want = pixelAt(src, sx, sy);
            ASSERT_EQ(pixelAt(d, x, y), want) << name << " at " << x << "," << y;
        }
}

TEST_F(Graphics, StretchedCopyMatchesThePixelByPixelRule) {
    struct Case {
        const char* name;
        Rect source, dest, clip;
    };
    const Rect all(-1000, -1000, 1000, 1000);
    // A 12 x 20 source into a 16 x 30 picture.
    const Case small[] = {
        {"one pixel to one", Rect(3, 4, 4, 5), Rect(5, 6, 6, 7), all},
        {"one pixel spread", Rect(3, 4, 4, 5), Rect(2, 3, 9, 20), all},
        {"whole to one pixel", Rect(0, 0, 12, 20), Rect(4, 4, 5, 5), all},
        {"same size", Rect(0, 0, 12, 20), Rect(1, 2, 13, 22), all},
        {"shrunk to 95 percent", Rect(0, 0, 12, 20), Rect(0, 1, 11, 20), all},
        {"shrunk unevenly", Rect(2, 3, 12, 20), Rect(0, 0, 3, 7), all},
        {"grown unevenly", Rect(2, 3, 7, 8), Rect(1, 1, 14, 31), all},
        {"clipped by the picture", Rect(0, 0, 12, 20), Rect(-5, -7, 20, 40), all},
        {"clipped by the clip", Rect(0, 0, 12, 20), Rect(0, 0, 16, 30), Rect(3, 5, 9, 6)},
        {"source beyond its picture", Rect(-4, -6, 16, 26), Rect(0, 0, 16, 30), all},
        {"source wholly outside", Rect(20, 30, 25, 40), Rect(0, 0, 16, 30), all},
    };
    // Rows many blocks wide: a 9 x 203 source (rows padded to 204 bytes)
    // into a 10 x 300 picture, at the scales the zoom passes through and
    // with blocks that reach either end of the source row.
    const Rect whole(0, 0, 9, 203);
    const Case wide[] = {
        {"wide, same size", whole, Rect(0, 3, 9, 206), all},
        {"wide, 95 percent", whole, Rect(0, 0, 9, 193), all},
        {"wide, 90 percent", whole, Rect(1, 7, 9, 190), all},
        {"wide, 80 percent", whole, Rect(0, 0, 8, 162), all},
        {"wide, 60 percent", whole, Rect(0, 0, 6, 122), all},
        {"wide, 30 percent", whole, Rect(0, 0, 3, 61), all},
        {"wide, grown", whole, Rect(0, 0, 10, 290), all},
        {"wide, the row's last pixels", Rect(0, 180, 9, 203), Rect(0, 0, 9, 20), all},
        {"wide, 17 of its last pixels", Rect(0, 186, 9, 203), Rect(0, 0, 9, 17), all},
        {"wide, source beyond both ends", Rect(0, -9, 9, 215), Rect(0, 0, 9, 200), all},
        {"wide, clipped by the clip", whole, Rect(0, 0, 9, 193), Rect(2, 37, 7, 151)},
        {"wide, moved left of the picture", whole, Rect(0, -40, 9, 150), all},
    };
    // Both ways of laying a block: byte shuffles (where the processor has
    // them) and masked loads.
    for (const bool shuffles : {true, false}) {
        SetStretchShuffles(shuffles);
        for (const Case& c : small) ExpectStretchedByThePixelRule(12, 20, 16, 30, c.name, c.source, c.dest, c.clip);
        for (const Case& c : wide) ExpectStretchedByThePixelRule(9, 203, 10, 300, c.name, c.source, c.dest, c.clip);
    }
    SetStretchShuffles(true);
}

TEST_F(Graphics, SpritesMoveHideAndHitPixelExactly) {
    auto cels = celGroup({solid(40, 30, 50)});
    Sprite s(nullptr, cels.get());
    s.moveTo(110, 100);
    EXPECT_TRUE(sameRect(s.bounds, Rect(100, 110, 130, 150)));
    s.dirty = 0;
    s.moveBy(0, 0);
    EXPECT_EQ(s.dirty, 0);
    s.moveTo(110, 100);
    EXPECT_EQ(s.dirty, 1);

    tavikres::Pixels p = solid(8, 8, 60);
    p.data[3 * 8 + 2] = 0;  // one transparent pixel at (2, 3)
    auto holey = celGroup({p});
    Sprite h(nullptr, holey.get());
    h.moveTo(10, 20);
    EXPECT_TRUE(h.hitTest(Point(11, 20)));
    EXPECT_FALSE(h.hitTest(Point(12, 23)));
    h.mirrored = 1;  // mirrored, the hole is shown at column 5
    EXPECT_TRUE(h.hitTest(Point(12, 23)));
    EXPECT_FALSE(h.hitTest(Point(15, 23)));
}

TEST_F(Graphics, ListsMoveNodes) {
    LinkedList list;
    ListNode a, b, c;
    list.append(&a);
    list.append(&b);
    list.append(&c);
    list.moveBefore(&b, &b);
    EXPECT_EQ(list.first, &a);
    EXPECT_EQ(a.next, &b);
    list.moveAfter(&a, &c);
    EXPECT_EQ(list.last, &a);
    EXPECT_EQ(list.first, &b);
    EXPECT_EQ(c.next, &a);
    list.moveBefore(&a, &b);
    EXPECT_EQ(list.first, &a);
    EXPECT_EQ(list.count, 3);
    list.remove(&b);
    EXPECT_EQ(a.next, &c);
    EXPECT_EQ(list.count, 2);
    list.remove(&a);
    list.remove(&c);
    EXPECT_EQ(list.first, nullptr);
}

struct StageTest : Graphics {
    void SetUp() override {
        Graphics::SetUp();
        bg = celGroup({solid(64, 48, 20)});
        cels = celGroup({solid(8, 8, 100), solid(8, 8, 101)});
        Rect r(0, 0, 48, 64);
        stage = std::make_unique<Stage>(r, nullptr);
        stage->setBackground(bg.get());
    }
    std::unique_ptr<CbmpCelGroup> bg, cels;
    std::unique_ptr<Stage> stage;
    testing::RecordingPort port;
};

TEST_F(StageTest, MovingSpriteErasesOldBoundsAndCopiesTheUnion) {
    auto* s = new Sprite(stage.get(), cels.get());
    s->moveTo(8, 8);
    stage->update(&port, true);
    ASSERT_EQ(port.copies.size(), 1u);
    EXPECT_TRUE(sameRect(port.copies[0], Rect(8, 8, 16, 16)));
    EXPECT_EQ(pixelAt(*stage->offscreen, 8, 8), 100);
    port.copies.clear();
    s->moveBy(4, 0);
    stage->update(&port, true);
    ASSERT_EQ(port.copies.size(), 1u);
    EXPECT_TRUE(sameRect(port.copies[0], Rect(8, 8, 16, 20)));
    EXPECT_EQ(pixelAt(*stage->offscreen, 8, 8), 20);  // the background is back
    EXPECT_EQ(pixelAt(*stage->offscreen, 19, 8), 100);
    // Hidden: erased, not drawn, the erased area reaches the port.
    port.copies.clear();
    s->hide();
    stage->update(&port, true);
    ASSERT_EQ(port.copies.size(), 1u);
    EXPECT_TRUE(sameRect(port.copies[0], Rect(8, 12, 16, 20)));
    EXPECT_EQ(pixelAt(*stage->offscreen, 15, 8), 20);
    // Without animating, the picture is brought up to date but nothing is copied.
    port.copies.clear();
    s->show();
    stage->update(&port, false);
    EXPECT_TRUE(port.copies.empty());
    EXPECT_EQ(pixelAt(*stage->offscreen, 15, 8), 100);
}

TEST_F(StageTest, StillSpriteUnderAMovingOneIsRedrawnWithoutARectOfItsOwn) {
    auto* still = new Sprite(stage.get(), cels.get());
    still->moveTo(8, 8);
    auto* mover = new Sprite(stage.get(), cels.get());
    mover->setImage(1, 0, 0);
    mover->moveTo(12, 8);
    stage->update(&port, true);
    port.copies.clear();
    mover->moveBy(20, 0);
    stage->update(&port, true);
    ASSERT_EQ(port.copies.size(), 1u);
    EXPECT_TRUE(sameRect(port.copies[0], Rect(8, 12, 16, 40)));
    // The part the mover uncovered shows the still sprite again.
    EXPECT_EQ(pixelAt(*stage->offscreen, 13, 8), 100);
    EXPECT_EQ(pixelAt(*stage->offscreen, 32, 8), 101);
}

TEST_F(StageTest, LookupsAndDisposal) {
    auto* back = new Sprite(stage.get(), cels.get());
    back->moveTo(0, 0);
    back->id = 7;
    auto* front = new Sprite(stage.get(), cels.get());
    front->moveTo(4, 4);
    front->id = 7;
    EXPECT_EQ(stage->findSprite(7), back);
    EXPECT_EQ(stage->spriteAt(Point(5, 5)), front);
    EXPECT_EQ(stage->spriteAt(Point(2, 2)), back);
    // The right and bottom edges count as inside the bounds (the pixel test
    // then decides: the edge pixel lies beyond the cel).
    EXPECT_EQ(stage->spriteAt(Point(30, 30)), nullptr);
    // Disposal during an update: still drawn, deleted at its end.
    front->dispose(false);
    stage->update(&port, true);
    EXPECT_EQ(pixelAt(*stage->offscreen, 11, 11), 100);
    EXPECT_EQ(stage->firstSprite(), back);
    EXPECT_EQ(stage->sprites->count, 1);
    // Layers: a new empty list, then the kept one again.
    stage->pushLayer();
    EXPECT_EQ(stage->firstSprite(), nullptr);
    stage->popLayer();
    EXPECT_EQ(stage->firstSprite(), back);
    // A screen with its own layer over another's (the season's end over the
    // season's screen): each pop gives back the list beneath, the first intact.
    LinkedList* placeList = stage->sprites;
    stage->pushLayer();
    LinkedList* seasonList = stage->sprites;
    stage->pushLayer();
    stage->popLayer();
    EXPECT_EQ(stage->sprites, seasonList);
    stage->popLayer();
    EXPECT_EQ(stage->sprites, placeList);
    EXPECT_EQ(stage->firstSprite(), back);
    stage->popLayer();  // one pop too many leaves the list as it is
    EXPECT_EQ(stage->sprites, placeList);
}

TEST_F(StageTest, MirroredBackgroundKeepsItsPlaceAndStaysShared) {
    // 13 wide (row length 16): columns 0..12 hold 10 + column.
    tavikres::Pixels p{13, 2, {}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 13; ++x) p.data.push_back(static_cast<uint8_t>(10 + x));
    auto group = celGroup({p});
    stage->mirrorBackground(group.get());
    Rect r;
    Picture* pic = group->picture(r);
    EXPECT_EQ(pixelAt(*pic, 0, 0), 22);
    EXPECT_EQ(pixelAt(*pic, 12, 1), 10);
    EXPECT_EQ(pixelAt(*stage->offscreen, 0, 0), 22);
    // A clone shares the mirrored picture.
    std::unique_ptr<CachedObject> clone(group->clone());
    EXPECT_EQ(static_cast<CelSource*>(clone.get())->picture(r), pic);
}

TEST_F(Graphics, AnimatedSpritesPlayTheirSequences) {
    auto cels = celGroup({solid(4, 4, 30), solid(4, 4, 31), solid(4, 4, 32), solid(4, 4, 33), solid(4, 4, 34)});
    // Sequence 0: frame 0 (cel 0) looping; sequence 1: frames 3 and 4, then 0.
    std::vector<FrameEntry> frames(6);
    frames[3] = {3, 2, 0, 0, 0};
    frames[4] = {4, 2, 0, 15, 0};
    frames[5] = {1, 5, 0, 0, 1};  // sequence 2: toggles the mirror flag
    ResourceBlock seq(makeTag("ASEQ"), 1, tavikres::makeAseq({{0, 0, 10, 1}, {3, 0, 10, 2}, {5, 255, 10, 1}}, frames));
    ResourceBlock hot(makeTag("ACEL"), 1, tavikres::makeAcel({{0, 0}, {0, 0}, {0, 0}, {1, 1}, {2, 2}}));
    AnimatedSprite s(nullptr, cels.get(), &seq, &hot);
    s.moveTo(50, 50);
    s.startSequence(1, -1);
    EXPECT_EQ(s.cel, 3);  // the first frame shows at once
    EXPECT_EQ(s.position.h, 52);
    EXPECT_TRUE(sameRect(s.bounds, Rect(49, 51, 53, 55)));
    testing::advanceMs(17 * 9);
    s.animate();
    EXPECT_EQ(s.cel, 3);  // 9 ticks: not yet
    testing::advanceMs(17);
    s.animate();
    EXPECT_EQ(s.cel, 4);
    testing::advanceMs(17 * 14);
    s.animate();
    EXPECT_EQ(s.cel, 4);  // the frame's own delay of 15
    testing::advanceMs(17);
    s.animate();  // frames used up: sequence 0 starts and shows its frame
    EXPECT_EQ(s.currentSequence(), 0);
    EXPECT_EQ(s.cel, 0);
    // A delay given to startSequence stands for frames without their own.
    s.startSequence(1, 5);
    testing::advanceMs(17 * 5);
    s.animate();
    EXPECT_EQ(s.cel, 4);
    // A toggle frame flips the mirror flag and negates its step.
    s.startSequence(2, -1);
    EXPECT_EQ(s.mirrored, 1);
    EXPECT_EQ(s.position.h, 50 + 2 + 2 + 2 + 2 - 5);
    s.startSequence(255, -1);
    EXPECT_EQ(s.currentSequence(), 255);
    // A sequence that shows nothing and starts itself stops instead of looping.
    ResourceBlock empty(makeTag("ASEQ"), 2, tavikres::makeAseq({{0, 0, 1, 0}}, {}));
    AnimatedSprite e(nullptr, cels.get(), &empty, &hot);
    e.startSequence(0, -1);
    EXPECT_EQ(e.currentSequence(), 255);
}

TEST_F(Graphics, ColourRectanglesAndRunLengthCelsDrawThemselves) {
    Picture p(Rect(0, 0, 8, 8), 8, 0);
    ColorRectSprite r(nullptr, Rect(1, 1, 3, 3), 44);
    r.draw(p);
    EXPECT_EQ(pixelAt(p, 2, 2), 44);
    EXPECT_EQ(pixelAt(p, 3, 3), 0);
    tavikres::Pixels cel = solid(3, 3, 77);
    cel.data[4] = 0;
    auto rle = testing::rleSource({cel});
    Sprite s(nullptr, rle.get());
    s.moveTo(6, 6);  // sticks out of the picture on the right and bottom
    s.draw(p);
    EXPECT_EQ(pixelAt(p, 7, 7), 0);  // the cel's transparent middle
    EXPECT_EQ(pixelAt(p, 6, 6), 77);
    EXPECT_FALSE(s.hitTest(Point(6, 6)));  // run-length cels have no picture to test
}

}  // namespace
}  // namespace trail
