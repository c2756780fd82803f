// Off-screen buffers and the copies between them and the display.
#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <cstring>

#include "platform/kits/graphics/internal.h"

namespace kits::graphics {

using detail::kit;

// The buffer is reset before the checks, so after a failure its pixels are null and clearBuffer
// and deleteBuffer leave memory alone. A block it already held is not released here; the caller
// deletes it first.
int createBuffer(Buffer& buffer, int kind, int width, int height) {
    buffer = Buffer{};
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096) return kErrArgument;
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height);
    const Allocator& a = kit().allocator;
    void* p = a.allocate ? a.allocate(bytes) : std::malloc(bytes);
    if (!p) return kErrNoMemory;
    std::memset(p, 0, bytes);
    buffer.kind = kind;
    buffer.width = width;
    buffer.height = height;
    buffer.pixels = static_cast<uint8_t*>(p);
    return kOk;
}

// The block must go back through the allocator it came from, so the allocator must not change
// while buffers live.
void deleteBuffer(Buffer& buffer) {
    if (buffer.pixels) {
        const Allocator& a = kit().allocator;
        if (a.release) a.release(buffer.pixels);
        else std::free(buffer.pixels);
    }
    // Drawing falls back to the display instead of writing into released memory. The test is by
    // address, so a copy of the Buffer struct is not recognised.
    if (kit().draw.target == &buffer) kit().draw.target = nullptr;
    buffer = Buffer{};
}

void clearBuffer(Buffer& buffer) {
    if (buffer.pixels) std::memset(buffer.pixels, 0, static_cast<size_t>(buffer.width) * buffer.height);
}

// Only the address is kept, so the buffer must outlive its selection.
void selectTarget(Buffer* buffer) { kit().draw.target = buffer; }

namespace {

// Clips a copy of the source rectangle (x1, y1)-(x2, y2) to (x, y) of a
// destination of dw x dh; false when nothing is left.
bool clip(int sw, int sh, int& x1, int& y1, int& x2, int& y2, int dw, int dh, int& x, int& y) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    // Cutting the source's left edge moves the destination by as much: x1 = -5 with x = 10 becomes
    // x1 = 0 with x = 15.
    if (x1 < 0) { x -= x1; x1 = 0; }
    if (y1 < 0) { y -= y1; y1 = 0; }
    x2 = std::min(x2, sw - 1);
    y2 = std::min(y2, sh - 1);
    if (x < 0) { x1 -= x; x = 0; }
    if (y < 0) { y1 -= y; y = 0; }
    // Limits the width to what fits from x on: with dw = 320, x = 300 and x1 = 0, x2 is at most
    // 19, which lands on column 319.
    x2 = std::min(x2, x1 + (dw - 1 - x));
    y2 = std::min(y2, y1 + (dh - 1 - y));
    return x1 <= x2 && y1 <= y2;
}

// A line combined eight pixels at a time, then the rest one by one.
template <typename Op>
void combineWith(uint8_t* d, const uint8_t* s, int n, Op op) {
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t a, b;
        // memcpy allows rows that start at any address. The operations work bit by bit, so byte
        // order does not matter.
        std::memcpy(&a, d + i, 8);
        std::memcpy(&b, s + i, 8);
        a = op(a, b);
        std::memcpy(d + i, &a, 8);
    }
    for (; i < n; ++i) d[i] = static_cast<uint8_t>(op(d[i], s[i]));
}

void combine(uint8_t* d, const uint8_t* s, int n, int operation) {
    switch (operation) {
    case kOpAnd: combineWith(d, s, n, [](uint64_t a, uint64_t b) { return a & b; }); break;
    case kOpOr: combineWith(d, s, n, [](uint64_t a, uint64_t b) { return a | b; }); break;
    case kOpXor: combineWith(d, s, n, [](uint64_t a, uint64_t b) { return a ^ b; }); break;
    // Any other operation value is a plain copy; memmove allows the two lines to overlap.
    default: std::memmove(d, s, static_cast<size_t>(n)); break;
    }
}

}  // namespace

int copyBuffer(const Buffer& source, int x1, int y1, int x2, int y2, Buffer& destination, int x, int y,
               int operation) {
    if (!source.pixels || !destination.pixels) return kErrArgument;
    // A copy clipped away entirely counts as success.
    if (!clip(source.width, source.height, x1, y1, x2, y2, destination.width, destination.height, x, y)) return kOk;
    const int n = x2 - x1 + 1;
    for (int row = y1; row <= y2; ++row)
        combine(destination.pixelAt(x, y + row - y1), source.pixelAt(x1, row), n, operation);
    return kOk;
}

int copyToDisplay(const Buffer& source, int x1, int y1, int x2, int y2, int x, int y) {
    if (!source.pixels) return kErrArgument;
    if (!clip(source.width, source.height, x1, y1, x2, y2, 320, 200, x, y)) return kOk;
    // Taken after clipping, so an empty copy does not disturb the pointer.
    detail::PointerGuard guard;
    for (int row = y1; row <= y2; ++row) detail::rawWrite(x, y + row - y1, source.pixelAt(x1, row), x2 - x1 + 1);
    return kOk;
}

void writeDisplay(int x, int y, const uint8_t* pixels, int count) {
    detail::PointerGuard guard;
    detail::rawWrite(x, y, pixels, count);
}

uint8_t displayPixel(int x, int y) {
    // With the pointer off the display, the read gives the picture's pixel and not the pointer's.
    detail::PointerGuard guard;
    return detail::rawRead(x, y);
}

}  // namespace kits::graphics
