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

// Turns every pixel of colour `from` in the rows firstRow..lastRow (both
// included, in either order, cut to the picture) into `to`. Answers the
// columns changed, [left, right), or an empty span.
struct ColumnSpan {
    int16_t left = 0, right = 0;
    bool empty() const { return right <= left; }
};
ColumnSpan recolourRows(uint8_t* pixels, int rowLength, int width, int height, int firstRow, int lastRow,
                        uint8_t from, uint8_t to);

// The trail's colours in the foot and raft maps: still to go, and walked.
constexpr uint8_t kTrailColour = 98;
constexpr uint8_t kWalkedColour = 74;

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
    const CelAnimSprite* walker() const { return walker_; }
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
    // The speech-less edition lets the walker's cels go while a scene covers
    // the screen and fetches them again (picture `pictureId`) when it is back.
    void releaseWalkerCels();
    void refetchWalkerCels(uint16_t pictureId);
    void loadRoute(const char (&tag)[5], int words);
    // The walker (a cel animation of its own picture) and the weather sprite
    // at (530, 110), the walker started with `sequence`.
    void makeWalker(uint16_t pictureId, int16_t sequence);
    // The weather over the walker, sun to start with (cels 30100).
    void makeWeatherSprite();
    // Journal entry of a trip's start and the journal button's sequence 4.
    void noteTripStart();
    // A background with a picture stamped into it at (h, v).
    void setStampedBackground(uint16_t backgroundId, uint16_t stampId, int16_t h, int16_t v);
    // A scenery sprite of picture 30500 that opens a scene when clicked.
    void addScenery(uint32_t spriteId, int16_t h, int16_t v);
    void removeScenery();
    bool isScenery(uint32_t spriteId) const;
    // Recolours the background's rows from `lastRow` to `targetRow`, asks the
    // window to repaint the changed area (`widen`: 4 more columns on the
    // right unless at an edge) and shows the picture again.
    void recolourTrail(int16_t lastRow, int16_t targetRow, uint8_t from, uint8_t to, bool widen);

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
    HeldSound eventSound_;  // foot only
    CelSource* sceneryPicture_ = nullptr;
    Sprite* scenery_[4] = {};
    int16_t sceneryCount_ = 0;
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
