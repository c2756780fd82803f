// links: frimble_game frimble_data frimble_fuzz_resources
// The maths game played from a saved game: the whole program runs on the
// headless back end over its demo data, each input in a session of its own
// (a fresh virtual clock and user directory). The title opens the input as
// a saved game through the File menu; whatever scene it names then runs for
// about three seconds under clicks into the play field and the calculator, a
// frimbulation typed on the keys, a pause and its end. When the first byte is
// odd the input edits a good saved game of the level its second byte names
// (three bytes an edit: offset high, offset low, value), so that the fields
// are explored behind a header the game accepts; else the input after the
// first byte is the file.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/scratch.h"
#include "math/data/frimbledata.h"
#include "math/data/leveldata.h"
#include "math/gamerecord.h"
#include "math/levelmap.h"
#include "math/scenes.h"
#include "math/shell.h"
#include "platform/audio/output.h"
#include "platform/host/host.h"
#include "platform/win16/windows.h"

extern const win16::CompiledResource frimble_fuzz_resources[];
extern const unsigned frimble_fuzz_resources_count;

namespace {

void writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

const std::filesystem::path& roots() {
    static const std::filesystem::path dir = [] {
        const std::filesystem::path d = fuzzing::scratchRoots("fuzz_frimble_play");
        writeFile(d / "data" / "data.qbl", frimbledata::dataLibrary());
        writeFile(d / "data" / "sound.qbl", frimbledata::soundLibrary());
        writeFile(d / "data" / "600.mid", frimbledata::titleTune());
        for (int map = 1000; map <= 5000; map += 1000)
            writeFile(d / "data" / (std::to_string(map) + ".mid"), frimbledata::levelTune(map));
        return d;
    }();
    return dir;
}

std::vector<uint8_t> savedGame(const uint8_t* data, size_t size) {
    if (size < 2 || !(data[0] & 1)) return std::vector<uint8_t>(data + (size ? 1 : 0), data + size);
    frimble::SetSavedGameProduct("Frimble Trouble Math");
    frimble::CFrimGame g;
    g.Reset(300);
    const int level = data[1] % 8 + 1;
    g.sceneType = frimble::kSceneLevel;
    g.sceneId = frimble::MapForLevel(level);
    g.level = static_cast<int16_t>(level);
    g.highestLevel = static_cast<int16_t>(level);
    g.gameStarted = 1;
    const frimble::SavedGameImage image = frimble::SaveImage(g, 0);
    std::vector<uint8_t> bytes(image.begin(), image.end());
    for (size_t i = 2; i + 2 < size; i += 3) {
        const size_t at = (static_cast<size_t>(data[i]) << 8 | data[i + 1]) % bytes.size();
        bytes[at] = data[i + 2];
    }
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    roots();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path user = roots() / "user";
    std::filesystem::remove_all(user);
    std::filesystem::create_directories(user);
    writeFile(user / "FUZZ.GAM", savedGame(data, size));

    // The title is up after 6.5 s; the game is opened from the File menu.
    std::string script = "wait 6500\nkey Alt+F\nkey O\ntype fuzz.gam\nkey Enter\nwait 600\nkey Enter\n";
    script += "click 300 250\nwait 300\ndown 200 300\nwait 200\nup 520 200\nmove 100 120\nwait 200\n";
    script += "key Space\ntype 1+2\nkey Space\nwait 300\nkey P\nwait 200\nclick 483 289\nkey Right\nwait 300\n";
    script += "key Esc\nwait 300\n";
    host::Options options;
    options.headless = true;
    options.userDir = user.string();
    options.dataDir = (roots() / "data").string();
    options.runMs = 9800;
    win16::resetForTest();
    host::startHeadlessForTest(options, script);
    audio::restartOutput();
    win16::registerProgramResources(frimble_fuzz_resources, frimble_fuzz_resources_count);
    try {
        win16::runWinMain("FRIMBLE", {}, frimble::WinMain);
    } catch (const host::ProgramExit&) {
    }
    frimble::Shutdown();
    host::endSessionForTest();
    return 0;
}
