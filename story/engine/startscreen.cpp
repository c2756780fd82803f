#include "story/engine/startscreen.h"

#include "platform/dos/keyboard.h"
#include "story/engine/app.h"
#include "story/engine/display.h"

namespace story {

void RunStartScreen() {
    ShowPicture(11);
    for (;;) {
        const uint16_t key = dos::bios::readKey();
        const char c = static_cast<char>(key & 0xFF);
        if (c == 27 || c == '5') QuitProgram();
        if (c >= '1' && c <= '4') return;
    }
}

}  // namespace story
