// What the game's state and rules need from the rest of the program, kept as
// small interfaces so that the rules run without a window: the string lists,
// the message boxes and file dialogs, the screen manager and the stage's
// sprites, and the preferences. The engine implements them (or adapts its own
// classes to them); the tests back them with tables and recorders.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trail {

// The 'CSTR' string lists: string n (counted from 0) of list id. A list or an
// entry that is missing gives an empty text.
class StringSource {
public:
    virtual ~StringSource() = default;
    virtual std::string getString(uint16_t listId, uint16_t n) const = 0;
};

// A string source backed by a table: for tests and for texts made in code.
class StringTable : public StringSource {
public:
    void setList(uint16_t listId, std::vector<std::string> entries) { lists_[listId] = std::move(entries); }
    std::string getString(uint16_t listId, uint16_t n) const override;

private:
    std::map<uint16_t, std::vector<std::string>> lists_;
};

// Message box styles and answers, with the values of the Windows subset.
namespace mb {
constexpr unsigned OK = 0x0000;
constexpr unsigned YESNOCANCEL = 0x0003;
constexpr unsigned YESNO = 0x0004;
constexpr unsigned ICONQUESTION = 0x0020;
constexpr unsigned ICONEXCLAMATION = 0x0030;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
}  // namespace mb

// The file dialogs the document opens.
enum class FileDialog {
    OpenGame,    // "Game (*.gam)", starts with "*.gam"
    SaveGame,    // "Game (*.gam)", starts with the current file title
    ExportJournal  // "Save the Trail Journal as Text", "*.wri"
};

// Message boxes and the common file dialogs.
class GameUi {
public:
    virtual ~GameUi() = default;
    // A message box; returns the button pressed (mb::IDYES...).
    virtual int messageBox(std::string_view text, std::string_view caption, unsigned style) = 0;
    // A file dialog; the chosen host path, or nothing when cancelled.
    virtual std::optional<std::string> chooseFile(FileDialog kind, std::string_view initialName) = 0;
    // The warning beep.
    virtual void beep() = 0;
    // How a path chooseFile gave is named in messages (the program's own form
    // of it, where that differs from the host path).
    virtual std::string shownName(const std::string& path) const { return path; }
};

// The game's alert box ("Yikes!", OK).
void showAlert(GameUi& ui, std::string_view text);

// The parts of the screen manager and the main stage that the rules reach.
class GameShell {
public:
    virtual ~GameShell() = default;
    // Id of the screen on top (500 is the journal screen).
    virtual uint16_t currentScreenId() const = 0;
    // The journal screen copies its edit control into the journal (the edit
    // command with value 0).
    virtual void flushJournalEditor() = 0;
    // Queues a push of a screen (request kind 2).
    virtual void pushScreen(uint16_t screenId, uint16_t value) = 0;
    // The journal button (sprite 37500) starts its sequence (4: play once).
    virtual void startJournalButton(uint16_t sequence) = 0;
    // The money bag (sprite 37501), when it is on the stage, plays its gain or
    // loss animation.
    virtual void animateMoneyBag(bool gain) = 0;
    // The food warning's estimates of the days of trail ahead and behind, as
    // the travel screen on top gives them; false when none is on top.
    virtual bool routeDayEstimates(int16_t& /*daysAhead*/, int16_t& /*daysBehind*/) const { return false; }
};

// The switches of the preferences that the rules read.
struct PreferenceFlags {
    uint16_t allowWagering = 1;
    uint16_t allowCardGame = 1;
    uint16_t metricUnits = 0;
};

// Program-wide words of the screens that a new game (and a load) resets and
// that the conditions read.
struct ScreenWords {
    uint16_t placeWaitDays = 0;
    uint16_t dawsonState = 0;
    uint16_t claimTalk = 0;
    uint16_t workFinished = 0;
    uint16_t campWaitDays = 0;  // days the camp screen waits (set by conversations)
};

}  // namespace trail
