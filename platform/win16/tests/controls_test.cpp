// One window holding one of each control, compared with its golden picture.
#include "platform/host/testing/golden.h"
#include "platform/win16/tests/controls_fixture.h"

using namespace controls_test;

namespace {

TEST_F(ControlsTest, GoldenWindowOfEveryControl) {
    HWND edit = make("EDIT", WS_BORDER | ES_AUTOHSCROLL, 10, 10, 200, 24, 1, "Single line");
    make("EDIT", WS_BORDER | ES_PASSWORD, 10, 40, 200, 24, 2, "secret");
    make("EDIT", WS_BORDER | WS_VSCROLL | ES_MULTILINE, 10, 70, 200, 90, 3,
         "A multi-line field wraps its words at the right edge and scrolls down when there is more.");
    HWND list = make("LISTBOX", WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 230, 10, 150, 100, 4);
    for (const char* s : {"Apple", "Banana", "Cherry", "Date", "Elderberry", "Fig", "Grape", "Kiwi"})
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    SendMessage(list, LB_SETCURSEL, 2, 0);
    HWND pick = make("COMBOBOX", CBS_DROPDOWNLIST, 230, 130, 150, 100, 5);
    HWND field = make("COMBOBOX", CBS_DROPDOWN, 400, 10, 150, 100, 6);
    HWND simple = make("COMBOBOX", CBS_SIMPLE, 400, 130, 150, 110, 7);
    for (HWND c : {pick, field, simple})
        for (const char* s : {"Red", "Green", "Blue"}) SendMessage(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    SendMessage(pick, CB_SETCURSEL, 1, 0);
    SendMessage(field, CB_SETCURSEL, 2, 0);
    SendMessage(simple, CB_SETCURSEL, 0, 0);
    HWND horz = make("SCROLLBAR", SBS_HORZ, 10, 260, 200, 17, 8);
    HWND vert = make("SCROLLBAR", SBS_VERT, 230, 260, 17, 120, 9);
    SetScrollRange(horz, SB_CTL, 0, 10, FALSE);
    SetScrollPos(horz, SB_CTL, 3, FALSE);
    SetScrollRange(vert, SB_CTL, 0, 10, FALSE);
    SetScrollPos(vert, SB_CTL, 10, FALSE);
    SetFocus(edit);
    SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(0, 6));
    test::pump();
    const auto& s = test::screen();
    host::Image image{640, 480, {}};
    for (uint8_t v : s.pixels) image.rgb.insert(image.rgb.end(), {s.palette[v].r, s.palette[v].g, s.palette[v].b});
    EXPECT_TRUE(host::testing::MatchesGolden(image, std::string(CLASSICS_TEST_DIR) + "/golden_controls.png"));
}

}  // namespace
