// Cel sources: cached sets of cels that know how to draw cel n. CBMP cel
// groups are decoded once into pictures kept in the picture cache; RLEA
// sources draw their run-length rows straight from the resource.
//
// A clone shares its data with the object it was cloned from (the cache hands
// out clones to further holders); the data goes when the last holder closes.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "trail/engine/cbmpreader.h"
#include "trail/engine/objectcache.h"
#include "trail/engine/picture.h"
#include "trail/engine/resourcefile.h"
#include "trail/engine/rlecel.h"

namespace trail {

class CelSource : public CachedObject {
public:
    virtual void drawAt(Port& /*port*/, const Point& /*point*/, int /*mode*/) {}
    virtual Point size() { return Point(); }
    virtual Picture* picture(Rect& /*out*/) { return nullptr; }
    virtual void drawCel(Picture& /*target*/, const Point& /*point*/, int /*cel*/, int /*reserved*/, bool /*mirrored*/) {}
    virtual void drawCelAt(Port& /*port*/, const Point& /*point*/, int /*cel*/, int /*mode*/) {}
    virtual Point celSize(int /*cel*/) { return Point(); }
    virtual Picture* celPicture(int /*cel*/, Rect& /*out*/) { return nullptr; }
    virtual int16_t celCount() const { return 0; }
};

// One cel held as a picture of whole tiles whose bounds are the exact size.
class CelFrame : public CelSource {
public:
    explicit CelFrame(const Rect& rect);
    CachedObject* clone() const override;
    void disposeClone() override { picture_.reset(); }
    void close() override { picture_.reset(); }
    void drawAt(Port& port, const Point& point, int mode) override;
    Point size() override;
    Picture* picture(Rect& out) override;
    Picture* framePicture() { return picture_.get(); }

private:
    CelFrame() = default;
    std::shared_ptr<Picture> picture_;
};

// A numbered set of cel frames.
class CelGroup : public CelSource {
public:
    CachedObject* clone() const override;
    void disposeClone() override { frames_.reset(); }
    void close() override { frames_.reset(); }
    void drawAt(Port& port, const Point& point, int mode) override { drawCelAt(port, point, 0, mode); }
    Point size() override { return celSize(0); }
    Picture* picture(Rect& out) override { return celPicture(0, out); }
    void drawCel(Picture& target, const Point& point, int cel, int reserved, bool mirrored) override;
    void drawCelAt(Port& port, const Point& point, int cel, int mode) override;
    Point celSize(int cel) override;
    Picture* celPicture(int cel, Rect& out) override;
    int16_t celCount() const override { return frames_ ? static_cast<int16_t>(frames_->size()) : 0; }
    CelFrame* frame(int cel) const;

protected:
    std::shared_ptr<std::vector<std::unique_ptr<CelFrame>>> frames_ =
        std::make_shared<std::vector<std::unique_ptr<CelFrame>>>();
};

// Decodes cel i of a CBMP resource into a picture (as its cel frame holds
// it), remapping the reserved colours. 0, 2 for a bad index, 1 when missing.
int decodeCbmpCel(const CbmpReader& reader, Picture& picture, int i);

class CbmpCelGroup : public CelGroup {
public:
    CbmpCelGroup(ResourceBlock& block, uint32_t key);
};

// Cels larger than this many pixels (whole tiles) are not made.
constexpr uint32_t kMaxCelPixels = 16u << 20;

class RleCelSource : public CelSource {
public:
    explicit RleCelSource(std::unique_ptr<ResourceBlock> block);
    // Reads the cel table (the resource stays big-endian as stored).
    void prepare();
    CachedObject* clone() const override;
    void disposeClone() override { data_.reset(); }
    void close() override { data_.reset(); }
    Point size() override { return celSize(0); }
    void drawCel(Picture& target, const Point& point, int cel, int reserved, bool mirrored) override;
    Point celSize(int cel) override;
    int16_t celCount() const override { return data_ ? static_cast<int16_t>(data_->cels.count()) : 0; }
    bool hitTest(int h, int v, int cel) const;

private:
    RleCelSource() = default;
    struct Data {
        std::unique_ptr<ResourceBlock> block;
        RleaCels cels;
    };
    std::shared_ptr<Data> data_;
};

class PictureCache : public ObjectCache {
public:
    PictureCache() : ObjectCache(nullptr) {}

protected:
    CachedObject* create(uint32_t key) override;
};

extern PictureCache* gPictureCache;

}  // namespace trail
