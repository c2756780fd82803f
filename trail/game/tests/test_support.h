// Shared pieces of the game-state tests: a recording UI with scripted answers
// and file choices, a recording shell, a string table of every list the
// rules read, and a temporary directory.
#pragma once

#include <deque>
#include <functional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "trail/game/condition.h"
#include "platform/crt/crt.h"
#include "trail/game/daily_simulation.h"
#include "trail/game/game_context.h"
#include "trail/game/game_document.h"
#include "trail/game/game_services.h"
#include "trail/game/journal_store.h"

namespace trail::testing {

// One recorded message box. It owns copies of its texts, since the views passed in need not
// outlive the call.
struct Message {
    std::string text, caption;
    unsigned style;
};

// Answers without blocking: each question is recorded first, then takes the front entry of its own
// queue. Entries still queued after a test show questions that were not asked.
class FakeUi : public GameUi {
public:
    int messageBox(std::string_view text, std::string_view caption, unsigned style) override {
        messages.push_back({std::string(text), std::string(caption), style});
        // With no answer left the box returns IDOK, so one queued answer and two boxes give that
        // answer, then IDOK.
        if (answers.empty()) return mb::IDOK;
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
    std::optional<std::string> chooseFile(FileDialog kind, std::string_view initial) override {
        dialogs.push_back(kind);
        initialNames.emplace_back(initial);
        // An empty queue means no file was chosen. Queue a nullopt to refuse one dialog and still
        // name a file for the next.
        if (files.empty()) return std::nullopt;
        auto f = files.front();
        files.pop_front();
        return f;
    }
    void beep() override { ++beeps; }

    std::vector<Message> messages;
    std::deque<int> answers;
    std::deque<std::optional<std::string>> files;
    std::vector<FileDialog> dialogs;
    std::vector<std::string> initialNames;
    int beeps = 0;
};

class FakeShell : public GameShell {
public:
    uint16_t currentScreenId() const override { return screen; }
    void flushJournalEditor() override {
        ++flushes;
        // The hook runs inside the flush, after the count has gone up, so a test can change state
        // at exactly this point.
        if (onFlush) onFlush();
    }
    // Only records the request: screen stays as the test set it, so currentScreenId does not
    // follow a push.
    void pushScreen(uint16_t id, uint16_t value) override { pushes.push_back({id, value}); }
    void startJournalButton(uint16_t sequence) override { buttonSequences.push_back(sequence); }
    void animateMoneyBag(bool gain) override { bag.push_back(gain); }
    bool routeDayEstimates(int16_t& ahead, int16_t& behind) const override {
        // Without estimates both outputs are left untouched, so a caller must check the result
        // before reading them.
        if (!estimates) return false;
        ahead = estimates->first;
        behind = estimates->second;
        return true;
    }

    uint16_t screen = 200;
    int flushes = 0;
    std::function<void()> onFlush;
    std::vector<std::pair<uint16_t, uint16_t>> pushes;
    std::vector<uint16_t> buttonSequences;
    std::vector<bool> bag;
    std::optional<std::pair<int16_t, int16_t>> estimates;  // the travel screen's, when one is on top
};

// Texts that name what they stand for, for every list the rules read.
inline StringTable makeStrings() {
    StringTable t;
    // Builds n texts that carry their index: "Partner" with 4 gives "Partner 0." to "Partner 3.",
    // so a wrong pick shows in the failure message.
    auto numbered = [](const std::string& stem, int n) {
        std::vector<std::string> v;
        for (int i = 0; i < n; ++i) v.push_back(stem + " " + std::to_string(i) + ".");
        return v;
    };
    t.setList(500, numbered("Met person", 30));
    t.setList(501, numbered("Remark", 20));
    t.setList(502, numbered("Early remark", 5));
    t.setList(503, numbered("Late remark", 5));
    t.setList(504, {"Opening line.", "My name is ", "Closing of the opening."});
    t.setList(505, numbered("Partner", 4));
    t.setList(506, {"Outcome 0. ", "Outcome 1. ", "Outcome 2. ", "The end. ", "Half our cash: $"});
    t.setList(507, numbered("Conversation outcome", 10));
    // Position matters here: m0 to m3 fill the first four places, which keeps "Older saved game."
    // at index 4 and the full-journal text at 8.
    t.setList(1000, {"m0", "m1", "m2", "m3", "Older saved game.", "Not a saved game.", "Another game's file.",
                     "Newer saved game.", "Journal full: entry lost."});
    t.setList(2000, numbered("Sea text", 9));
    t.setList(2001, {"Winter storm in summer.", "Winter storm."});
    t.setList(2002, numbered("Hardship", 8));
    t.setList(2003, numbered("Hazard", 4));
    t.setList(2004, {"Food was stolen."});
    return t;
}

// The program's game objects wired together as start-up makes them.
struct Game {
    explicit Game(uint32_t seed = 1) {
        // Seeded before anything is built, so the random draws of a run repeat for the same seed.
        crt::srand(seed);
        context = std::make_unique<GameContext>();
        journal = std::make_unique<JournalStore>(*context, strings, prefs);
        document = std::make_unique<GameDocument>(*context, *journal, strings, ui, &shell, words);
        daily = std::make_unique<DailySimulation>(*context, strings, *journal, &shell);
        // The simulation takes the journal in its constructor, so the journal can only be given
        // the simulation afterwards.
        journal->attach(&ui, daily.get());
    }
    // Reads the day's event code at the time of the call, so ask for new inputs once another day
    // has run.
    ConditionInputs inputs() const { return {*context, daily->dayEventCode(), prefs, words}; }

    // The plain members stand before the pointers because the constructor body hands them to the
    // objects it makes. Destruction runs in reverse, so those objects go first, from daily back to
    // context, while these still exist.
    StringTable strings = makeStrings();
    PreferenceFlags prefs;
    ScreenWords words;
    FakeUi ui;
    FakeShell shell;
    std::unique_ptr<GameContext> context;
    std::unique_ptr<JournalStore> journal;
    std::unique_ptr<GameDocument> document;
    std::unique_ptr<DailySimulation> daily;
};

// Owns a fresh directory for the length of a scope and deletes it with all its contents at the
// end.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "trailgame.XXXXXX").string();
        // mkdtemp replaces the six X characters in place and returns the same buffer, so the
        // pattern must be a writable string; dir_ keeps its own copy.
        dir_ = mkdtemp(pattern.data());
    }
    ~TempDir() { std::filesystem::remove_all(dir_); }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    const std::filesystem::path& dir() const { return dir_; }

private:
    std::filesystem::path dir_;
};

// A file that cannot be opened gives an empty vector, the same as an empty file.
inline std::vector<uint8_t> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Opening truncates, so the bytes replace any earlier content, and the file is closed on return.
inline void writeAll(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace trail::testing
