#include "trail/game/crt_rand.h"

namespace trail {

namespace {
uint32_t randSeed = 1;  // the runtime's start value, as if srand(1)
}

void crtSrand(uint32_t seed) { randSeed = seed; }

int crtRand() {
    randSeed = randSeed * 0x015A4E35u + 1u;
    return static_cast<int>((randSeed >> 16) & 0x7FFF);
}

}  // namespace trail
