/*
 * Turns stored cel sets into tables and draws their cels. Both constructors lead to parse, which
 * reads the big-endian table into cels_, checks it against data_ and selects cel 0; SetCel then
 * picks the cel that the size, draw and decode methods use. Rows carry no index, so drawing runs
 * from the first row down, the end of one giving the start of the next. ParseCelTables stands
 * apart and checks frames against a cel count and sequences against the frames.
 */
#include "math/celset.h"

#include <algorithm>
#include <cstring>

#include "codecs/byteorder.h"
#include "math/qbllib.h"

namespace frimble {

using codecs::getBe16;
using codecs::getBe32;

CRLE::CRLE(int16_t id, int transparent, std::vector<uint8_t> stored)
    : id_(id), transparent_(transparent), data_(std::move(stored)) {
    parse(id);
}

CRLE::CRLE(int16_t id, int transparent) : id_(id), transparent_(transparent) {
    CRsrc res(makeTag("RLES"), id);
    if (!res.loaded()) {
        error_ = res.error();
        return;
    }
    // Copied, because res goes away at the end of the constructor while the cels keep referring to
    // data_ by offset.
    data_.assign(res.data(), res.data() + res.storedSize());
    parse(id);
}

void CRLE::parse(int16_t id) {
    // Drops the cels read so far, so a set that fails halfway has count 0; ok_ stays false and
    // current_ -1.
    auto fail = [&](const char* why) {
        cels_.clear();
        error_ = "Cel set " + std::to_string(id) + ": " + why;
    };
    if (data_.size() < 2) return fail("the resource is empty.");
    const int n = getBe16(data_.data());
    if (n == 0 || 2 + 12 * static_cast<size_t>(n) > data_.size()) return fail("the cel table does not fit.");
    for (int k = 0; k < n; ++k) {
        // Entry k starts at byte 2 + 12k with height, width, offset and length. e lies two bytes
        // before it, which is why the reads begin at e + 2; for k 1 the height is at byte 14.
        const uint8_t* e = data_.data() + 12 * k;
        Cel c{static_cast<int16_t>(getBe16(e + 2)), static_cast<int16_t>(getBe16(e + 4)), getBe32(e + 6),
              getBe32(e + 10)};
        // The offset is tested before the subtraction, which is unsigned and would wrap. In 100
        // bytes, offset 90 with length 20 fails, as 10 are left.
        if (c.height < 0 || c.width < 0 || c.offset > data_.size() || c.length > data_.size() - c.offset)
            return fail("a cel lies outside the resource.");
        cels_.push_back(c);
    }
    ok_ = true;
    current_ = 0;
}

bool CRLE::SetCel(int k) {
    if (k < 0 || k >= count()) {
        // A bad number deselects the old cel too, so later draws do nothing and the size reads 0
        // by 0.
        current_ = -1;
        return false;
    }
    current_ = k;
    return true;
}

int CRLE::height() const { return current_ < 0 ? 0 : cels_[current_].height; }
int CRLE::width() const { return current_ < 0 ? 0 : cels_[current_].width; }

void CRLE::Draw(const Bitmap& work, bool mirrored, int left, int top) const {
    DrawClipped(work, mirrored, left, top, {0, 0, work.width, work.height});
}

void CRLE::DrawClipped(const Bitmap& work, bool mirrored, int left, int top, const CelRect& clipIn) const {
    if (current_ < 0 || !work.bits) return;
    const Cel& c = cels_[current_];
    // The overlap of the caller's clip, the buffer and the cel, right and bottom exclusive. A cel
    // 50 wide at left -10, with nothing cut on the right, gets first 10 and last 49.
    CelRect clip{std::max({clipIn.left, 0, left}), std::max({clipIn.top, 0, top}),
                 std::min({clipIn.right, static_cast<int>(work.width), left + c.width}),
                 std::min({clipIn.bottom, static_cast<int>(work.height), top + c.height})};
    if (clip.left >= clip.right || clip.top >= clip.bottom) return;
    const uint8_t* src = data_.data() + c.offset;
    const uint8_t* end = src + c.length;
    // Positions of the window counted from the cel's left end.
    const int first = clip.left - left, last = clip.right - 1 - left;
    const bool whole = first == 0 && last == c.width - 1;
    for (int r = 0; r < c.height && top + r < clip.bottom && src; ++r) {
        const int y = top + r;
        // Rows above the window still have to be read, since their length in bytes shows only from
        // their runs.
        if (y < clip.top) {
            src = SkipRow(src, end, c.width);
            continue;
        }
        uint8_t* row = rowOf(work, y);
        // The end of the cel's row, not of the window: the decoders count from there, and
        // first..last limits what they write.
        uint8_t* dest = mirrored ? row + left + c.width - 1 : row + left;
        if (transparent_ >= 0) {
            const auto key = static_cast<uint8_t>(transparent_);
            if (whole)
                src = mirrored ? DrawRowTransparentMirrored(src, end, dest, c.width, key)
                               : DrawRowTransparent(src, end, dest, c.width, key);
            else
                src = mirrored ? DrawRowTransparentMirroredClipped(src, end, dest, c.width, key, first, last)
                               : DrawRowTransparentClipped(src, end, dest, c.width, key, first, last);
        } else {
            if (whole)
                src = mirrored ? DrawRowOpaqueMirrored(src, end, dest, c.width) : DrawRowOpaque(src, end, dest, c.width);
            else
                src = mirrored ? DrawRowOpaqueMirroredClipped(src, end, dest, c.width, first, last)
                               : DrawRowOpaqueClipped(src, end, dest, c.width, first, last);
        }
    }
}

void CRLE::DecodeTo(uint8_t* dest, int rowStride, int key, int fill, int recolour) const {
    if (current_ < 0 || !dest) return;
    const Cel& c = cels_[current_];
    const uint8_t* src = data_.data() + c.offset;
    const uint8_t* end = src + c.length;
    // With fill set, values from 183 up become fill; with recolour set, 1..182 become recolour. 0
    // passes unchanged.
    auto colour = [&](uint8_t p) -> uint8_t {
        if (fill >= 0 && p >= 183) return static_cast<uint8_t>(fill);
        if (recolour >= 0 && p >= 1 && p <= 182) return static_cast<uint8_t>(recolour);
        return p;
    };
    for (int r = 0; r < c.height; ++r) {
        uint8_t* row = dest + static_cast<ptrdiff_t>(r) * rowStride;
        int x = 0;
        while (x < c.width) {
            // Data that runs out ends the whole decode; the rows not reached keep what dest held.
            if (src >= end) return;
            const uint8_t ctl = *src++;
            const int n = ctl >= 128 ? ctl - 127 : ctl + 1;
            if (end - src < (ctl >= 128 ? n : 1)) return;
            const bool skip = key >= 0 && *src == key;
            const int m = std::min(n, c.width - x);  // a run never writes past its row
            if (!skip) {
                for (int i = 0; i < m; ++i) row[x + i] = colour(ctl >= 128 ? src[i] : *src);
            }
            // Steps by the full run even if m was cut: at x 8 of width 10 a run of 5 writes 2
            // pixels, and x 13 ends the row.
            src += ctl >= 128 ? n : 1;
            x += n;
        }
    }
}

bool ParseCelTables(const std::vector<uint8_t>& acel, const std::vector<uint8_t>& aseq, int celCount,
                    CelTables& out, std::string& error) {
    // Cleared at the start but filled as the checks go on, so after a false result out can hold
    // part of the tables.
    out = {};
    if (acel.size() % 2 || aseq.size() % 2) {
        error = "A cel table has an odd size.";
        return false;
    }
    if (acel.size() < 2 || aseq.size() < 2) {
        error = "A cel table is empty.";
        return false;
    }
    const size_t spots = getBe16(acel.data());
    if (2 + 4 * spots > acel.size()) {
        error = "The hot-spot table does not fit.";
        return false;
    }
    for (size_t k = 0; k < spots; ++k) {
        out.hotSpots.push_back({static_cast<int16_t>(getBe16(acel.data() + 2 + 4 * k)),
                                static_cast<int16_t>(getBe16(acel.data() + 4 + 4 * k))});
    }
    const size_t seqs = getBe16(aseq.data());
    // Frames follow the 8-byte sequence records: 3 sequences put the first frame at byte 26. Their
    // number is not stored but comes from the bytes left, and a rest under 12 is ignored.
    const size_t framesAt = 2 + 8 * seqs;
    if (framesAt > aseq.size()) {
        error = "The sequence table does not fit.";
        return false;
    }
    const size_t frames = (aseq.size() - framesAt) / 12;
    for (size_t f = 0; f < frames; ++f) {
        const uint8_t* e = aseq.data() + framesAt + 12 * f;
        FrameEntry fe{static_cast<int16_t>(getBe16(e + 2)), static_cast<int16_t>(getBe16(e + 4)),
                      static_cast<int16_t>(getBe16(e + 6)), static_cast<int16_t>(getBe16(e + 8)),
                      static_cast<int16_t>(getBe16(e + 10))};
        if (fe.cel < 0 || fe.cel >= celCount) {
            error = "Frame " + std::to_string(f) + " shows a cel the set does not have.";
            return false;
        }
        out.frames.push_back(fe);
    }
    for (size_t q = 0; q < seqs; ++q) {
        const uint8_t* e = aseq.data() + 2 + 8 * q;
        SequenceEntry s{static_cast<int16_t>(getBe16(e)), static_cast<int16_t>(getBe16(e + 2)),
                        static_cast<int16_t>(getBe16(e + 4)), static_cast<int16_t>(getBe16(e + 6))};
        // The sum is done in int, which two 16-bit values can't overflow. An empty sequence may
        // start right behind the last frame, and a negative next is accepted.
        if (s.firstFrame < 0 || s.frames < 0 || s.firstFrame + s.frames > static_cast<int>(frames) ||
            s.next >= static_cast<int>(seqs)) {
            error = "Sequence " + std::to_string(q) + " lies outside the frame table.";
            return false;
        }
        out.sequences.push_back(s);
    }
    return true;
}

}  // namespace frimble
