// The shell game (1200): a dealer's hands move three cups over a ball and the
// player clicks the cup that should hide it. The conversation that booked the
// game decides the outcome through the show number it sets: show 2 reveals
// the ball under the clicked cup, show 3 under another one.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "trail/engine/animsprite.h"
#include "trail/game/picture_screens.h"

namespace trail {

class MoneyBagSprite;

// A cel animation that can watch for the end of its current sequence.
class ShellSprite : public AnimatedSprite {
public:
    using AnimatedSprite::AnimatedSprite;
    void animate() override;
    uint8_t watch = 0;
};

// The step lists of a show (two-way and three-way choices made by `roll`).
std::vector<uint8_t> shellProgram(uint16_t show, int roll);

class ShellGameScreen : public PictureScreen {
public:
    explicit ShellGameScreen(uint16_t value);
    ~ShellGameScreen() override;
    uint32_t handleEvent(uint32_t event, uint32_t parameter) override;
    void draw() override {}

    // The show the conversation booked (outside 0-9: show 0); selects its program.
    void setShow(uint16_t show);

    uint16_t show() const { return show_; }
    bool stepsRemain() const { return step_ < program_.size(); }
    ShellSprite* figure(int i) const { return sprites_[i]; }  // ball, cups 0-2, right hand, left hand

private:
    void runStep();
    void perform(uint8_t code);
    Point cupSpot(int k) const;
    Point ballSpot(int k) const;

    std::unique_ptr<ResourceBlock> hotSpots_, sequences_;
    CelSource* cels_ = nullptr;
    ShellSprite* sprites_[6] = {};
    MediaObject* sounds_[3] = {};
    MoneyBagSprite* moneyBag_ = nullptr;
    int16_t stepAlarm_ = -1, endAlarm_ = -1;
    int16_t x0_ = 0, y0_ = 220;
    uint16_t show_ = 0;
    std::vector<uint8_t> program_;
    size_t step_ = 0;
};

}  // namespace trail
