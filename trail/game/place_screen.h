// Screen 200, a place: its background, hot spots that lead to other screens
// or conversations, a scene script, the journal button and money bag, its
// music, and a date panel while the party waits some days.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "trail/engine/screen.h"
#include "trail/game/conversation.h"
#include "trail/game/scene_script.h"

namespace trail {

class CelSource;
class DatePanel;
class JournalButtonSprite;
class LinkedList;
class MoneyBagSprite;
class Sprite;

struct SceneRecord {
    uint16_t picture = 0, unused = 0, hotSpots = 0, script = 0, days = 0;
};
// A missing or short 'SCNE' reads as zeros.
SceneRecord parseScene(std::span<const uint8_t> bytes);

struct HotSpot {
    int16_t left = 0, right = 0, top = 0, bottom = 0;
    ActionRecord action;
    // Strictly inside.
    bool contains(int x, int y) const { return left < x && x < right && top < y && y < bottom; }
};
// Up to the all-zero hot spot, or the data's end.
std::vector<HotSpot> parseHotSpots(std::span<const uint8_t> bytes);

// The region and music index of a place value; false for a value outside
// the place table.
bool placeRegion(uint16_t place, uint16_t& region, int16_t& music);

// The day alarm's period while a place waits n days.
int16_t dayAlarmPeriod(int n, uint16_t place);

class PlaceScreen : public Screen, public ScriptOwner {
public:
    explicit PlaceScreen(uint16_t place);
    ~PlaceScreen() override;
    uint32_t handleEvent(uint32_t event, uint32_t parameter) override;
    void draw() override;
    void mouseMoved(Point point) override;
    uint32_t performAction(const ActionRecord& action) override;
    uint16_t placeValue() const override { return place_; }

    void restartScript();
    void setPendingAction(const ActionRecord& action);
    void waitDays(int n);
    void passDay();

    DatePanel* datePanel() const { return panel_.get(); }
    int16_t dayAlarm() const { return dayAlarm_; }
    int16_t fastAlarm() const { return fastAlarm_; }
    const std::vector<HotSpot>& hotSpots() const { return hotSpots_; }
    SceneScript* script() const { return script_.get(); }

protected:
    // The base's handling of an event, without the pending action.
    uint32_t baseEvent(uint32_t event, uint32_t parameter);
    void clickAt(int16_t x, int16_t y, bool ignoreChoicePlan);
    void closePanel();
    void advanceOneDay();
    void stopAlarms();
    void disposeRetired();

    uint16_t place_;
    bool pending_ = false;
    ActionRecord pendingAction_;
    std::unique_ptr<DatePanel> panel_;
    int16_t fastAlarm_ = -1, dayAlarm_ = -1;
    JournalButtonSprite* journalButton_ = nullptr;
    MoneyBagSprite* moneyBag_ = nullptr;
    int16_t music_ = -1;
    SceneRecord scene_;
    std::vector<HotSpot> hotSpots_;
    std::unique_ptr<SceneScript> script_;
    std::vector<std::unique_ptr<SceneScript>> retired_;
    CelSource* background_ = nullptr;
    LinkedList* keptSprites_ = nullptr;
};

class PlaceScreen3000 : public PlaceScreen {
public:
    explicit PlaceScreen3000(uint16_t place);
    uint32_t handleEvent(uint32_t event, uint32_t parameter) override;

private:
    uint16_t hadNoTickets_ = 0;
};

class DawsonPlaceScreen : public PlaceScreen {
public:
    explicit DawsonPlaceScreen(uint16_t place);
    ~DawsonPlaceScreen() override;
    uint32_t handleEvent(uint32_t event, uint32_t parameter) override;
    void draw() override;

    Sprite* planSprite() const { return plan_; }

private:
    void showPlan();
    void activate(bool ice, bool breakUp);

    CelSource* iceCels_ = nullptr;
    CelSource* breakCels_ = nullptr;
    CelSource* planPicture_ = nullptr;
    Sprite* ice_[4] = {};
    Sprite* breakUp_ = nullptr;
    Sprite* plan_ = nullptr;
};

}  // namespace trail
