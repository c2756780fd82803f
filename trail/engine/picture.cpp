#include "trail/engine/picture.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "codecs/pixelops.h"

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
    const auto nearest = [](int i, int from, int to, int start) {
        return start + static_cast<int>((static_cast<int64_t>(2 * i + 1) * from) / (2 * to));
    };
    while (d.left < d.right && nearest(d.left - whole.left, sw, dw, s.left) < sb.left) ++d.left;
    while (d.left < d.right && nearest(d.right - 1 - whole.left, sw, dw, s.left) >= sb.right) --d.right;
    if (d.empty()) return;
    const int width = d.right - d.left;
    // The columns as runs of neighbouring source pixels, found once: a
    // shrunk row is a few long runs, a stretched one many of length 1.
    struct Run {
        int to, from, length;
    };
    std::vector<Run> runs;
    for (int x = d.left; x < d.right; ++x) {
        const int sx = nearest(x - whole.left, sw, dw, s.left) - sb.left;
        if (!runs.empty() && runs.back().from + runs.back().length == sx) ++runs.back().length;
        else runs.push_back({x - d.left, sx, 1});
    }
    uint8_t* dst = lockPixels();
    uint8_t* src = source.lockPixels();
    if (dst && src) {
        // Each source row is gathered into a line once, for every
        // destination row that shows it, and the line laid down with the
        // transparent row copy. Runs are moved sixteen bytes a step; a step
        // may write past its run's end into the next run's place (or the
        // line's spare tail), which that run then fills.
        constexpr int kStep = 16;
        std::vector<uint8_t> line(static_cast<size_t>(width + kStep));
        const int rowBytes = source.rowLength;
        int gathered = -1;
        for (int y = d.top; y < d.bottom; ++y) {
            const int sy = nearest(y - whole.top, sh, dh, s.top);
            if (sy < sb.top || sy >= sb.bottom) continue;
            const uint8_t* row = src + static_cast<ptrdiff_t>(sy - sb.top) * rowBytes;
            uint8_t* to = dst + static_cast<ptrdiff_t>(y - bounds.top) * rowLength + (d.left - bounds.left);
            if (runs.size() == 1) {
                transparentCopy(row + runs.front().from, 0, to, 0, width, 1);
                continue;
            }
            if (sy != gathered) {
                for (const Run& r : runs) {
                    uint8_t* out = line.data() + r.to;
                    const uint8_t* in = row + r.from;
                    if (r.length == 1) {
                        *out = *in;
                    } else if (r.from + (r.length + kStep - 1) / kStep * kStep <= rowBytes) {
                        for (int k = 0; k < r.length; k += kStep) std::memcpy(out + k, in + k, kStep);
                    } else {
                        std::memcpy(out, in, static_cast<size_t>(r.length));
                    }
                }
                gathered = sy;
            }
            transparentCopy(line.data(), 0, to, 0, width, 1);
        }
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
