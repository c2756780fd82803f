// The target gallery (1400): targets slide along two rows behind curtains and
// the player throws 25 balls at them, each from the bottom centre towards the
// point clicked. Exactly 1000 points ends in conversation 5830, any other
// score in 5860.
#pragma once

#include <cstdint>

#include "trail/engine/screen.h"
#include "trail/engine/sprite.h"
#include "trail/game/screen_support.h"

namespace trail {

class GalleryScreen;

class GalleryTarget : public Sprite {
public:
    static constexpr uint32_t kId = 1;
    static constexpr uint16_t kMoving = 0x0001, kHitRunning = 0x1000, kAlreadyHit = 0x0100;

    // A new target of a random look: moving right (direction 1) on the upper
    // row or left (0) on the lower one.
    GalleryTarget(Stage* stage, CelSource* cels, GalleryScreen* gallery, uint16_t direction, int16_t x);
    void tick() override;
    bool hittable() const { return (state & (kHitRunning | kAlreadyHit)) == 0; }
    void startHit();

    uint16_t direction = 0;
    int16_t stepDelay = 2;
    uint32_t due = 0;
    uint16_t state = kMoving;
    int16_t points = 25;

private:
    void showAnchored(int16_t cel);  // the cel's bottom centre at the position
    GalleryScreen* gallery_;
};

class GalleryBall : public Sprite {
public:
    static constexpr uint32_t kId = 2;
    GalleryBall(Stage* stage, CelSource* cels, GalleryScreen* gallery);
    void tick() override;
    // Flies from where it is to (x, y) in steps of about 30 pixels.
    void throwAt(int16_t x, int16_t y);

    uint16_t flying = 0;
    int16_t stepsLeft = 0;
    int32_t fixedX = 0, fixedY = 0;  // 16 fraction bits
    int32_t stepX = 0, stepY = 0;

private:
    void land();
    GalleryScreen* gallery_;
};

class GalleryScreen : public Screen {
public:
    static constexpr int16_t kThrows = 25;

    explicit GalleryScreen(uint16_t value);
    ~GalleryScreen() override;
    uint32_t handleEvent(uint32_t event, uint32_t parameter) override;
    void draw() override;
    void mouseMoved(Point point) override;

    int16_t throwsLeft() const { return throwsLeft_; }
    int16_t score() const { return score_; }
    int movingLeft() const { return movingLeft_; }
    int movingRight() const { return movingRight_; }
    GalleryBall* ball() const { return ball_; }

private:
    friend class GalleryTarget;
    friend class GalleryBall;
    void spawn();
    void scoreHit(GalleryTarget& target);
    void ballLanded();
    void freeAlarm(int16_t& slot);

    KeptStage kept_;
    CelSource* keptBackground_ = nullptr;  // the background under the layer
    CelSource* background_ = nullptr;
    CelSource* cels_ = nullptr;
    Rect shotsRect_, scoreRect_;
    Sprite* curtains_[2] = {};
    GalleryBall* ball_ = nullptr;
    MediaObject* throwSound_ = nullptr;
    MediaObject* hitSound_ = nullptr;     // 25 and 50 points
    MediaObject* bigHitSound_ = nullptr;  // 100 points
    int16_t spawnAlarm_ = -1, endAlarm_ = -1, closeAlarm_ = -1;
    int16_t throwsLeft_ = kThrows, score_ = 0;
    int movingLeft_ = 0, movingRight_ = 0;
};

}  // namespace trail
