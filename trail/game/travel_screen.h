// Screen 400, where the trail game's days pass: the common panel (the
// information button, the speed gauge, the date panel, the journal button),
// the travel tick every kind follows (move, count, advance a day, show the
// day's event), the dialogs 2000-2005, and the suspend and resume of a
// screen covered by another. TravelSprite shows a route picture cut off at
// a row. ShipTravelScreen sails the ship route.
#pragma once

#include <cstdint>
#include <memory>

#include "trail/engine/screen.h"
#include "trail/engine/sprite.h"
#include "trail/game/daily_simulation.h"
#include "trail/game/effect_sound.h"
#include "trail/game/route_map.h"

namespace trail {

class CelAnimSprite;
class CelSource;
class DatePanel;
class JournalButtonSprite;
class LinkedList;

// A sprite showing only the lowest `clipRows` rows of its cel.
class TravelSprite : public Sprite {
public:
    using Sprite::Sprite;
    void draw(Picture& picture) override;
    void tick() override;
    virtual int16_t clipRows() const { return clipRows_; }
    virtual void setClipRows(int16_t n) { clipRows_ = n; }
    virtual void addClipRows(int16_t n) { clipRows_ = static_cast<int16_t>(clipRows_ + n); }

private:
    int16_t clipRows_ = 1;
    int16_t drawnClipRows_ = 1;
};

// Where the gauge's needle stands for a speed and the speed at its right end.
int16_t gaugeNeedleX(int16_t speed, int16_t gaugeMax);

class TravelScreen : public Screen {
public:
    explicit TravelScreen(uint16_t value);
    ~TravelScreen() override;

    uint32_t handleEvent(uint32_t event, uint32_t parameter) override;
    void draw() override;
    void mouseMoved(Point point) override;
    virtual void showPointOfInterest();
    virtual void drawRouteProgress();
    virtual void playDailySounds() {}
    virtual int16_t countPlayingSounds() { return 0; }
    virtual int16_t routeRow() { return 0; }
    virtual int16_t walkerSequence() { return 0; }

    void advanceTravelDay(bool dateOnlyFlag);
    void updateWalkerAndGauge();
    void goToPlace(uint16_t placeValue);

    int16_t step() const { return step_; }
    int16_t progress() const { return progress_; }
    int16_t speed() const { return speed_; }
    int16_t tickCount() const { return tickCount_; }
    bool eventPending() const { return eventPending_ != 0; }
    const Sprite* needle() const { return needleSprite_; }
    const TravelState& travelState() const { return travelState_; }

protected:
    // The travel tick's steps 2 to 7 after the kind moved the party: count,
    // the day, the event, the weather seen, the new speed, walker and gauge.
    void finishTravelTick(int16_t stretchKind, bool dayAtLeast, int16_t extraCount);
    virtual void recomputeSpeed() {}
    void storeLocation();
    void storeProgress();
    // Word w of the current record (0 past the route).
    uint16_t currentWord(int w) const { return route_.word(step_, w); }
    void startWalker(int16_t sequence);
    void loadRoute(const char (&tag)[5], int words);

    int16_t panelAlarm_ = -1;
    CelSource* infoPicture_ = nullptr;
    Sprite* infoSprite_ = nullptr;
    CelSource* speedPicture_ = nullptr;
    Sprite* speedSprite_ = nullptr;
    int16_t lastWeather_ = 0;
    TravelState travelState_;
    RouteMap route_;
    TravelSprite* routeSprite_ = nullptr;
    CelSource* routePicture_ = nullptr;
    CelSource* background_ = nullptr;
    std::unique_ptr<DatePanel> datePanel_;
    CelSource* walkerPicture_ = nullptr;
    CelAnimSprite* walker_ = nullptr;
    int16_t lastWalkerSequence_ = 0;
    CelSource* weatherPicture_ = nullptr;
    CelAnimSprite* weatherSprite_ = nullptr;
    JournalButtonSprite* journalButton_ = nullptr;
    LinkedList* savedSpriteList_ = nullptr;
    CelSource* savedBackground_ = nullptr;
    CelSource* needlePicture_ = nullptr;
    Sprite* needleSprite_ = nullptr;
    HeldSound rainSound_;
    int16_t winter_ = 0;
    int16_t dateOnly_ = 0;
    int16_t arrived_ = 0;
    int16_t eventPending_ = 0;
    int16_t scenePushed_ = 0;
    int16_t step_ = 0;
    int16_t tickCount_ = 0;
    int16_t progress_ = 0;
    int16_t walkAlarm_ = -1;
    int16_t gaugeMax_ = 1;
    int16_t speed_ = 0;
    uint32_t generation_ = 0;
};

class ShipTravelScreen : public TravelScreen {
public:
    explicit ShipTravelScreen(uint16_t value);
    ~ShipTravelScreen() override;
    uint32_t handleEvent(uint32_t event, uint32_t parameter) override;
    void playDailySounds() override;
    int16_t countPlayingSounds() override;
    int16_t routeRow() override { return static_cast<int16_t>(currentWord(routeword::kTrailRow)); }
    int16_t walkerSequence() override;
    void shipStep();

private:
    void recomputeSpeed() override;

    int16_t conditionRow_ = 0;
    int16_t eventTicks_ = 0;
    HeldSound seaSound_, calmSound_, speech_;
};

// The screen class of screen 400 for a value.
Screen* makeTravelScreen(uint16_t value);

}  // namespace trail
