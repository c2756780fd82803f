#include "platform/crt/crt.h"

#include <gtest/gtest.h>

// The first values of the run-time library's generator after srand(1) and
// srand(0), as the 16-bit libraries gave them.
TEST(Rand, FollowsTheLibrarySequence) {
    crt::srand(1);
    const int afterOne[] = {41, 18467, 6334, 26500, 19169};
    for (int v : afterOne) EXPECT_EQ(crt::rand(), v);

    crt::srand(0);
    const int afterZero[] = {38, 7719, 21238, 2437, 8855};
    for (int v : afterZero) EXPECT_EQ(crt::rand(), v);
}

TEST(Rand, SameSeedSameGame) {
    crt::srand(1234);
    int a[8];
    for (int& v : a) v = crt::rand();
    crt::srand(1234);
    for (int v : a) EXPECT_EQ(crt::rand(), v);
    EXPECT_LE(crt::rand(), crt::kRandMax);
}

TEST(Rand, TheGivenSeedTakesTheClocksPlace) {
    crt::setStartSeed(true, 7);
    crt::srandFromClock(123456);
    const int first = crt::rand();
    crt::srand(7);
    EXPECT_EQ(crt::rand(), first);

    crt::setStartSeed(false, 0);
    crt::srandFromClock(123456);
    EXPECT_EQ(crt::randState(), 123456u);
}
