// Pictures (off-screen images of 8-bit palette indices in a movable block),
// the shapes they derive from, and the list of dirty rectangles the stage
// collects in one update.
#pragma once

#include <cstdint>
#include <memory>

#include "trail/engine/foundation.h"
#include "trail/engine/port.h"

namespace trail {

class Shape : public RootObject {
public:
    Shape(ColourIndex penColour, ColourIndex plainColour, ColourIndex fillColour, int16_t penWidth,
          uint8_t insideFrame);
    virtual void draw(Port& port);
    virtual void drawFilled(Port& port);
    virtual void drawOutline(Port& port);
    virtual void invert(Port& port);
    virtual void drawPlain(Port& port);
    virtual Rect getFrame() const { return frame; }
    virtual void setFrame(const Rect& r) { frame = r; }

    Rect frame;
    ColourIndex fillColour;
    ColourIndex penColour;
    ColourIndex plainColour;
    int16_t penWidth;
    uint8_t penInsideFrame;
};

class Picture : public Shape {
public:
    // A picture of the rectangle's size filled with `fill`. When the block
    // cannot be allocated the picture has no pixels.
    Picture(const Rect& rect, int16_t bitsPerPixel = 8, uint8_t fill = 0);
    ~Picture() override;
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    void draw(Port& port) override;
    void drawPlain(Port& port) override { drawSelf(port); }
    virtual void drawSelf(Port& port);
    // Opaque copy of a rectangle of another picture; clip defaults to bounds.
    virtual void copyFrom(Picture& source, const Rect& sourceRect, const Rect& destRect, int mode,
                          const Rect* clip);
    // Mask 0 keeps the destination, 255 copies the source, others write 0.
    virtual void maskedCopy(Picture& source, Picture& mask, const Rect& sourceRect, const Rect& destRect,
                            const Rect* clip);
    virtual void drawInto(Port& port, const Rect& sourceRect, const Rect& destRect, int mode);
    virtual void drawAt(Port& port, const Point& point, int mode);
    virtual void blend(Picture& source);
    // Copy skipping pixels of value 0, optionally mirrored left to right.
    virtual void copyTransparent(Picture& source, const Rect& sourceRect, const Rect& destRect, const Rect* clip,
                                 bool mirrored);
    // The source rectangle stretched (or shrunk) into the destination
    // rectangle, nearest pixel, skipping pixels of value 0.
    void copyStretchedTransparent(Picture& source, const Rect& sourceRect, const Rect& destRect, const Rect* clip);
    void fillRect(const Rect& rect, ColourIndex colour);

    // Nested locks: sets `pixels` while locked.
    uint8_t* lockPixels();
    void unlockPixels();
    int16_t width() const { return static_cast<int16_t>(bounds.right - bounds.left); }
    int16_t height() const { return static_cast<int16_t>(bounds.bottom - bounds.top); }
    // The rows the block holds (bounds may be set smaller than the block).
    int16_t blockRows() const { return blockRows_; }
    // Sets bounds and source rect to a rectangle inside the allocated block.
    void setBounds(const Rect& r);

    uint8_t* pixels = nullptr;
    uint16_t rowLength = 0;
    Rect bounds;
    int16_t hasPixels = 0;
    int16_t bitsPerPixel = 8;
    std::unique_ptr<GlobalBlock> block;
    Rect sourceRect;
    int16_t transferMode = 0;

private:
    int16_t blockRows_ = 0;
    int16_t blockWidth_ = 0;
};

// Whether stretched copies may lay their blocks by byte shuffles where the
// processor has them (on by default; tests turn them off to check the
// plain path).
void SetStretchShuffles(bool on);

// The dirty rectangles of one stage update, merged as they are added.
class RectRegion : public Region {
public:
    static constexpr int kCapacity = 500;
    RectRegion() = default;
    virtual void clear() { count_ = 0; }
    virtual int count() const { return count_; }
    virtual Rect rectAt(int i) const;
    virtual void add(const Rect& rect);
    virtual bool intersectsAny(const Rect& rect) const;

private:
    Rect scratch_;
    int16_t count_ = 0;
    int16_t entries_[kCapacity][4] = {};
};

}  // namespace trail
