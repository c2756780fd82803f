/*
 * Puts text on a window in two ways. A text box keeps a string, a rectangle and a style and paints
 * them straight into the window when drawn. The scroll lays its whole text out once, in its
 * constructor, in an off-screen bitmap; after that, scrolling only moves an offset and copies the
 * strip of rows below it to the window.
 */
#include "math/textbox.h"

#include <algorithm>
#include <cstring>

namespace frimble {

using namespace win16;

CTextBox::CTextBox(const char* text, const CelRect& rect, const TextStyle& style, bool multiline)
    : text_(text ? text : ""), rect_(rect), style_(style), multiline_(multiline) {}

void CTextBox::Draw(HWND window) const {
    HDC dc = GetDC(window);
    if (!dc) return;
    SetTextColor(dc, style_.colour);
    SetBkMode(dc, TRANSPARENT);
    HGDIOBJ previous{};
    if (style_.font) previous = SelectObject(dc, style_.font);
    RECT r{rect_.left, rect_.top, rect_.right, rect_.bottom};
    const UINT format = DT_NOPREFIX | (multiline_ ? DT_WORDBREAK : DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
    DrawText(dc, text_.c_str(), static_cast<int>(text_.size()), &r, format);
    if (previous) SelectObject(dc, previous);
    ReleaseDC(window, dc);
}

// The result is the full length even when the copy is cut: "abcdef" with n = 4 stores abcd and
// returns 6, so a caller can tell that text was left out.
int CTextBox::GetText(char* buffer, int n) const {
    if (buffer && n > 0) {
        const size_t copied = std::min(text_.size(), static_cast<size_t>(n));
        std::memcpy(buffer, text_.data(), copied);
        std::memset(buffer + copied, 0, static_cast<size_t>(n) - copied);
    }
    return static_cast<int>(text_.size());
}

TextStyle CTextBox::SetStyle(const TextStyle& style) {
    const TextStyle old = style_;
    style_ = style;
    return old;
}

CelRect CTextBox::SetRect(const CelRect& rect) {
    const CelRect old = rect_;
    rect_ = rect;
    return old;
}

CTextScroll::CTextScroll(HWND window, HFONT font, const char* text) : window_(window) {
    HDC dc = GetDC(window);
    memory_ = CreateCompatibleDC(dc);
    bitmap_ = CreateCompatibleBitmap(dc, kWidth, kHeight);
    ReleaseDC(window, dc);
    if (!memory_ || !bitmap_) return;
    HGDIOBJ oldFont = font ? SelectObject(memory_, font) : HGDIOBJ{};
    const COLORREF oldColour = SetTextColor(memory_, RGB(0, 0, 0));
    previous_ = SelectObject(memory_, bitmap_);
    RECT all{0, 0, kWidth, kHeight};
    FillRect(memory_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    const std::string s = text ? text : "";
    textHeight_ = DrawText(memory_, s.c_str(), static_cast<int>(s.size()), &all, DT_WORDBREAK | DT_NOPREFIX) + 10;
    SetTextColor(memory_, oldColour);
    if (oldFont) SelectObject(memory_, oldFont);
    // Text 200 rows high counts as 210 with its margin and gives 210 - 143 = 67; a text that fits
    // gives 0 and never scrolls.
    maximum_ = std::max(0, textHeight_ - kShown);
    Scroll(0);
}

CTextScroll::~CTextScroll() {
    // GDI does not delete a bitmap that is still selected into a device context, so the old one
    // goes back first.
    if (memory_ && previous_) SelectObject(memory_, previous_);
    if (bitmap_) DeleteObject(bitmap_);
    if (memory_) DeleteDC(memory_);
}

void CTextScroll::Scroll(int n) {
    // From 60 with a maximum of 67, a step of 10 stops at 67.
    offset_ = std::min(offset_ + std::min(std::max(n, 0), 10), maximum_);
    if (!memory_) return;
    HDC dc = GetDC(window_);
    if (!dc) return;
    BitBlt(dc, 11, 124, kWidth, kShown, memory_, 0, offset_, SRCCOPY);
    ReleaseDC(window_, dc);
}

}  // namespace frimble
