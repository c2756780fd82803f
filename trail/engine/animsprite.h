// Animated sprites: sequences of frames (ASEQ) with per-cel hot spots (ACEL),
// timed in animation ticks of 17 ms; the journal button, the money bag and
// coloured rectangles.
#pragma once

#include <cstdint>
#include <memory>

#include "trail/engine/celsource.h"
#include "trail/engine/resourcefile.h"
#include "trail/engine/sprite.h"

namespace trail {

// The animation tick: the system's millisecond count divided by 17.
uint32_t animationTicks();

// A sprite driven by tick. It keeps plain pointers to its tables and does not free them, so they
// must outlive its use of them.
class AnimatedSprite : public Sprite {
public:
    AnimatedSprite(Stage* stage, CelSource* source, ResourceBlock* sequences, ResourceBlock* hotSpots);
    void tick() override { animate(); }
    virtual void animate();
    virtual void showCel(int16_t cel);
    virtual void startSequence(int16_t sequence, int16_t delay);
    // Swaps the tables without touching the playback state; call startSequence afterwards to load
    // positions that belong to the new table.
    virtual void setSequences(ResourceBlock* sequences, ResourceBlock* hotSpots);
    virtual int16_t currentSequence() const { return sequence_; }
    virtual Point celOffset(int16_t cel) const;

    uint32_t nextFrameTime() const { return nextTime_; }

protected:
    // 255 when nothing is playing.
    int16_t sequence_ = 255;
    // Used for frames whose own delay is 0.
    int16_t defaultDelay_ = 0;
    uint16_t nextFrame_ = 0;
    uint16_t nextSequence_ = 255;
    // Byte offset of the frame table in the sequence data, refreshed at each sequence start.
    uint32_t frameTable_ = 0;
    // Frames of the current sequence not yet shown.
    uint16_t framesLeft_ = 0;
    // In animation ticks, not milliseconds.
    uint32_t nextTime_ = 0;
    ResourceBlock* sequences_ = nullptr;
    ResourceBlock* hotSpots_ = nullptr;
};

// Owns the tables it loads by id and lends them to the base class.
class CelAnimSprite : public AnimatedSprite {
public:
    CelAnimSprite(Stage* stage, CelSource* source, uint16_t id);
    ~CelAnimSprite() override;

protected:
    std::unique_ptr<ResourceBlock> ownSequences_;
    std::unique_ptr<ResourceBlock> ownHotSpots_;
};

class JournalButtonSprite : public CelAnimSprite {
public:
    JournalButtonSprite(Stage* stage, bool opening);
    ~JournalButtonSprite() override;
    void animate() override;
    // While non-zero, animate does nothing.
    int16_t hold = 0;

private:
    // Held from the picture cache until the destructor releases it; null if no picture was
    // obtained.
    CelSource* borrowed_ = nullptr;
};

class MoneyBagSprite : public CelAnimSprite {
public:
    explicit MoneyBagSprite(Stage* stage);
    ~MoneyBagSprite() override;
    void animate() override;
    int16_t hold = 0;
    int16_t extra = 1;

private:
    CelSource* borrowed_ = nullptr;
};

// Play sequences 1 and 2 of the sprite given, meant for a money bag, whose constructor starts
// sequence 0.
void animateMoneyGain(AnimatedSprite* sprite);
void animateMoneyLoss(AnimatedSprite* sprite);

class ColorRectSprite : public Sprite {
public:
    ColorRectSprite(Stage* stage, const Rect& rect, ColourIndex colour);
    void draw(Picture& picture) override;
    ColourIndex colour;
};

}  // namespace trail
