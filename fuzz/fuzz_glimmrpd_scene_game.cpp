// links: picture_engine glimres_tools glimmrpd_demo
// A scene's game and hot spots from fuzzed DATA on a machine, as scene 5
// reads them: the input is six pieces (each a 16-bit length, then its
// bytes) for DATA 2300 (the catalogue), 2310 (start points), 2320 (hot
// spots), 2330 (places), 2340 (slots) and 4000 (item facts) of the
// program's resource file, over the demo's item pictures and covers. The
// hot spots are added, the game set up and dealt twice: no deal gives more
// than ten items, every item's hot spot lies in the floating area, and the
// game lets go of all it took.
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "fuzz/dos_scratch.h"
#include "picture/config.h"
#include "picture/minigame.h"
#include "picture/resources.h"
#include "picture/scenes.h"
#include "picture/data/glimmrpd_demo.h"
#include "picture/data/glimmrpd_scenes.h"
#include "platform/dos/crt.h"
#include "platform/dos/files.h"
#include "platform/dos/machine.h"
#include "platform/dos/mouse.h"
#include "platform/dos/vga.h"
#include "platform/host/host.h"
#include "platform/kits/graphics/graphics.h"
#include "tools/glimres/pcx.h"
#include "tools/glimres/resfile.h"

namespace {

constexpr uint16_t kData[6] = {2300, 2310, 2320, 2330, 2340, 4000};

// The item pictures and scene 5's covers, with their frame tables.
const std::vector<uint8_t>& pictureFile() {
    static const std::vector<uint8_t> file = [] {
        std::map<uint16_t, glimmrpd_demo::Picture> pictures;
        glimmrpd_demo::AddScenePictures(pictures);
        const std::vector<uint8_t> palette(768, 0);
        glimres::ResFileWriter w;
        for (const auto& [id, p] : pictures) {
            if (id != 2340 && id < 4000) continue;
            w.add("PCXF", id, glimres::WritePcx(p.width, p.height, p.pixels, palette));
            w.add("BTMP", id, glimres::FrameTable(glimmrpd_demo::SceneFrames(id)));
        }
        return w.bytes();
    }();
    return file;
}

bool writeFile(const char* name, const std::vector<uint8_t>& bytes) {
    dos::Result<int> h = dos::createFile(name);
    if (!h) return false;
    dos::writeFile(*h, bytes.data(), bytes.size());
    dos::closeFile(*h);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size > 6000) return 0;
    glimres::ResFileWriter main;
    size_t at = 0;
    for (uint16_t id : kData) {
        if (at + 2 > size) break;
        const size_t n = std::min<size_t>(data[at] | data[at + 1] << 8, size - at - 2);
        main.add("DATA", id, std::vector<uint8_t>(data + at + 2, data + at + 2 + n));
        at += 2 + n;
    }
    dos::Machine machine(fuzzing::scratchMachineConfig("fuzz_glimmrpd_scene_game"));
    dos::Machine::Scope scope(machine);
    dos::VgaDevice vga(machine);
    dos::MouseDevice mouse(machine, true);
    namespace gx = kits::graphics;
    gx::bind(&vga.vga(), &mouse.mouse());
    gx::selectDisplay(gx::kDisplayVga256);
    gx::setMode(1);
    if (!writeFile("MAIN.RES", main.bytes()) || !writeFile("MCGA.RES", pictureFile())) {
        gx::unbind();
        return 0;
    }
    picture::InitFarHeap(1 << 20);
    picture::settings() = picture::Settings{};
    picture::settings().size = static_cast<int16_t>(size % 8 + 3);
    dos::crt::srand(static_cast<uint32_t>(size));
    try {
        if (picture::resinit(0, "MAIN.RES") && picture::resinit(1, "MCGA.RES")) {
            picture::CreateDisplayList(picture::MainList(), picture::kSceneRect, gx::kBufferLinear);
            picture::AddSceneSpots(5, nullptr);
            picture::SetUpMiniGame(5);
            for (int deal = 0; deal < 2; ++deal) {
                const int n = picture::DealMiniGame();
                if (n < 0 || n > picture::kMaxMiniItems || n != picture::MiniGameCount()) __builtin_trap();
                for (int i = 0; i < n; ++i) {
                    const picture::HotSpot* s = picture::MiniGameItemSpot(i);
                    if (!s || s->rect.top < 5 || s->rect.bottom > 181 || s->rect.left < 5 || s->rect.right > 313)
                        __builtin_trap();
                }
                picture::MiniGameStep();
            }
            picture::ReleaseMiniGame();
            picture::RemoveAllHotSpots();
            picture::FreeDisplayList(picture::MainList());
        }
    } catch (const host::ProgramExit&) {
        // The program's own message for what it cannot go on with.
    }
    picture::ForgetMiniGame();
    picture::ResClose();
    gx::unbind();
    return 0;
}
