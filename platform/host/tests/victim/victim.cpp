// A program with a fault put in on purpose, for the test of the random
// player: a square on a plain screen that crashes the program when clicked.
// With MONKEY_VICTIM_HARMLESS set the square does nothing.
#include <cstdlib>

#include "platform/host/host.h"

int main(int argc, char** argv) {
    return host::runProgram(argc, argv, [](const std::vector<std::string>&) {
        host::Screen& s = host::screen();
        s.setPixels(320, 200);
        s.palette[15] = {255, 255, 255};
        for (int y = 150; y < 160; ++y) std::fill_n(s.pixels.begin() + y * 320 + 200, 10, 15);
        const bool harmless = std::getenv("MONKEY_VICTIM_HARMLESS") != nullptr;
        for (;;) {
            host::Event e;
            while (host::pollEvent(e)) {
                if (e.type == host::EventType::Quit) return 0;
                const bool onSquare = e.x >= 200 && e.x < 210 && e.y >= 150 && e.y < 160;
                if (e.type == host::EventType::MouseDown && onSquare && !harmless) {
                    volatile int* nowhere = nullptr;
                    *nowhere = e.x;
                }
            }
            host::waitUntil(host::nowUs() + 10'000);
        }
    });
}
