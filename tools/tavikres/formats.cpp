/*
 * Builds each resource format in memory as one byte vector. Most writers size a zero-filled buffer
 * from the record counts and then write fields at fixed offsets, so any byte they skip stays zero.
 * The string list and the RLEA cels vary in length, so they are appended and their offsets are
 * taken from the current size. Tables with a byte-swap template are written little-endian here and
 * swapped later by the library writer; RLEA and the edition number are written big-endian straight
 * away.
 */
#include <algorithm>
#include <cstring>

#include "tools/tavikres/tavikres.h"
#include "trail/engine/byteorder.h"

namespace tavikres {

using trail::putBe16;
using trail::putBe32;
using trail::putLe16;
using trail::putLe32;

// Each string is followed by a zero byte, so an empty string still takes one byte and keeps its
// index. {"ab", ""} becomes 02 00 61 62 00 00. A zero inside a string would end it early and shift
// the strings after it.
Bytes makeCstr(const std::vector<std::string>& strings) {
    Bytes out(2, 0);
    putLe16(out.data(), static_cast<uint16_t>(strings.size()));
    for (const std::string& s : strings) {
        out.insert(out.end(), s.begin(), s.end());
        out.push_back(0);
    }
    return out;
}

Bytes makeAcel(const std::vector<std::array<int16_t, 2>>& hotSpots) {
    Bytes out(2 + 4 * hotSpots.size(), 0);
    putLe16(out.data(), static_cast<uint16_t>(hotSpots.size()));
    for (size_t i = 0; i < hotSpots.size(); ++i) {
        // The cast keeps the two's complement bits, so a hot spot of -1 is stored as FF FF.
        putLe16(out.data() + 2 + 4 * i, static_cast<uint16_t>(hotSpots[i][0]));
        putLe16(out.data() + 4 + 4 * i, static_cast<uint16_t>(hotSpots[i][1]));
    }
    return out;
}

Bytes makeAseq(const std::vector<trail::SequenceEntry>& sequences, const std::vector<trail::FrameEntry>& frames) {
    Bytes out(2 + 8 * sequences.size() + 2 + 12 * frames.size(), 0);
    putLe16(out.data(), static_cast<uint16_t>(sequences.size()));
    for (size_t i = 0; i < sequences.size(); ++i) {
        uint8_t* e = out.data() + 2 + 8 * i;
        putLe16(e, sequences[i].firstFrame);
        putLe16(e + 2, sequences[i].nextSequence);
        putLe16(e + 4, sequences[i].defaultDelay);
        putLe16(e + 6, sequences[i].frames);
    }
    // The frame table starts right after the last sequence, with its own count. For two sequences
    // that is offset 2 + 16 = 18.
    uint8_t* table = out.data() + 2 + 8 * sequences.size();
    putLe16(table, static_cast<uint16_t>(frames.size()));
    for (size_t f = 0; f < frames.size(); ++f) {
        uint8_t* e = table + 2 + 12 * f;
        putLe16(e, frames[f].cel);
        putLe16(e + 2, static_cast<uint16_t>(frames[f].stepH));
        putLe16(e + 4, static_cast<uint16_t>(frames[f].stepV));
        // Bytes 6 and 7 of the frame entry are passed over and stay zero.
        putLe16(e + 8, frames[f].delay);
        putLe16(e + 10, frames[f].toggle);
    }
    return out;
}

namespace {

// One row of an RLEA cel: transparent runs and literal runs, then 254.
void encodeRleRow(const Pixels& cel, int y, Bytes& out) {
    int x = 0;
    int lastOpaque = -1;
    // Finds the last non-zero pixel so that trailing transparency is left out; a fully transparent
    // row is only the end code 254. The row 0 0 5 6 0 becomes 0 2, 3 5 6, 254.
    for (int i = 0; i < cel.width; ++i)
        if (cel.at(i, y)) lastOpaque = i;
    while (x <= lastOpaque) {
        if (cel.at(x, y) == 0) {
            int n = 0;
            while (x + n <= lastOpaque && cel.at(x + n, y) == 0 && n < 255) ++n;
            out.push_back(0);
            out.push_back(static_cast<uint8_t>(n));
            x += n;
        } else {
            // A literal run stores its length plus one, so the codes span 2 to 253. The cap of 252
            // keeps them clear of 0 (transparent run), 254 (end of row) and 255 (end of cel). A
            // longer run is split by the outer loop.
            int n = 0;
            while (x + n <= lastOpaque && cel.at(x + n, y) != 0 && n < 252) ++n;
            out.push_back(static_cast<uint8_t>(n + 1));
            for (int i = 0; i < n; ++i) out.push_back(cel.at(x + i, y));
            x += n;
        }
    }
    out.push_back(254);
}

}  // namespace

Bytes makeRlea(const std::vector<Pixels>& cels) {
    Bytes out(4 * cels.size(), 0);
    for (size_t c = 0; c < cels.size(); ++c) {
        const Pixels& cel = cels[c];
        // The cel's offset counts from the start of the resource and must be taken before its
        // header is appended.
        putBe32(out.data() + 4 * c, static_cast<uint32_t>(out.size()));
        size_t head = out.size();
        out.resize(head + 4 + 4 * static_cast<size_t>(cel.height), 0);
        putBe16(out.data() + head, static_cast<uint16_t>(cel.height));
        putBe16(out.data() + head + 2, static_cast<uint16_t>(cel.width));
        const size_t rowTable = head + 4;
        for (int y = 0; y < cel.height; ++y) {
            // Row offsets count from the row table, not from the cel header, so the first is 4 *
            // height. The address is computed afresh for each row because encodeRleRow grows the
            // vector and may move its storage.
            putBe32(out.data() + rowTable + 4 * y, static_cast<uint32_t>(out.size() - rowTable));
            encodeRleRow(cel, y, out);
        }
        out.push_back(255);
    }
    return out;
}

Bytes makeFntl(const std::vector<trail::FontListEntry>& fonts) {
    Bytes out(2 + 68 * fonts.size(), 0);
    putLe16(out.data(), static_cast<uint16_t>(fonts.size()));
    for (size_t i = 0; i < fonts.size(); ++i) {
        uint8_t* e = out.data() + 2 + 68 * i;
        // At most 63 bytes are copied into the 64-byte name field, so byte 63 stays zero and ends
        // a face name that was cut short.
        std::memcpy(e, fonts[i].face.data(), std::min<size_t>(fonts[i].face.size(), 63));
        e[64] = fonts[i].number;
        e[65] = static_cast<uint8_t>(fonts[i].size);
        e[66] = fonts[i].style;
        e[67] = fonts[i].extra;
    }
    return out;
}

Bytes makeVers(uint16_t edition) {
    Bytes out(2, 0);
    putBe16(out.data(), edition);
    return out;
}

Bytes makeRiffPalette(const std::array<Rgb, 256>& palette) {
    Bytes out(24 + 4 * 256, 0);
    std::memcpy(out.data(), "RIFF", 4);
    // The RIFF size leaves out its own 8-byte header: 1048 - 8 = 1040. The data chunk's size below
    // covers the version, the count and 256 entries: 4 + 1024 = 1028.
    putLe32(out.data() + 4, static_cast<uint32_t>(out.size() - 8));
    std::memcpy(out.data() + 8, "PAL data", 8);
    putLe32(out.data() + 16, 4 + 4 * 256);
    putLe16(out.data() + 20, 0x0300);
    putLe16(out.data() + 22, 256);
    for (int i = 0; i < 256; ++i) {
        uint8_t* e = out.data() + 24 + 4 * i;
        e[0] = palette[i].r;
        e[1] = palette[i].g;
        e[2] = palette[i].b;
        e[3] = 0;
    }
    return out;
}

Bytes makeDib(const Pixels& pic, const std::array<Rgb, 256>& palette, bool fileHeader) {
    // Rounds the row up to a multiple of 4: a width of 5 gives 8 bytes, and the 3 padding bytes
    // stay zero.
    const size_t rowBytes = (static_cast<size_t>(pic.width) + 3) / 4 * 4;
    const size_t infoSize = 40 + 4 * 256;
    const size_t bitsSize = rowBytes * pic.height;
    const size_t head = fileHeader ? 14 : 0;
    Bytes out(head + infoSize + bitsSize, 0);
    if (fileHeader) {
        out[0] = 'B';
        out[1] = 'M';
        putLe32(out.data() + 2, static_cast<uint32_t>(out.size()));
        // Offset of the pixels from the start of the file: 14 + 40 + 1024 = 1078.
        putLe32(out.data() + 10, static_cast<uint32_t>(head + infoSize));
    }
    uint8_t* bi = out.data() + head;
    putLe32(bi, 40);
    putLe32(bi + 4, static_cast<uint32_t>(pic.width));
    putLe32(bi + 8, static_cast<uint32_t>(pic.height));
    putLe16(bi + 12, 1);
    putLe16(bi + 14, 8);
    putLe32(bi + 20, static_cast<uint32_t>(bitsSize));
    putLe32(bi + 32, 256);
    for (int i = 0; i < 256; ++i) {
        uint8_t* q = bi + 40 + 4 * i;
        // Bitmap colours go blue, green, red, the reverse of the RIFF palette's order.
        q[0] = palette[i].b;
        q[1] = palette[i].g;
        q[2] = palette[i].r;
    }
    uint8_t* bits = bi + infoSize;
    for (int y = 0; y < pic.height; ++y) {
        // A positive height means bottom-up rows, so source row 0 lands in the last stored row.
        std::memcpy(bits + rowBytes * (pic.height - 1 - y), pic.data.data() + static_cast<size_t>(y) * pic.width,
                    pic.width);
    }
    return out;
}

}  // namespace tavikres
