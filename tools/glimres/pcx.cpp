// The PCX writer (see pcx.h).
#include "tools/glimres/pcx.h"

#include <stdexcept>

#include "tools/glimres/resfile.h"

namespace glimres {

namespace {

// Rounds up to an even count: a width of 5 gives 6, a width of 6 stays 6.
int bytesPerLine(int width) { return (width + 1) & ~1; }

}  // namespace

std::vector<uint8_t> PcxHeader(int width, int height) {
    if (width < 1 || height < 1 || width > 4096 || height > 4096) throw std::invalid_argument("bad picture size");
    std::vector<uint8_t> h;
    h.push_back(0x0A);  // maker
    h.push_back(5);     // version
    h.push_back(1);     // run-length
    h.push_back(8);     // bits a pixel
    put16(h, 0);
    put16(h, 0);
    // The window's corners are inclusive, so a width of 320 is stored as 319.
    put16(h, static_cast<uint32_t>(width - 1));
    put16(h, static_cast<uint32_t>(height - 1));
    put16(h, 320);  // resolution
    put16(h, 200);
    h.resize(64, 0);  // the 16-colour palette, unused
    h.push_back(0);   // reserved
    h.push_back(1);   // planes
    put16(h, static_cast<uint32_t>(bytesPerLine(width)));
    put16(h, 1);  // colour
    h.resize(128, 0);
    return h;
}

std::vector<uint8_t> WritePcx(int width, int height, const std::vector<uint8_t>& pixels,
                              const std::vector<uint8_t>& palette768) {
    if (pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height) || palette768.size() != 768)
        throw std::invalid_argument("pixels or palette of the wrong size");
    std::vector<uint8_t> out = PcxHeader(width, height);
    const int bpl = bytesPerLine(width);
    // One buffer serves all lines. With an odd width the copy leaves its last byte alone, so that
    // padding byte stays zero in every line.
    std::vector<uint8_t> line(static_cast<size_t>(bpl), 0);
    for (int y = 0; y < height; ++y) {
        std::copy(pixels.begin() + static_cast<long>(y) * width, pixels.begin() + static_cast<long>(y + 1) * width,
                  line.begin());
        for (int x = 0; x < bpl;) {
            // A run stops at 63, the most that fits in the six bits below the count mark, and at
            // the end of the line.
            int run = 1;
            while (x + run < bpl && run < 63 && line[static_cast<size_t>(x + run)] == line[static_cast<size_t>(x)]) ++run;
            const uint8_t v = line[static_cast<size_t>(x)];
            // A lone byte with both top bits set would read as a count, so it gets a count of one:
            // 0xC5 goes out as C1 C5, while 0x45 goes out bare.
            if (run > 1 || (v & 0xC0) == 0xC0) out.push_back(static_cast<uint8_t>(0xC0 | run));
            out.push_back(v);
            x += run;
        }
    }
    out.push_back(0x0C);
    out.insert(out.end(), palette768.begin(), palette768.end());
    return out;
}

}  // namespace glimres
