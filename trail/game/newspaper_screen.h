// The end of a game (1100): the game is scored, the journal gets its closing
// paragraph, a conversation about the outcome runs, then one of three
// newspaper front pages grows onto the screen. A click leads to the high
// scores.
#pragma once

#include <cstdint>

#include "trail/engine/screen.h"
#include "trail/engine/sprite.h"

namespace trail {

class CelSource;

// A sprite whose picture is drawn stretched into its bounds shrunk towards
// the middle: at scale 100 whole, below 50 nothing.
class ZoomSprite : public Sprite {
public:
    using Sprite::Sprite;
    void draw(Picture& picture) override;
    void tick() override;
    virtual void zoomIn();
    virtual void zoomOut();
    virtual void disposeWhenDone();

    int16_t scale = 100;
    uint8_t growing = 0;
    uint8_t shrinking = 0;
    uint8_t disposeAtEnd = 0;
};

// 0 without story flag 7; then 2 above 15000 dollars, 1 otherwise.
int newspaperOutcome(uint16_t storyFlag7, uint32_t score);

class NewspaperScreen : public Screen {
public:
    explicit NewspaperScreen(uint16_t value);
    ~NewspaperScreen() override;
    uint32_t handleEvent(uint32_t event, uint32_t parameter) override;
    void draw() override {}

    int outcome() const { return outcome_; }
    int state() const { return state_; }
    ZoomSprite* sprite() const { return sprite_; }

private:
    void setAlarm(uint16_t ticks);

    int outcome_ = 0;
    CelSource* picture_ = nullptr;
    CelSource* backdrop_ = nullptr;
    CelSource* keptBackground_ = nullptr;
    ZoomSprite* sprite_ = nullptr;
    int16_t alarm_ = -1;
    int state_ = 0;
};

}  // namespace trail
