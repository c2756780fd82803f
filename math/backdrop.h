// The backdrops a sprite world paints under its actors: one picture at the
// buffer's own coordinates (panes that never scroll), one flat colour (the
// faster-graphics level and the crossover), and the level's grid of 64 x 8
// picture cells of 128 x 112 over the whole world, of which only the cells
// under the buffer hold decoded pixels.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "math/blitters.h"
#include "math/image.h"
#include "math/qbllib.h"
#include "math/sprite.h"

namespace frimble {

// Fills rect of a work buffer (or picture) with one colour.
void FillBufferRect(const Bitmap& work, const CelRect& rect, int colour);
// Copies from a 128 x 112 cell picture (stride 128) the area starting at
// (rect.left mod 128, rect.top mod 112) of rect's size to rect of the buffer.
void DrawCellPicture(const uint8_t* pixels, const Bitmap& work, const CelRect& rect);

class CBackGnd {
public:
    explicit CBackGnd(int16_t id) : id_(id) {}
    virtual ~CBackGnd();
    // Loads the picture set of the id; a missing one ends the game.
    virtual void Load();
    // Paints rect (buffer coordinates; null: the whole picture). A backdrop
    // may widen the rectangle it was given.
    virtual void Draw(const Bitmap& work, CelRect* rect);
    // The world point {v, h} at the buffer's top-left corner.
    virtual void SetOrigin(int /*v*/, int /*h*/) {}
    // Fills the picture with one colour.
    void Clear(int colour) {
        if (picture_) picture_->Clear(colour);
    }
    int width() const { return width_; }
    int height() const { return height_; }
    int16_t id() const { return id_; }

protected:
    std::unique_ptr<CImage> picture_;
    int height_ = 0, width_ = 0;
    int16_t id_;
};

class CBlandBk : public CBackGnd {
public:
    explicit CBlandBk(uint8_t colour);
    // Fills whole groups of 4 pixels: the rectangle is widened in place.
    void Draw(const Bitmap& work, CelRect* rect) override;
    uint8_t colour() const { return colour_; }

private:
    uint8_t colour_;
};

// One 128 x 112 cell of the level backdrop.
class CCell {
public:
    CCell(int16_t id, const CelRect& rect, std::shared_ptr<CRsrc> source) : id_(id), rect_(rect), source_(std::move(source)) {}
    virtual ~CCell() = default;
    void Decode();
    void Free() { pixels_.clear(); }
    void Draw(const Bitmap& work, const CelRect& rect) const;
    bool decoded() const { return !pixels_.empty(); }
    int16_t id() const { return id_; }
    const CelRect& rect() const { return rect_; }
    const std::shared_ptr<CRsrc>& source() const { return source_; }

private:
    int16_t id_;
    CelRect rect_;
    std::vector<uint8_t> pixels_;
    std::shared_ptr<CRsrc> source_;  // shared by a column and its twins
};

class CCellBG : public CBackGnd {
public:
    static constexpr int kColumns = 64, kRows = 8;
    // The picture id of cell (column, row) of a level whose pictures start at base.
    static int16_t CellPicture(int16_t base, int column, int row);
    // bufferRect is clamped into the world in place.
    CCellBG(int16_t base, CelRect& bufferRect);
    void Draw(const Bitmap& work, CelRect* rect) override;
    void SetOrigin(int v, int h) override;
    const CCell& cell(int column, int row) const { return *cells_[static_cast<size_t>(column)][static_cast<size_t>(row)]; }
    int columns() const { return columns_; }
    int rows() const { return rows_; }

private:
    void Update();
    struct CellPos {
        int row = 0, column = 0;
        bool operator==(const CellPos&) const = default;
    };
    int originV_ = 0, originH_ = 0;
    int columns_ = 0, rows_ = 0;
    CellPos oldCell_, originCell_;
    std::array<std::array<std::unique_ptr<CCell>, kRows>, kColumns> cells_;
};

}  // namespace frimble
