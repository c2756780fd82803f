// The game's objects in the running program: the journal store, the game
// context, the saved-game document and the daily simulation, made at start-up
// and released at shutdown, with the adapters that give them the main
// window's message boxes and file dialogs and the screen manager's screens.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/win16/windows.h"
#include "trail/game/game_services.h"

namespace trail {

class DailySimulation;
class GameContext;
class GameDocument;
class JournalStore;

// The program's game objects; null before start-up made them and after shutdown.
extern JournalStore* gJournalStore;
extern GameContext* gGameContext;
extern GameDocument* gGameDocument;
extern DailySimulation* gDailySimulation;

// Words of the screens that a new game and a load reset.
ScreenWords& screenWords();

// Message boxes owned by the main window, the common file dialogs on the
// program's files, and the warning beep.
class WindowGameUi : public GameUi {
public:
    int messageBox(std::string_view text, std::string_view caption, unsigned style) override;
    std::optional<std::string> chooseFile(FileDialog kind, std::string_view initialName) override;
    void beep() override;
    // Messages name a chosen file as the dialog showed it ("c:\tavik\trail1.gam"),
    // never by its host path.
    std::string shownName(const std::string& path) const override;

private:
    std::map<std::string, std::string> dosNames_;  // host path -> the dialog's path
};

// The screen manager and the main stage as the game's rules see them.
class ScreenGameShell : public GameShell {
public:
    uint16_t currentScreenId() const override;
    void flushJournalEditor() override;
    void pushScreen(uint16_t screenId, uint16_t value) override;
    void startJournalButton(uint16_t sequence) override;
    void animateMoneyBag(bool gain) override;
    bool routeDayEstimates(int16_t& daysAhead, int16_t& daysBehind) const override;
};

// Makes the journal store, game context, saved-game document and daily
// simulation (a new game), and installs the document's save question for
// New Game, Load Game, Close Game, Exit, closing the window and the end of
// the session. `ui` replaces the main window's boxes and dialogs (tests);
// it must outlive the objects.
void makeGameObjects(GameUi* ui = nullptr);
// Releases them (the document first); a second call does nothing.
void releaseGameObjects();

}  // namespace trail
