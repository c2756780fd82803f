// Rectangles and points of the DATA resources (see datarects.h).
#include "picture/datarects.h"

#include <algorithm>

#include "picture/resources.h"

namespace picture {

namespace {

// Reads lists of rectangles and points out of DATA resources into arrays supplied by the caller. A
// load function fetches the resource, hands its bytes to the matching parse function and releases
// it again. Both parsers share one record walker, which alone decides where a list ends.
constexpr uint32_t kRecord = 8;

int16_t word(const uint8_t* p) { return static_cast<int16_t>(p[0] | p[1] << 8); }
int16_t onRow(int v) { return static_cast<int16_t>(std::clamp(v, 0, 199)); }
int16_t onColumn(int h) { return static_cast<int16_t>(std::clamp(h, 0, 319)); }

// Calls `take` with each record up to the limit or the end mark; the count taken.
template <typename Take>
int records(const uint8_t* data, uint32_t size, int max, Take take) {
    int n = 0;
    // Testing at < size first keeps the unsigned subtraction from wrapping. A partial record at
    // the end is dropped: 20 bytes give two records and the last 4 bytes are ignored. Null data
    // gives a count of 0.
    for (uint32_t at = 0; data && n < max && at < size && size - at >= kRecord; at += kRecord) {
        if (word(data + at) == -1) break;
        take(data + at, n++);
    }
    return n;
}

template <typename Parse>
int load(uint16_t id, Parse parse) {
    if (!ResourceExists(kDATA, id)) return 0;
    const uint8_t* data = loadres(kDATA, id);
    const int n = parse(data, ResourceSize(kDATA, id));
    // Release comes last because the parser reads straight from the resource's memory; the results
    // are already copied to the caller's array.
    purgres(kDATA, id);
    return n;
}

}  // namespace

int ParseRects(const uint8_t* data, uint32_t size, Rect* out, int max) {
    return records(data, size, max, [&](const uint8_t* r, int n) {
        out[n] = SetRectFromPoints(onRow(word(r)), onColumn(word(r + 2)), onRow(word(r + 4)), onColumn(word(r + 6)));
    });
}

int ParsePoints(const uint8_t* data, uint32_t size, Point* out, int max) {
    return records(data, size, max, [&](const uint8_t* r, int n) { out[n] = Point{onRow(word(r)), onColumn(word(r + 2))}; });
}

int LoadRects(uint16_t id, Rect* out, int max) {
    return load(id, [&](const uint8_t* d, uint32_t s) { return ParseRects(d, s, out, max); });
}

int LoadPoints(uint16_t id, Point* out, int max) {
    return load(id, [&](const uint8_t* d, uint32_t s) { return ParsePoints(d, s, out, max); });
}

}  // namespace picture
