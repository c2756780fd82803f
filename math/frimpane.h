// The calculator panel (the Frimbulator): a 31-key keypad drawn from
// pictures, the message, entry and memory lines, the energy gauge, the
// energize clock and Zoruviz on her telephone. It works sums, aims
// equations at the creatures, energizes against the clock, calls Zoruviz
// and answers the pop quiz; the arithmetic is TFrimbulator's.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "math/blitters.h"
#include "math/frimbulator.h"
#include "math/image.h"
#include "math/textbox.h"
#include "platform/win16/windows.h"

namespace frimble {

class CModule;
class TProblemGenerator;
class CQUOBLib;

// What the panel asks of the level it sits in (the title and the intro
// have none: there frimbulating is always allowed and equations are judged
// against 10).
class CFrimLevel {
public:
    virtual ~CFrimLevel() = default;
    // An encounter with creatures on the field.
    virtual bool HasCreatures() = 0;
    // The number the equation must make.
    virtual int GroupNumber() = 0;
    // The two beam figures beside the dog.
    virtual void ShowBeams(bool on) = 0;
    // A hit: the value goes to the encounter, the dog celebrates, the
    // creatures are frimbulated.
    virtual void Frimbulated(int value) = 0;
    virtual void TooBig(int value) = 0;
    virtual void TooSmall(int value) = 0;
    // The pop quiz's answers, for the puzzle chamber.
    virtual void QuizRight() = 0;
    virtual void QuizWrong() = 0;
};

// Key characters of the panel (single bytes).
constexpr char kTimesKey = static_cast<char>(215);
constexpr char kDivideKey = static_cast<char>(247);
constexpr char kNegativeKey = static_cast<char>(175);
constexpr int kPanelKeys = 31;

// The character of key `index` of a keypad layout (0, 1, 2), or of the
// telephone keypad.
char KeypadCharacter(int layout, bool telephone, int index);
// The picture of a key character ('P' on the telephone has its own).
int16_t KeyPicture(char c, bool telephone);
// A game key as a panel key character (0: none).
char PanelKeyForGameKey(int key, int state);
// Where key `index` sits in the panel.
struct KeyRect {
    int left, top, right, bottom;
};
KeyRect KeyPlace(int index);
// The message the panel shows when the level asks for an answer while
// energizing (the play field's "must enter" prompt).
extern const char* const kMustEnterText;

class CFrimbulatorPane {
public:
    // `level` null: the stand-alone panel of the title or the intro.
    CFrimbulatorPane(CModule* owner, TProblemGenerator* generator, CQUOBLib* library, int32_t energy,
                     int32_t countdownLimit, CFrimLevel* level = nullptr);
    ~CFrimbulatorPane();
    CFrimbulatorPane(const CFrimbulatorPane&) = delete;
    CFrimbulatorPane& operator=(const CFrimbulatorPane&) = delete;

    void Step();
    void Paint(win16::HDC dc);
    void MouseDown(int y, int x);
    void MouseUp(int y, int x);
    void Key(int gameKey);
    void Invalidate();

    void PressKey(int index);
    int State() const { return calc_.state(); }
    void Cancel() { PressKey(3); }
    void SetOperation(int kind);
    void ShowCount(int n);
    void ShowPaused();
    void LeavePaused();
    void Speak(int16_t textId);
    int32_t Energy(int32_t delta);
    int32_t CountdownLimit() const { return calc_.countdownLimit(); }
    void Reset();
    char LastKey();
    void FlashGauge(bool on) { flashGauge_ = on; }
    void BlinkKeyT(bool on) { blinkT_ = on; }
    void BlinkKeyE(bool on) { blinkE_ = on; }
    // The level's message 30: the player must answer the shown problem first.
    void ShowMustEnter();
    // The pop quiz of the puzzle chamber: state 5 on and off, and a new
    // story problem whose equation is the expected answer.
    void PopQuiz(bool on);
    void NewQuiz();

    // The tutorial's words.
    void SetAllowedKeys(const std::string& keys) { allowedKeys_ = keys; }
    const std::string& allowedKeys() const { return allowedKeys_; }
    int resultWord() const { return resultWord_; }
    void SetResultWord(int w) { resultWord_ = w; }

    // What the panel shows, for tests and the level.
    const std::string& message() const { return message_; }
    std::string entryLine() const;
    const std::string& entry() const { return entry_; }
    TFrimbulator& calculator() { return calc_; }
    char keyAt(int index) const;
    bool keyEnabled(int index) const { return enabled_[static_cast<size_t>(index)]; }
    int layout() const { return layout_; }
    bool speaking() const { return speaking_; }
    int32_t ticks() const { return ticks_; }
    int quizTries() const { return quizTries_; }
    win16::HWND window() const { return window_; }
    // The effects asked for, the last ones first out (tests).
    std::vector<int16_t>& soundsPlayed() { return sounds_; }
    // Composes the panel's pictures (without its texts).
    void ComposeForTest() { Compose(); }
    // The panel's pixels (bottom row first), composed on the last draw.
    Bitmap work() { return {pixels_.data(), 112, 363, 112}; }

private:
    void Draw();
    void Compose();
    void DrawTexts(win16::HDC dc);
    void ShowMessage(const std::string& text, int ticks);
    void PlayKeySound(char c);
    void Sound(int16_t id, int priority);
    void BuildKeypad();
    void SetEnabled();
    bool InLevel() const { return level_ != nullptr; }
    void LeaveMode();
    void EnterFrimbulate();
    void LeaveFrimbulate();
    void StartEnergize();
    void EndEnergize(const char* text, int16_t sound);
    void Call();
    void HangUp();
    void StartSpeech(int16_t id);
    void EndSpeech();
    void Frimbulate();
    void Equals();
    void QuizAnswer();
    void Append(char c);
    double ShownNumber();
    int gradeGroup() const;
    void blitPicture(Picture* p, int x, int y, bool transparent);
    Picture* picture(int16_t id, int frame);

    CModule* owner_;
    TProblemGenerator* generator_;
    CFrimLevel* level_;
    TFrimbulator calc_;
    win16::HWND window_{};
    win16::HFONT scrollFont_{};  // the speech scroll's 16-pixel Arial; the others are the game's
    std::vector<uint8_t> pixels_;
    struct DibHeader {
        win16::BITMAPINFOHEADER header;
        uint16_t indices[256];
    } dib_{};
    std::vector<std::unique_ptr<CImage>> images_;

    std::array<char, kPanelKeys> keys_{};
    std::array<bool, kPanelKeys> enabled_{};
    int layout_ = 0;
    int pressedKey_ = -1;
    int32_t pressedUntil_ = 0;
    int32_t ticks_ = 0;
    int32_t mark1200_ = 1200;
    std::string entry_;
    std::string valueShown_;
    bool finished_ = false;
    std::string message_ = "Ready!";
    std::string savedMessage_;
    int32_t messageUntil_ = 0;
    char operationKey_ = '+';
    bool problemOpen_ = false;
    int32_t nextClockTick_ = 0;
    int problemType_ = 0;
    std::string problem_;
    // Zoruviz.
    bool speaking_ = false;
    std::vector<int16_t> speechIds_;
    size_t speechSound_ = 0;
    std::string speech_;
    int32_t speechTicks_ = 0;
    int32_t speechStart_ = 0;
    // Her words, word-wrapped, scrolled up as she speaks.
    std::unique_ptr<CTextScroll> speechBox_;
    // The pop quiz.
    int quizTries_ = 5;
    int quizType_ = 0;
    // The tutorial and the level.
    std::string allowedKeys_;
    int resultWord_ = 8;
    char lastKey_ = 0;
    bool flashGauge_ = false, blinkT_ = false, blinkE_ = false;
    bool paused_ = false;
    bool dirty_ = true;
    std::vector<int16_t> sounds_;
};

// Registers the panel's window class ("FRIMWINDOW").
void RegisterFrimbulatorClass(win16::HINSTANCE instance);

}  // namespace frimble
