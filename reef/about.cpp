// The About box with its logo and credits, the introduction, and the
// instructions' pages.
#include "reef/about.h"

#include <algorithm>
#include <cstring>

#include "reef/image.h"
#include "reef/main.h"
#include "reef/status.h"

namespace reef {

using namespace win16;

// Runs the informational dialogs, which take their wording from program resources. Dialog texts
// pass through LoadText to ReadText, which refuses bytes without a terminating NUL and then leaves
// the output as it was. ABOUT paints its logo and credits by hand, while INTRO and INSTRUCT fill
// dialog controls. INSTRUCT keeps its page list and position in file variables, set at
// WM_INITDIALOG before ShowPage indexes them, so one instructions dialog can run at a time.
bool ReadText(std::span<const uint8_t> b, std::string& out) {
    const auto nul = std::find(b.begin(), b.end(), uint8_t{0});
    if (nul == b.end()) return false;
    out.assign(b.begin(), nul);
    return true;
}

bool LoadText(HINSTANCE instance, int id, std::string& out) { return ReadText(ResourceBytes(instance, id), out); }

std::vector<int> InstructionPages(bool levels) {
    if (levels) return {117, 114, 115, 116};
    return {114, 115, 116};
}

// Counts back from a fixed end so a text keeps its title in both lists: 114 is page 1 of 4 (1440 -
// 4 + 1 = 1437) or page 0 of 3 (1440 - 3 + 0 = 1437).
int InstructionTitle(int pages, int page) { return 1440 - pages + page; }

// The brush handle itself is the dialog procedure's result, as WM_CTLCOLOR expects; handles are
// 16-bit, so it fits a BOOL.
BOOL WhiteDialogColour(WPARAM dc) {
    HDC h{static_cast<WORD>(dc)};
    SetTextColor(h, RGB(0, 0, 0));
    SetBkColor(h, RGB(255, 255, 255));
    return static_cast<BOOL>(GetStockObject(WHITE_BRUSH).value);
}

void PaintLogo(HDC dc) {
    IMAGE_LIST* logo = LoadImages(hInst, 23, "IMAGE");
    OFFSCREENBUFFER* b = CreateBuffer(250, 75);
    if (logo && b) {
        for (int y = 0; y < 75; ++y) std::fill_n(b->at(0, y), 250, 255);
        ImageToBuff(b, logo, 0, 0, 0, 0, 0, 0, 0, -1, false);
        // DIB_PAL_COLORS looks colours up in the palette selected into the DC, so this must come
        // before StretchDIBits.
        if (hPal) {
            SelectPalette(dc, hPal, FALSE);
            RealizePalette(dc);
        }
        StretchDIBits(dc, 10, 20, 210, 55, 0, 75 - 55, 210, 55, b->bits(), b->info(), DIB_PAL_COLORS, SRCCOPY);
    }
    DeleteBuffer(b);
    DisposeImages(logo);
}

BOOL ABOUT(HWND d, UINT m, WPARAM w, LPARAM) {
    switch (m) {
    case WM_INITDIALOG: CenterDialog(d); return TRUE;
    case WM_CTLCOLOR: return WhiteDialogColour(w);
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(d, &ps);
        PaintLogo(dc);
        std::string credits;
        for (int id = 10; id <= 18; ++id) credits += (id > 10 ? "\n" : "") + LoadStr(id);
        RECT r{8, 55, 196, 135};
        MapDialogRect(d, &r);
        // Text is drawn in the dialog's own font, and the previous font goes back before EndPaint
        // releases the DC.
        HFONT old = SelectObject(dc, HGDIOBJ{static_cast<WORD>(SendMessage(d, WM_GETFONT, 0, 0))});
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(0, 0, 0));
        DrawText(dc, credits.c_str(), -1, &r, DT_EXPANDTABS | DT_LEFT);
        SelectObject(dc, old);
        EndPaint(d, &ps);
        return TRUE;
    }
    case WM_COMMAND:
        if (w == IDOK || w == IDCANCEL) EndDialog(d, 1);
        return TRUE;
    default: return FALSE;
    }
}

BOOL INTRO(HWND d, UINT m, WPARAM w, LPARAM) {
    switch (m) {
    case WM_INITDIALOG: {
        CenterDialog(d);
        std::string text;
        if (LoadText(hInst, 113, text)) SetDlgItemText(d, 1022, text.c_str());
        return TRUE;
    }
    case WM_COMMAND:
        if (w == IDOK || w == IDCANCEL) EndDialog(d, 1);
        return TRUE;
    default: return FALSE;
    }
}

namespace {
constexpr int kTitle = 1021, kText = 1000, kBack = 1014, kNext = 1015, kDone = 1016;
std::vector<int> pages;
int page = 0;

void ShowPage(HWND d) {
    std::string text;
    if (!LoadText(hInst, pages[static_cast<size_t>(page)], text)) text.clear();
    SetDlgItemText(d, kText, text.c_str());
    SetDlgItemText(d, kTitle, LoadStr(InstructionTitle(static_cast<int>(pages.size()), page)).c_str());
    const bool first = page == 0, last = page + 1 == static_cast<int>(pages.size());
    EnableWindow(GetDlgItem(d, kBack), !first);
    EnableWindow(GetDlgItem(d, kNext), !last);
    // The end pages disable a button that may hold the focus, so the focus moves to one that still
    // works.
    if (last) SetFocus(GetDlgItem(d, kDone));
    else if (first) SetFocus(GetDlgItem(d, kNext));
}
}  // namespace

BOOL INSTRUCT(HWND d, UINT m, WPARAM w, LPARAM l) {
    switch (m) {
    case WM_INITDIALOG:
        CenterDialog(d);
        pages = InstructionPages(l == 1);
        page = 0;
        ShowPage(d);
        // FALSE keeps the focus ShowPage has just set; TRUE would let Windows choose the control.
        return FALSE;
    case WM_COMMAND:
        if (w == kNext && page + 1 < static_cast<int>(pages.size())) {
            ++page;
            ShowPage(d);
        } else if (w == kBack && page > 0) {
            --page;
            ShowPage(d);
        } else if (w == kDone || w == IDCANCEL) {
            EndDialog(d, 1);
        }
        return TRUE;
    default: return FALSE;
    }
}

}  // namespace reef
