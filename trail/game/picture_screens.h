// Picture screens: overlays pushed over another screen that show a picture
// centred on a sprite layer of their own and close on a click. 1700 any
// picture, 1600 the progress map with its blinking marker, 1800 picture 10
// with two lines of text, 2200 the winter-plan choice.
#pragma once

#include <cstdint>
#include <string>

#include "trail/engine/animsprite.h"
#include "trail/engine/screen.h"
#include "trail/game/screen_support.h"

namespace trail {

class CelSource;
class LinkedList;
class MediaObject;

class PictureSprite : public Sprite {
public:
    using Sprite::Sprite;
    void tick() override;
    // The value 1 shows the sprite and anything else hides it, at the first tick after
    // changePending is set.
    uint16_t visibleState = 1;
    uint16_t changePending = 0;
};

class PictureScreen : public Screen {
public:
    explicit PictureScreen(uint16_t picture);
    ~PictureScreen() override;
    uint32_t handleEvent(uint32_t event, uint32_t parameter) override;
    void draw() override;
    // Gets the slot of each alarm event that reaches the screen, so an override must compare it
    // with its own slot.
    virtual void onAlarm(int16_t /*slot*/) {}

    PictureSprite* sprite() const { return sprite_; }

protected:
    KeptStage kept_;
    CelSource* picture_ = nullptr;
    // Stays null without a stage or a picture; derived screens must test it before reading its
    // bounds.
    PictureSprite* sprite_ = nullptr;
    MediaObject* sound_ = nullptr;
};

class ProgressMapScreen : public PictureScreen {
public:
    explicit ProgressMapScreen(uint16_t picture);
    ~ProgressMapScreen() override;
    // Empty on purpose of control flow: it ends the chain by which the base draw repaints the
    // screen beneath.
    void draw() override {}
    void onAlarm(int16_t slot) override;
    PictureSprite* marker() const { return marker_; }

private:
    CelSource* markerPicture_ = nullptr;
    PictureSprite* marker_ = nullptr;
    // Alarm slot, or -1 while none has been added.
    int16_t blink_ = -1;
};

class Screen1800 : public PictureScreen {
public:
    explicit Screen1800(uint16_t value);
    void draw() override;
    const std::string& text(int i) const { return texts_[i]; }
    // Index 0 gives the first rectangle and every other index the second.
    const Rect& textRect(int i) const { return i == 0 ? first_ : second_; }

private:
    Rect first_, second_;
    std::string texts_[2];
};

class ChoiceScreen : public PictureScreen {
public:
    explicit ChoiceScreen(uint16_t value);
    ~ChoiceScreen() override;
    uint32_t handleEvent(uint32_t event, uint32_t parameter) override;
    void draw() override {}

    int16_t chosen() const { return chosen_; }
    AnimatedSprite* backSprite() const { return back_; }
    AnimatedSprite* confirmSprite() const { return confirm_; }
    AnimatedSprite* option(int i) const { return options_[i]; }

private:
    // Index 0 to 2 of the lit option, or -1 before a choice.
    int16_t chosen_ = -1;
    // Raised on mouse down and consumed on mouse up.
    uint16_t confirmPressed_ = 0, backPressed_ = 0;
    // The sprites hold raw pointers to these blocks, so the destructor removes the sprites before
    // members are destroyed.
    std::unique_ptr<ResourceBlock> sequences_, hotSpots_;
    CelSource* cels_ = nullptr;
    AnimatedSprite* options_[3] = {};
    AnimatedSprite* confirm_ = nullptr;
    AnimatedSprite* back_ = nullptr;
};

}  // namespace trail
