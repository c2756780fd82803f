/*
 * Draws a conversation's spoken line and keeps its four choice buttons. The panel paints text on
 * the window port, while the buttons are real child windows whose command number is the choice's
 * index. TalkScreen sets the texts and calls draw with its state, which decides whether the
 * buttons are covered or left usable. Text is translated before it reaches the screen.
 */
#include "trail/game/speech_panel.h"

#include <cstring>
#include <vector>

#include "trail/engine/fonts.h"
#include "trail/engine/mainwindow.h"
#include "trail/engine/port.h"

namespace trail {

using namespace win16;

namespace {

constexpr ColourIndex kBand = 80;

// The back colour is set for this one fill and then put back to 255, so later drawing on the
// shared port does not inherit the band's colour.
void fillBand(const RECT& r) {
    if (!gWindowPort) return;
    gWindowPort->setBackColor(kBand);
    gWindowPort->drawFilledRect(Rect(r));
    gWindowPort->setBackColor(255);
}

std::string translated(const char* text) {
    // The translation works in place on a char buffer, so it gets a writable copy that includes
    // the closing zero.
    std::vector<char> copy(text, text + std::strlen(text) + 1);
    translateHighChars(copy.data(), 1);
    return copy.data();
}

}  // namespace

SpeechPanel::SpeechPanel(bool partnerLayout)
    : partnerLayout_(partnerLayout ? 1 : 0), rect_{partnerLayout ? 37 : 45, 185, 560, 255} {
    brush_ = CreateSolidBrush(GetNearestColor(gMainDC, RGB(254, 254, 254)));
}

SpeechPanel::~SpeechPanel() {
    if (brush_) DeleteObject(brush_);
}

void SpeechPanel::setText(const char* text) { text_ = text ? translated(text) : std::string(); }

void SpeechPanel::draw() {
    if (!gWindowPort || !gWindowPort->dc) return;
    gWindowPort->selectFont(2);
    // The old line is wiped even when the new one is empty, so clearing the text also clears the
    // panel.
    FillRect(gWindowPort->dc, &rect_, brush_);
    if (text_.empty()) return;
    gWindowPort->setTextColor(0);
    SetBkMode(gWindowPort->dc, TRANSPARENT);
    RECT r = rect_;
    DrawText(gWindowPort->dc, text_.c_str(), -1, &r, DT_WORDBREAK);
}

ChoiceButtons::ChoiceButtons(bool partnerLayout) : partnerLayout_(partnerLayout ? 1 : 0) {
    if (gWindowPort) gWindowPort->selectFont(2);
    HWND main = gMainWindow ? gMainWindow->hwnd : HWND{};
    for (int i = 0; i < kButtons; ++i) {
        // The rows are 20 high and 25 apart: the first runs from 300 to 320, the last from 375 to
        // 395.
        rects_[i] = {partnerLayout ? 120 : 10, 300 + 25 * i, partnerLayout ? 580 : 490, 320 + 25 * i};
        if (!main) continue;
        // Without WS_VISIBLE the button starts hidden; setText, or show with true, brings it up.
        // The index passed as the menu handle is the child's id, by which TalkScreen looks up the
        // choice.
        windows_[i] = CreateWindow("button", "", WS_CHILD, rects_[i].left, rects_[i].top,
                                   rects_[i].right - rects_[i].left, 20, main, HMENU{static_cast<WORD>(i)}, gInstance,
                                   nullptr);
        SendMessage(windows_[i], WM_SETFONT, GetStockObject(SYSTEM_FIXED_FONT).value, 0);
    }
}

ChoiceButtons::~ChoiceButtons() {
    for (HWND w : windows_)
        if (w) DestroyWindow(w);
    if (dc_ && gMainWindow) ReleaseDC(gMainWindow->hwnd, dc_);
}

std::string ChoiceButtons::caption(const std::string& text, int i) {
    // Cut to 415 bytes, which leaves one for the closing zero in a buffer of kCaptionBytes.
    std::string out = translated(text.c_str()).substr(0, kCaptionBytes - 1);
    if (out.empty()) return out;
    if (!dc_ && gMainWindow) dc_ = GetDC(gMainWindow->hwnd);
    if (!dc_) return out;
    // Measured in the buttons' own face, so the padding fills the button.
    SelectObject(dc_, GetStockObject(SYSTEM_FIXED_FONT));
    SIZE textSize{}, space{};
    GetTextExtentPoint(dc_, out.c_str(), static_cast<int>(out.size()), &textSize);
    GetTextExtentPoint(dc_, " ", 1, &space);
    // In a button 480 wide with characters 8 wide, a text of 10 leaves 480 - 10 - 80 = 390, so 48
    // spaces are added. A text wider than the button gets none.
    const int room = (rects_[i].right - rects_[i].left) - 10 - textSize.cx;
    if (room > 0 && space.cx > 0) {
        // Only as many spaces as the buffer has room for.
        const size_t spaces = std::min<size_t>(static_cast<size_t>(room / space.cx), kCaptionBytes - 1 - out.size());
        out.append(spaces, ' ');
    }
    return out;
}

void ChoiceButtons::setText(int i, const char* text) {
    if (i < 0 || i >= kButtons) return;
    texts_[i].clear();
    // Null and an empty text differ. Null returns early and leaves the window alone until draw or
    // show hides it, while an empty text hides the button right here.
    hasText_[i] = text != nullptr;
    if (!text) return;
    texts_[i] = text;
    const std::string c = caption(texts_[i], i);
    if (!windows_[i]) return;
    SetWindowText(windows_[i], c.c_str());
    ShowWindow(windows_[i], c.empty() ? SW_HIDE : SW_SHOW);
}

void ChoiceButtons::draw(int state, int chosen) {
    // State 2 covers and hides all the buttons, then writes the chosen caption in their place; a
    // choice of -1 writes none. State 3 covers just the buttons without text. Other states draw
    // nothing.
    if (state == 2) {
        for (int i = 0; i < kButtons; ++i) {
            fillBand(rects_[i]);
            if (windows_[i]) ShowWindow(windows_[i], SW_HIDE);
        }
        if (chosen >= 0 && chosen < kButtons && windows_[chosen] && gWindowPort) {
            char caption[201] = {};
            // A hidden window keeps its text, so the caption can still be read here. At most 200
            // characters are taken.
            GetWindowText(windows_[chosen], caption, sizeof caption);
            gWindowPort->setTextColor(69);
            gWindowPort->drawTextAt(caption, Point(static_cast<int16_t>(rects_[chosen].left + 3),
                                                   static_cast<int16_t>(rects_[chosen].top + 2)));
            gWindowPort->setTextColor(0);
        }
    } else if (state == 3) {
        for (int i = 0; i < kButtons; ++i) {
            if (hasText_[i] && !texts_[i].empty()) continue;
            fillBand(rects_[i]);
            if (windows_[i]) ShowWindow(windows_[i], SW_HIDE);
        }
    }
}

void ChoiceButtons::show(bool flag) {
    // A button without a choice stays hidden in the band.
    for (int i = 0; i < kButtons; ++i)
        if (windows_[i]) ShowWindow(windows_[i], flag && !texts_[i].empty() ? SW_SHOW : SW_HIDE);
}

}  // namespace trail
