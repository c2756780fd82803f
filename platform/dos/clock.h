// The time of day: int 21h 2Ah (date) and 2Ch (time), and the C library's
// time(), all on the machine's clock. A headless run starts at a fixed
// moment, so what a program does with the time is the same every run.
#pragma once

#include <cstdint>

namespace dos {

struct DosDate {
    uint16_t year = 1980;
    uint8_t month = 1, day = 1;
    uint8_t weekday = 0;  // 0 Sunday
};

struct DosTime {
    uint8_t hour = 0, minute = 0, second = 0, hundredths = 0;
};

DosDate getDate();  // 2Ah
DosTime getTime();  // 2Ch

namespace crt {
// Seconds since 1 January 1970; also stored in *out when given.
int32_t time(int32_t* out = nullptr);
}  // namespace crt

}  // namespace dos
