/*
 * Runs the calculator panel: it turns key presses into changes of the typed entry, carries the
 * panel's modes on top of the evaluator calc_, and draws the result. A key comes to PressKey from
 * the keyboard through Key or from the window procedure through MouseDown, and either edits the
 * entry or starts, judges or ends a mode. The mode is kept in calc_, and whatever changes it sets
 * the keys again afterwards, because they depend on it. Step is the clock: it ends presses,
 * messages and speeches, runs the energizing countdown and redraws when dirty_ is set. Paint
 * composes an 8-bit picture in memory, copies it to the window and writes the texts on top. The
 * window class must be registered before a pane is built with a main window.
 */
#include "math/frimpane.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "math/gamerecord.h"
#include "math/problems.h"
#include "math/qbllib.h"
#include "math/shell.h"

namespace frimble {

using namespace win16;

const char* const kMustEnterText = "Enter your answer first!";

namespace {

constexpr int kWidth = 112, kHeight = 363;
// These durations are in ticks, and one call of Step is one tick.
constexpr int kMessageTicks = 450;
constexpr int kAnswerTicks = 75;
constexpr int kPressTicks = 4;
constexpr int kBlinkTicks = 12;
// Append drops typed characters beyond this length; results written by '=' or memory recall are
// not measured against it.
constexpr int kMaxEntry = 15;

// Pictures of the panel.
enum : int16_t {
    kZoruvizPicture = 8013,
    kPanelFace = 10003,
    kEntryWindow = 10004,
    kGauge = 10005,
    kMessageWindow = 10007,
    kGaugeFrame = 10008,
    kKeyPlate = 10009,
    kBigKeyPlate = 10010,
    kMemoryStrip = 10170,
    kMemoryIndicator = 10180,
    kClockFace = 10181,
};

// Where things sit in the panel.
constexpr RECT kMessageRect{6, 6, 106, 64};
constexpr RECT kEntryRect{8, 72, 104, 90};
constexpr RECT kMemoryRect{20, 94, 104, 108};
constexpr int kRowTop[7] = {140, 161, 182, 203, 224, 270, 291};
constexpr int kClockX = 85, kClockY = 122;

// One character per key: seven rows of four from the top down, then the three big keys. 'N' is a
// blank key; the first layout has no times, divide or slash key. The second string is split after
// \xD7 because a hex escape would otherwise take the following C as another digit.
constexpr const char* kLayouts[2] = {"0.U=123+456-789NC<NN\xAF%()ASDFTPE", "0.U=123+456-789\xD7" "C</\xF7\xAF%()ASDFTPE"};
// Sixteen characters that replace the first four rows while the telephone is shown; the keys from
// index 16 on keep the layout's characters.
constexpr const char* kTelephone = "*0#P789+456-123\xD7";

// The panel of each window of the class.
std::vector<std::pair<HWND, CFrimbulatorPane*>>& panes() {
    // A static inside the function, so the list exists by the first call whatever the order in
    // which globals are set up.
    static std::vector<std::pair<HWND, CFrimbulatorPane*>> list;
    return list;
}
CFrimbulatorPane* paneOf(HWND h) {
    for (auto& [w, p] : panes())
        if (w == h) return p;
    return nullptr;
}

LRESULT FRIMWNDPROC(HWND h, UINT msg, WPARAM w, LPARAM l) {
    CFrimbulatorPane* pane = paneOf(h);
    // CreateWindow already sends messages before the constructor has listed the pane, and
    // DestroyWindow sends more after the destructor has unlisted it. Both kinds find no pane and
    // get the default handling.
    if (!pane) return DefWindowProc(h, msg, w, l);
    // The casts to 16 signed bits matter while the mouse is captured: left of or above the window
    // the coordinates are negative, and unsigned words would turn -1 into 65535.
    const int x = static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(l)));
    const int y = static_cast<int16_t>(HIWORD(static_cast<uintptr_t>(l)));
    switch (msg) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(h, &ps);
            // Paint copies pixels as palette indices, so the game's palette must be selected into
            // this dc and realized first.
            if (program().palette) {
                SelectPalette(dc, program().palette, FALSE);
                RealizePalette(dc);
            }
            pane->Paint(dc);
            EndPaint(h, &ps);
            return 0;
        }
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
            // With the capture held, the button's release arrives here even when the mouse has
            // left the panel.
            SetCapture(h);
            pane->MouseDown(y, x);
            return 0;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
            if (GetCapture() == h) ReleaseCapture();
            pane->MouseUp(y, x);
            return 0;
        default:
            return DefWindowProc(h, msg, w, l);
    }
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string formatted(const char* f, auto... values) {
    char text[160];
    // Longer results are cut to 159 characters and still end with a zero.
    std::snprintf(text, sizeof text, f, values...);
    return text;
}

}  // namespace

void RegisterFrimbulatorClass(HINSTANCE instance) {
    WNDCLASS wc{};
    wc.style = CS_PARENTDC;
    wc.lpfnWndProc = FRIMWNDPROC;
    wc.cbWndExtra = 4;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(instance, MAKEINTRESOURCE(1001));
    // The standard arrow stands in when the program's own cursor resource can't be loaded.
    if (!wc.hCursor) wc.hCursor = LoadCursor(HINSTANCE{}, IDC_ARROW);
    wc.lpszClassName = "FRIMWINDOW";
    if (!RegisterClass(&wc)) FatalAppExit(0, "Couldn't register the FRIMBULATOR window.");
}

// The telephone's keys take precedence over the layout for indices below 16. Every layout number
// except 0 uses the second string, and an index outside the panel gives 0.
char KeypadCharacter(int layout, bool telephone, int index) {
    if (index < 0 || index >= kPanelKeys) return 0;
    if (telephone && index < 16) return kTelephone[index];
    return kLayouts[layout == 0 ? 0 : 1][index];
}

int16_t KeyPicture(char c, bool telephone) {
    // The digits' pictures lie in a row: '7' gives 10107.
    if (isDigit(c)) return static_cast<int16_t>(10100 + (c - '0'));
    // The cast lets the cases above 127 match where char is signed; 215 would otherwise arrive as
    // -41. 'N' and any other unlisted character end at the default picture.
    switch (static_cast<uint8_t>(c)) {
        case '.': return 10110;
        case '=': return 10111;
        case '+': return 10112;
        case '-': return 10113;
        case 215: return 10114;
        case 247: return 10115;
        case '(': return 10116;
        case ')': return 10117;
        case '%': return 10118;
        case 175: return 10119;
        case '/': return 10120;
        case 'C': return 10121;
        case '<': return 10122;
        case '#': return 10123;
        case '*': return 10124;
        case 'U': return 10126;
        case 'A': return 10150;
        case 'S': return 10151;
        case 'D': return 10152;
        case 'F': return 10153;
        case 'T': return 10162;
        case 'P': return telephone ? 10127 : 10161;
        case 'E': return 10160;
        default: return 10145;
    }
}

// Translates a key code of the game into a panel character, or 0 for none. Two codes depend on the
// mode: space is 'U' in the pop quiz and 'T' elsewhere, and '*' is the telephone's star during a
// call and the times key elsewhere. The character may still be absent from the present keypad; Key
// then does nothing.
char PanelKeyForGameKey(int key, int state) {
    if (key >= '0' && key <= '9') return static_cast<char>(key);
    switch (key) {
        case 8: return '<';
        case 13: return '=';
        case ' ': return state == kPopQuiz ? 'U' : 'T';
        case '#':
        case 156: return '#';
        case '%':
        case '(':
        case ')':
        case '+':
        case '-':
        case '.':
        case '=':
        case '/': return static_cast<char>(key);
        case '*': return state == kCalling ? '*' : kTimesKey;
        case 'c': return 'C';
        case 146: return kDivideKey;
        case 147: return 'D';
        case 148: return 'F';
        case 149: return 'A';
        case 150: return 'S';
        case 151: return 'P';
        case 152: return 'E';
        case 153: return '(';
        case 154: return ')';
        case 155: return '%';
        default: return 0;
    }
}

// Right and bottom lie just outside the key, as MouseDown tests them. Index 5 is column 1 of row
// 1: left 9 + 24 = 33, top 161, so {33, 161, 55, 180}. Index 30 is the third big key, with left 6
// + 2 * 34 = 74.
KeyRect KeyPlace(int index) {
    if (index >= 28) {
        const int left = 6 + (index - 28) * 34;
        return {left, 318, left + 32, 348};
    }
    const int left = 9 + 24 * (index % 4), top = kRowTop[index / 4];
    return {left, top, left + 22, top + 19};
}

CFrimbulatorPane::CFrimbulatorPane(CModule* owner, TProblemGenerator* generator, CQUOBLib*, int32_t energy,
                                   int32_t countdownLimit, CFrimLevel* level)
    : owner_(owner),
      generator_(generator),
      level_(level),
      calc_(15, countdownLimit, generator, program().game.get()),
      pixels_(static_cast<size_t>(kWidth) * kHeight, 0) {
    // The 15 given to calc_ above is the energy limit, and Compose counts on it when it picks the
    // gauge's frame.
    calc_.SetEnergy(energy);
    dib_.header.biSize = sizeof(BITMAPINFOHEADER);
    dib_.header.biWidth = kWidth;
    // A positive height means the rows are stored from the bottom up.
    dib_.header.biHeight = kHeight;
    dib_.header.biPlanes = 1;
    dib_.header.biBitCount = 8;
    dib_.header.biClrUsed = 256;
    // With DIB_PAL_COLORS the colour table holds 16-bit indices into the selected palette. Entry i
    // = i makes a pixel of value i show palette colour i.
    for (int i = 0; i < 256; ++i) dib_.indices[i] = static_cast<uint16_t>(i);
    if (CFrimGame* g = program().game.get()) g->operationKey = '+';
    mark1200_ = 1200;
    // Without a main window the pane has no window of its own. Keys, modes and ticks still work,
    // which is why the drawing calls test window_ first.
    if (program().mainWindow) {
        window_ = CreateWindow("FRIMWINDOW", "", WS_CHILD | WS_VISIBLE, 399, 0, kWidth, kHeight,
                               program().mainWindow, HMENU{}, program().instance, nullptr);
        if (!window_) FatalAppExit(0, "Couldn't create the frimbulator window");
        // From here on the window procedure finds this pane; until now its messages had the
        // default handling.
        panes().emplace_back(window_, this);
        scrollFont_ = CreateFont(16, 0, 0, 0, 400, 0, 0, 0, 0, OUT_TT_ONLY_PRECIS, 0, PROOF_QUALITY, 0, "Arial");
    }
    BuildKeypad();
    Invalidate();
}

CFrimbulatorPane::~CFrimbulatorPane() {
    auto& list = panes();
    // Unlisting comes before DestroyWindow, so that the messages sent by the destruction do not
    // reach a pane that is going away.
    list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& e) { return e.second == this; }), list.end());
    if (window_) DestroyWindow(window_);
    if (scrollFont_) DeleteObject(scrollFont_);
}

int CFrimbulatorPane::gradeGroup() const {
    int index = generator_ ? generator_->level() : 20;
    // A running game's grade overrides the generator's level. Index 0 to 19 gives group 0, 20 to
    // 39 group 1 and 40 upwards group 2: a gradeLevel of 350 makes index 25, 25 / 10 = 2, 2 / 2 =
    // 1. With neither game nor generator the 20 above also gives group 1.
    if (const CFrimGame* g = program().game.get()) index = g->gradeLevel / 10 - 10;
    return std::clamp(index / 10 / 2, 0, 2);
}

char CFrimbulatorPane::keyAt(int index) const {
    return index >= 0 && index < kPanelKeys ? keys_[static_cast<size_t>(index)] : 0;
}

void CFrimbulatorPane::BuildKeypad() {
    // Remembered so that PressKey can notice a change of grade and build the keys again.
    layout_ = gradeGroup();
    // Callers must set the mode and speaking_ before this, since both decide whether the telephone
    // keys appear.
    const bool telephone = State() == kCalling || speaking_;
    for (int i = 0; i < kPanelKeys; ++i) keys_[static_cast<size_t>(i)] = KeypadCharacter(layout_, telephone, i);
    // The characters must be in place first, because which keys work is decided from them.
    SetEnabled();
}

// Which keys work in each mode (the same for every layout; the keys a
// layout lacks are blank).
void CFrimbulatorPane::SetEnabled() {
    const int state = State();
    for (int i = 0; i < kPanelKeys; ++i) {
        const char c = keys_[static_cast<size_t>(i)];
        // The telephone has a 'P' of its own at index 3. Testing the place as well keeps that key
        // from being counted as a mode key.
        const bool mode = c == 'T' || (i >= 28 && (c == 'P' || c == 'E'));
        const bool memory = c == 'A' || c == 'S' || c == 'D' || c == 'F';
        bool on = c != 'N';
        switch (state) {
            // Of the three mode keys only 'T' stays on here, as it hands in the equation.
            // Energizing leaves all three on, so they can end it, while the quiz turns them off
            // and turns 'U' on.
            case kFrimbulate: on = on && !memory && c != 'U' && (!mode || c == 'T'); break;
            case kEnergize: on = on && !memory && c != 'U'; break;
            case kPopQuiz: on = on && !mode; break;
            case kCalling: on = on && c != 'U'; break;
            default: on = on && c != 'U'; break;
        }
        enabled_[static_cast<size_t>(i)] = on;
    }
    dirty_ = true;
}

void CFrimbulatorPane::Sound(int16_t id, int priority) {
    if (!id) return;
    // The list keeps the latest 32 sounds, dropping the oldest, and is filled even when there is
    // no owner to play them.
    if (sounds_.size() >= 32) sounds_.erase(sounds_.begin());
    sounds_.push_back(id);
    if (owner_) owner_->PlaySound(id, priority);
}

void CFrimbulatorPane::PlayKeySound(char c) {
    const bool telephone = State() == kCalling || speaking_;
    int16_t id = 1108;
    // These keys make no key sound; the functions they start play their own.
    if (c == 'T' || c == 'P' || c == 'E' || c == 'U') return;
    // On the telephone the digits keep their own sounds, '*' and '#' fall to the 1108 above, and
    // the other keys share one sound.
    if (telephone && !isDigit(c) && c != '*' && c != '#') {
        Sound(1078, 30);
        return;
    }
    // '7' gives 1037 + 7 = 1044.
    if (isDigit(c)) id = static_cast<int16_t>(1037 + (c - '0'));
    switch (static_cast<uint8_t>(c)) {
        case '.': id = 1047; break;
        case '+': id = 1048; break;
        case '-': id = 1049; break;
        case 215: id = 1050; break;
        case 247: id = 1051; break;
        case '=': id = 1052; break;
        case '%': id = 1053; break;
        case '/': id = 1054; break;
        case 175: id = 1055; break;
        case 'A': id = 1056; break;
        case 'S': id = 1057; break;
        case 'D': id = 1058; break;
        case 'F': id = 1059; break;
        case '(': id = 1060; break;
        case ')': id = 1061; break;
        case 'C': id = 1107; break;
        default: break;
    }
    Sound(id, 5);
}

void CFrimbulatorPane::ShowMessage(const std::string& text, int ticks) {
    message_ = text;
    // Zero ticks means no end: the message stands until another replaces it. At tick 1000 a
    // message of 450 ticks ends at tick 1450.
    messageUntil_ = ticks ? ticks_ + ticks : 0;
    dirty_ = true;
}

std::string CFrimbulatorPane::entryLine() const {
    // An error hides the entry in every mode. The cast is needed because ErrorText is not const.
    if (calc_.error()) return const_cast<TFrimbulator&>(calc_).ErrorText();
    if (State() == kEnergize) return problem_ + "=" + entry_;
    if (!valueShown_.empty()) return entry_ + "=" + valueShown_;
    return entry_;
}

// Gives 0 for an empty entry and for one that fails. In the second case the error stays set, so
// the entry window shows it.
double CFrimbulatorPane::ShownNumber() {
    if (entry_.empty()) return 0;
    const double v = calc_.Evaluate(EvaluationText(entry_).c_str());
    return calc_.error() ? 0 : v;
}

void CFrimbulatorPane::Append(char c) {
    const bool startsNumber = isDigit(c) || c == '.' || c == kNegativeKey || c == '(';
    // After a result, a character that begins a number starts afresh, while an operator goes on
    // from it: 12 then '+' gives 12+, but 12 then 5 gives 5. A result with a remainder, such as
    // 3r1, is dropped for any character.
    if (finished_ && (startsNumber || entry_.find('r') != std::string::npos)) entry_.clear();
    finished_ = false;
    valueShown_.clear();
    // A lone 0 gives way to what follows, except before a point: 0 then 5 reads 5, 0 then '.'
    // reads 0.
    if (entry_ == "0" && c != '.') entry_.clear();
    if (entry_.size() < kMaxEntry) entry_ += c;
}

void CFrimbulatorPane::PressKey(int index) {
    if (index < 0 || index >= kPanelKeys) return;
    const char c = keys_[static_cast<size_t>(index)];
    // An empty allowedKeys_ means no restriction. A key refused here leaves no trace, not even in
    // lastKey_.
    if (!allowedKeys_.empty() && allowedKeys_.find(c) == std::string::npos) return;
    // Starts each press as "nothing judged"; Frimbulate overwrites it when 'T' hands in an
    // equation.
    resultWord_ = 8;
    lastKey_ = c;
    // The first key after an error removes the failed entry and then does its own work. This comes
    // before the test for disabled keys, so even a disabled key takes the error away.
    if (calc_.error() && c != 'C') {
        entry_.clear();
        valueShown_.clear();
        calc_.ClearError();
    }
    if (!enabled_[static_cast<size_t>(index)]) return;
    pressedKey_ = index;
    pressedUntil_ = ticks_ + kPressTicks;
    // This is the mode from before the key. The cases below may leave that mode first, so 'T' asks
    // State() again afterwards.
    const int state = State();
    switch (c) {
        case '<':
            // A finished result can't be shortened digit by digit; only typed text can.
            if (!entry_.empty() && !finished_) entry_.pop_back();
            valueShown_.clear();
            break;
        case '=':
            Equals();
            break;
        case 'C':
            entry_.clear();
            valueShown_.clear();
            finished_ = false;
            calc_.ClearError();
            if (state == kCalculator) ShowMessage("", 0);
            break;
        case 'A':
            calc_.ClearMemory();
            break;
        case 'S':
            entry_ = ResultText(calc_.memory(), false, 0);
            valueShown_.clear();
            // Marked as a result, so that the next digit replaces the recalled number instead of
            // lengthening it.
            finished_ = true;
            break;
        case 'D':
        case 'F': {
            const double v = ShownNumber();
            calc_.AddToMemory(c == 'D' ? v : -v);
            finished_ = true;
            break;
        }
        case 'E':
            if (state == kCalling) HangUp();
            if (state == kFrimbulate) LeaveFrimbulate();
            // In energizing the key only stops it. Coming from a call or from frimbulating, that
            // mode has just been closed and energizing may start. The test for full cells applies
            // only within a level.
            if (state == kEnergize) {
                EndEnergize(nullptr, 0);
            } else if (InLevel() && calc_.energy() >= calc_.energyLimit()) {
                ShowMessage("FULL!\nYou cannot energize", kMessageTicks);
            } else {
                StartEnergize();
            }
            break;
        case 'P':
            if (state == kCalling) {
                // Hanging up costs nothing; placing a call takes one unit of energy.
                HangUp();
                break;
            }
            if (state == kFrimbulate) LeaveFrimbulate();
            if (state == kEnergize) EndEnergize(nullptr, 0);
            if (calc_.energy() > 0) {
                Energy(-1);
                Call();
            } else {
                ShowMessage("Not enough energy to call Zoruviz!", kMessageTicks);
                Sound(1064, 20);
            }
            break;
        case 'T':
            if (state == kEnergize) EndEnergize(nullptr, 0);
            if (state == kCalling) HangUp();
            // The first press enters the mode and the second hands in the equation. After
            // energizing or a call the state is the calculator's by now, so the checks for
            // entering follow.
            if (State() == kFrimbulate) {
                Frimbulate();
            } else if (InLevel() && !level_->HasCreatures()) {
                ShowMessage("No frimbles to frimbulate!", kMessageTicks);
                Sound(1064, 20);
            } else if (InLevel() && calc_.energy() <= 0) {
                ShowMessage("Not enough energy to frimbulate!", kMessageTicks);
                Sound(1064, 20);
            } else {
                EnterFrimbulate();
            }
            break;
        case 'U':
            if (state == kPopQuiz) QuizAnswer();
            break;
        case 'N':
            break;
        default:
            Append(c);
            break;
    }
    if (c != 'P') PlayKeySound(c);
    dirty_ = true;
    // The grade may have moved to another group since the keys were built.
    if (gradeGroup() != layout_) BuildKeypad();
    if (window_) Draw();
}

void CFrimbulatorPane::Equals() {
    const int state = State();
    if (state == kEnergize) {
        if (entry_.empty()) return;
        double given = calc_.Evaluate(EvaluationText(entry_).c_str());
        if (calc_.error()) {
            calc_.ClearError();
            // NaN equals no number, so text that can't be evaluated is not compared as if it were
            // 0.
            given = std::nan("");
        }
        // Read before CheckAnswer, which goes on to a new problem and with it a new answer.
        const double answer = calc_.answer();
        const bool right = calc_.CheckAnswer(given, &problemType_) == 1;
        // Whole answers are written plainly, others with three significant digits: 2.3333 shows as
        // 2.33.
        const char* f = answer == std::trunc(answer) ? " %g\n%s" : " %.3g\n%s";
        if (right) {
            Sound(1085, 10);
            ShowMessage(formatted(f, answer, "Right! Energy up!"), kAnswerTicks);
        } else {
            Sound(1086, 10);
            ShowMessage(formatted(f, answer, "was the answer."), kAnswerTicks);
        }
        // By now equation() holds the next problem.
        problem_ = calc_.equation();
        entry_.clear();
        return;
    }
    if (entry_.empty() || state == kCalling) return;
    const double v = calc_.Evaluate(EvaluationText(entry_).c_str());
    // The error is left set on purpose: entryLine shows it until the next allowed key.
    if (calc_.error()) return;
    if (state == kFrimbulate) {
        // Here '=' only previews the value. The entry must stay as typed, because 'T' still has to
        // judge it and look for the operation key in it.
        valueShown_ = ResultText(v, false, 0);
        return;
    }
    const CFrimGame* g = program().game.get();
    entry_ = ResultText(v, g && g->remainderMode, calc_.remainder());
    valueShown_.clear();
    finished_ = true;
}

void CFrimbulatorPane::EnterFrimbulate() {
    Sound(1035, 20);
    calc_.SetState(kFrimbulate);
    entry_.clear();
    valueShown_.clear();
    finished_ = false;
    ShowMessage("Ready to frimbulate!", 0);
    SetEnabled();
    if (level_) level_->ShowBeams(true);
}

void CFrimbulatorPane::LeaveFrimbulate() {
    calc_.SetState(kCalculator);
    SetEnabled();
    if (level_) level_->ShowBeams(false);
    // Clears only a standing message such as "Ready to frimbulate!"; one with an end is left to
    // run out in Step.
    if (messageUntil_ == 0) ShowMessage("", 0);
}

// Judges the entry against the level's number, or 10 without a level. Results 0 to 2 are true
// judgements: they reach the level and end the mode. The others only explain themselves and keep
// both mode and entry, so that the player can correct the equation.
void CFrimbulatorPane::Frimbulate() {
    const int target = level_ ? level_->GroupNumber() : 10;
    const int type = operationKey_ == '-' ? 3 : operationKey_ == kTimesKey ? 4 : operationKey_ == kDivideKey ? 5 : 1;
    double value = 0;
    int r;
    if (entry_.empty()) r = 8;
    else if (entry_.find(operationKey_) == std::string::npos) r = 3;
    else r = calc_.CheckEquation(EvaluationText(entry_).c_str(), &value, type, target);
    resultWord_ = r;
    if (r <= 2) {
        Sound(1036, 20);
        // Rounding rather than cutting keeps a value like 9.9999999 at 10.
        std::string text = formatted("%d\nfrimbulate!", static_cast<int>(std::lround(value)));
        if (level_ && r == 1) text += "\nToo big!";
        if (level_ && r == 2) text += "\nToo small!";
        if (level_) {
            if (r == 0) level_->Frimbulated(static_cast<int>(std::lround(value)));
            if (r == 1) level_->TooBig(static_cast<int>(std::lround(value)));
            if (r == 2) level_->TooSmall(static_cast<int>(std::lround(value)));
        }
        entry_.clear();
        valueShown_.clear();
        LeaveFrimbulate();
        ShowMessage(text, kMessageTicks);
        return;
    }
    std::string text;
    switch (r) {
        case 3: text = std::string("You must use the ") + operationKey_ + " key"; break;
        case 4:
        case 5: text = "You can't use zero."; break;
        case 6:
        case 7: text = "You can't use 1."; break;
        case 8: text = "You must enter an equation."; break;
        default:
            // The text is fetched before the error is cleared, as it depends on it.
            text = calc_.ErrorText();
            calc_.ClearError();
            break;
    }
    ShowMessage(text, kMessageTicks);
    Sound(1064, 20);
}

void CFrimbulatorPane::StartEnergize() {
    Sound(1062, 20);
    calc_.SetState(kEnergize);
    calc_.NewProblemWithCountdown(&problemType_);
    problem_ = calc_.equation();
    entry_.clear();
    valueShown_.clear();
    finished_ = false;
    problemOpen_ = true;
    // The first step of the countdown comes 60 ticks after the start.
    nextClockTick_ = ticks_ + 60;
    ShowMessage("Energize!", 0);
    SetEnabled();
}

// Ends energizing. A null text ends it quietly, taking away only a standing message, and the sound
// is then not played. The countdown left over is handed on as the new limit.
void CFrimbulatorPane::EndEnergize(const char* text, int16_t sound) {
    calc_.SetState(kCalculator);
    problemOpen_ = false;
    calc_.SetCountdownLimit(calc_.countdown());
    problem_.clear();
    entry_.clear();
    SetEnabled();
    if (text) {
        ShowMessage(text, kMessageTicks);
        Sound(sound, 10);
    } else if (messageUntil_ == 0) {
        ShowMessage("", 0);
    }
}

void CFrimbulatorPane::Call() {
    calc_.SetState(kCalling);
    // On the title she gives the first level's tip.
    int16_t id = 2303;
    if (level_) {
        // The highest level reached has its own series of tips: level 3 gives 2405 while it is the
        // highest, and 2307 when played again later.
        if (const CFrimGame* g = program().game.get())
            id = static_cast<int16_t>(g->level == g->highestLevel ? g->level * 2 + 2399 : g->level * 2 + 2301);
    }
    StartSpeech(id);
}

void CFrimbulatorPane::HangUp() {
    calc_.SetState(kCalculator);
    // Must be cleared before BuildKeypad, or the telephone keys would stay.
    speaking_ = false;
    speechBox_.reset();
    BuildKeypad();
}

void CFrimbulatorPane::Speak(int16_t textId) { StartSpeech(textId); }

// Gathers the parts of a speech, joins their texts with three spaces, adds up their sounds and
// starts the first. Step plays the later sounds and ends the speech when speechTicks_ have passed.
void CFrimbulatorPane::StartSpeech(int16_t id) {
    speechIds_ = {id};
    // An even id in this range is followed by its neighbour, and 2601 closes every speech: 2304
    // becomes 2304, 2305, 2601, while 2303 becomes 2303, 2601.
    if (id >= 2302 && id <= 2314 && id % 2 == 0) speechIds_.push_back(static_cast<int16_t>(id + 1));
    if (id != 2601) speechIds_.push_back(2601);
    speech_.clear();
    int32_t soundBytes = 0;
    bool sounds = false;
    for (int16_t t : speechIds_) {
        CRsrcString text(makeTag("STR5"), t);
        if (text.loaded()) speech_ += (speech_.empty() ? "" : "   ") + std::string(text.text());
        if (gSoundLib) {
            const int32_t n = gSoundLib->GetSize(makeTag("RSND"), t);
            if (n > 0) {
                soundBytes += n;
                sounds = true;
            }
        }
    }
    // The text ends with the sounds; short ones (or none) still give it time.
    const int32_t length = sounds ? soundBytes / 123 : std::max<int32_t>(240, 10 * static_cast<int32_t>(speech_.size()));
    // Sounds of 61500 bytes count as 500 ticks, so the speech lasts 320. Without sounds, 50
    // characters also make 500. The lower bound is 60 ticks.
    speechTicks_ = std::max<int32_t>(length - 180, 240 - 180);
    speechStart_ = ticks_;
    speechSound_ = 0;
    speaking_ = true;
    speechBox_.reset();
    if (window_) speechBox_ = std::make_unique<CTextScroll>(window_, scrollFont_, speech_.c_str());
    Sound(speechIds_.front(), 30);
    BuildKeypad();
}

void CFrimbulatorPane::EndSpeech() {
    speaking_ = false;
    speechBox_.reset();
    // A speech begun through Speak may run in another mode, which is then left as it is.
    if (State() == kCalling) calc_.SetState(kCalculator);
    BuildKeypad();
    if (level_) {
        if (CFrimGame* g = program().game.get()) {
            // Within a level a speech heard to its end moves the gate up to the highest level and,
            // unless an encounter is running, starts the wait for the next one again. HangUp does
            // neither.
            g->encounterGate = g->highestLevel;
            if (!g->encounterActive && program().timer) g->lastEncounterClock = program().timer->clock();
        }
    }
}

void CFrimbulatorPane::QuizAnswer() {
    // A count of 4 or more closes the question. Both a right answer and the last wrong one set it
    // to 5, so further presses do nothing until NewQuiz sets it back to 0.
    if (quizTries_ >= 4) return;
    ++quizTries_;
    double given = calc_.Evaluate(EvaluationText(entry_).c_str());
    if (calc_.error()) {
        calc_.ClearError();
        given = std::nan("");
    }
    double value = 0;
    const std::string answer = ResultText(calc_.targetExact(), false, 0);
    // The number of the try goes in as the category, so the first try is judged with 1 and the
    // last with 4.
    if (calc_.CheckTarget(given, &value, quizType_, quizTries_)) {
        Sound(1085, 10);
        ShowMessage("Right! The answer is " + answer + ".", kMessageTicks);
        quizTries_ = 5;
        if (level_) level_->QuizRight();
    } else {
        Sound(1086, 10);
        if (quizTries_ >= 4) {
            ShowMessage("The answer is " + answer + ".", kMessageTicks);
            quizTries_ = 5;
        } else {
            ShowMessage(given > calc_.targetAnswer() ? "Too big. Try again!" : "Too small. Try again!", kMessageTicks);
        }
        if (level_) level_->QuizWrong();
    }
    entry_.clear();
    finished_ = false;
}

void CFrimbulatorPane::PopQuiz(bool on) {
    if (on) {
        // Any mode still running is closed first, so that its own ending, such as turning off the
        // beams, takes place.
        Reset();
        calc_.SetState(kPopQuiz);
    } else if (State() == kPopQuiz) {
        calc_.SetState(kCalculator);
    }
    entry_.clear();
    SetEnabled();
    Invalidate();
}

void CFrimbulatorPane::NewQuiz() {
    if (!generator_) return;
    // The story has to be made before its equation text is read and worked out as the target.
    quizType_ = generator_->MakeStory();
    calc_.EvaluateTarget(generator_->equationText());
    calc_.ClearError();
    quizTries_ = 0;
    entry_.clear();
    Invalidate();
}

void CFrimbulatorPane::SetOperation(int kind) {
    // Kinds other than 2, 4 and 8 mean adding.
    operationKey_ = kind == 2 ? '-' : kind == 4 ? kTimesKey : kind == 8 ? kDivideKey : '+';
    if (CFrimGame* g = program().game.get()) g->operationKey = static_cast<uint8_t>(operationKey_);
    dirty_ = true;
}

void CFrimbulatorPane::ShowCount(int n) { ShowMessage(formatted("%d frimble", n) + (n > 1 ? "s" : ""), 0); }

void CFrimbulatorPane::ShowPaused() {
    // A second call would otherwise save the pause text itself as the message to bring back.
    if (paused_) return;
    savedMessage_ = message_;
    paused_ = true;
    ShowMessage("Game paused. Click to continue.", 0);
    // The panel steps only while the clock runs: the words are drawn now.
    if (window_) Draw();
}

void CFrimbulatorPane::LeavePaused() {
    if (!paused_) return;
    paused_ = false;
    ShowMessage(savedMessage_, 0);
}

void CFrimbulatorPane::ShowMustEnter() { ShowMessage(kMustEnterText, kMessageTicks); }

int32_t CFrimbulatorPane::Energy(int32_t delta) {
    const int32_t e = calc_.AddEnergy(delta);
    if (delta) dirty_ = true;
    return e;
}

void CFrimbulatorPane::Reset() {
    switch (State()) {
        case kFrimbulate: LeaveFrimbulate(); break;
        case kEnergize: EndEnergize(nullptr, 0); break;
        case kCalling: HangUp(); break;
        default: break;
    }
    // Catches a speech started by Speak outside a call; HangUp has already ended one within a
    // call.
    if (speaking_) {
        speaking_ = false;
        speechBox_.reset();
        BuildKeypad();
    }
}

char CFrimbulatorPane::LastKey() {
    const char c = lastKey_;
    // Reading takes the key away: a second call gives 0 until another key is pressed.
    lastKey_ = 0;
    return c;
}

void CFrimbulatorPane::Key(int gameKey) {
    const char c = PanelKeyForGameKey(gameKey, State());
    if (!c) return;
    const CFrimGame* g = program().game.get();
    // From highest level 9 on the panel takes no keys, here or from the mouse.
    if (g && g->highestLevel >= 9) return;
    for (int i = 0; i < kPanelKeys; ++i)
        if (keys_[static_cast<size_t>(i)] == c) {
            PressKey(i);
            return;
        }
}

void CFrimbulatorPane::MouseDown(int y, int x) {
    for (int i = 0; i < kPanelKeys; ++i) {
        const KeyRect r = KeyPlace(i);
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
            const CFrimGame* g = program().game.get();
            if (!g || g->highestLevel < 9) PressKey(i);
            return;
        }
    }
}

void CFrimbulatorPane::MouseUp(int, int) {}

void CFrimbulatorPane::Invalidate() {
    dirty_ = true;
    // No erasing is asked for, since Paint covers the whole panel.
    if (window_) InvalidateRect(window_, nullptr, FALSE);
}

void CFrimbulatorPane::Step() {
    ++ticks_;
    if (pressedKey_ >= 0 && ticks_ >= pressedUntil_) {
        pressedKey_ = -1;
        dirty_ = true;
    }
    if (messageUntil_ && ticks_ >= messageUntil_) {
        messageUntil_ = 0;
        message_.clear();
        // When a timed message ends, the mode's standing message comes back.
        if (State() == kFrimbulate) message_ = "Ready to frimbulate!";
        if (State() == kEnergize) message_ = "Energize!";
        dirty_ = true;
    }
    if (speaking_) {
        const int32_t t = ticks_ - speechStart_;
        // The next speech's sound follows the one before.
        int32_t at = 0;
        for (size_t i = 0; i < speechIds_.size() && gSoundLib; ++i) {
            const int32_t n = gSoundLib->GetSize(makeTag("RSND"), speechIds_[i]);
            if (n <= 0) continue;
            // The variable at is the tick where sound i begins, the sum of those before it. With
            // 12300 and 24600 bytes the second starts at tick 100 and a third at 300. speechSound_
            // keeps a sound from starting twice.
            if (i > speechSound_ && t >= at) {
                speechSound_ = i;
                Sound(speechIds_[i], 30);
            }
            at += n / 123;
        }
        if (t >= speechTicks_) EndSpeech();
        dirty_ = true;
    }
    if (State() == kEnergize) {
        if (ticks_ > mark1200_) {
            // The mark moves only while energizing, by 1200 a Step. If energizing begins at tick
            // 5000 with the mark at 1200, four Steps in a row pass here until it stands at 6000.
            mark1200_ += 1200;
            calc_.SetCountdownLimit(calc_.countdown() + 10);
        }
        if (ticks_ >= nextClockTick_) {
            nextClockTick_ += 60;
            // Full cells are tested before the countdown is lowered, and end energizing only
            // within a level.
            if (InLevel() && calc_.energy() >= calc_.energyLimit()) {
                EndEnergize("Energy cells are full!", 1104);
            } else {
                calc_.Countdown(1);
                Sound(1105, 0);
                dirty_ = true;
                if (calc_.countdown() <= 0) EndEnergize("No time left to energize", 1106);
            }
        }
    }
    // The blinking phase changes exactly at multiples of kBlinkTicks, so one redraw at each is
    // enough.
    if ((flashGauge_ || blinkT_ || blinkE_ || calc_.energy() == 0) && ticks_ % kBlinkTicks == 0) dirty_ = true;
    if (dirty_ && window_) Draw();
}

// ---- drawing ----

Picture* CFrimbulatorPane::picture(int16_t id, int frame) {
    // Each image is loaded once and kept. Since all users of an id share one image and its frame,
    // the result should be drawn before the same id is asked for with another frame.
    for (auto& img : images_)
        if (img->id() == id) {
            img->SetFrame(frame);
            return img->current();
        }
    auto img = std::make_unique<CImage>(id, 1);
    // A picture that can't be loaded gives null, which blitPicture skips, so the rest of the panel
    // still appears.
    if (!img->ok()) return nullptr;
    images_.push_back(std::move(img));
    images_.back()->SetFrame(frame);
    return images_.back()->current();
}

void CFrimbulatorPane::blitPicture(Picture* p, int x, int y, bool transparent) {
    if (!p) return;
    BlitRect(p->bitmap(), 0, 0, p->width, p->height, work(), x, y, transparent ? 0 : 1, 0);
}

void CFrimbulatorPane::Compose() {
    const Bitmap w = work();
    BlitFill(0, 0, 0, kWidth, kHeight, w, 0, 0);
    blitPicture(picture(kPanelFace, 0), 0, 0, false);
    blitPicture(picture(kMessageWindow, 0), 4, 4, false);
    blitPicture(picture(kEntryWindow, 0), 6, 70, false);
    blitPicture(picture(kMemoryStrip, 0), 6, 94, false);
    if (calc_.memory() != 0) blitPicture(picture(kMemoryIndicator, 0), 8, 95, false);
    blitPicture(picture(kGaugeFrame, 0), 4, 110, false);
    const bool blinkOn = ticks_ / kBlinkTicks % 2 == 1;
    // Frame 0 is for the full 15 units and frame 14 for one unit. At zero the gauge alternates
    // between 15 and 16, and flashing, which overrides both, swings between 0 and 15.
    int gaugeFrame = 15 - calc_.energy();
    if (calc_.energy() == 0) gaugeFrame = blinkOn ? 16 : 15;
    if (flashGauge_) gaugeFrame = blinkOn ? 15 : 0;
    blitPicture(picture(kGauge, gaugeFrame), 6, 112, false);
    blitPicture(picture(kKeyPlate, 0), 6, 136, false);
    blitPicture(picture(kBigKeyPlate, 0), 3, 314, false);
    const bool telephone = State() == kCalling || speaking_;
    for (int i = 0; i < kPanelKeys; ++i) {
        const char c = keys_[static_cast<size_t>(i)];
        int look = i == pressedKey_ ? 1 : 0;
        // The operation the player must use is drawn held down for as long as the mode lasts.
        if (State() == kFrimbulate && c == operationKey_) look = 1;
        if ((blinkT_ && c == 'T' && i >= 28) || (blinkE_ && c == 'E' && i >= 28)) look = blinkOn ? 2 : 0;
        const KeyRect r = KeyPlace(i);
        // Only the first 16 keys take the telephone's pictures, so the big 'P' keeps its own
        // during a call.
        blitPicture(picture(KeyPicture(c, telephone && i < 16), look), r.left, r.top, false);
    }
    if (speaking_) blitPicture(picture(kZoruvizPicture, ticks_ / 8 % 2), 11, 25, false);
    if (State() == kEnergize) {
        blitPicture(picture(kClockFace, 0), kClockX - 13, kClockY - 13, true);
        // The hand goes round once for a hundred seconds.
        const double angle = 2 * M_PI * calc_.countdown() / 100.0;
        // The hand is eleven points from the centre outwards. A countdown of 25 is a quarter turn,
        // ending at x = 95, y = 122; cosine is subtracted because y grows downwards.
        for (int s = 0; s <= 10; ++s) {
            const int x = kClockX + static_cast<int>(std::lround(s * std::sin(angle)));
            const int y = kClockY - static_cast<int>(std::lround(s * std::cos(angle)));
            if (x >= 0 && x < kWidth && y >= 0 && y < kHeight) rowOf(w, y)[x] = 0;
        }
    }
}

void CFrimbulatorPane::DrawTexts(HDC dc) {
    SetBkMode(dc, TRANSPARENT);
    HGDIOBJ old = SelectObject(dc, program().bigBold);
    if (!speaking_) {
        RECT m = kMessageRect;
        SetTextColor(dc, RGB(255, 255, 0));
        // Centred line by line, the block in the middle of the window.
        RECT measure = m;
        // DT_CALCRECT only measures and changes the rectangle it is given, hence the copy. In the
        // window 58 high, a block of 40 moves down by 9; one too tall starts at the top.
        DrawText(dc, message_.c_str(), -1, &measure, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
        const int h = measure.bottom - measure.top;
        if (h < m.bottom - m.top) m.top += (m.bottom - m.top - h) / 2;
        DrawText(dc, message_.c_str(), -1, &m, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
    }
    SelectObject(dc, program().smallBold);
    SetTextColor(dc, RGB(0, 0, 0));
    if (speaking_ && speechBox_) {
        // The box moves on with her words, so that its last line shows as
        // she ends.
        const int32_t t = std::min(ticks_ - speechStart_, speechTicks_);
        // The product is formed in 64 bits so that it can't overflow. With a maximum of 300 and
        // 200 of 600 ticks gone, 100 is due, and Scroll gets the difference from the present
        // offset.
        const int due = static_cast<int>(static_cast<int64_t>(speechBox_->maximum()) * t / std::max(1, speechTicks_));
        speechBox_->Scroll(due - speechBox_->offset());
    } else if (!speaking_) {
        RECT e = kEntryRect;
        const std::string line = entryLine();
        DrawText(dc, line.c_str(), -1, &e, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    if (calc_.memory() != 0) {
        RECT r = kMemoryRect;
        SetTextColor(dc, RGB(255, 255, 255));
        const std::string memory = ResultText(calc_.memory(), false, 0);
        DrawText(dc, memory.c_str(), -1, &r, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    // Puts the dc's earlier font back, so that none of the program's fonts stays selected in it.
    SelectObject(dc, old);
}

void CFrimbulatorPane::Paint(HDC dc) {
    Compose();
    // With a null dc only the picture in memory is made, and dirty_ stays set because nothing was
    // shown.
    if (!dc) return;
    SetDIBitsToDevice(dc, 0, 0, kWidth, kHeight, 0, 0, 0, kHeight, pixels_.data(),
                      reinterpret_cast<const BITMAPINFO*>(&dib_), DIB_PAL_COLORS);
    // The texts go straight to the dc, so they must follow the picture, which would cover them.
    DrawTexts(dc);
    dirty_ = false;
}

// Needs a window; callers test window_ before calling.
void CFrimbulatorPane::Draw() {
    HDC dc = GetDC(window_);
    if (program().palette) {
        SelectPalette(dc, program().palette, FALSE);
        RealizePalette(dc);
    }
    Paint(dc);
    ReleaseDC(window_, dc);
}

}  // namespace frimble
