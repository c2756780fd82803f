// The PC fonts, read from console fonts that Debian ships (PSF 1 or 2,
// gzip-compressed, with a Unicode table): the 8 x 16 one of the text screen
// and its 8 x 8 twin that the BIOS draws with in the graphics modes. Each of
// the 256 PC characters is found in a font through its Unicode code point.
#include <zlib.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/host/host.h"
#include "platform/host/host_internal.h"

namespace host::detail {
namespace {

// Room for the taller font; an 8-row glyph uses the first 8 bytes and leaves the rest zero.
constexpr int kMaxRows = 16;
// Limits the decompressed size, which a small gzip file can make very large.
constexpr size_t kMaxFontBytes = 4u << 20;

using Glyph = std::array<uint8_t, kMaxRows>;

// Indexed by PC character code, not by the font's glyph number. When no font could be read, loaded
// stays false and the glyphs are the placeholder boxes.
struct PcFont {
    std::array<Glyph, 256> glyphs{};
    bool loaded = false;
};

std::vector<uint8_t> readGzip(const char* path) {
    std::vector<uint8_t> data;
    gzFile f = gzopen(path, "rb");
    if (!f) return data;
    uint8_t buf[16384];
    for (;;) {
        int n = gzread(f, buf, sizeof buf);
        // Zero is the end of the file and a negative value an error; either way the bytes read so
        // far are returned and the parsers judge them. A missing file gives an empty vector, which
        // both parsers reject.
        if (n <= 0) break;
        data.insert(data.end(), buf, buf + n);
        if (data.size() > kMaxFontBytes) {
            data.clear();
            break;
        }
    }
    gzclose(f);
    return data;
}

// The top byte is widened to unsigned first, since shifting it as an int could reach the sign bit.
uint32_t le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

// Glyph bitmaps (8 wide, one byte a row) and code point -> glyph number.
struct Parsed {
    std::vector<Glyph> glyphs;
    std::unordered_map<char32_t, size_t> byCodePoint;
};

bool parsePsf1(const std::vector<uint8_t>& d, int rows, Parsed& out) {
    if (d.size() < 4 || d[0] != 0x36 || d[1] != 0x04) return false;
    const size_t count = (d[2] & 1) ? 512 : 256;
    const size_t height = d[3];
    // Bits 1 and 2 of the mode byte announce the Unicode table; without one there is no way to
    // tell which glyph is which character.
    if (height != static_cast<size_t>(rows) || !(d[2] & 6)) return false;
    size_t pos = 4;
    // For 256 glyphs of 16 rows this asks for 4 + 4096 = 4100 bytes. The table after them may be
    // cut short: the loops then stop and keep the mappings found.
    if (d.size() < pos + count * height) return false;
    out.glyphs.assign(count, Glyph{});
    for (size_t g = 0; g < count; ++g) std::memcpy(out.glyphs[g].data(), &d[pos + g * height], height);
    pos += count * height;
    for (size_t g = 0; g < count && pos + 1 < d.size(); ++g) {
        bool sequence = false;
        while (pos + 1 < d.size()) {
            const uint16_t u = static_cast<uint16_t>(d[pos] | d[pos + 1] << 8);
            pos += 2;
            if (u == 0xFFFF) break;
            // 0xFFFE opens a sequence of combined characters, which stands for no single code
            // point, so the rest of the glyph's entry up to 0xFFFF is read but not mapped.
            if (u == 0xFFFE) sequence = true;
            // emplace keeps the first glyph listed for a code point; later duplicates are ignored.
            if (!sequence) out.byCodePoint.emplace(u, g);
        }
    }
    return true;
}

bool parsePsf2(const std::vector<uint8_t>& d, int rows, Parsed& out) {
    if (d.size() < 32 || le32(&d[0]) != 0x864AB572) return false;
    const uint32_t headerSize = le32(&d[8]), flags = le32(&d[12]), count = le32(&d[16]);
    const uint32_t charSize = le32(&d[20]), height = le32(&d[24]), width = le32(&d[28]);
    if (width != 8 || height != static_cast<uint32_t>(rows) || charSize != height || !(flags & 1) || count == 0 ||
        count > 65536)
        return false;
    // Dividing the remaining bytes avoids a product that could overflow. charSize cannot be zero,
    // because it was just checked against the row count.
    if (headerSize < 32 || headerSize > d.size() || (d.size() - headerSize) / charSize < count) return false;
    out.glyphs.assign(count, Glyph{});
    for (size_t g = 0; g < count; ++g) std::memcpy(out.glyphs[g].data(), &d[headerSize + g * charSize], height);
    size_t pos = headerSize + static_cast<size_t>(count) * charSize;
    for (size_t g = 0; g < count && pos < d.size(); ++g) {
        bool sequence = false;
        while (pos < d.size()) {
            const uint8_t b = d[pos];
            // 0xFF and 0xFE never occur in UTF-8, so they can serve as the end of an entry and the
            // start of a sequence.
            if (b == 0xFF) {
                ++pos;
                break;
            }
            if (b == 0xFE) {
                sequence = true;
                ++pos;
                continue;
            }
            // One UTF-8 character.
            int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
            if (len == 0 || pos + len > d.size()) return true;  // keep what we have
            // The lead byte gives its low bits and each following byte six more: E2 96 88 goes
            // 0x2, 0x96, 0x2588.
            char32_t u = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
            for (int i = 1; i < len; ++i) u = (u << 6) | (d[pos + i] & 0x3F);
            pos += len;
            if (!sequence) out.byCodePoint.emplace(u, g);
        }
    }
    return true;
}

// Shapes a font may hold under another code point.
char32_t alternative(char32_t u) {
    // Mostly pairs listed in both directions, so that a font holding either form serves. 0 means
    // there is no substitute.
    switch (u) {
        case 0x2219: return 0x00B7;
        case 0x00B7: return 0x2219;
        case 0x03B2: return 0x00DF;
        case 0x00DF: return 0x03B2;
        case 0x00B5: return 0x03BC;
        case 0x2126: return 0x03A9;
        case 0x03A9: return 0x2126;
        default: return 0;
    }
}

PcFont loadFont(int rows) {
    PcFont font;
    // Characters the font lacks: a hollow box, blanks for the blank ones.
    const int top = rows / 2 - rows / 4 - 1, bottom = rows - top - 1;
    for (int c = 0; c < 256; ++c) {
        auto& g = font.glyphs[c];
        g.fill(0);
        if (c == 0 || c == 0x20 || c == 0xFF) continue;
        // With 16 rows the box spans rows 3 to 12, with 8 rows 1 to 6. 0x7E is the six-pixel edge
        // and 0x42 the two sides.
        g[top] = g[bottom] = 0x7E;
        for (int y = top + 1; y < bottom; ++y) g[y] = 0x42;
    }
    std::vector<const char*> paths;
    if (rows == 16) {
        // A font named in the environment is tried first; if it cannot be read or parsed, the
        // search goes on with the system's fonts.
        if (const char* env = std::getenv("CLASSICS_PC_FONT"); env && *env) paths.push_back(env);
        paths.push_back("/usr/share/consolefonts/Uni2-VGA16.psf.gz");
        paths.push_back("/usr/share/consolefonts/Uni1-VGA16.psf.gz");
        paths.push_back("/usr/share/consolefonts/Lat15-VGA16.psf.gz");
        paths.push_back("/usr/share/consolefonts/default8x16.psf.gz");
    } else {
        if (const char* env = std::getenv("CLASSICS_PC_FONT8"); env && *env) paths.push_back(env);
        paths.push_back("/usr/share/consolefonts/Uni2-VGA8.psf.gz");
        paths.push_back("/usr/share/consolefonts/Uni1-VGA8.psf.gz");
        paths.push_back("/usr/share/consolefonts/Lat15-VGA8.psf.gz");
    }
    for (const char* path : paths) {
        std::vector<uint8_t> data = readGzip(path);
        Parsed parsed;
        // Both parsers finish their rejecting checks before they fill anything, so a file refused
        // as PSF 1 reaches the second one with parsed still empty.
        if (!parsePsf1(data, rows, parsed) && !parsePsf2(data, rows, parsed)) continue;
        for (int c = 1; c < 256; ++c) {
            if (c == 0x20 || c == 0xFF) continue;
            const char32_t u = cp437ToUnicode(static_cast<uint8_t>(c));
            auto it = parsed.byCodePoint.find(u);
            if (it == parsed.byCodePoint.end()) it = parsed.byCodePoint.find(alternative(u));
            // A character found under neither code point keeps its hollow box.
            if (it != parsed.byCodePoint.end()) font.glyphs[c] = parsed.glyphs[it->second];
        }
        font.loaded = true;
        // The first font that parses is used alone; gaps in it are not filled from later ones.
        break;
    }
    return font;
}

const PcFont& pcFont() {
    // Loaded once, on first use, so later changes to the environment have no effect. The object
    // lasts until the program exits, which keeps the glyph pointers handed out below valid.
    static const PcFont font = loadFont(16);
    return font;
}

const PcFont& pcFont8() {
    static const PcFont font = loadFont(8);
    return font;
}

}  // namespace

const uint8_t* pcGlyph(uint8_t c) { return pcFont().glyphs[c].data(); }

bool pcFontLoaded() { return pcFont().loaded; }

}  // namespace host::detail

namespace host {

// Never null: without a font it points at a placeholder. The first 8 bytes are the rows, top to
// bottom.
const uint8_t* pcGlyph8(uint8_t c) { return detail::pcFont8().glyphs[c].data(); }

bool pcFont8Loaded() { return detail::pcFont8().loaded; }

}  // namespace host
