// links: trail_game trail_engine tavikres tavik_data
// A saved game from the input, loaded as Load Game loads it; an accepted game
// resumes at the screen it names (made by the program's own screen classes on
// the demo library) and is played for about four virtual seconds of idle
// ticks, each input on a session and clock of its own: its alarms, the screen
// requests, the stage, and clicks at points from the input. When the
// first byte is odd the program's header is laid over the input, so that the
// fields of the record are explored rather than only the header check.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/scratch.h"
#include "fuzz/trail_saved_game.h"
#include "tools/tavikres/tavikres.h"
#include "trail/data/tavikdata.h"
#include "trail/engine/alarmset.h"
#include "trail/engine/celsource.h"
#include "trail/engine/gameshell.h"
#include "trail/engine/resourcefile.h"
#include "trail/engine/screenmanager.h"
#include "trail/engine/stage.h"
#include "trail/game/game_context.h"
#include "trail/game/game_document.h"
#include "trail/game/screen_classes.h"
#include "trail/game/screens.h"

namespace {

// The engine as start-up leaves it, on the demo library, once per process.
void startEngine() {
    static const bool started = [] {
        const std::string path = (fuzzing::scratchRoots("fuzz_trail_resume") / "data" / "TAVIKRES").string();
        tavikres::LibraryWriter library;
        tavikdata::addAll(library, 1);
        library.write(path);
        static std::unique_ptr<trail::ResourceFile> file = trail::ResourceFile::openPath(path);
        trail::registerStandardTemplates(*file);
        trail::gResourceFile = file.get();
        trail::gPictureCache = new trail::PictureCache;
        trail::Rect area(0, 0, 400, 600);
        trail::gMainStage = new trail::MainStage(area, nullptr);
        trail::gAlarmSet = new trail::AlarmSet;
        trail::gScreenManager = new trail::ScreenManager;
        // Leaving a game never asks to save it.
        static fuzzing::QuietTrailUi ui(trail::mb::IDNO);
        trail::makeGameObjects(&ui);
        trail::registerGameScreens();
        trail::registerTravelScreens();
        return true;
    }();
    (void)started;
}

}  // namespace

// The demo library is made before the inputs run, outside their time.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    startEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> file = fuzzing::trailSavedGame(data, size);
    startEngine();
    // A session of its own: any wait the screens make moves its clock, and a
    // box left open ends with the session's time.
    host::Options options;
    options.headless = true;
    options.runMs = 20000;
    host::startHeadlessForTest(options, "");
    trail::GameContext& g = *trail::gGameContext;
    trail::gGameDocument->newGame();
    if (trail::gGameDocument->loadBytes(file, "fuzz.gam") != 0) return 0;
    uint16_t id = g.savedScreenId(), value = g.savedScreenValue();
    if (id == 0) id = 500, value = 1;
    try {
        trail::gScreenManager->goTo(trail::screenKey(id, value));
        // The clicks come from the end of the file, where the journal's text lies.
        constexpr size_t kTicks = 80;
        const size_t from = size > 64 ? size - 64 : 0;
        for (size_t tick = 0; tick < kTicks; ++tick) {
            host::waitUntil(host::nowUs() + 55000);
            trail::gAlarmSet->tick();
            trail::gMainStage->update(nullptr, true);
            if (trail::gScreenManager->pending()) trail::gScreenManager->step();
            const size_t i = from + tick;
            if (i < size && (data[i] & 1)) {
                const auto x = static_cast<uint16_t>(data[i] * 2 + 50), y = static_cast<uint16_t>(data[(i + 1) % size] * 3 / 2);
                trail::gScreenManager->postEvent(trail::screenEvent(trail::kEventMouseDown, x), y);
            }
        }
    } catch (const host::ProgramExit&) {
    }
    trail::gScreenManager->removeAll();
    return 0;
}
