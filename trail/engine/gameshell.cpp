/*
 * Builds the objects of a running game and connects them to the window, the screen manager and the
 * stage. makeGameObjects creates one GameServices and then the context, journal, document and
 * simulation, which reach the rest of the program through two adapters: WindowGameUi for boxes and
 * file choices, ScreenGameShell for screens and sprites. The adapters look up the global window,
 * manager and stage at the time of the call and accept that these are null. releaseGameObjects
 * takes everything down again, the shared services last.
 */
#include "trail/engine/gameshell.h"

#include <algorithm>
#include <memory>

#include "platform/win16/commdlg.h"
#include "trail/engine/animsprite.h"
#include "trail/engine/mainwindow.h"
#include "trail/engine/menucommands.h"
#include "trail/engine/preferences.h"
#include "trail/engine/screenmanager.h"
#include "trail/engine/stage.h"
#include "trail/game/daily_simulation.h"
#include "trail/game/foot_travel.h"
#include "trail/game/game_context.h"
#include "trail/game/game_document.h"
#include "trail/game/journal_store.h"
#include "trail/game/resource_strings.h"

namespace trail {

using namespace win16;

JournalStore* gJournalStore = nullptr;
GameContext* gGameContext = nullptr;
GameDocument* gGameDocument = nullptr;
DailySimulation* gDailySimulation = nullptr;

namespace {

// What the game objects share: the string lists, the words of the screens and
// the two adapters.
struct GameServices {
    ResourceStrings strings;
    ScreenWords words;
    WindowGameUi windowUi;
    ScreenGameShell shell;
    // Points into this same struct until makeGameObjects puts a caller's ui here, so a
    // GameServices must stay at one address; a copy would still point at the original's windowUi.
    GameUi* ui = &windowUi;
};
std::unique_ptr<GameServices> gServices;
// Stands in while no GameServices exists, so screenWords() can return a reference at any time.
// What is written here does not reach the words of a later game.
ScreenWords gNoWords;

// The journal's units: kilograms when the preferences say metric.
bool metricUnits() { return gPreferences && gPreferences->metricUnits; }

HWND mainWindowHandle() { return gMainWindow ? gMainWindow->hwnd : HWND{}; }

// Null when there is no stage, no sprite with this id, or the sprite is not an animated one;
// callers must test the result.
AnimatedSprite* stageSprite(uint32_t id) {
    if (!gMainStage) return nullptr;
    return dynamic_cast<AnimatedSprite*>(gMainStage->findSprite(id));
}

}  // namespace

ScreenWords& screenWords() { return gServices ? gServices->words : gNoWords; }

int WindowGameUi::messageBox(std::string_view text, std::string_view caption, unsigned style) {
    return MessageBox(mainWindowHandle(), std::string(text).c_str(), std::string(caption).c_str(), style);
}

// Returns the host path of the chosen file, or nothing when the dialog gives no choice or no host
// path can be found for it. The dialog's own spelling is remembered on the way, for shownName.
std::optional<std::string> WindowGameUi::chooseFile(FileDialog kind, std::string_view initialName) {
    char path[260] = {};
    char title[260] = {};
    OPENFILENAME ofn;
    ofn.hwndOwner = mainWindowHandle();
    ofn.lpstrFile = path;
    ofn.nMaxFile = sizeof path;
    ofn.lpstrFileTitle = title;
    ofn.nMaxFileTitle = sizeof title;
    // At most 259 characters are copied; the array began as zeros, so the last byte still ends the
    // string.
    initialName.copy(path, std::min(initialName.size(), sizeof path - 1));
    BOOL chosen;
    if (kind == FileDialog::ExportJournal) {
        // The filter is a list of strings closed by an empty one: the written \0 ends the pattern
        // and the literal's own terminator closes the list.
        ofn.lpstrFilter = "Write  files (.WRI)\0*.wri\0";
        ofn.lpstrTitle = "Save the Trail Journal as Text";
        ofn.lpstrDefExt = "WRI";
        ofn.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_NOREADONLYRETURN;
        chosen = GetSaveFileName(&ofn);
    } else {
        ofn.lpstrFilter = "Game (*.gam)\0*.gam\0";
        ofn.lpstrDefExt = "gam";
        ofn.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_CREATEPROMPT;
        chosen = kind == FileDialog::OpenGame ? GetOpenFileName(&ofn) : GetSaveFileName(&ofn);
    }
    if (!chosen) return std::nullopt;
    // The dialog answers with a path of the program's own drive; the document
    // reads and writes the host file it stands for: a load finds the user's
    // copy first, then the data directory's; a save writes the user's.
    const std::string host = kind == FileDialog::OpenGame ? hostPathForRead(path) : hostPathForWrite(path);
    if (host.empty()) return std::nullopt;
    // Keyed by host path, because that is all the caller gets back; choosing the same file again
    // replaces the earlier spelling.
    dosNames_[host] = path;
    return host;
}

void WindowGameUi::beep() { MessageBeep(0); }

std::string WindowGameUi::shownName(const std::string& path) const {
    if (auto it = dosNames_.find(path); it != dosNames_.end()) return it->second;
    // A name the document made itself (an added extension): its file name only.
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

uint16_t ScreenGameShell::currentScreenId() const {
    Screen* screen = gScreenManager ? gScreenManager->current() : nullptr;
    return screen ? screen->id : 0;
}

// The foot screen is asked first and gives its own estimates; another travel screen has them
// worked out from its step. On any other screen the answer is false and both outputs keep their
// old values.
bool ScreenGameShell::routeDayEstimates(int16_t& daysAhead, int16_t& daysBehind) const {
    Screen* screen = gScreenManager ? gScreenManager->current() : nullptr;
    if (auto* foot = dynamic_cast<FootTravelScreen*>(screen)) {
        daysAhead = foot->daysAhead();
        daysBehind = foot->daysBehind();
        return true;
    }
    // The raft's party is counted on its own route as on foot.
    auto* travel = dynamic_cast<TravelScreen*>(screen);
    if (!travel) return false;
    daysAhead = daysAheadAtStep(travel->step());
    daysBehind = daysBehindAtStep(travel->step());
    return true;
}

void ScreenGameShell::flushJournalEditor() {
    // An edit command outside 2000-2004 copies the journal screen's editor
    // into the journal.
    if (gScreenManager) gScreenManager->postEvent(screenEvent(kEventEdit, 0), 0);
}

void ScreenGameShell::pushScreen(uint16_t screenId, uint16_t value) {
    if (gScreenManager) gScreenManager->queueRequest({ScreenRequest::kPush, screenId, value, 0});
}

void ScreenGameShell::startJournalButton(uint16_t sequence) {
    if (AnimatedSprite* button = stageSprite(37500)) button->startSequence(static_cast<int16_t>(sequence), -1);
}

void ScreenGameShell::animateMoneyBag(bool gain) {
    AnimatedSprite* bag = stageSprite(37501);
    if (!bag) return;
    if (gain)
        animateMoneyGain(bag);
    else
        animateMoneyLoss(bag);
}

// Builds in order of need: the journal takes the context, the document takes both, and the
// simulation takes the journal. Anything left from an earlier call is released first, so calling
// again starts afresh.
void makeGameObjects(GameUi* ui) {
    releaseGameObjects();
    gServices = std::make_unique<GameServices>();
    if (ui) gServices->ui = ui;
    GameServices& s = *gServices;
    gGameContext = new GameContext;
    gJournalStore = new JournalStore(*gGameContext, s.strings, metricUnits);
    gGameDocument = new GameDocument(*gGameContext, *gJournalStore, s.strings, *s.ui, &s.shell, s.words);
    gDailySimulation = new DailySimulation(*gGameContext, s.strings, *gJournalStore, &s.shell);
    // The journal is constructed before the simulation exists, so it gets its pointer to it only
    // here.
    gJournalStore->attach(s.ui, gDailySimulation);
    // Both callbacks read the globals when they run instead of capturing pointers. Without a
    // document the question answers true, and without a journal store the journal counts as empty.
    setSaveQuestion([] { return !gGameDocument || gGameDocument->confirmSaveChanges(); });
    setJournalEmptyQuery([] { return !gJournalStore || gJournalStore->text().empty(); });
}

void releaseGameObjects() {
    // The callbacks go first, so neither can be called on objects that are half released.
    setSaveQuestion(nullptr);
    setJournalEmptyQuery(nullptr);
    delete gGameDocument;
    gGameDocument = nullptr;
    delete gDailySimulation;
    gDailySimulation = nullptr;
    delete gGameContext;
    gGameContext = nullptr;
    delete gJournalStore;
    gJournalStore = nullptr;
    // The services go last, because the objects above were given references and pointers to their
    // members.
    gServices.reset();
}

}  // namespace trail
