// The conversation's speech panel (the line written over the balloon) and
// its four choice buttons; both draw straight on the main window.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win16/windows.h"

namespace trail {

class SpeechPanel {
public:
    explicit SpeechPanel(bool partnerLayout);
    ~SpeechPanel();
    SpeechPanel(const SpeechPanel&) = delete;
    SpeechPanel& operator=(const SpeechPanel&) = delete;
    void setText(const char* text);
    void draw();
    const std::string& text() const { return text_; }
    const win16::RECT& rect() const { return rect_; }

private:
    uint16_t partnerLayout_;
    std::string text_;
    win16::RECT rect_;
    win16::HBRUSH brush_{};
};

class ChoiceButtons {
public:
    static constexpr int kButtons = 4;
    static constexpr size_t kCaptionBytes = 416;
    explicit ChoiceButtons(bool partnerLayout);
    ~ChoiceButtons();
    ChoiceButtons(const ChoiceButtons&) = delete;
    ChoiceButtons& operator=(const ChoiceButtons&) = delete;
    void setText(int i, const char* text);
    void draw(int state, int chosen);
    void show(bool flag);
    int hitTest(int, int) const { return -1; }

    win16::HWND window(int i) const { return windows_[i]; }
    const win16::RECT& rect(int i) const { return rects_[i]; }
    // The caption a text gets: the text with spaces to fill the button,
    // never more than the buffer holds.
    std::string caption(const std::string& text, int i);

private:
    uint16_t partnerLayout_;
    std::string texts_[kButtons];
    bool hasText_[kButtons] = {};
    win16::RECT rects_[kButtons];
    win16::HWND windows_[kButtons];
    win16::HDC dc_{};
};

}  // namespace trail
