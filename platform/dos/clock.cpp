/*
 * Turns the machine's microsecond clock plus its configured start time into DOS date and time
 * records and a C time value. getDate and getTime both split the moment through now(), while
 * time() takes the machine's seconds directly. Each of them reports a DOS entry to the machine
 * before it reads the clock.
 */
#include "platform/dos/clock.h"

#include <ctime>

#include "platform/dos/machine.h"

namespace dos {

namespace {

// The moment now, split into calendar fields (the machine keeps UTC).
std::tm now(uint32_t* hundredths) {
    Machine& m = machine();
    m.dosEntry();
    uint64_t us = m.nowUs();
    // The part below one second: 1234567 us leaves 234567, which gives 23 hundredths.
    if (hundredths) *hundredths = static_cast<uint32_t>(us % 1000000 / 10000);
    std::time_t t = static_cast<std::time_t>(m.config().startTime + static_cast<int64_t>(us / 1000000));
    std::tm tm{};
    gmtime_r(&t, &tm);
    return tm;
}

}  // namespace

DosDate getDate() {
    std::tm tm = now(nullptr);
    DosDate d;
    d.year = static_cast<uint16_t>(tm.tm_year + 1900);
    d.month = static_cast<uint8_t>(tm.tm_mon + 1);
    d.day = static_cast<uint8_t>(tm.tm_mday);
    d.weekday = static_cast<uint8_t>(tm.tm_wday);
    return d;
}

DosTime getTime() {
    uint32_t hundredths = 0;
    std::tm tm = now(&hundredths);
    DosTime t;
    t.hour = static_cast<uint8_t>(tm.tm_hour);
    t.minute = static_cast<uint8_t>(tm.tm_min);
    t.second = static_cast<uint8_t>(tm.tm_sec);
    t.hundredths = static_cast<uint8_t>(hundredths);
    return t;
}

namespace crt {

int32_t time(int32_t* out) {
    Machine& m = machine();
    m.dosEntry();
    int32_t t = static_cast<int32_t>(m.timeOfDay());
    if (out) *out = t;
    return t;
}

}  // namespace crt

}  // namespace dos
