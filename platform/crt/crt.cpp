#include "platform/crt/crt.h"

namespace crt {
namespace {
uint32_t state = 1;  // the library starts as if srand(1) had been called
}

void srand(uint32_t seed) { state = seed; }

int rand() {
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFF);
}

uint32_t randState() { return state; }

}  // namespace crt
