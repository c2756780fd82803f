// The picture program on the machine (see program.h).
#include "picture/program.h"

#include <memory>

#include "picture/frame.h"
#include "picture/guide.h"
#include "picture/minigame.h"
#include "picture/resources.h"
#include "picture/scenes.h"
#include "picture/screens.h"
#include "picture/sound.h"
#include "platform/dos/crt.h"
#include "platform/dos/machine.h"
#include "platform/dos/mouse.h"
#include "platform/dos/pit.h"
#include "platform/dos/vga.h"
#include "platform/kits/graphics/graphics.h"

namespace picture {

namespace gx = kits::graphics;

int GlimmrpdProgram(const std::vector<std::string>& args) {
    dos::Machine& m = dos::machine();
    auto vga = std::make_unique<dos::VgaDevice>(m);
    auto pit = std::make_unique<dos::PitDevice>(m);
    auto mouse = std::make_unique<dos::MouseDevice>(m, true);
    gx::bind(&vga->vga(), &mouse->mouse());
    struct Unbind {
        ~Unbind() {
            // The program's exit routines run at its end, while its
            // devices and memory are still there.
            try {
                dos::crt::runExitRoutines();
            } catch (...) {
                // The program is ending already.
            }
            ResetFrame();
            ResClose();
            ResetSoundManager();
            gx::unbind();
            EndFarHeap();  // what the program held goes back, as DOS takes it at the end
        }
    } unbind;
    InitScreenTable();
    ResetHub();
    ResetOpening();
    ResetScene3();
    ResetColouring();
    ResetSnapshots();
    ResetScene4();
    ResetScene5();
    ResetScene6();
    ResetScene7();
    ResetScene8();
    ForgetMiniGame();
    ForgetGuide();
    return GlimmrpdMain(args);
}

}  // namespace picture
