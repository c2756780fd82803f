#include "platform/dos/clock.h"

#include <gtest/gtest.h>

#include "platform/dos/machine.h"
#include "platform/dos/runner.h"
#include "platform/host/host.h"

namespace dos {
namespace {

// Headless, the time of day starts at the same moment every run and moves
// with the virtual clock: whole seconds, hundredths, and over midnight.
TEST(Clock, HeadlessTimeStartsFixedAndFollowsTheClock) {
    host::Options o;
    o.headless = true;
    o.runMs = 24ll * 3600 * 1000;
    host::startHeadlessForTest(o);
    Machine m(configFromSession("TEST"));
    Machine::Scope scope(m);
    EXPECT_EQ(crt::time(), MachineConfig::kFixedStartTime);
    DosDate d = getDate();
    DosTime t = getTime();
    EXPECT_EQ(d.year, 1995);
    EXPECT_EQ(d.month, 9);
    EXPECT_EQ(d.day, 4);
    EXPECT_EQ(d.weekday, 1);  // a Monday
    EXPECT_EQ(t.hour, 12);
    EXPECT_EQ(t.minute, 0);

    m.waitUntil(61'990'000);
    int32_t stored = 0;
    EXPECT_EQ(crt::time(&stored), MachineConfig::kFixedStartTime + 61);
    EXPECT_EQ(stored, MachineConfig::kFixedStartTime + 61);
    t = getTime();
    EXPECT_EQ(t.minute, 1);
    EXPECT_EQ(t.second, 1);
    EXPECT_EQ(t.hundredths, 99);

    m.waitUntil(12ull * 3600 * 1'000'000);  // midnight
    d = getDate();
    t = getTime();
    EXPECT_EQ(d.day, 5);
    EXPECT_EQ(d.weekday, 2);
    EXPECT_EQ(t.hour, 0);
    EXPECT_EQ(t.second, 0);
    host::endSessionForTest();
}

}  // namespace
}  // namespace dos
