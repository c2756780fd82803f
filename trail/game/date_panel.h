// The date panel: a calendar page on the travel, place, claim-work and
// timed-work screens whose page turns when a day passes, with the month and
// the day written on it.
#pragma once

#include <cstdint>

#include "trail/engine/sprite.h"

namespace trail {

class CelSource;
class MediaObject;

class PageSprite : public Sprite {
public:
    using Sprite::Sprite;
    void tick() override;
    uint32_t nextChange = 0;
    uint16_t done = 0;
    int16_t hold = 0;
    uint16_t turning = 0;
};

class DatePanel {
public:
    DatePanel(Stage* stage, int16_t x, int16_t y);
    ~DatePanel();
    DatePanel(const DatePanel&) = delete;
    DatePanel& operator=(const DatePanel&) = delete;

    void turnPage();
    void drawDate(bool force);
    void hide();

    PageSprite* base() const { return base_; }
    PageSprite* turning() const { return turning_; }

private:
    PageSprite* base_ = nullptr;
    PageSprite* turning_ = nullptr;
    int16_t x_, y_;
    CelSource* picture_ = nullptr;
    MediaObject* sound_ = nullptr;
};

}  // namespace trail
