// The parts of the C run-time library whose results the programs' outputs
// depend on, behaving as the 16-bit compilers' libraries did.
#pragma once

#include <cstdint>

namespace crt {

constexpr int kRandMax = 0x7FFF;

// The run-time library's linear congruential generator: a 32-bit state,
// state = state * 214013 + 2531011, the value is bits 16 to 30.
// One generator per program, as the library had one.
void srand(uint32_t seed);
int rand();

// The state as it stands, for tests and for code that saves it.
uint32_t randState();

// Where a program seeds from the clock (srand(time(NULL))) it calls this
// instead: the platform's --seed, when one was given, takes the clock's place,
// so a test run reproduces a game.
void srandFromClock(uint32_t clockValue);
void setStartSeed(bool given, uint32_t seed);

}  // namespace crt
