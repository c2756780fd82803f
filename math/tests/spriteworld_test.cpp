// The sprite world and the actor base class over cel sets of a small library:
// slots, layer order, the view following an actor, the changed rectangles of
// the fast draw, steering, sequences and map marks.
#include <gtest/gtest.h>

#include <map>

#include "math/backdrop.h"
#include "math/spriteworld.h"
#include "math/tests/world_library.h"
#include "platform/win16/testing.h"

namespace frimble {
namespace {

using frimble_test::solidCel;

int32_t gNow = 1;

// A level map of 16 x 16 cells over the whole world, every cell free unless set.
struct TestMap : MapCells {
    std::map<std::pair<int, int>, int> codes;
    CSpriteWorld* world = nullptr;
    bool walledIn = false;
    int CellAt(int fromX, int fromY, int toX, int toY) const override {
        if (walledIn) return 1;
        if (toX < 0 || toY < 0 || toX >= kWorldWidth || toY >= kWorldHeight) return 255;
        if (fromX / 16 == toX / 16 && fromY / 16 == toY / 16) return 0;
        return Code(toX, toY);
    }
    int Code(int x, int y) const override {
        auto it = codes.find({x / 16, y / 16});
        return it == codes.end() ? 0 : it->second;
    }
    void SetCode(int x, int y, int code) override { codes[{x / 16, y / 16}] = code; }
    void SetWorld(CSpriteWorld* w) override { world = w; }
};

// Cel sets: 10 and 11 stand (8 x 8, hot spot at the bottom centre; 10 shows
// its frame again only every 1000 ticks); 20 walks
// 4 pixels a frame in sequences 1..5, sequence 6 plays two frames and ends
// the actor, 7 shows cel 1; 30 is one 20 x 10 cel with hot spot (5, 0).
struct World : frimble_test::WorldLibrary {
    void SetUp() override {
        gNow = 1;
        gSpriteHooks = {};
        gSpriteHooks.gameClock = [] { return gNow; };
        const std::vector<qbl::Sequence> stand = {{0, 0, 1, 1}};
        addCelSet(10, {solidCel(8, 8, 20)}, {{4, 8}}, {{0, 0, 1000, 1}}, {{0, 0, 0, 0, 0}});
        addCelSet(11, {solidCel(8, 8, 30)}, {{4, 8}}, stand, {{0, 0, 0, 0, 0}});
        addCelSet(20, {solidCel(8, 8, 40), solidCel(8, 8, 41)}, {{4, 8}, {4, 8}},
                  {{0, 0, 1, 1}, {1, 1, 1, 1}, {2, 2, 1, 1}, {3, 3, 1, 1}, {4, 4, 1, 1}, {5, 5, 1, 1}, {6, -1, 1, 2},
                   {8, 7, 1, 1}},
                  {{0, 0, 0, 0, 0},
                   {0, 0, -4, 0, 0},
                   {0, 4, -4, 0, 0},
                   {0, 4, 0, 0, 0},
                   {0, 4, 4, 0, 0},
                   {0, 0, 4, 0, 0},
                   {0, 0, 0, 0, 0},
                   {1, 0, 0, 0, 0},
                   {1, 0, 0, 0, 0}});
        addCelSet(30, {solidCel(20, 10, 50)}, {{5, 0}}, stand, {{0, 0, 0, 0, 0}});
    }
    void TearDown() override {
        gSpriteHooks = {};
        WorldLibrary::TearDown();
    }
    static uint8_t at(const CSpriteWorld& w, int x, int y) { return rowOf(w.work(), y)[x]; }
    static std::vector<int16_t> order(const CSpriteWorld& w) {
        std::vector<int16_t> ids;
        for (CSprite* s = w.head(); s; s = s->next) ids.push_back(static_cast<int16_t>(s->y));
        return ids;
    }
};

TEST_F(World, SlotsFillAreSharedAndFreed) {
    for (int16_t id = 100; id <= 140; ++id) addCelSet(id, {solidCel(2, 2, 9)}, {{0, 0}}, {{0, 0, 1, 1}}, {{0, 0, 0, 0, 0}});
    open();
    CSpriteWorld w(win16::HWND{}, {0, 0, 64, 64}, {0, 0, 64, 64});
    CSprite* first = w.Add(nullptr, nullptr, 10, 10, false, 100);
    for (int16_t id = 101; id < 140; ++id) ASSERT_NE(w.Add(nullptr, nullptr, 10, 10, false, id), nullptr);
    // A 41st id finds no slot: nothing is made, and a given actor comes back
    // not added; removing it only deletes it.
    EXPECT_EQ(w.Add(nullptr, nullptr, 10, 10, false, 140), nullptr);
    auto* extra = new CSprite;
    EXPECT_EQ(w.Add(extra, nullptr, 10, 10, false, 140), extra);
    EXPECT_FALSE(extra->added);
    w.Remove(extra);
    EXPECT_EQ(w.spriteCount(), 40);
    // A known id shares its slot; the slot is free once its last actor goes.
    CSprite* again = w.Add(nullptr, nullptr, 20, 20, false, 100);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(w.slot(0).uses, 2);
    w.Remove(again);
    w.Remove(first);
    EXPECT_EQ(w.slot(0).uses, 0);
    EXPECT_EQ(w.slot(0).cels, nullptr);
    CSprite* late = w.Add(nullptr, nullptr, 10, 10, false, 140);
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->slot, &w.slot(0));
    EXPECT_EQ(late->id(), 140);
}

TEST_F(World, LayersOrderTheDrawing) {
    open();
    CSpriteWorld w(win16::HWND{}, {0, 0, 128, 112}, {0, 0, 128, 112});
    // Equal layers: the later actor goes behind, so the earlier is seen in front.
    CSprite* a = w.Add(nullptr, nullptr, 20, 30, false, 10);
    CSprite* b = w.Add(nullptr, nullptr, 24, 30, false, 11);
    a->Show();
    b->Show();
    w.Draw(nullptr, false, true);
    EXPECT_EQ(at(w, 21, 25), 20);
    EXPECT_EQ(at(w, 26, 25), 30);
    // An actor walking down past another moves in front of it once its y is greater.
    CSprite* walker = w.Add(nullptr, nullptr, 60, 40, false, 20);
    CSprite* stander = w.Add(nullptr, nullptr, 62, 84, false, 11);
    walker->Show();
    stander->Show();
    walker->SetTarget(60, 90);
    auto before = [&] {
        for (CSprite* s = w.head(); s; s = s->next) {
            if (s == walker) return true;
            if (s == stander) return false;
        }
        return false;
    };
    EXPECT_FALSE(before());
    for (int step = 0; step < 14; ++step) {
        ++gNow;
        w.Draw(nullptr, true, true);
        EXPECT_EQ(before(), walker->y > 84) << "y " << walker->y;
    }
    EXPECT_EQ(walker->y, 90);
    EXPECT_EQ(at(w, 60, 83), 40);  // the walker's picture over the stander's
}

TEST_F(World, TheViewFollowsItsActorWithinTheWorld) {
    open();
    struct Case {
        int cx, cy, x, y, left, top;
    };
    const Case cases[] = {
        {196, 155, 100, 100, 0, 0},          // never left of 0
        {196, 155, 289, 100, 0, 0},          // an excess under 8 does not scroll
        {196, 155, 300, 100, 16, 0},         // by whole 8s
        {8000, 155, 8191, 100, 7800, 0},     // never right of 8192
        {196, 700, 100, 895, 0, 586},        // never below 896
        {196, 700, 100, 300, 0, 192},        // up by whole 8s
        {196, 155, 100, 0, 0, 0},            // never above 0
    };
    for (const Case& c : cases) {
        CSpriteWorld w(win16::HWND{}, {0, 0, 512, 448}, {0, 0, 392, 310});
        CSprite* a = w.Add(nullptr, nullptr, c.cx, c.cy, false, 10);
        w.CenterOn(c.cx, c.cy);
        w.SetTracked(a);
        a->MoveBy(c.x - a->x, c.y - a->y);
        w.Draw(nullptr, false, false);
        EXPECT_EQ(w.view().left, c.left) << c.x << "," << c.y;
        EXPECT_EQ(w.view().top, c.top) << c.x << "," << c.y;
        EXPECT_EQ(w.view().right - w.view().left, 392);
        EXPECT_EQ(w.buffer().left % 128, 0);
        EXPECT_EQ(w.buffer().top % 112, 0);
        EXPECT_LE(w.buffer().left, w.view().left);
        EXPECT_GE(w.buffer().right, w.view().right);
    }
}

TEST_F(World, TheFastDrawRepaintsOnlyWhatChanged) {
    open();
    CSpriteWorld w(win16::HWND{}, {0, 0, 128, 112}, {0, 0, 128, 112});
    CBlandBk flat(5);
    w.SetBackdrop(&flat);
    CSprite* still = w.Add(nullptr, nullptr, 20, 30, false, 10);
    CSprite* walker = w.Add(nullptr, nullptr, 80, 40, false, 20);
    still->Show();
    walker->Show();
    w.DrawFast(nullptr, true, true);
    ASSERT_EQ(w.dirtyList().rects().size(), 1u);  // the first draw paints everything
    w.DrawFast(nullptr, true, true);
    EXPECT_TRUE(w.dirtyList().rects().empty());
    // One step right: the old and new places merge into one rectangle.
    walker->SetTarget(84, 40);
    ++gNow;
    w.DrawFast(nullptr, true, true);
    ASSERT_EQ(w.dirtyList().rects().size(), 1u);
    EXPECT_EQ(w.dirtyList().rects()[0], (CelRect{76, 32, 88, 40}));
    EXPECT_EQ(at(w, 77, 35), 5);  // the backdrop where it stood
    EXPECT_EQ(at(w, 86, 35), 40);
    // Hidden: its place is repainted and copied.
    walker->Hide();
    w.DrawFast(nullptr, true, true);
    ASSERT_EQ(w.dirtyList().rects().size(), 1u);
    EXPECT_EQ(at(w, 86, 35), 5);
    // An actor flagged for removal goes at the next draw even outside the view.
    CSprite* away = w.Add(nullptr, nullptr, 1000, 30, false, 11);
    away->removeMe = true;
    const int count = w.spriteCount();
    w.DrawFast(nullptr, true, true);
    EXPECT_EQ(w.spriteCount(), count - 1);
}

TEST(DirtyList, MergesOverlapsAndStaysBounded) {
    CRgn r;
    r.Add({0, 0, 10, 10});
    r.Add({20, 0, 30, 10});
    r.Add({25, 5, 40, 12});  // overlaps the last: merged
    r.Add({10, 0, 20, 10});  // touches both, overlaps neither
    ASSERT_EQ(r.rects().size(), 3u);
    EXPECT_EQ(r.rects()[1], (CelRect{20, 0, 40, 12}));
    for (int i = 0; i < 200; ++i) r.Add({100 + 20 * i, 0, 110 + 20 * i, 10});
    EXPECT_EQ(r.rects().size(), CRgn::kCapacity);
    EXPECT_EQ(r.rects().back().right, 100 + 20 * 199 + 10);
}

// ToScreen shows exactly the source rectangle at the target, whether the
// buffer goes in one copy or, past 64 KB, in bands of whole rows; nothing
// outside the target changes and no row outside the buffer is read.
TEST(ToScreen, CopiesTheSourceExactlyInOneCopyOrInBands) {
    using namespace win16;
    struct Case {
        int width, height;
        CelRect src, dst, shown;  // shown: the part of src inside the buffer
    };
    const Case cases[] = {
        {128, 112, {8, 4, 120, 100}, {3, 5, 0, 0}, {8, 4, 120, 100}},      // 14 KB: one copy
        {512, 448, {0, 0, 512, 448}, {0, 0, 0, 0}, {0, 0, 512, 448}},      // bands of 128 rows
        {512, 448, {16, 40, 408, 350}, {6, 2, 0, 0}, {16, 40, 408, 350}},  // 2 bands and a part
        {392, 310, {-4, 300, 40, 330}, {10, 20, 0, 0}, {0, 300, 40, 310}}, // off the buffer
    };
    test::useVirtualBackend();
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.hInstance = programInstance();
    wc.lpszClassName = "ToScreenPane";
    RegisterClass(&wc);
    HWND window = CreateWindow("ToScreenPane", "", WS_POPUP | WS_VISIBLE, 0, 0, 530, 460, HWND{}, HMENU{},
                               programInstance(), nullptr);
    std::vector<uint8_t> bytes(sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY));
    auto* log = reinterpret_cast<LOGPALETTE*>(bytes.data());
    log->palVersion = 0x300;
    log->palNumEntries = 256;
    for (int i = 0; i < 256; ++i)
        log->palPalEntry[i] = {static_cast<BYTE>(i), static_cast<BYTE>(255 - i), static_cast<BYTE>(i / 2), PC_NOCOLLAPSE};
    gToScreenPalette = CreatePalette(log);
    auto value = [](int x, int y) { return static_cast<uint8_t>(10 + (x * 7 + y * 13) % 220); };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " from " << c.src.left << ","
                                        << c.src.top);
        WorkBuffer work;
        ASSERT_TRUE(PrepGroup(work, {0, 0, c.width, c.height}));
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) rowOf(work, y)[x] = value(x, y);
        HDC dc = GetDC(window);
        std::vector<COLORREF> before;
        for (int y = 0; y < 460; ++y)
            for (int x = 0; x < 530; ++x) before.push_back(GetPixel(dc, x, y));
        ToScreen(work, window, c.src, c.dst);
        const int dx = c.dst.left - c.src.left, dy = c.dst.top - c.src.top;
        int wrong = 0;
        for (int y = 0; y < 460; ++y) {
            for (int x = 0; x < 530; ++x) {
                const int sx = x - dx, sy = y - dy;
                const bool inside = sx >= c.shown.left && sx < c.shown.right && sy >= c.shown.top && sy < c.shown.bottom;
                const uint8_t v = inside ? value(sx, sy) : 0;
                const COLORREF want = inside ? RGB(v, 255 - v, v / 2) : before[static_cast<size_t>(y) * 530 + x];
                if (GetPixel(dc, x, y) != want && ++wrong <= 3) ADD_FAILURE() << "pixel " << x << "," << y << " " << std::hex << GetPixel(dc, x, y) << " not " << want;
            }
        }
        EXPECT_EQ(wrong, 0);
        ReleaseDC(window, dc);
    }
    DestroyWindow(window);
    DeleteObject(gToScreenPalette);
    gToScreenPalette = HPALETTE{};
    resetForTest();
}

TEST_F(World, ActorsSteerAroundTheRingTowardsTheirTarget) {
    open();
    CSpriteWorld w(win16::HWND{}, {0, 0, 512, 448}, {0, 0, 512, 448});
    struct Case {
        int dx, dy, heading;
    };
    for (const Case& c : {Case{10, -15, 2}, Case{10, -25, 1}, Case{-10, 25, -5}, Case{-10, 5, -3}, Case{10, 15, 4}}) {
        CSprite* a = w.Add(nullptr, nullptr, 200, 200, false, 20);
        a->SetTarget(200 + c.dx, 200 + c.dy);
        ++gNow;
        a->Update();
        EXPECT_EQ(a->heading, c.heading) << c.dx << "," << c.dy;
        w.Remove(a);
    }
    // The last step is shortened to land on the target, where the actor stops.
    CSprite* a = w.Add(nullptr, nullptr, 100, 100, false, 20);
    a->SetTarget(106, 100);
    for (int step = 0; step < 3; ++step, ++gNow) a->Update();
    EXPECT_EQ(a->x, 106);
    EXPECT_EQ(a->heading, 0);
    EXPECT_EQ(a->sequence, 0);
    // The cell to the right is blocked, and so is the step down-right into
    // it: turning clockwise, the actor walks down.
    TestMap map;
    w.SetMap(&map);
    map.SetCode(112, 100, 1);
    CSprite* c = w.Add(nullptr, nullptr, 108, 100, false, 20);
    c->turnWise = 1;
    c->SetTarget(140, 100);
    ++gNow;
    c->Update();
    EXPECT_EQ(c->detour, 5);
    EXPECT_EQ(c->x, 108);
    EXPECT_EQ(c->y, 104);
    // With every heading blocked it stands still instead of turning for ever.
    map.walledIn = true;
    CSprite* boxed = w.Add(nullptr, nullptr, 200, 200, false, 20);
    boxed->SetTarget(200, 240);
    ++gNow;
    boxed->Update();
    EXPECT_EQ(boxed->y, 200);
    w.SetMap(nullptr);
}

TEST_F(World, SequencesQueueFollowOnAndEnd) {
    open();
    CSpriteWorld w(win16::HWND{}, {0, 0, 128, 112}, {0, 0, 128, 112});
    CSprite* a = w.Add(nullptr, nullptr, 50, 50, false, 20);
    a->SetSequence(6);
    for (int i = 0; i < 2; ++i) {
        ++gNow;
        a->Update();
    }
    EXPECT_TRUE(a->removeMe);
    // A queued sequence plays before the follow-on; SetTarget empties the queue.
    CSprite* b = w.Add(nullptr, nullptr, 60, 50, false, 20);
    b->SetSequence(6);
    b->Queue(7);
    for (int i = 0; i < 2; ++i) {
        ++gNow;
        b->Update();
    }
    EXPECT_FALSE(b->removeMe);
    EXPECT_EQ(b->sequence, 7);
    EXPECT_EQ(b->cel, 1);
    b->Queue(3);
    b->SetTarget(70, 50);
    EXPECT_EQ(b->queue[0], 0);
    // A sequence the set does not have changes nothing.
    b->SetSequence(40);
    EXPECT_EQ(b->sequence, 7);
    // A mirrored cel measures its hot spot from the right.
    CSprite* m = w.Add(nullptr, nullptr, 100, 20, true, 30);
    EXPECT_EQ(m->bounds, (CelRect{85, 20, 105, 30}));
}

TEST(Actor, TurnsAroundTheRing) {
    CSprite s;
    const int ring[8] = {1, 2, 3, 4, 5, -4, -3, -2};
    for (int i = 0; i < 8; ++i) {
        int h = ring[i];
        s.Turn(h, true);
        EXPECT_EQ(h, ring[(i + 1) % 8]);
        s.Turn(h, false);
        EXPECT_EQ(h, ring[i]);
    }
    int h = -5;
    s.Turn(h, true);
    EXPECT_EQ(h, -4);
    h = -1;
    s.Turn(h, false);
    EXPECT_EQ(h, -2);
}

TEST_F(World, MapMarksFollowVisibleActorsOnly) {
    open();
    CSpriteWorld w(win16::HWND{}, {0, 0, 128, 112}, {0, 0, 128, 112});
    TestMap map;
    w.SetMap(&map);
    EXPECT_EQ(map.world, &w);
    CSprite* a = w.Add(nullptr, nullptr, 40, 40, false, 20);
    EXPECT_EQ(map.Code(40, 40), 0);  // not shown yet
    a->Show();
    EXPECT_EQ(map.Code(40, 40), 20);
    a->MoveBy(16, 0);
    EXPECT_EQ(map.Code(40, 40), 0);
    EXPECT_EQ(map.Code(56, 40), 20);
    // A cell that holds something else keeps it.
    map.SetCode(72, 40, 60);
    a->SaveState();
    a->MoveBy(16, 0);
    EXPECT_EQ(map.Code(56, 40), 0);
    EXPECT_EQ(map.Code(72, 40), 60);
    a->Hide();
    EXPECT_EQ(map.Code(72, 40), 60);
    w.Remove(a);
    w.SetMap(nullptr);
}

}  // namespace
}  // namespace frimble
