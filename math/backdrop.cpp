/*
 * Paints the background under a sprite world's actors, clipped to the rectangle a caller asks to
 * redraw. The single-picture and flat-colour backdrops draw directly. The level grid obtains its
 * compressed cell resources while it is constructed, but keeps pixels only for a window of cells
 * at the buffer's origin. SetOrigin moves that window and, when it reaches another cell, has
 * Update decode the cells that enter and free those that leave. Draw then copies from the window,
 * so the origin must be set before painting.
 */
#include "math/backdrop.h"

#include <algorithm>
#include <cstring>

#include "codecs/byteorder.h"
#include "platform/win16/windows.h"

namespace frimble {

namespace {
constexpr int kCellWidth = 128, kCellHeight = 112;
int up8(int n) { return (n + 7) & ~7; }
}  // namespace

void FillBufferRect(const Bitmap& work, const CelRect& rect, int colour) {
    BlitFill(colour, rect.left, rect.top, rect.right, rect.bottom, work, rect.left, rect.top);
}

// The modulo turns buffer coordinates into cell coordinates: a left of 300 reads from column 300 %
// 128 = 44. That holds because cells lie in the buffer at multiples of their size.
void DrawCellPicture(const uint8_t* pixels, const Bitmap& work, const CelRect& rect) {
    if (!pixels) return;
    const Bitmap cell{const_cast<uint8_t*>(pixels), kCellWidth, kCellHeight, kCellWidth};
    const int left = rect.left % kCellWidth, top = rect.top % kCellHeight;
    // Clipped to the cell as well as to the buffer: a rectangle that runs
    // past the cell's edge copies only what the cell holds.
    BlitRect(cell, left, top, left + rect.right - rect.left, top + rect.bottom - rect.top, work, rect.left, rect.top, 1,
             0);
}

CBackGnd::~CBackGnd() = default;

void CBackGnd::Load() {
    picture_ = std::make_unique<CImage>(id_, 1);
    if (!picture_->ok()) win16::FatalAppExit(0, picture_->error().c_str());
    // The size packs the height in the low word and the width in the high word: 0x028001E0 gives
    // height 480 and width 640.
    const uint32_t size = picture_->GetSize();
    height_ = static_cast<int16_t>(size & 0xFFFF);
    width_ = static_cast<int16_t>(size >> 16);
}

void CBackGnd::Draw(const Bitmap& work, CelRect* rect) {
    if (!picture_) return;
    const CelRect r = rect ? *rect : CelRect{0, 0, width_, height_};
    picture_->Draw(work, r);
}

CBlandBk::CBlandBk(uint8_t colour) : CBackGnd(0), colour_(colour) { width_ = height_ = 32767; }

void CBlandBk::Draw(const Bitmap& work, CelRect* rect) {
    if (!rect) return;
    // Edges round outwards to multiples of 4, so 5..10 becomes 4..12. The caller's rectangle
    // changes too and then covers all the pixels painted.
    rect->left &= ~3;
    rect->right = (rect->right + 3) & ~3;
    FillBufferRect(work, *rect, colour_);
}

// A refused picture leaves the cell without pixels, so Draw skips it and a later Update may try
// again.
void CCell::Decode() {
    if (decoded()) return;
    std::shared_ptr<CRsrc> source = source_;
    if (!source) source = std::make_shared<CRsrc>(makeTag("CBMP"), id_);
    if (!source->loaded()) return;
    const uint8_t* data = source->data();
    const uint32_t size = source->storedSize();
    if (size < 14 || codecs::getLe16(data) == 0) return;
    const int w = static_cast<int16_t>(codecs::getLe16(data + 2)), h = static_cast<int16_t>(codecs::getLe16(data + 4));
    const uint32_t offset = codecs::getLe32(data + 6);
    // Cells are drawn as 128 x 112 pictures; a picture of another size is
    // refused rather than read past.
    if (w != kCellWidth || h != kCellHeight || offset >= size) return;
    // Non-empty pixels are what marks the cell as decoded. The stride up8(128) = 128 matches the
    // one DrawCellPicture assumes.
    pixels_.assign(static_cast<size_t>(up8(w)) * static_cast<size_t>(up8(h)), 0);
    DecodeToDib(data + offset, size - offset, w, up8(h), pixels_.data(), up8(w));
}

void CCell::Draw(const Bitmap& work, const CelRect& rect) const {
    if (decoded()) DrawCellPicture(pixels_.data(), work, rect);
}

// A row has 24 distinct pictures: columns 22 to 61 repeat 2 to 21, and 62 and 63 use 22 and 23.
// Column 45, row 3 gives 43 % 20 + 2 = 5, hence base + 77.
int16_t CCellBG::CellPicture(int16_t base, int column, int row) {
    const int p = column <= 21 ? column : column <= 61 ? (column - 2) % 20 + 2 : column - 40;
    return static_cast<int16_t>(base + 24 * row + p);
}

CCellBG::CCellBG(int16_t base, CelRect& bufferRect) : CBackGnd(base) {
    if (bufferRect.right > kWorldWidth - 1) {
        const int by = bufferRect.right - kWorldWidth;
        bufferRect.left -= by;
        bufferRect.right -= by;
    }
    if (bufferRect.bottom >= kWorldHeight) {
        const int by = bufferRect.bottom - kWorldHeight;
        bufferRect.top -= by;
        bufferRect.bottom -= by;
    }
    originV_ = bufferRect.top;
    originH_ = bufferRect.left;
    columns_ = (bufferRect.right - bufferRect.left + kCellWidth - 1) / kCellWidth;
    rows_ = (bufferRect.bottom - bufferRect.top + kCellHeight - 1) / kCellHeight;
    originCell_ = {originV_ / kCellHeight, ((originH_ / kCellWidth) % kColumns + kColumns) % kColumns};
    oldCell_ = originCell_;
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            const int16_t id = CellPicture(base, c, r);
            std::shared_ptr<CRsrc> source;
            if (c >= 22 && c <= 61) {
                // Columns are built in ascending order, so the twin in 2 to 21 already exists.
                // Twins share the compressed resource, but each decodes its own pixels.
                source = cells_[static_cast<size_t>((c - 2) % 20 + 2)][static_cast<size_t>(r)]->source();
            } else {
                source = std::make_shared<CRsrc>(makeTag("CBMP"), id);
                LoadOrDie(*source);
            }
            cells_[static_cast<size_t>(c)][static_cast<size_t>(r)] = std::make_unique<CCell>(
                id, CelRect{kCellWidth * c, kCellHeight * r, kCellWidth * c + kCellWidth, kCellHeight * r + kCellHeight},
                std::move(source));
        }
    }
    Update();
    width_ = kWorldWidth;
    height_ = kWorldHeight;
}

void CCellBG::SetOrigin(int v, int h) {
    originV_ = v;
    originH_ = h;
    // The old cell must be saved first, since Update needs both windows to find what to free.
    // Columns wrap, so h = -128 gives column 63, while rows are clamped.
    oldCell_ = originCell_;
    originCell_ = {std::clamp(v / kCellHeight, 0, kRows - 1), ((h / kCellWidth) % kColumns + kColumns) % kColumns};
    if (!(originCell_ == oldCell_)) Update();
}

void CCellBG::Update() {
    auto inside = [&](const CellPos& at, int r, int c) {
        return r >= at.row && r < at.row + rows_ && c >= at.column && c < at.column + columns_;
    };
    // The sweep spans both windows. With 5 columns, moving from column 10 to 12 visits 10 to 16:
    // 10 and 11 are freed, 15 and 16 decoded, and the rest return early from Decode.
    const int r0 = std::min(oldCell_.row, originCell_.row);
    const int r1 = std::min(std::max(oldCell_.row, originCell_.row) + rows_ - 1, kRows - 1);
    const int c0 = std::min(oldCell_.column, originCell_.column);
    const int c1 = std::min(std::max(oldCell_.column, originCell_.column) + columns_ - 1, kColumns - 1);
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            CCell& cell = *cells_[static_cast<size_t>(c)][static_cast<size_t>(r)];
            if (inside(originCell_, r, c)) cell.Decode();
            else cell.Free();
        }
    }
}

void CCellBG::Draw(const Bitmap& work, CelRect* rect) {
    if (!rect) return;
    for (int c = 0; c < columns_; ++c) {
        for (int r = 0; r < rows_; ++r) {
            // The origin cell is placed at the buffer's 0, 0, without any offset for an origin
            // inside a cell.
            const CelRect place{kCellWidth * c, kCellHeight * r, kCellWidth * c + kCellWidth,
                                kCellHeight * r + kCellHeight};
            if (!Overlaps(place, *rect)) continue;
            const int column = originCell_.column + c, row = originCell_.row + r;
            // The window does not wrap at the world's edge; positions beyond the last column or
            // row stay unpainted.
            if (column >= kColumns || row >= kRows) continue;
            cells_[static_cast<size_t>(column)][static_cast<size_t>(row)]->Draw(work, Intersect(place, *rect));
        }
    }
}

}  // namespace frimble
