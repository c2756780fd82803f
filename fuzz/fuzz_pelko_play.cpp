// links: reef_game reef_data tools_ne
// A saved game loaded as Load Game loads it, then played for six virtual
// seconds on the demo libraries: every tick of the reef and of the shown
// screen, the player's fish steered at points from the input, clicks on the
// play area and the space bar. An input of exactly a saved game's size is the
// file itself; any other is a list of byte changes (two bytes of offset, one
// of value) made to a practice game the program saved, after a first byte
// that names the game type. Each input runs on a fresh layer and clock; the
// game's message boxes are answered by an Enter key due every 300 ms.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/scratch.h"
#include "platform/crt/crt.h"
#include "platform/win16/backend.h"
#include "platform/win16/testing.h"
#include "platform/win16/windows.h"
#include "reef/animator.h"
#include "reef/attract.h"
#include "reef/bytes.h"
#include "reef/data/demodata.h"
#include "reef/data/demokinds.h"
#include "reef/image.h"
#include "reef/main.h"
#include "reef/reefmgr.h"
#include "reef/savegame.h"
#include "reef/swim.h"
#include "tools/ne/ne_writer.h"

namespace {

using namespace win16;

constexpr int kTicks = 120;  // six seconds of play, the dying pause among them

const std::filesystem::path& Root() {
    static const std::filesystem::path root = fuzzing::scratchRoots("fuzz_pelko_play");
    return root;
}

// The demo libraries in the scratch data directory, and a practice game as
// the program saves it; made once per process.
const std::vector<uint8_t>& Baseline() {
    static const std::vector<uint8_t> saved = [] {
        const std::pair<const char*, std::vector<ResourceEntry>> libs[] = {
            {"IMGRES", reef::demo::ImgresResources()},
            {"FISHRES", reef::demo::FishresResources()},
            {"DATARES", reef::demo::DataresResources()}};
        for (const auto& [module, resources] : libs) {
            tools::ne::Library lib;
            lib.moduleName = module;
            lib.resources = resources;
            lib.resourceShift = 8;
            std::string error;
            if (!tools::ne::writeLibraryFile(lib, (Root() / "data" / (std::string(module) + ".DLL")).string(), error))
                __builtin_trap();
        }
        reef::ReefInitFrom(reef::WriteFishKinds(reef::demo::DemoFishKinds()));
        reef::game = reef::GAME{};
        reef::game.nextscore = 5000;
        reef::game.cafDayNight = 1;
        reef::caf_prototype = -1;
        crt::srand(1);
        reef::ReefMgrInit(reef::demo::kPracticeKind, 1);
        reef::fish[0].status = reef::kPlayer;
        reef::SaveInfo();
        std::vector<uint8_t> b = reef::WriteSavedGame(reef::game, reef::fish);
        reef::ReefMgrEnd();
        return b;
    }();
    return saved;
}

std::vector<uint8_t> SavedFile(const uint8_t* data, size_t size) {
    if (size == reef::kSavedGameSize) return {data, data + size};
    std::vector<uint8_t> b = Baseline();
    if (size == 0) return b;
    reef::putLe16(b.data(), data[0] % 4);
    for (size_t i = 1; i + 2 < size; i += 3) b[reef::getLe16(data + i) % b.size()] = data[i + 2];
    return b;
}

void Pump() {
    MSG m;
    while (PeekMessage(&m, HWND{}, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
}

// What the main window's repaint does once a screen is built: the wait ends
// and the whole play area is drawn, which retires the objects trashed since.
// The program's loop always paints before its next tick.
void RepaintBuiltScreen() {
    if (!reef::waitforupdate) return;
    reef::waitforupdate = false;
    if (!reef::hGroup) return;
    const RECT play{0, 0, reef::kClientWidth, reef::kPlayHeight};
    HDC dc = GetDC(reef::hWndMain);
    reef::AnimatorUpdate(reef::hGroup, reef::pBuff, reef::screenImg, dc, true, &play);
    ReleaseDC(reef::hWndMain, dc);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Baseline();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace reef;
    const std::vector<uint8_t> file = SavedFile(data, size);
    test::useVirtualBackend();
    setFileRoots((Root() / "data").string(), (Root() / "user").string());
    std::ofstream((Root() / "user" / "FUZZ.GAM"), std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    hInst = programInstance();
    hImgInst = LoadLibrary("IMGRES.DLL");
    hAnimImgInst = LoadLibrary("FISHRES.DLL");
    hFAnimInst = LoadLibrary("DATARES.DLL");
    LoadAnimInit();
    ReefInitFrom(WriteFishKinds(demo::DemoFishKinds()));
    FishInCellInit();
    pBuff = CreateBuffer(512, 342);
    WNDCLASS wc;
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "ReefFuzz";
    RegisterClass(&wc);
    hWndMain = CreateWindow("ReefFuzz", "", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 520, 400, HWND{}, HMENU{}, hInst, nullptr);
    for (int i = 1; i <= 2 * kTicks / 6 + 40; ++i) {
        host::Event e;
        e.type = host::EventType::KeyDown;
        e.scancode = 0x1C;
        e.timeUs = static_cast<uint64_t>(i) * 300000;
        test::pushEvent(e);
        e.type = host::EventType::KeyUp;
        test::pushEvent(e);
    }
    crt::srand(size ? data[size - 1] : 0);
    if (PopFileRead("FUZZ.GAM")) {
        mainWndState = 2;
        InitSwim();
        const size_t n = file.size();
        for (int t = 0; t < kTicks && mainWndState == 2; ++t) {
            const uint8_t a = file[(static_cast<size_t>(t) * 131 + 7) % n], b = file[(static_cast<size_t>(t) * 197 + 3) % n];
            POINT p{a * 2, b * 320 / 256};
            POINT s = p;
            ClientToScreen(hWndMain, &s);
            SetCursorPos(s.x, s.y);
            if ((a ^ b) % 11 == 1) ContentFishWindow(p);
            if ((a ^ b) % 13 == 2) UserFishDoSpecial();
            Pump();
            RepaintBuiltScreen();
            Swim();
            detail::backend().waitUntil(test::nowUs() + 50000);
        }
    }
    StopSwim();
    AttractKill();
    ReefMgrEnd();
    DestroyWindow(hWndMain);
    hWndMain = HWND{};
    mainWndState = 0;
    LoadAnimShutdown();
    DeleteBuffer(pBuff);
    pBuff = nullptr;
    resetForTest();
    return 0;
}
