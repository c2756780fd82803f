// Two small text objects: a text box drawn into a rectangle of a window, and
// a scroll of word-wrapped text shown 143 rows at a time.
#pragma once

#include <cstdint>
#include <string>

#include "math/celset.h"
#include "platform/win16/windows.h"

namespace frimble {

struct TextStyle {
    win16::HFONT font{};  // none: the device context's own
    win16::COLORREF colour = 0;
};

class CTextBox {
public:
    CTextBox(const char* text, const CelRect& rect, const TextStyle& style, bool multiline);
    // Word-wrapped when multiline, else one line centred vertically and set
    // to the right; ampersands are drawn as they are.
    void Draw(win16::HWND window) const;
    void SetText(const char* text) { text_ = text ? text : ""; }
    // Copies at most n characters, padding a shorter text with zero bytes
    // (no terminator at n or more); returns the text's length.
    int GetText(char* buffer, int n) const;
    TextStyle SetStyle(const TextStyle& style);
    CelRect SetRect(const CelRect& rect);
    const CelRect& GetRect() const { return rect_; }

private:
    std::string text_;
    CelRect rect_;
    TextStyle style_;
    bool multiline_;
};

// A text drawn word-wrapped into a 90 x 550 bitmap, shown 143 rows at a time
// at (11, 124) of the window.
class CTextScroll {
public:
    static constexpr int kWidth = 90, kHeight = 550, kShown = 143;
    CTextScroll(win16::HWND window, win16::HFONT font, const char* text);
    ~CTextScroll();
    CTextScroll(const CTextScroll&) = delete;
    CTextScroll& operator=(const CTextScroll&) = delete;
    // Moves down at most 10 rows (n >= 0), no further than the last line.
    void Scroll(int n);
    int offset() const { return offset_; }
    int maximum() const { return maximum_; }

private:
    win16::HWND window_;
    win16::HDC memory_{};
    win16::HBITMAP bitmap_{};
    win16::HGDIOBJ previous_{};
    int offset_ = 0;
    int maximum_ = 0;
    int textHeight_ = 0;
};

}  // namespace frimble
