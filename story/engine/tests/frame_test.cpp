// The story maker's toolbox: rectangles, the dirty-tile display and its
// fades, the sprite blitter on the buffers, the timer, the mouse and the
// event record, on a machine of the test's own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/dos/mouse.h"
#include "platform/dos/vga.h"
#include "platform/dos/video.h"
#include "story/engine/app.h"
#include "story/engine/datafiles.h"
#include "story/engine/display.h"
#include "story/engine/events.h"
#include "story/engine/tests/own_machine.h"
#include "story/engine/toolbox.h"

namespace story {
namespace {

namespace fs = std::filesystem;

// The process id keeps two runs at the same time out of each other's directory, and the name in
// the middle keeps one test's files from the next, as in fablor-dirty-1234.
fs::path TempRoot(const char* what) {
    return fs::temp_directory_path() / (std::string("fablor-") + what + "-" + std::to_string(::getpid()));
}

// The display's devices on a machine of the test's own; given back before
// the machine goes.
class Frame {
public:
    // The app state, dirty maps, buffers, clip and cursor live outside this class and outlast a
    // test, so each Frame sets them back. The machine is built in the initializer list, before the
    // body makes devices on it. A test that needs input passes a script; passing false for mouse
    // makes a machine without one.
    explicit Frame(const char* what, const std::string& script = "", bool mouse = true) : m(TempRoot(what), script) {
        app() = AppState{};
        MakeDevices(mouse);
        m.startHeap();
        dos::bios::setVideoMode(0x13);
        ScreenDirty().fill(0);
        BufferDirty().fill(0);
        std::ranges::fill(BufferA().pixels, uint8_t{0});
        std::ranges::fill(BufferB().pixels, uint8_t{0});
        ResetClip();
        Cursor() = CursorState{};
    }
    // A destructor's body runs before the members are destroyed, so m still exists while the
    // display shuts down.
    ~Frame() { ShutdownDisplay(); }
    OwnMachine m;
};

// Gives the marked tiles as ascending indices, row * kTileColumns + column, so a result compares
// directly with a list written in that order.
std::vector<int> DirtyTiles(const DirtyMap& map) {
    std::vector<int> tiles;
    for (int i = 0; i < kTileColumns * kTileRows; ++i)
        if (map[static_cast<size_t>(i)]) tiles.push_back(i);
    return tiles;
}

TEST(FablorRects, Arithmetic) {
    // Two orders of coordinates meet here: SetRect takes left, top, right, bottom, while a braced
    // Rect is top, left, bottom, right and a braced Point is row first. So {13, 320} is row 13,
    // column 320.
    Rect r;
    SetRect(r, 0, 0, 320, 13);
    EXPECT_TRUE(PtInRect({13, 320}, r));  // every edge is inside
    EXPECT_FALSE(PtInRect({14, 320}, r));
    Rect a, b, out;
    SetRect(a, 0, 0, 10, 10);
    SetRect(b, 10, 0, 20, 10);  // touches a along an edge
    // Unlike PtInRect, a shared edge does not count as an overlap, and the output rectangle is
    // emptied rather than left as it was.
    EXPECT_FALSE(SectRect(a, b, out));
    EXPECT_TRUE(EmptyRect(out));
    SetRect(b, 5, 5, 20, 20);
    EXPECT_TRUE(SectRect(a, b, out));
    EXPECT_EQ(out.left, 5);
    EXPECT_EQ(out.bottom, 10);
    UnionRect(a, b, out);
    EXPECT_EQ(out.top, 0);
    EXPECT_EQ(out.right, 20);
    // The first amount is horizontal, the second vertical, and a negative one widens: left 5
    // becomes 3 and right 20 becomes 22, while top 5 becomes 8 and bottom 20 becomes 17.
    InsetRect(b, -2, 3);
    EXPECT_EQ(b.left, 3);
    EXPECT_EQ(b.top, 8);
    EXPECT_EQ(b.right, 22);
    EXPECT_EQ(b.bottom, 17);
    EXPECT_TRUE(RectInRect({1, 1, 9, 9}, a));
    EXPECT_FALSE(RectInRect({1, 1, 11, 9}, a));
}

TEST(FablorDisplay, MarkDirtyRectCoversOneTileRowMore) {
    struct Case {
        int x, y, w, h;
        // Tiles are 16 pixels square. In the second case column 300 / 16 is 18 and row 190 / 16 is
        // 11; the far sides lie off the screen, so the marks stop at column 19 and row 12.
        std::vector<int> tiles;  // row * 20 + column
    } cases[] = {
        {0, 0, 16, 16, {0, 20}},
        {300, 190, 50, 50, {11 * 20 + 18, 11 * 20 + 19, 12 * 20 + 18, 12 * 20 + 19}},
        {-5, 0, 10, 1, {0, 20}},
        {17, 33, 15, 0, {2 * 20 + 1}},  // no height: its own row only
    };
    Frame f("dirty");
    for (const Case& c : cases) {
        ScreenDirty().fill(0);
        BufferDirty().fill(0);
        MarkDirtyRect(c.x, c.y, c.w, c.h);
        EXPECT_EQ(DirtyTiles(ScreenDirty()), c.tiles) << c.x << "," << c.y;
        EXPECT_EQ(DirtyTiles(BufferDirty()), c.tiles) << c.x << "," << c.y;
    }
}

TEST(FablorDisplay, RefreshCopiesOnlyDirtyTilesAndDrawsTheCursor) {
    Frame f("refresh");
    dos::Vga& vga = *ScreenCard();
    std::ranges::fill(BufferB().pixels, uint8_t{7});
    MarkDirtyRect(16, 16, 16, 1);  // tile rows 1 and 2 of column 1
    RefreshScreen();
    // The marked tiles span columns 16 to 31 and rows 16 to 47. These four pixels are the two
    // opposite corners inside and one neighbour just outside on the left and below.
    EXPECT_EQ(vga.scanPixel(16, 16), 7);
    EXPECT_EQ(vga.scanPixel(31, 47), 7);
    EXPECT_EQ(vga.scanPixel(15, 16), 0);
    EXPECT_EQ(vga.scanPixel(16, 48), 0);
    EXPECT_EQ(BufferA().pixels[16 * 320 + 16], 7);
    EXPECT_TRUE(DirtyTiles(ScreenDirty()).empty());
    EXPECT_TRUE(DirtyTiles(BufferDirty()).empty());
    // The cursor goes onto the screen and its area is put back next time.
    SpriteRecord dot;
    const uint8_t px[4] = {9, 9, 9, 9};
    ASSERT_TRUE(EncodeSprite(dot, 2, 2, px));
    // The sprite list is emptied first so that the dot becomes number 0, the one SetCursor(0)
    // picks.
    Sprites().flush(0);
    SpriteSetFile set;
    set.sprites.push_back(dot);
    std::string error;
    Sprites().add(std::move(set), "dot", error);
    SetCursor(0);
    SetMouseLoc({100, 50});
    ShowCursor();
    RefreshScreen();
    EXPECT_EQ(vga.scanPixel(50, 100), 9);
    // The cursor is drawn on the screen only. Buffer A also still holds 0 rather than buffer B's
    // 7, since this tile was never marked dirty.
    EXPECT_EQ(BufferA().pixels[100 * 320 + 50], 0);
    HideCursor();
    RefreshScreen();
    EXPECT_EQ(vga.scanPixel(50, 100), 7);  // buffer B's, brought with the cursor's tiles
    Sprites().flush(0);
}

TEST(FablorDisplay, SpritesClipAndMirrorOnTheBuffers) {
    Frame f("sprite");
    // 20 columns numbered 1..20 in one row.
    std::vector<uint8_t> row(20);
    for (int i = 0; i < 20; ++i) row[static_cast<size_t>(i)] = static_cast<uint8_t>(i + 1);
    SpriteRecord s;
    ASSERT_TRUE(EncodeSprite(s, 20, 1, row.data()));
    struct Case {
        int x;
        bool mirrored;
        Rect clip;
        std::vector<uint8_t> first;  // buffer B's columns 0.. of row 5
    } cases[] = {
        {-10, false, {0, 0, 200, 320}, {11, 12, 13}},
        {-10, true, {0, 0, 200, 320}, {10, 9, 8}},  // the last 10 columns fall left of 0
        {0, true, {0, 0, 200, 320}, {20, 19, 18}},
        {0, false, {0, 2, 200, 320}, {0, 0, 3}},
        {0, false, {6, 0, 200, 320}, {0, 0, 0}},  // wholly above the clip
    };
    // Clipping hides columns without shifting the sprite: with the clip's left at 2, columns 0 and
    // 1 stay empty and column 2 shows value 3. Mirrored at -10, the row runs 20 down to 1, its
    // first ten values are cut off and 10 comes first.
    for (const Case& c : cases) {
        std::ranges::fill(BufferB().pixels, uint8_t{0});
        ClipRectangle() = c.clip;
        DrawSprite(s, kToBufferB, c.x, 5, c.mirrored);
        const std::vector<uint8_t> got(BufferB().pixels.begin() + 5 * 320, BufferB().pixels.begin() + 5 * 320 + 3);
        EXPECT_EQ(got, c.first) << c.x << (c.mirrored ? " mirrored" : "");
    }
    // The last case left a clip that begins at row 6.
    ResetClip();
    FillRect(kToBufferB, 318, 198, 10, 10, 4);  // cut at the buffer's edge
    EXPECT_EQ(BufferB().pixels[199 * 320 + 319], 4);
    InvertRect(BufferB(), 0, 0, 3, 1);  // one pair; the odd pixel stays
    EXPECT_EQ(BufferB().pixels[0], 0xFF);
    EXPECT_EQ(BufferB().pixels[1], 0xFF);
    EXPECT_EQ(BufferB().pixels[2], 0);
}

TEST(FablorDisplay, FadeInReachesTheTargetInSixteenLoads) {
    Frame f("fade");
    dos::Vga& vga = *ScreenCard();
    std::array<uint8_t, 768> target{};
    // Palette values stay within 0 to 63, the range of a six-bit DAC component.
    for (size_t i = 0; i < target.size(); ++i) target[i] = static_cast<uint8_t>(i % 64);
    SetPicturePalette(target.data());
    // An earlier test may have left either state, and FadeIn does nothing unless the palette is
    // faded.
    if (!Faded()) FadePalette();
    ASSERT_TRUE(Faded());
    const uint32_t before = PaletteLoads();
    FadeIn();
    EXPECT_EQ(PaletteLoads() - before, 16u);
    EXPECT_FALSE(Faded());
    for (int c = 0; c < 256; ++c) {
        const auto dac = vga.dac(c);
        ASSERT_EQ(dac[0], target[static_cast<size_t>(c) * 3]) << c;
        ASSERT_EQ(dac[2], target[static_cast<size_t>(c) * 3 + 2]) << c;
    }
    FadeIn();  // not faded: nothing
    EXPECT_EQ(PaletteLoads() - before, 16u);
    FadePalette();
    // Fading out takes one load more than fading in. Colour 63 had red 189 % 64 = 61, so the zero
    // below comes from the fade.
    EXPECT_EQ(PaletteLoads() - before, 16u + 17u);
    EXPECT_EQ(vga.dac(63)[0], 0);
}

TEST(FablorEvents, TheTimerTicksAtItsOwnRate) {
    Frame f("timer");
    InstallTimer();
    // Ten seconds between two interrupts: 500 of them, 599.2 ticks' worth.
    f.m.run(10);
    const uint32_t start = TickCount();
    f.m.run(10000);
    const uint32_t ticks = TickCount() - start;
    // The 0.2 tick left over may or may not complete another tick, depending on the fraction
    // already carried when the count began.
    EXPECT_TRUE(ticks == 599 || ticks == 600) << ticks;
    const uint32_t before = TickCount();
    Delay(30);
    EXPECT_EQ(TickCount() - before, 30u);
    RestoreTimer();
    const uint32_t stopped = TickCount();
    f.m.run(1000);
    EXPECT_EQ(TickCount(), stopped);
}

TEST(FablorEvents, NumLockAloneGivesNoModifiers) {
    struct Case {
        const char* script;
        uint16_t modifiers;
    } cases[] = {
        {"key NumLock\n", 0},
        {"keydown Shift\n", kShiftKey | kButtonBit},
        {"keydown Ctrl\nkeydown Alt\n", kControlKey | kAltKey | kButtonBit},
        {"key CapsLock\n", kCapsLock | kButtonBit},
    };
    // The button bit is set beforehand to show what becomes of it: it stays beside Shift, Ctrl
    // with Alt, or CapsLock, but NumLock alone leaves zero, button bit included.
    for (const Case& c : cases) {
        Frame f("mods", c.script);
        f.m.run(50);
        EventRecord e;
        e.modifiers = kButtonBit;
        ReadModifiers(e);
        EXPECT_EQ(e.modifiers, c.modifiers) << c.script;
    }
}

TEST(FablorEvents, MouseColumnsAreHalvedAndClamped) {
    Frame f("mouse");
    ASSERT_TRUE(InitMouse());
    SetMouseHRange(0, 639);
    SetMouseVRange(0, 199);
    struct Case {
        int driverX;
        int column;
    } cases[] = {{639, 319}, {1, 0}, {320, 160}};
    for (const Case& c : cases) {
        // The position goes straight to the driver, in its own 0 to 639 range, so the halving seen
        // is GetMouse's: 639 gives 319 and 1 gives 0.
        MouseDriver()->setPosition(static_cast<int16_t>(c.driverX), 50);
        Point p;
        GetMouse(p);
        EXPECT_EQ(p.h, c.column) << c.driverX;
    }
    // SetMouseLoc takes screen columns, not driver ones, and stores them clamped to 0 to 319.
    SetMouseLoc({10, 400});
    EXPECT_EQ(Cursor().where.h, 319);
    SetMouseLoc({10, -5});
    EXPECT_EQ(Cursor().where.h, 0);
}

TEST(FablorEvents, PollEventReportsPressKeyAndMove) {
    // A move and a key in the same poll give the key.
    Frame f("poll", "move 160 100\nwait 1\nmove 100 50\nkey a\nwait 10\nclick 30 40\nwait 10\nmove 60 70\n");
    ASSERT_TRUE(InitMouse());
    SetMouseHRange(0, 639);
    SetMouseVRange(0, 199);
    // The script's waits put the key at about 1, the click at 11 and the last move at 21; the runs
    // of 5, 12 and 10 each stop after one of them and before the next.
    f.m.run(5);
    EventRecord e;
    ASSERT_TRUE(PollEvent(0xFFFF, e));
    EXPECT_EQ(e.type, kKeyDown);
    EXPECT_EQ(e.message & 0xFF, 'a');
    // The key event carries the position of the move that it displaced, so that move is not lost.
    EXPECT_EQ(e.where.h, 100);
    // A press and its release between two polls: the press only.
    f.m.run(12);
    ASSERT_TRUE(PollEvent(0xFFFF, e));
    EXPECT_EQ(e.type, kMouseDown);
    EXPECT_EQ(e.where.h, 30);
    EXPECT_EQ(e.where.v, 40);
    EXPECT_TRUE(e.modifiers & kButtonBit);
    // Neither the release nor the jump to the click's position is reported as an event of its own.
    EXPECT_FALSE(PollEvent(0xFFFF, e));
    f.m.run(10);
    ASSERT_TRUE(PollEvent(0xFFFF, e));
    EXPECT_EQ(e.type, kMouseMoved);
    EXPECT_EQ(Cursor().where.h, 60);
}

TEST(FablorEvents, WithoutAMouseTheStoredPositionServes) {
    Frame f("nomouse", "", false);
    EXPECT_FALSE(InitMouse());
    SetMouseHRange(0, 639);
    SetMouseVRange(0, 199);
    SetMouseLoc({20, 30});
    Point p;
    GetMouse(p);
    // The stored column comes back as it was set, 30 and not 15: the halving applies only to a
    // driver's position.
    EXPECT_EQ(p.h, 30);
    EXPECT_EQ(p.v, 20);
    EXPECT_FALSE(MouseButtonDown());
    EventRecord e;
    EXPECT_FALSE(PollEvent(0xFFFF, e));
}

}  // namespace
}  // namespace story
