#include "story/engine/startscreen.h"

#include "story/engine/app.h"
#include "story/engine/display.h"
#include "story/engine/events.h"

namespace story {

void RunStartScreen() {
    ShowPicture(11);
    for (;;) {
        EventRecord e;
        if (!PollEvent(0xFFFF, e)) {
            IdlePass();
            continue;
        }
        if (e.type != kKeyDown && e.type != kAutoKey) continue;
        const char c = static_cast<char>(e.message & 0xFF);
        if (c == 27 || c == '5') QuitProgram();
        if (c >= '1' && c <= '4') return;
    }
}

}  // namespace story
