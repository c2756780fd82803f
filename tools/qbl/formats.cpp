/*
 * Packs cels, hot spots, animation tables, sound and colours into byte buffers, with multi-byte
 * fields big-endian. The table writers size a zeroed buffer first and fill it by offset, so any
 * field they skip stays zero, while cel pixels and samples are appended. The public functions
 * share no state and can be called in any order.
 */
#include <algorithm>

#include "codecs/byteorder.h"
#include "tools/qbl/qbl.h"

namespace qbl {

using codecs::putBe16;
using codecs::putBe32;

namespace {

// Encodes one row as repeats and literals. The row 5 5 5 7 8 8 becomes 2 5, 128 7, 1 8: the
// literal stops at 7 because an equal pair follows.
void appendRow(Bytes& out, const uint8_t* row, int width) {
    int x = 0;
    while (x < width) {
        int run = 1;
        while (x + run < width && run < 128 && row[x + run] == row[x]) ++run;
        if (run >= 2) {
            out.push_back(static_cast<uint8_t>(run - 1));
            out.push_back(row[x]);
            x += run;
            continue;
        }
        // Literal bytes up to the next pair of equal ones.
        int n = 1;
        while (x + n < width && n < 128 && !(x + n + 1 < width && row[x + n] == row[x + n + 1])) ++n;
        out.push_back(static_cast<uint8_t>(127 + n));
        out.insert(out.end(), row + x, row + x + n);
        x += n;
    }
}

// The cast wraps modulo 65536, so negatives come out as two's complement: -1 is stored as FF FF.
void put16s(uint8_t* p, int v) { putBe16(p, static_cast<uint16_t>(v)); }

}  // namespace

Bytes makeRles(const std::vector<Pixels>& cels) {
    const size_t n = cels.size();
    // The count, then cel k's height, width, offset and length at 12k + 2.
    Bytes out(2 + 12 * n, 0);
    put16s(out.data(), static_cast<int>(n));
    for (size_t k = 0; k < n; ++k) {
        const Pixels& c = cels[k];
        Bytes rows;
        // Rows are encoded separately, so no run crosses a row boundary.
        for (int y = 0; y < c.height; ++y) appendRow(rows, c.data.data() + static_cast<size_t>(y) * c.width, c.width);
        // Offsets count from the start of the buffer; with two cels the first one's data begins at
        // 26.
        const size_t at = out.size();
        out.insert(out.end(), rows.begin(), rows.end());
        // Taken only after the insert, which may reallocate the buffer and invalidate earlier
        // pointers.
        uint8_t* e = out.data() + 12 * k;
        put16s(e + 2, c.height);
        put16s(e + 4, c.width);
        putBe32(e + 6, static_cast<uint32_t>(at));
        putBe32(e + 10, static_cast<uint32_t>(rows.size()));
    }
    return out;
}

Bytes makeAcel(const std::vector<std::array<int16_t, 2>>& hotSpots) {
    Bytes out(2 + 4 * hotSpots.size(), 0);
    put16s(out.data(), static_cast<int>(hotSpots.size()));
    for (size_t k = 0; k < hotSpots.size(); ++k) {
        put16s(out.data() + 2 + 4 * k, hotSpots[k][0]);
        put16s(out.data() + 4 + 4 * k, hotSpots[k][1]);
    }
    return out;
}

Bytes makeAseq(const std::vector<Sequence>& sequences, const std::vector<Frame>& frames) {
    Bytes out(2 + 8 * sequences.size() + 12 * frames.size(), 0);
    put16s(out.data(), static_cast<int>(sequences.size()));
    for (size_t q = 0; q < sequences.size(); ++q) {
        uint8_t* e = out.data() + 2 + 8 * q;
        put16s(e, sequences[q].firstFrame);
        put16s(e + 2, sequences[q].next);
        put16s(e + 4, sequences[q].delay);
        put16s(e + 6, sequences[q].frames);
    }
    // Frames follow the last sequence directly, at byte 18 for two sequences. Their number is not
    // stored.
    uint8_t* table = out.data() + 2 + 8 * sequences.size();
    for (size_t f = 0; f < frames.size(); ++f) {
        uint8_t* e = table + 12 * f;
        // Bytes 0 and 1 of each frame entry stay zero.
        put16s(e + 2, frames[f].cel);
        put16s(e + 4, frames[f].dx);
        put16s(e + 6, frames[f].dy);
        put16s(e + 8, frames[f].sound);
        put16s(e + 10, frames[f].delay);
    }
    return out;
}

Bytes makeRsnd(const std::vector<uint8_t>& samples) {
    Bytes out(samples);
    // 0x80 is the midpoint of unsigned 8-bit audio, so the padding is silent.
    out.insert(out.end(), 4, 0x80);
    return out;
}

Bytes makeColourTable(const std::array<tavikres::Rgb, 256>& colours) {
    Bytes out(8 + 8 * 256, 0);
    put16s(out.data(), 0x300);
    put16s(out.data() + 2, 256);
    for (int i = 0; i < 256; ++i) {
        uint8_t* e = out.data() + 8 + 8 * i;
        put16s(e, i);
        // Repeating the byte in both halves maps 0xFF to 0xFFFF, the full 16-bit range.
        putBe16(e + 2, static_cast<uint16_t>(colours[i].r << 8 | colours[i].r));
        putBe16(e + 4, static_cast<uint16_t>(colours[i].g << 8 | colours[i].g));
        putBe16(e + 6, static_cast<uint16_t>(colours[i].b << 8 | colours[i].b));
    }
    return out;
}

}  // namespace qbl
