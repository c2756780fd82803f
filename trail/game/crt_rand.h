// The C runtime's random numbers as the classic 16-bit compilers made them, so
// that one seed reproduces a whole game. The game draws from this one
// generator only.
#pragma once

#include <cstdint>

namespace trail {

// srand: the next draw starts from this seed.
void crtSrand(uint32_t seed);

// rand: 0..32767. seed = seed * 0x015A4E35 + 1; the result is bits 16..30.
int crtRand();

}  // namespace trail
