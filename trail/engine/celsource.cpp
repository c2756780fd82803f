/*
 * Turns CBMP resources into cels that can be drawn, and wraps run-length cels behind the same
 * drawing calls. On a request for a key, PictureCache::create loads the resource and builds a
 * CbmpCelGroup, which decodes each cel into a CelFrame of its own. Drawing then looks up the frame
 * and copies its picture. RleCelSource instead keeps its resource block and draws from the encoded
 * cels through prepare and drawCel.
 */
#include "trail/engine/celsource.h"

#include <algorithm>

namespace trail {

namespace {
PictureCache thePictureCache;
}  // namespace

PictureCache* gPictureCache = &thePictureCache;

// A rectangle with negative height or width gives an empty picture.
CelFrame::CelFrame(const Rect& rect) {
    objectSize = sizeof(CelFrame);
    const int h = std::max(0, rect.bottom - rect.top), w = std::max(0, rect.right - rect.left);
    // Whole tiles: the decoder writes 8 x 8 blocks; drawing uses the exact bounds.
    const int16_t h8 = static_cast<int16_t>((h + 7) / 8 * 8), w8 = static_cast<int16_t>((w + 7) / 8 * 8);
    picture_ = std::make_shared<Picture>(Rect(0, 0, h8, w8), 8, 0);
    // Narrows the bounds to the true size after allocation, so the padding that the decoder may
    // write to is not drawn.
    picture_->setBounds(Rect(0, 0, static_cast<int16_t>(h), static_cast<int16_t>(w)));
}

CachedObject* CelFrame::clone() const { return new CelFrame(*this); }

void CelFrame::drawAt(Port& port, const Point& point, int mode) {
    if (picture_) picture_->drawAt(port, point, mode);
}

Point CelFrame::size() {
    if (!picture_) return Point();
    return Point(picture_->width(), picture_->height());
}

Picture* CelFrame::picture(Rect& out) {
    if (!picture_) return nullptr;
    out = picture_->bounds;
    return picture_.get();
}

CachedObject* CelGroup::clone() const { return new CelGroup(*this); }

// Null both for a number out of range and for a cel left out as too large; the callers here treat
// either as nothing to draw.
CelFrame* CelGroup::frame(int cel) const {
    if (!frames_ || cel < 0 || cel >= static_cast<int>(frames_->size())) return nullptr;
    return (*frames_)[cel].get();
}

void CelGroup::drawCel(Picture& target, const Point& point, int cel, int /*reserved*/, bool mirrored) {
    CelFrame* f = frame(cel);
    Rect r;
    Picture* pic = f ? f->picture(r) : nullptr;
    if (!pic) return;
    // The destination has the source's size, so nothing is scaled. A 13 by 20 cel at v 50, h 20
    // covers rows 50 to 62 and columns 20 to 39.
    Rect dest(point.v, point.h, static_cast<int16_t>(point.v + (r.bottom - r.top)),
              static_cast<int16_t>(point.h + (r.right - r.left)));
    target.copyTransparent(*pic, r, dest, &target.bounds, mirrored);
}

void CelGroup::drawCelAt(Port& port, const Point& point, int cel, int mode) {
    if (CelFrame* f = frame(cel)) f->drawAt(port, point, mode);
}

Point CelGroup::celSize(int cel) {
    CelFrame* f = frame(cel);
    return f ? f->size() : Point();
}

Picture* CelGroup::celPicture(int cel, Rect& out) {
    CelFrame* f = frame(cel);
    return f ? f->picture(out) : nullptr;
}

// Returns 0 also when the pixels cannot be locked, in which case the picture stays as it was.
int decodeCbmpCel(const CbmpReader& reader, Picture& picture, int i) {
    if (reader.missing()) return 1;
    if (i < 0 || i >= reader.cbmpCount()) return 2;
    uint8_t* pixels = picture.lockPixels();
    if (!pixels) return 0;
    // The decoder gets the full block rows to write into, while the exact height limits the colour
    // remapping.
    reader.decodeCel(i, pixels, picture.rowLength, picture.blockRows(), picture.height());
    picture.unlockPixels();
    return 0;
}

// Decodes all cels up front, so the block is not needed once the constructor returns. If the lock
// gives null, the reader counts 0 cels and the group is empty.
CbmpCelGroup::CbmpCelGroup(ResourceBlock& block, uint32_t key) {
    objectSize = sizeof(CbmpCelGroup);
    userWord = key;
    uint8_t* data = block.lock();
    CbmpReader reader(data, block.size());
    const int n = reader.cbmpCount();
    for (int i = 0; i < n; ++i) {
        int w = 0, h = 0;
        reader.cbmpCelSize(i, w, h);
        // Measured in whole tiles, as CelFrame allocates them, and before any allocation is made.
        const uint32_t tiles = static_cast<uint32_t>((w + 7) / 8 * 8) * static_cast<uint32_t>((h + 7) / 8 * 8);
        if (tiles > kMaxCelPixels) {
            // An empty place keeps the later cels at their own numbers.
            frames_->push_back(nullptr);
            continue;
        }
        auto f = std::make_unique<CelFrame>(Rect(0, 0, static_cast<int16_t>(h), static_cast<int16_t>(w)));
        Rect r;
        if (Picture* pic = f->picture(r)) decodeCbmpCel(reader, *pic, i);
        frames_->push_back(std::move(f));
    }
    if (data) block.unlock();
}

// Takes over the block, which lives as long as the shared data does.
RleCelSource::RleCelSource(std::unique_ptr<ResourceBlock> block) {
    objectSize = sizeof(RleCelSource);
    data_ = std::make_shared<Data>();
    data_->block = std::move(block);
}

void RleCelSource::prepare() {
    if (!data_ || !data_->block) return;
    // A missing block is passed on as null data.
    data_->cels.prepare(data_->block->missing() ? nullptr : data_->block->data(), data_->block->size());
}

CachedObject* RleCelSource::clone() const { return new RleCelSource(*this); }

// Cels from this source are drawn unmirrored whatever the caller asks. The target's bounds go
// along with its pixels so that the position can be related to them.
void RleCelSource::drawCel(Picture& target, const Point& point, int cel, int /*reserved*/, bool /*mirrored*/) {
    if (!data_) return;
    uint8_t* pixels = target.lockPixels();
    if (!pixels) return;
    const Rect& b = target.bounds;
    data_->cels.drawCel(pixels, target.rowLength, b.top, b.left, b.bottom, b.right, point.v, point.h, cel);
    target.unlockPixels();
}

// Width goes in h and height in v; without data the size is 0, 0.
Point RleCelSource::celSize(int cel) {
    int w = 0, h = 0;
    if (data_) data_->cels.celSize(cel, w, h);
    return Point(static_cast<int16_t>(w), static_cast<int16_t>(h));
}

bool RleCelSource::hitTest(int h, int v, int cel) const { return data_ && data_->cels.hitTest(h, v, cel); }

CachedObject* PictureCache::create(uint32_t key) {
    // The low 16 bits of the key choose the resource, while the group keeps the full key in
    // userWord. The block is local, which works because the group has decoded its cels by the time
    // it goes.
    ResourceBlock block(makeTag("CBMP"), static_cast<uint16_t>(key));
    auto* group = new CbmpCelGroup(block, key);
    group->owner = this;
    return group;
}

}  // namespace trail
