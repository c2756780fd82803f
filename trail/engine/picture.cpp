#include "trail/engine/picture.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "codecs/pixelops.h"

#if defined(__x86_64__)
#include <tmmintrin.h>
#endif

namespace trail {

namespace {

using codecs::fillPixels;
using codecs::mirroredTransparentCopy;
using codecs::opaqueCopy;
using codecs::transparentCopy;

// Rectangle arithmetic in full ints, so that positions from outside cannot
// wrap around 16 bits.
struct Box {
    int top, left, bottom, right;
    explicit Box(const Rect& r) : top(r.top), left(r.left), bottom(r.bottom), right(r.right) {}
    Box(int t, int l, int b, int r) : top(t), left(l), bottom(b), right(r) {}
    bool empty() const { return top >= bottom || left >= right; }
    void clip(const Box& o) {
        top = std::max(top, o.top);
        left = std::max(left, o.left);
        bottom = std::min(bottom, o.bottom);
        right = std::min(right, o.right);
    }
};

// The source pixels whose centres are nearest the centres of destination
// pixels i, i + 1, ... when `from` source pixels from `start` on are spread
// over `to` destination pixels: start + (2i + 1) * from / (2 * to), found by
// steps instead of a division each.
class NearestWalk {
public:
    NearestWalk(int i, int from, int to, int start) : den_(2 * static_cast<int64_t>(to)) {
        const int64_t n = (2 * static_cast<int64_t>(i) + 1) * from;
        at_ = start + n / den_;
        rest_ = n % den_;
        step_ = 2 * static_cast<int64_t>(from) / den_;
        stepRest_ = 2 * static_cast<int64_t>(from) % den_;
    }
    int operator*() const { return static_cast<int>(at_); }
    void next() {
        at_ += step_;
        rest_ += stepRest_;
        if (rest_ >= den_) {
            rest_ -= den_;
            ++at_;
        }
    }

private:
    int64_t den_, at_, rest_, step_, stepRest_;
};

// How the rows of a stretched copy are put together, worked out once for
// every row. The destination row goes in blocks of sixteen pixels, the last
// one ending at the row's end and overlapping the one before (laying a pixel
// twice leaves what laying it once does). A block is cut where its pixels'
// distance from their source pixels changes, into pieces of neighbouring
// source pixels: each piece is one sixteen-pixel load of the source row,
// masked to the piece's lanes. A shrunk row is a few
// long pieces, so most blocks take two or three loads. Where the processor
// has byte shuffles, a block of several pieces whose source pixels lie
// within 16 (or 32) bytes is one load (or two) shuffled into place instead.
// Blocks of more than four pieces or whose loads would reach outside the
// source row, and rows narrower than a block, are taken one pixel at a time.
class StretchPlan {
public:
    // The destination rows to lay: each with the start of the source row it
    // shows.
    struct Row {
        const uint8_t* from;
        uint8_t* to;
    };

    StretchPlan(const std::vector<int>& column, int rowBytes) : column_(column) {
        const int width = static_cast<int>(column.size());
        if (width < 16) {
            for (int x = 0; x < width; ++x) single_.push_back(x);
            return;
        }
        for (int next = 0; next < width; next += 16) {
            const int at = std::min(next, width - 16);
            int from[kMostPieces], first[kMostPieces];
            int pieces = 0;
            bool fits = true;
            for (int j = 0; j < 16; ++j) {
                const int start = column[static_cast<size_t>(at + j)] - j;
                if (pieces && from[pieces - 1] == start) continue;
                fits = pieces < kMostPieces && start >= 0 && start + 16 <= rowBytes;
                if (!fits) break;
                from[pieces] = start;
                first[pieces++] = j;
            }
            if ((!fits || pieces > 1) && shuffles() && shuffled(at, rowBytes)) continue;
            if (!fits) {
                for (int x = std::max(at, single_.empty() ? 0 : single_.back() + 1); x < at + 16; ++x)
                    single_.push_back(x);
                continue;
            }
            Blocks& b = blocks_[pieces - 1];
            b.at.push_back(at);
            for (int k = 0; k < pieces; ++k) {
                b.from.push_back(from[k]);
                uint8_t lanes[16] = {};
                const int end = k + 1 < pieces ? first[k + 1] : 16;
                std::memset(lanes + first[k], 0xFF, static_cast<size_t>(end - first[k]));
                b.mask.push_back(codecs::loadPixels16(lanes));
            }
        }
    }

    // Lays the stretched copy of each row's source over it; source pixels of
    // value 0 are skipped. Rows go a few at a time, block by block, so that a
    // block's loads and masks are fetched once for all of them while their
    // pixels stay in the cache.
    void lay(const std::vector<Row>& rows) const {
        constexpr size_t kBand = 16;
        for (size_t top = 0; top < rows.size(); top += kBand) {
            const Row* band = rows.data() + top;
            const size_t n = std::min(kBand, rows.size() - top);
            layBlocks<1>(band, n);
            layBlocks<2>(band, n);
            layBlocks<3>(band, n);
            layBlocks<4>(band, n);
#if defined(__x86_64__)
            if (!shuffled_[0].at.empty()) layShuffled1(band, n);
            if (!shuffled_[1].at.empty()) layShuffled2(band, n);
#endif
            for (size_t r = 0; r < n && !single_.empty(); ++r)
                for (const int x : single_)
                    if (const uint8_t p = band[r].from[column_[static_cast<size_t>(x)]]) band[r].to[x] = p;
        }
    }

    // Whether blocks may be laid by byte shuffles (tests turn them off to
    // check the other path).
    static bool& shuffles() {
#if defined(__x86_64__)
        static bool on = __builtin_cpu_supports("ssse3");
#else
        static bool on = false;
#endif
        return on;
    }

private:
    static constexpr int kMostPieces = 4;
    struct Blocks {
        std::vector<int> at, from;
        std::vector<codecs::Pixels16> mask;  // each piece's lanes
    };

    // One block's loads and masks, held while it is laid on every row of a band.
    template <int Pieces>
    struct Block {
        int at = 0;
        int from[Pieces];
        codecs::Pixels16 mask[Pieces];
        Block(const Blocks& b, size_t i) : at(b.at[i]) {
            for (int k = 0; k < Pieces; ++k) {
                from[k] = b.from[i * Pieces + static_cast<size_t>(k)];
                mask[k] = b.mask[i * Pieces + static_cast<size_t>(k)];
            }
        }
        void lay(const Row& row) const {
            codecs::Pixels16 v = codecs::loadPixels16(row.from + from[0]);
            if constexpr (Pieces > 1) {
                v = v & mask[0];
                for (int k = 1; k < Pieces; ++k) v = v | (codecs::loadPixels16(row.from + from[k]) & mask[k]);
            }
            codecs::transparentStore16(row.to + at, v);
        }
    };

    template <int Pieces>
    void layBlocks(const Row* band, size_t n) const {
        const Blocks& b = blocks_[Pieces - 1];
        for (size_t i = 0; i < b.at.size(); ++i) {
            const Block<Pieces> block(b, i);
#pragma GCC unroll 4
            for (size_t r = 0; r < n; ++r) block.lay(band[r]);
        }
    }

    // The block at `at` as one or two loads from the source row, each
    // shuffled into the block's lanes; false when its source pixels spread
    // over more than 32 bytes or the loads would not fit in the row.
    bool shuffled(int at, int rowBytes) {
        const int first = column_[static_cast<size_t>(at)], last = column_[static_cast<size_t>(at + 15)];
        const int loads = last - first < 16 ? 1 : last - first < 32 ? 2 : 0;
        if (loads == 0 || rowBytes < 16 * loads) return false;
        const int from = std::min(first, rowBytes - 16 * loads);
        uint8_t index[2][16];
        for (int j = 0; j < 16; ++j) {
            const int c = column_[static_cast<size_t>(at + j)] - from;
            index[0][j] = c < 16 ? static_cast<uint8_t>(c) : 0x80;
            index[1][j] = c < 16 ? 0x80 : static_cast<uint8_t>(c - 16);
        }
        Shuffled& s = shuffled_[loads - 1];
        s.at.push_back(at);
        s.from.push_back(from);
        for (int k = 0; k < loads; ++k) s.index.push_back(codecs::loadPixels16(index[k]));
        return true;
    }

#if defined(__x86_64__)
    __attribute__((target("ssse3"))) void layShuffled1(const Row* band, size_t n) const {
        const Shuffled& s = shuffled_[0];
        for (size_t i = 0; i < s.at.size(); ++i) {
            const int at = s.at[i], from = s.from[i];
            const __m128i index = s.index[i].v;
#pragma GCC unroll 4
            for (size_t r = 0; r < n; ++r)
                codecs::transparentStore16(band[r].to + at,
                                           {_mm_shuffle_epi8(codecs::loadPixels16(band[r].from + from).v, index)});
        }
    }
    __attribute__((target("ssse3"))) void layShuffled2(const Row* band, size_t n) const {
        const Shuffled& s = shuffled_[1];
        for (size_t i = 0; i < s.at.size(); ++i) {
            const int at = s.at[i], from = s.from[i];
            const __m128i low = s.index[2 * i].v, high = s.index[2 * i + 1].v;
#pragma GCC unroll 4
            for (size_t r = 0; r < n; ++r) {
                const uint8_t* p = band[r].from + from;
                codecs::transparentStore16(
                    band[r].to + at, {_mm_or_si128(_mm_shuffle_epi8(codecs::loadPixels16(p).v, low),
                                                   _mm_shuffle_epi8(codecs::loadPixels16(p + 16).v, high))});
            }
        }
    }
#endif

    // Blocks laid by one or two shuffled loads: the loads' start in the
    // source row and each load's shuffle.
    struct Shuffled {
        std::vector<int> at, from;
        std::vector<codecs::Pixels16> index;
    };

    const std::vector<int>& column_;
    Shuffled shuffled_[2];
    Blocks blocks_[kMostPieces];
    std::vector<int> single_;
};

}  // namespace

Shape::Shape(ColourIndex pen, ColourIndex plain, ColourIndex fill, int16_t width, uint8_t insideFrame)
    : fillColour(fill), penColour(pen), plainColour(plain), penWidth(width), penInsideFrame(insideFrame) {}

void Shape::draw(Port& port) {
    port.setFillColor(plainColour);
    port.setPen(penColour, penWidth, penInsideFrame);
    port.drawFilledRect(frame);
}

void Shape::drawFilled(Port& port) {
    port.setFillColor(fillColour);
    port.setPen(penColour, penWidth, penInsideFrame);
    port.drawFilledRect(frame);
}

void Shape::drawOutline(Port& port) {
    if (penWidth == 0) return;
    port.setPen(penColour, penWidth, penInsideFrame);
    port.frameRect(frame);
}

void Shape::invert(Port& port) { port.invertRect(frame); }

void Shape::drawPlain(Port& port) {
    port.setFillColor(plainColour);
    port.setPen(plainColour, penWidth, penInsideFrame);
    port.drawFilledRect(frame);
}

Picture::Picture(const Rect& rect, int16_t bpp, uint8_t fill) : Shape(0, 255, 255, 1, 0), bitsPerPixel(bpp) {
    bounds = rect;
    sourceRect = rect;
    const int w = std::max(0, rect.right - rect.left);
    const int h = std::max(0, rect.bottom - rect.top);
    frame = Rect(0, 0, static_cast<int16_t>(h), static_cast<int16_t>(w));
    rowLength = static_cast<uint16_t>((bpp * w + 31) / 32 * 4);
    blockRows_ = static_cast<int16_t>(h);
    blockWidth_ = static_cast<int16_t>(w);
    const uint32_t size = static_cast<uint32_t>(rowLength) * static_cast<uint32_t>(h);
    if (size == 0) return;
    block = std::make_unique<GlobalBlock>(size);
    if (block->handle() && block->error() == GlobalBlock::kNoError) {
        block->fill(fill);
        hasPixels = 1;
    }
}

Picture::~Picture() = default;

void Picture::setBounds(const Rect& r) {
    // Only a rectangle inside the block at the origin is accepted.
    Box b(r);
    b.clip(Box(0, 0, blockRows_, blockWidth_));
    if (b.empty()) b = Box(0, 0, 0, 0);
    bounds = Rect(static_cast<int16_t>(b.top), static_cast<int16_t>(b.left), static_cast<int16_t>(b.bottom),
                  static_cast<int16_t>(b.right));
    sourceRect = bounds;
}

uint8_t* Picture::lockPixels() {
    if (!hasPixels || !block) return nullptr;
    pixels = static_cast<uint8_t*>(block->lock());
    return pixels;
}

void Picture::unlockPixels() {
    if (!block) return;
    block->unlock();
    if (block->lockCount() == 0) pixels = nullptr;
}

void Picture::draw(Port& port) {
    drawSelf(port);
    drawOutline(port);
}

void Picture::drawSelf(Port& port) { port.drawPicture(*this, sourceRect, frame, transferMode); }

void Picture::drawInto(Port& port, const Rect& src, const Rect& dst, int mode) { port.drawPicture(*this, src, dst, mode); }

void Picture::drawAt(Port& port, const Point& point, int mode) {
    Rect dst(point.v, point.h, static_cast<int16_t>(point.v + height()), static_cast<int16_t>(point.h + width()));
    port.drawPicture(*this, sourceRect, dst, mode);
}

void Picture::blend(Picture& source) {
    // Locks and unlocks both; nothing is drawn.
    if (lockPixels()) unlockPixels();
    if (source.lockPixels()) source.unlockPixels();
}

void Picture::copyFrom(Picture& source, const Rect& srcRect, const Rect& dstRect, int /*mode*/, const Rect* clip) {
    Box d(dstRect);
    d.clip(Box(clip ? *clip : bounds));
    d.clip(Box(bounds));
    int sx = srcRect.left + (d.left - dstRect.left);
    int sy = srcRect.top + (d.top - dstRect.top);
    // Keep the source inside its own bounds too.
    const Box sb(source.bounds);
    if (sx < sb.left) d.left += sb.left - sx, sx = sb.left;
    if (sy < sb.top) d.top += sb.top - sy, sy = sb.top;
    d.right = std::min(d.right, d.left + (sb.right - sx));
    d.bottom = std::min(d.bottom, d.top + (sb.bottom - sy));
    if (d.empty()) return;
    uint8_t* dst = lockPixels();
    uint8_t* src = source.lockPixels();
    if (dst && src) {
        opaqueCopy(src + static_cast<ptrdiff_t>(sy - sb.top) * source.rowLength + (sx - sb.left), source.rowLength,
                   dst + static_cast<ptrdiff_t>(d.top - bounds.top) * rowLength + (d.left - bounds.left), rowLength,
                   d.right - d.left, d.bottom - d.top);
    }
    if (src) source.unlockPixels();
    if (dst) unlockPixels();
}

void Picture::maskedCopy(Picture& source, Picture& mask, const Rect& srcRect, const Rect& dstRect, const Rect* clip) {
    Box d(dstRect);
    d.clip(Box(clip ? *clip : bounds));
    d.clip(Box(bounds));
    const int dx = srcRect.left - dstRect.left, dy = srcRect.top - dstRect.top;
    Box s(d.top + dy, d.left + dx, d.bottom + dy, d.right + dx);
    s.clip(Box(source.bounds));
    s.clip(Box(mask.bounds));
    d = Box(s.top - dy, s.left - dx, s.bottom - dy, s.right - dx);
    if (d.empty()) return;
    uint8_t* dst = lockPixels();
    uint8_t* src = source.lockPixels();
    uint8_t* msk = mask.lockPixels();
    if (dst && src && msk) {
        for (int y = d.top; y < d.bottom; ++y) {
            for (int x = d.left; x < d.right; ++x) {
                uint8_t m = msk[static_cast<ptrdiff_t>(y + dy - mask.bounds.top) * mask.rowLength + (x + dx - mask.bounds.left)];
                uint8_t& out = dst[static_cast<ptrdiff_t>(y - bounds.top) * rowLength + (x - bounds.left)];
                if (m == 255)
                    out = src[static_cast<ptrdiff_t>(y + dy - source.bounds.top) * source.rowLength + (x + dx - source.bounds.left)];
                else if (m != 0)
                    out = 0;
            }
        }
    }
    if (msk) mask.unlockPixels();
    if (src) source.unlockPixels();
    if (dst) unlockPixels();
}

void Picture::copyTransparent(Picture& source, const Rect& srcRect, const Rect& dstRect, const Rect* clip,
                              bool mirrored) {
    Box s(source.bounds);
    s.clip(Box(srcRect));
    if (s.empty()) return;
    // S in destination coordinates, then clipped to this picture and the clip.
    Box d(s.top + (dstRect.top - s.top), s.left + (dstRect.left - s.left), s.bottom + (dstRect.top - s.top),
          s.right + (dstRect.left - s.left));
    d.clip(Box(bounds));
    d.clip(Box(clip ? *clip : bounds));
    if (d.empty()) return;
    const int width = d.right - d.left, height = d.bottom - d.top;
    const int srcRow = s.top - dstRect.top + d.top;
    // Mirrored, the destination's first column shows the source column as far
    // from S's right edge as that column lies from the destination's left.
    const int srcCol = mirrored ? dstRect.left + s.right - d.left - 1 : s.left - dstRect.left + d.left;
    uint8_t* dst = lockPixels();
    uint8_t* src = source.lockPixels();
    if (dst && src) {
        const uint8_t* from = src + static_cast<ptrdiff_t>(srcRow - source.bounds.top) * source.rowLength +
                              (srcCol - source.bounds.left);
        uint8_t* to = dst + static_cast<ptrdiff_t>(d.top - bounds.top) * rowLength + (d.left - bounds.left);
        if (mirrored)
            mirroredTransparentCopy(from, source.rowLength, to, rowLength, width, height);
        else
            transparentCopy(from, source.rowLength, to, rowLength, width, height);
    }
    if (src) source.unlockPixels();
    if (dst) unlockPixels();
}

void SetStretchShuffles(bool on) {
#if defined(__x86_64__)
    StretchPlan::shuffles() = on && __builtin_cpu_supports("ssse3");
#else
    StretchPlan::shuffles() = false;
    (void)on;
#endif
}

void Picture::copyStretchedTransparent(Picture& source, const Rect& srcRect, const Rect& dstRect,
                                       const Rect* clip) {
    const Box s(srcRect), whole(dstRect);
    if (s.empty() || whole.empty()) return;
    Box d = whole;
    d.clip(Box(bounds));
    if (clip) d.clip(Box(*clip));
    if (d.empty()) return;
    const int sw = s.right - s.left, sh = s.bottom - s.top;
    const int dw = whole.right - whole.left, dh = whole.bottom - whole.top;
    const Box sb(source.bounds);
    // The source pixel whose centre is nearest each destination column's.
    // They never decrease from left to right, so the columns that land
    // outside the source picture are a run at each end: those are dropped.
    const auto nearest = [](int i, int from, int to, int start) { return *NearestWalk(i, from, to, start); };
    while (d.left < d.right && nearest(d.left - whole.left, sw, dw, s.left) < sb.left) ++d.left;
    while (d.left < d.right && nearest(d.right - 1 - whole.left, sw, dw, s.left) >= sb.right) --d.right;
    if (d.empty()) return;
    const int width = d.right - d.left;
    // The source column under each destination column, counted from the
    // source row's first pixel.
    std::vector<int> column(static_cast<size_t>(width));
    NearestWalk across(d.left - whole.left, sw, dw, s.left);
    for (int& c : column) {
        c = *across - sb.left;
        across.next();
    }
    const StretchPlan plan(column, source.rowLength);
    uint8_t* dst = lockPixels();
    uint8_t* src = source.lockPixels();
    if (dst && src) {
        std::vector<StretchPlan::Row> rows;
        rows.reserve(static_cast<size_t>(d.bottom - d.top));
        NearestWalk down(d.top - whole.top, sh, dh, s.top);
        for (int y = d.top; y < d.bottom; ++y, down.next()) {
            const int sy = *down;
            if (sy < sb.top || sy >= sb.bottom) continue;
            rows.push_back({src + static_cast<ptrdiff_t>(sy - sb.top) * source.rowLength,
                            dst + static_cast<ptrdiff_t>(y - bounds.top) * rowLength + (d.left - bounds.left)});
        }
        plan.lay(rows);
    }
    if (src) source.unlockPixels();
    if (dst) unlockPixels();
}

void Picture::fillRect(const Rect& rect, ColourIndex colour) {
    Box d(rect);
    d.clip(Box(bounds));
    if (d.empty()) return;
    uint8_t* dst = lockPixels();
    if (!dst) return;
    fillPixels(dst + static_cast<ptrdiff_t>(d.top - bounds.top) * rowLength + (d.left - bounds.left), rowLength,
               d.right - d.left, d.bottom - d.top, static_cast<uint8_t>(colour));
    unlockPixels();
}

Rect RectRegion::rectAt(int i) const {
    if (i < 0 || i >= count_) return Rect();
    return Rect(entries_[i][0], entries_[i][1], entries_[i][2], entries_[i][3]);
}

void RectRegion::add(const Rect& rect) {
    Box n(rect);
    n.left &= ~3;
    n.right = (n.right + 3) & ~3;
    for (int i = count_ - 1; i >= 0; --i) {
        Box e(entries_[i][0], entries_[i][1], entries_[i][2], entries_[i][3]);
        Box overlap = e;
        overlap.clip(n);
        if (overlap.empty()) continue;
        bool merge;
        if (e.right >= n.right)
            merge = (e.right - n.left) >> 1 < n.right - e.left;
        else
            merge = (n.right - e.left) >> 1 < e.right - n.left;
        if (!merge) {
            if (e.bottom >= n.bottom)
                merge = (e.bottom - n.top) >> 1 < n.bottom - e.top;
            else
                merge = (n.bottom - e.top) >> 1 < e.bottom - n.top;
        }
        if (merge) {
            entries_[i][0] = static_cast<int16_t>(std::min(e.top, n.top));
            entries_[i][1] = static_cast<int16_t>(std::min(e.left, n.left));
            entries_[i][2] = static_cast<int16_t>(std::max(e.bottom, n.bottom));
            entries_[i][3] = static_cast<int16_t>(std::max(e.right, n.right));
            return;
        }
    }
    if (count_ >= kCapacity) {
        // A full region takes the rectangle into its last entry.
        int16_t* e = entries_[kCapacity - 1];
        e[0] = static_cast<int16_t>(std::min<int>(e[0], n.top));
        e[1] = static_cast<int16_t>(std::min<int>(e[1], n.left));
        e[2] = static_cast<int16_t>(std::max<int>(e[2], n.bottom));
        e[3] = static_cast<int16_t>(std::max<int>(e[3], n.right));
        return;
    }
    int16_t* e = entries_[count_++];
    e[0] = static_cast<int16_t>(n.top);
    e[1] = static_cast<int16_t>(n.left);
    e[2] = static_cast<int16_t>(n.bottom);
    e[3] = static_cast<int16_t>(n.right);
}

bool RectRegion::intersectsAny(const Rect& rect) const {
    for (int i = count_ - 1; i >= 0; --i) {
        Box e(entries_[i][0], entries_[i][1], entries_[i][2], entries_[i][3]);
        e.clip(Box(rect));
        if (!e.empty()) return true;
    }
    return false;
}

}  // namespace trail
