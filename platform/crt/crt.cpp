#include "platform/crt/crt.h"

namespace crt {
namespace {
uint32_t state = 1;  // the library starts as if srand(1) had been called
bool startSeedGiven = false;
uint32_t startSeed = 0;
}

void srand(uint32_t seed) { state = seed; }

int rand() {
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFF);
}

uint32_t randState() { return state; }

void srandFromClock(uint32_t clockValue) { state = startSeedGiven ? startSeed : clockValue; }

void setStartSeed(bool given, uint32_t seed) {
    startSeedGiven = given;
    startSeed = seed;
}

}  // namespace crt
