// Until the host back ends land, the host library is a stub: these weak
// stand-ins let programs and tests that link the DOS layer build. Any call
// stops the program loudly. This file goes away when the back ends land.
#include <cstdio>
#include <cstdlib>

#include "platform/host/host.h"

namespace host {
namespace {
[[noreturn]] void pending(const char* what) {
    std::fprintf(stderr, "host back end not available yet: %s\n", what);
    std::abort();
}
}  // namespace

__attribute__((weak)) void exitProgram(int) { pending("exitProgram"); }
__attribute__((weak)) uint64_t nowUs() { pending("nowUs"); }
__attribute__((weak)) bool pollEvent(Event&) { pending("pollEvent"); }
__attribute__((weak)) void present() { pending("present"); }
__attribute__((weak)) void waitUntil(uint64_t) { pending("waitUntil"); }
__attribute__((weak)) char keyChar(uint16_t, uint16_t) { pending("keyChar"); }
__attribute__((weak)) Screen& screen() { pending("screen"); }
__attribute__((weak)) void Screen::setText() { pending("Screen::setText"); }
__attribute__((weak)) Session& session() { pending("session"); }
__attribute__((weak)) int runProgram(int, char**, const std::function<int(const std::vector<std::string>&)>&) {
    pending("runProgram");
}
}  // namespace host
