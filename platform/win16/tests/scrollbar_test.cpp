// Scroll bars: the messages from clicks on the arrows, the page areas and
// thumb drags, repeats while held, and the bars of a window's frame.
#include "platform/win16/tests/controls_fixture.h"

using namespace controls_test;

namespace {

struct ScrollBar : ControlsTest {
    HWND bar;
    // A vertical bar at (100, 50), 17 x 200: arrows at 50..67 and 233..250.
    void build() {
        bar = make("SCROLLBAR", SBS_VERT, 100, 50, 17, 200, 40);
        SetScrollRange(bar, SB_CTL, 0, 10, TRUE);
        test::pump();
    }
    // The scroll messages: the code and the scroll bar control (lParam's high word).
    static std::vector<std::pair<UINT, int>> scrolls() {
        std::vector<std::pair<UINT, int>> out;
        for (const Note& n : notes())
            if (n.message == WM_VSCROLL || n.message == WM_HSCROLL) out.push_back({static_cast<UINT>(n.wParam), n.code});
        return out;
    }
    // The position a scroll message carried (lParam's low word).
    static int positionOf(UINT code) {
        int pos = -1;
        for (const Note& n : notes())
            if ((n.message == WM_VSCROLL || n.message == WM_HSCROLL) && n.wParam == code) pos = static_cast<int16_t>(n.control);
        return pos;
    }
    static void press(int x, int y, int x2, int y2, uint64_t heldUs) {
        host::Event e;
        e.button = host::ButtonLeft;
        e.x = x;
        e.y = y;
        e.type = host::EventType::MouseMove;
        test::pushEvent(e);
        e.type = host::EventType::MouseDown;
        test::pushEvent(e);
        e.x = x2;
        e.y = y2;
        e.type = host::EventType::MouseMove;
        e.timeUs = test::nowUs() + heldUs / 2;
        test::pushEvent(e);
        e.type = host::EventType::MouseUp;
        e.timeUs = test::nowUs() + heldUs;
        test::pushEvent(e);
        test::pump();
    }
};

TEST_F(ScrollBar, RangeAndPositionAreKeptInBounds) {
    build();
    EXPECT_EQ(SetScrollPos(bar, SB_CTL, 4, TRUE), 0);
    EXPECT_EQ(SetScrollPos(bar, SB_CTL, 40, TRUE), 4);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 10);
    SetScrollRange(bar, SB_CTL, 2, 5, TRUE);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 5);
    SetScrollRange(bar, SB_CTL, 9, 1, TRUE);  // refused
    int lo = 0, hi = 0;
    GetScrollRange(bar, SB_CTL, &lo, &hi);
    EXPECT_EQ(std::make_pair(lo, hi), std::make_pair(2, 5));
    // SB_CTL of a window that is no scroll bar has nothing.
    EXPECT_EQ(SetScrollPos(parent, SB_CTL, 3, TRUE), 0);
}

TEST_F(ScrollBar, ClicksOnArrowsAndPagesSendTheirCodes) {
    build();
    SetScrollPos(bar, SB_CTL, 5, TRUE);
    notes().clear();
    struct Case {
        int y;
        UINT code;
    } cases[] = {{55, SB_LINEUP}, {245, SB_LINEDOWN}, {80, SB_PAGEUP}, {220, SB_PAGEDOWN}};
    for (const Case& c : cases) {
        notes().clear();
        test::pushMouseClick(108, c.y);
        test::pump();
        EXPECT_EQ(scrolls(), (std::vector<std::pair<UINT, int>>{{c.code, bar.value}, {SB_ENDSCROLL, bar.value}})) << c.y;
    }
    EXPECT_EQ(notes()[0].wParam, SB_PAGEDOWN);
    EXPECT_EQ(GetCapture(), HWND{});
}

TEST_F(ScrollBar, HeldArrowRepeatsOnTheClock) {
    build();
    notes().clear();
    press(108, 245, 108, 245, 600000);
    auto s = scrolls();
    ASSERT_GE(s.size(), 4u);
    EXPECT_EQ(s.back().first, SB_ENDSCROLL);
    for (size_t i = 0; i + 1 < s.size(); ++i) EXPECT_EQ(s[i].first, SB_LINEDOWN);
    // A first repeat after a pause, then steady ones: about 1 + (600 - 350) / 50.
    EXPECT_NEAR(static_cast<int>(s.size()) - 1, 6, 1);
}

TEST_F(ScrollBar, ThumbDragTracksAndEndsWithThePosition) {
    build();
    notes().clear();
    // The thumb starts just below the top arrow; drag it to the bottom.
    press(108, 75, 108, 400, 100000);
    auto s = scrolls();
    ASSERT_GE(s.size(), 3u);
    EXPECT_EQ(s[s.size() - 3].first, SB_THUMBTRACK);
    EXPECT_EQ(s[s.size() - 2].first, SB_THUMBPOSITION);
    EXPECT_EQ(s.back().first, SB_ENDSCROLL);
    EXPECT_EQ(positionOf(SB_THUMBTRACK), 10);
    EXPECT_EQ(positionOf(SB_THUMBPOSITION), 10);
    // The program moves the thumb; the bar does not move it by itself.
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 0);
}

TEST_F(ScrollBar, FrameBarsTakeTheirRoomAndComeAndGo) {
    HWND w = CreateWindow("ControlsTestParent", "bars", WS_POPUP | WS_BORDER | WS_VSCROLL | WS_HSCROLL | WS_VISIBLE, 100, 100,
                          200, 150, HWND{}, HMENU{}, HINSTANCE{}, nullptr);
    test::pump();
    RECT c;
    GetClientRect(w, &c);
    EXPECT_EQ(c.right, 200 - 2 - 16);
    EXPECT_EQ(c.bottom, 150 - 2 - 16);
    notes().clear();
    // The down arrow of the vertical bar, and the page area of the horizontal one.
    test::pushMouseClick(100 + 200 - 8, 100 + 150 - 17 - 6);
    test::pushMouseClick(100 + 150, 100 + 150 - 8);
    test::pump();
    EXPECT_EQ(scrolls(), (std::vector<std::pair<UINT, int>>{
                             {SB_LINEDOWN, 0}, {SB_ENDSCROLL, 0}, {SB_PAGEDOWN, 0}, {SB_ENDSCROLL, 0}}));
    EXPECT_EQ(notes()[0].message, WM_VSCROLL);
    EXPECT_EQ(notes()[2].message, WM_HSCROLL);
    // An empty range takes a frame bar away; a range brings it back.
    SetScrollRange(w, SB_VERT, 0, 0, TRUE);
    GetClientRect(w, &c);
    EXPECT_EQ(c.right, 200 - 2);
    EXPECT_FALSE(GetWindowLong(w, GWL_STYLE) & WS_VSCROLL);
    SetScrollRange(w, SB_VERT, 0, 20, TRUE);
    GetClientRect(w, &c);
    EXPECT_EQ(c.right, 200 - 2 - 16);
    ShowScrollBar(w, SB_BOTH, FALSE);
    GetClientRect(w, &c);
    EXPECT_EQ(std::make_pair(c.right, c.bottom), std::make_pair(198, 148));
}

}  // namespace
