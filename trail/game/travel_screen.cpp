/*
 * Drives the screen on which travel days pass, for the base panel and for the ship voyage. The
 * walk alarm starts a tick: the ship's handler moves the party along its route records, then
 * finishTravelTick counts the tick, advances the day on the fifth count, shows a waiting event and
 * refreshes speed, walker and gauge. Movement therefore uses the speed worked out by the tick
 * before. Subclasses supply speed, walker sequence, route row and sounds through virtual methods.
 * Step and progress are read from the game context on construction and written back as the party
 * moves, so a trip can be taken up again midway.
 */
#include "trail/game/travel_screen.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "trail/engine/alarmset.h"
#include "trail/engine/animsprite.h"
#include "trail/engine/celsource.h"
#include "trail/engine/dialogrunner.h"
#include "trail/engine/gameshell.h"
#include "trail/engine/mainwindow.h"
#include "trail/engine/resourcefile.h"
#include "trail/engine/screenmanager.h"
#include "trail/engine/soundmanager.h"
#include "trail/engine/stage.h"
#include "trail/engine/stringlist.h"
#include "trail/game/date_panel.h"
#include "trail/game/foot_travel.h"
#include "trail/game/game_context.h"
#include "trail/game/journal_store.h"
#include "trail/game/raft_travel.h"
#include "trail/game/screen_support.h"

namespace trail {

namespace {

// Ids by which mouseMoved and handleEvent recognise the sprite under the pointer. The walker also
// carries kInfoId, so clicking it opens the same dialog as the information button.
constexpr uint32_t kJournalButtonId = 37500;
constexpr uint32_t kMoneyBagId = 37501;
constexpr uint32_t kDatePanelId = 30200;
constexpr uint32_t kInfoId = 30300;
constexpr uint32_t kSpeedId = 30400;
constexpr int16_t kNeedleY = 37;
constexpr uint16_t kConversation = 300;

DailySimulation* daily() { return gDailySimulation; }

// Tries both button types on whatever sprite has the id. A missing sprite or one of another type
// fails both casts, and nothing happens.
void setHold(uint32_t spriteId, int16_t hold) {
    Sprite* s = stageSprite(spriteId);
    if (auto* b = dynamic_cast<JournalButtonSprite*>(s)) b->hold = hold;
    if (auto* m = dynamic_cast<MoneyBagSprite*>(s)) m->hold = hold;
}

bool conversationOnTop() {
    return gScreenManager && gScreenManager->current() && gScreenManager->current()->id == kConversation;
}

// Takes the pointer by reference and nulls it, so a second release does nothing and a null pointer
// can serve as the sign that the picture is gone.
void release(CelSource*& picture) {
    if (picture) releaseCached(picture);
    picture = nullptr;
}

}  // namespace

// ---- TravelSprite ----

void TravelSprite::draw(Picture& picture) {
    if (!visible || !celSource) return;
    Rect src;
    Picture* cel = celSource->celPicture(this->cel, src);
    if (!cel) return;
    const int16_t bottom = std::min(bounds.bottom, picture.bounds.bottom);
    // Counts the rows up from the bottom edge: with bounds 100 to 300 and 40 rows, rows 260 to 299
    // are drawn. A count taller than the sprite stops at its top, and a count of 0 leaves top
    // equal to bottom, so nothing is drawn.
    const int16_t top = std::max<int16_t>(bounds.top, static_cast<int16_t>(bottom - clipRows_));
    if (top >= bottom) return;
    const Rect clip(top, bounds.left, bottom, bounds.right);
    picture.copyFrom(*cel, src, bounds, 0, &clip);
}

// Asks for a redraw when the row count differs from the one seen at the last tick, so setting the
// same value again costs no drawing.
void TravelSprite::tick() {
    if (clipRows_ != drawnClipRows_) dirty = 1;
    drawnClipRows_ = clipRows_;
}

ColumnSpan recolourRows(uint8_t* pixels, int rowLength, int width, int height, int firstRow, int lastRow,
                        uint8_t from, uint8_t to) {
    ColumnSpan span;
    if (!pixels || width <= 0 || height <= 0) return span;
    // Rows may come in either order and are cut to the picture, so -3 to 5 becomes 0 to 5. The
    // clamp needs a height of at least 1, which the check above guarantees.
    const int top = std::clamp(std::min(firstRow, lastRow), 0, height - 1);
    const int bottom = std::clamp(std::max(firstRow, lastRow), 0, height - 1);
    // Starting with left at the width and right at 0 makes the span come out empty when no pixel
    // matches.
    int left = width, right = 0;
    for (int y = top; y <= bottom; ++y) {
        // The trail is a thin line: look for its pixels rather than at every one.
        uint8_t* row = pixels + static_cast<ptrdiff_t>(y) * rowLength;
        uint8_t* const end = row + width;
        // Jumps from match to match and steps past each changed pixel. The search stops at the
        // width, not at rowLength, so padding bytes are left alone; at the row's end the remaining
        // length is 0 and memchr answers null.
        for (uint8_t* p = row; (p = static_cast<uint8_t*>(std::memchr(p, from, static_cast<size_t>(end - p)))); ++p) {
            *p = to;
            const int x = static_cast<int>(p - row);
            left = std::min(left, x);
            right = std::max(right, x + 1);
        }
    }
    // The right side is exclusive: matches at columns 10 and 14 give 10 to 15.
    if (right > left) span = {static_cast<int16_t>(left), static_cast<int16_t>(right)};
    return span;
}

// Places the needle by how far the speed falls short of the maximum. Full speed gives 565,
// standing still gives -100 percent and so 471, and 9 of 18 gives -50 percent, 565 - 47 = 518. The
// sign of the speed is dropped, and a maximum of 0 or less counts as 1 to avoid dividing by zero.
int16_t gaugeNeedleX(int16_t speed, int16_t gaugeMax) {
    const int16_t a = static_cast<int16_t>(std::abs(speed));
    const int16_t m = gaugeMax > 0 ? gaugeMax : 1;
    const int16_t percent = static_cast<int16_t>((a - m) * 100 / m);
    return static_cast<int16_t>(565 + percent * 94 / 100);
}

// ---- TravelScreen ----

TravelScreen::TravelScreen(uint16_t v) {
    value = v;
    id = 400;
    generation_ = gameGeneration();
    GameContext& g = game();
    g.setSavedScreenId(400);
    g.setSavedScreenValue(v);
    // Takes up the position kept in the game context, where storeProgress writes it.
    step_ = static_cast<int16_t>(g.travelStep());
    progress_ = static_cast<int16_t>(g.travelSegment());
    // Without a stage the sprites stay null and panelAlarm_ stays -1, which is why later code
    // tests them before use.
    if (!gMainStage) return;
    journalButton_ = new JournalButtonSprite(gMainStage, true);
    infoPicture_ = acquirePicture(30300);
    infoSprite_ = new Sprite(gMainStage, infoPicture_);
    infoSprite_->moveTo(472, 68);
    infoSprite_->id = kInfoId;
    datePanel_ = std::make_unique<DatePanel>(gMainStage, 498, 166);
    datePanel_->turnPage();
    speedPicture_ = acquirePicture(30400);
    speedSprite_ = new Sprite(gMainStage, speedPicture_);
    speedSprite_->moveTo(456, 4);
    speedSprite_->id = kSpeedId;
    needlePicture_ = acquirePicture(30401);
    needleSprite_ = new Sprite(gMainStage, needlePicture_);
    // 471 is where gaugeNeedleX puts the needle for speed 0.
    needleSprite_->moveTo(471, kNeedleY);
    gMainStage->update(nullptr, false);
    lastWeather_ = 0;
    rainSound_.fetch(kSoundEffect, 30003);
    if (gAlarmSet) panelAlarm_ = gAlarmSet->add(1);
}

// The order matters: alarms stop first, then the date panel goes, then the stage's sprites, and
// last the pictures those sprites draw from. An alarm id of -1 means none was added.
TravelScreen::~TravelScreen() {
    if (gAlarmSet && walkAlarm_ >= 0) gAlarmSet->remove(walkAlarm_);
    if (gAlarmSet && panelAlarm_ >= 0) gAlarmSet->remove(panelAlarm_);
    datePanel_.reset();
    if (gMainStage) gMainStage->removeAll();
    release(infoPicture_);
    release(speedPicture_);
    release(needlePicture_);
    release(walkerPicture_);
    release(weatherPicture_);
    release(background_);
    release(routePicture_);
    release(sceneryPicture_);
}

// Call this once per screen, since it overwrites walkerPicture_ without releasing an earlier one.
// The sequence is remembered so that updateWalkerAndGauge restarts the animation just when it
// changes.
void TravelScreen::makeWalker(uint16_t pictureId, int16_t sequence) {
    if (!gMainStage) return;
    walkerPicture_ = acquirePicture(pictureId);
    walker_ = new CelAnimSprite(gMainStage, walkerPicture_, pictureId);
    walker_->moveTo(530, 110);
    walker_->id = kInfoId;
    walker_->startSequence(sequence, -1);
    lastWalkerSequence_ = sequence;
    makeWeatherSprite();
}

// Uses the stage without a test, so callers must have checked gMainStage first.
void TravelScreen::makeWeatherSprite() {
    weatherPicture_ = acquirePicture(30100);
    weatherSprite_ = new CelAnimSprite(gMainStage, weatherPicture_, 30100);
    weatherSprite_->moveTo(530, 110);
    weatherSprite_->startSequence(0, -1);
}

void TravelScreen::noteTripStart() {
    if (gJournalStore) gJournalStore->addJournalEntry(1, 0);
    if (journalButton_) journalButton_->startSequence(4, -1);
}

void TravelScreen::setStampedBackground(uint16_t backgroundId, uint16_t stampId, int16_t h, int16_t v) {
    release(background_);
    background_ = acquirePicture(backgroundId);
    if (!gMainStage) return;
    gMainStage->setBackground(background_);
    CelSource* stampPicture = acquirePicture(stampId);
    auto* stamp = new TravelSprite(gMainStage, stampPicture);
    stamp->moveTo(h, v);
    // A new TravelSprite shows one row; 400 lifts the cut so that a stamp of up to 400 rows
    // appears whole.
    stamp->setClipRows(400);
    gMainStage->stampSprite(*stamp);
    // The sprite goes before the picture it draws from is released.
    stamp->dispose(true);
    release(stampPicture);
    // The stage's picture takes the stamped background whole.
    gMainStage->setBackground(background_);
}

void TravelScreen::addScenery(uint32_t spriteId, int16_t h, int16_t v) {
    // Holds at most four sprites; further calls are ignored. They share one picture, fetched on
    // first use.
    if (!gMainStage || sceneryCount_ >= 4) return;
    if (!sceneryPicture_) sceneryPicture_ = acquirePicture(30500);
    auto* s = new Sprite(gMainStage, sceneryPicture_);
    // Each scenery sprite shows a cel of its own, by its place in the list.
    s->setImage(sceneryCount_, 0, 0);
    s->moveTo(h, v);
    s->id = spriteId;
    scenery_[sceneryCount_++] = s;
}

// Setting the count to 0 is enough to forget the old pointers, since the loops stop at the count.
// The picture stays for a later addScenery, whose cels start again from 0.
void TravelScreen::removeScenery() {
    for (int i = 0; i < sceneryCount_; ++i) removeStageSprite(scenery_[i]);
    sceneryCount_ = 0;
}

bool TravelScreen::isScenery(uint32_t spriteId) const {
    for (int i = 0; i < sceneryCount_; ++i)
        if (scenery_[i] && scenery_[i]->id == spriteId) return true;
    return false;
}

void TravelScreen::recolourTrail(int16_t lastRow, int16_t targetRow, uint8_t from, uint8_t to, bool widen) {
    Rect r;
    Picture* picture = background_ ? background_->picture(r) : nullptr;
    if (!picture) return;
    uint8_t* pixels = picture->lockPixels();
    const ColumnSpan span =
        recolourRows(pixels, picture->rowLength, picture->width(), picture->height(), lastRow, targetRow, from, to);
    picture->unlockPixels();
    if (span.empty()) return;
    int16_t right = span.right;
    // A right edge of 589 becomes 593, while 590 and beyond stay as they are.
    if (widen && right >= 1 && right <= 589) right = static_cast<int16_t>(right + 4);
    // Rows are inclusive but the rectangle's bottom is not, hence the 1 added: rows 120 and 117
    // give top 117 and bottom 121.
    const Rect changed(std::min(lastRow, targetRow), span.left, static_cast<int16_t>(std::max(lastRow, targetRow) + 1),
                       right);
    if (gMainWindow) gMainWindow->invalidate(&changed);
    if (gMainStage) gMainStage->setBackground(background_);
}

// The resource is picked by the tag together with this screen's value, so value must be set
// before. Without a resource file the route is loaded from an empty buffer.
void TravelScreen::loadRoute(const char (&tag)[5], int words) {
    std::vector<uint8_t> bytes;
    if (gResourceFile) gResourceFile->readAll(makeTag(tag), value, bytes);
    route_.load(std::move(bytes), words);
}

// Copies the step into travelState_ as well, because that is what the daily simulation receives in
// advanceTravelDay.
void TravelScreen::storeLocation() {
    travelState_.step = step_;
    game().setLocation({400, static_cast<uint16_t>(travelState_.route), static_cast<uint16_t>(step_)});
}

void TravelScreen::storeProgress() {
    game().setTravelStep(static_cast<uint16_t>(step_));
    game().setTravelSegment(static_cast<uint16_t>(progress_));
}

void TravelScreen::startWalker(int16_t sequence) {
    if (walker_) walker_->startSequence(sequence, -1);
}

// Frees the cels just while a scene covers the screen. The sprite's celSource is cleared too, so
// that it does not point at a released picture.
void TravelScreen::releaseWalkerCels() {
    if (!speechless() || !scenePushed_ || !walker_) return;
    release(walkerPicture_);
    walker_->celSource = nullptr;
}

// Must run before scenePushed_ is cleared, or the cels would not come back. A walkerPicture_ that
// is still held means nothing was released, and nothing is fetched.
void TravelScreen::refetchWalkerCels(uint16_t pictureId) {
    if (!speechless() || !scenePushed_ || !walker_ || walkerPicture_) return;
    if (gMainWindow) gMainWindow->setCursor(1);
    walkerPicture_ = acquirePicture(pictureId);
    walker_->celSource = walkerPicture_;
    if (gMainWindow) gMainWindow->setCursor(0);
}

void TravelScreen::goToPlace(uint16_t placeValue) { queueScreen(ScreenRequest::kGoTo, 200, placeValue); }

// Marks a page turn in progress as done and draws the date directly. While a conversation is on
// top the panel is left alone.
void TravelScreen::draw() {
    if (conversationOnTop() || !datePanel_) return;
    if (datePanel_->turning()) datePanel_->turning()->done = 1;
    datePanel_->drawDate(false);
}

void TravelScreen::drawRouteProgress() {
    // After arrival step_ is back at 0, so routeRow would show the start of the route; the fixed
    // 400 rows keep the finished route in view.
    if (routeSprite_) routeSprite_->setClipRows(arrived_ ? 400 : routeRow());
}

void TravelScreen::showPointOfInterest() {
    const GameContext& g = game();
    // The figure grows with the calendar: on day 10 with 2 months elapsed it is 690 + 4166 + 5000
    // = 9856.
    const int32_t population = static_cast<int32_t>(g.getDate().day) * 69 + static_cast<int32_t>(g.monthsElapsed()) * 2083 + 5000;
    char number[16];
    formatLong(population, number);
    char text[256] = "Point of interest: The current population of Dawson City is %";
    insertAtPercent(text, number, sizeof text);
    showAlert(text);
}

void TravelScreen::mouseMoved(Point p) {
    const bool current = gScreenManager && gScreenManager->current() == this;
    if (!current || p.h < 0 || p.v < 0 || p.h > 600 || p.v > 600 || !gMainStage) {
        if (gMainWindow) gMainWindow->setCursor(0);
        return;
    }
    Sprite* s = gMainStage->spriteAt(p);
    // Id 0 stands for no sprite under the pointer and falls through to the plain cursor.
    const uint32_t sid = s ? s->id : 0;
    if (sid == kJournalButtonId || sid == kMoneyBagId) {
        if (gMainWindow) gMainWindow->setCursor(1002);
    } else if (sid == kDatePanelId || sid == kInfoId || sid == kSpeedId) {
        if (gMainWindow) gMainWindow->setCursor(1000);
    } else {
        if (gMainWindow) gMainWindow->setCursor(0);
        if (!conversationOnTop() && datePanel_) datePanel_->drawDate(false);
    }
}

// Passes one day in one of two ways. A date-only day moves just the calendar, without new weather
// or events; otherwise the simulation runs and its weather, sounds and event are picked up here. A
// simulation whose halted() is 1 gets the full day even when date-only was asked for.
void TravelScreen::advanceTravelDay(bool dateOnlyFlag) {
    GameContext& g = game();
    // Read before the simulation runs, so the weather cel follows the month the day began in.
    const uint16_t month = g.getDate().month;
    DailySimulation* d = daily();
    if (dateOnlyFlag && !(d && d->halted() == 1)) {
        g.advanceDate();
    } else if (d) {
        d->advanceDay(travelState_);
        int16_t weatherCel = 0;
        if (d->weather() != 0) {
            // October to March shows bad weather as cel 2, April to September as cel 1. winter_ is
            // set here and not cleared again.
            if (month > 9 || month < 4) {
                weatherCel = 2;
                winter_ = 1;
            } else {
                weatherCel = 1;
            }
        }
        // These two values are the foot journeys.
        if (d->eventToday() != 0 && (value == 32000 || value == 32001)) {
            startWalker(9);
            eventSound_.play();
        }
        if (weatherSprite_) weatherSprite_->startSequence(weatherCel, -1);
        // Rain sounds when the weather has just turned, otherwise on one day in 15 on average, and
        // just when no other travel sound is playing. The comparison works because lastWeather_ is
        // updated later in the tick.
        if (weatherCel == 1 && (weatherCel != lastWeather_ || randomBelow(15) < 1) && countPlayingSounds() == 0)
            rainSound_.play();
        playDailySounds();
        // The event is noted here but shown by finishTravelTick, once sounds and screen requests
        // are out of the way.
        eventPending_ = d->dayEventCode() > 0 ? 1 : 0;
    }
    if (datePanel_) datePanel_->turnPage();
    tickCount_ = 0;
}

void TravelScreen::finishTravelTick(int16_t stretchKind, bool dayAtLeast, int16_t extraCount) {
    // The count stands still while an event waits, so no further day passes before it has been
    // shown.
    if (!eventPending_) tickCount_ = static_cast<int16_t>(tickCount_ + 1 + extraCount);
    // With extra counts the total can jump over 5, for example from 3 to 6 when extraCount is 2;
    // dayAtLeast catches that, while the exact test suits a count that grows by one.
    if (dayAtLeast ? tickCount_ >= 5 : tickCount_ == 5) {
        // Must be set before the day advances, as travelState_ is handed to the simulation.
        travelState_.stretchKind = stretchKind;
        advanceTravelDay(dateOnly_ != 0);
    }
    // A screen request still to be carried out (an arrival, a conversation,
    // the rapids) goes first: the event waits for a later tick.
    const bool requestPending = gScreenManager && gScreenManager->pending();
    if (eventPending_ && countPlayingSounds() < 1 && !requestPending && daily()) {
        // The page is held before the event is shown, since the event may bring up another screen
        // over this one.
        if (datePanel_ && datePanel_->turning()) datePanel_->turning()->hold = 1;
        daily()->showDayEvent();
        eventPending_ = 0;
        // No conversation came (no partner): the page goes on turning.
        const bool pushed = gScreenManager && (gScreenManager->pending() || gScreenManager->current() != this);
        if (!pushed && datePanel_ && datePanel_->turning()) datePanel_->turning()->hold = 0;
    }
    // Comes after the day's sounds, which compare the new weather with the old. The speed follows
    // before the gauge is drawn from it.
    if (daily()) lastWeather_ = daily()->weather();
    recomputeSpeed();
    updateWalkerAndGauge();
}

void TravelScreen::updateWalkerAndGauge() {
    // Call walkerSequence once per tick: the ship's version also counts the ticks of an event.
    const int16_t s = walkerSequence();
    if (s != lastWalkerSequence_) {
        startWalker(s);
        lastWalkerSequence_ = s;
    }
    if (needleSprite_) needleSprite_->moveTo(gaugeNeedleX(speed_, gaugeMax_), kNeedleY);
    if (!conversationOnTop()) {
        if (datePanel_) datePanel_->drawDate(false);
        drawRouteProgress();
    }
}

// Answers 1 for an event it has dealt with and 0 for other kinds.
uint32_t TravelScreen::handleEvent(uint32_t event, uint32_t parameter) {
    switch (eventCode(event)) {
    case kEventAlarm:
        if (eventValue(event) == panelAlarm_ && datePanel_) datePanel_->drawDate(false);
        return 1;
    case kEventMouseDown: {
        if (!gMainStage) return 1;
        // The horizontal position comes in the event's value, the vertical one in the parameter.
        Sprite* s = gMainStage->spriteAt(Point(static_cast<int16_t>(eventValue(event)), static_cast<int16_t>(parameter)));
        if (!s) return 1;
        const int16_t mode = travelState_.mode;
        if (s->id == kJournalButtonId) {
            queueScreen(ScreenRequest::kGoTo, 500, 0);
        } else if (s->id == kDatePanelId) {
            showPointOfInterest();
        } else if (s->id == kInfoId) {
            runDialog(static_cast<uint16_t>(2000 + mode), {}, [](win16::HWND) -> uint16_t { return 1; });
        } else if (s->id == kSpeedId) {
            if (mode == kFoot) {
                runDialog(
                    2004,
                    [](win16::HWND dialog) {
                        // Buttons 103 to 105 stand for paces 0 to 2, so pace 1 checks button 104.
                        // The closing handler reverses the sum, and leaves the pace as it was if
                        // no button is checked.
                        win16::CheckRadioButton(dialog, 103, 105, 103 + game().pace());
                    },
                    [](win16::HWND dialog) -> uint16_t {
                        for (int button = 103; button <= 105; ++button)
                            if (win16::IsDlgButtonChecked(dialog, button))
                                game().setPace(static_cast<uint16_t>(button - 103));
                        return 1;
                    });
            } else {
                runDialog(static_cast<uint16_t>(2003 + mode), {}, [](win16::HWND) -> uint16_t { return 1; });
            }
        }
        return 1;
    }
    case kEventPaint:
        paintScreen(*this, true);
        return 1;
    case kEventSuspend:
        // Keeps the stage's sprite list and background so that resume can put them back after
        // another screen has used the stage.
        if (gMainStage) {
            savedSpriteList_ = gMainStage->sprites;
            savedBackground_ = gMainStage->background;
        }
        // Pausing the walk alarm stops travel ticks, and so the days, while the screen is covered.
        if (gAlarmSet && walkAlarm_ >= 0) gAlarmSet->pause(walkAlarm_);
        if (datePanel_ && datePanel_->turning()) datePanel_->turning()->hold = 1;
        setHold(kMoneyBagId, 1);
        setHold(kJournalButtonId, 1);
        return 1;
    case kEventResume:
        // A resume with no suspend before it has no saved list and leaves the stage as it is.
        if (gMainStage && savedSpriteList_) {
            gMainStage->sprites = savedSpriteList_;
            gMainStage->setBackground(savedBackground_);
            gMainStage->markAllDirty();
        }
        if (walker_) startWalker(lastWalkerSequence_);
        if (gAlarmSet && walkAlarm_ >= 0) gAlarmSet->resume(walkAlarm_);
        if (datePanel_ && datePanel_->turning()) datePanel_->turning()->hold = 0;
        setHold(kMoneyBagId, 0);
        setHold(kJournalButtonId, 0);
        return 1;
    default:
        return 0;
    }
}

// ---- ShipTravelScreen ----

namespace {
// Three groups of three: calm, rough and trouble, each indexed by the weather. Rough water (3)
// with weather 1 gives entry 4, a speed of 10.
constexpr int16_t kShipSpeeds[9] = {18, 15, 9, 15, 10, 6, 9, 7, 4};
}

ShipTravelScreen::ShipTravelScreen(uint16_t v) : TravelScreen(v) {
    // Comes before the scene is built, because drawRouteProgress reads the trail row from the
    // route.
    loadRoute("SMAP", RouteMap::kShipWords);
    if (gAlarmSet) walkAlarm_ = gAlarmSet->add(35);
    travelState_.route = 0;
    travelState_.locationKind = 400;
    storeLocation();
    // A trip resumed at a later record adds no second starting entry.
    if (step_ == 0) {
        if (gJournalStore) gJournalStore->addJournalEntry(1, 0);
        if (journalButton_) journalButton_->startSequence(4, -1);
    }
    travelState_.mode = kShip;
    if (!gMainStage) return;
    background_ = acquirePicture(30000);
    gMainStage->setBackground(background_);
    walkerPicture_ = acquirePicture(31100);
    walker_ = new CelAnimSprite(gMainStage, walkerPicture_, 31100);
    walker_->moveTo(530, 110);
    walker_->id = kInfoId;
    scenePushed_ = 0;
    DailySimulation* d = daily();
    // Chosen by the same rule as in walkerSequence, so an unchanged situation does not restart the
    // animation on the first tick.
    int16_t sequence = 0;
    if (d && d->eventToday() != 0) {
        ++eventTicks_;
        sequence = static_cast<int16_t>(d->eventToday() + 6);
    } else {
        eventTicks_ = 0;
        sequence = d ? static_cast<int16_t>(d->weather() + 3 * d->troubleState()) : 0;
    }
    walker_->startSequence(sequence, -1);
    lastWalkerSequence_ = sequence;
    makeWeatherSprite();
    conditionRow_ = 0;
    // 18 is the highest entry of kShipSpeeds, so the gauge can reach its right end. The ship makes
    // its first move at this speed, before recomputeSpeed has run.
    speed_ = gaugeMax_ = 18;
    routePicture_ = acquirePicture(31200);
    routeSprite_ = new TravelSprite(gMainStage, routePicture_);
    routeSprite_->moveTo(40, 220);
    drawRouteProgress();
    gMainStage->update(nullptr, false);
    calmSound_.fetch(kSoundEffect, 7032);
    seaSound_.fetch(kSoundEffect, 30001);
    if (!speechless()) speech_.fetch(kSoundSpeech, 7028);
    if (gScreenManager) gScreenManager->playMusic(game().passageClass() == 3 ? 13 : 14);
}

// The route sprite goes with the base's sprites; its picture after them.
ShipTravelScreen::~ShipTravelScreen() = default;

// Adds the current speed to the progress and moves on one record for 25 points, acting on the code
// of the record being left. With progress 20 and speed 18 the sum is 38: the step advances and 13
// carries over. As 18 is the top speed, one tick's movement cannot span two records.
void ShipTravelScreen::shipStep() {
    progress_ = static_cast<int16_t>(progress_ + speed_);
    if (progress_ >= 25) {
        // Past the route's end (no code 2, or a saved step beyond it): arrive.
        const uint16_t code = step_ < route_.count() ? currentWord(routeword::kShipCode) : 2;
        progress_ = static_cast<int16_t>(progress_ - 25);
        switch (code) {
        case 1:
            dateOnly_ = 1;
            if (game().supply(8) == 11) queueScreen(ScreenRequest::kPush, 300, 26000);
            ++step_;
            break;
        case 2: {
            // Going back to 0 here means the stores below save a fresh start for the next journey,
            // while arrived_ keeps the full route drawn.
            step_ = 0;
            progress_ = 0;
            dateOnly_ = 1;
            arrived_ = 1;
            const uint16_t chosen = game().passageDestination();
            // A chosen destination of 5000 or 9000 is kept; another value is settled by an even
            // draw between the two.
            const uint16_t place = chosen == 5000 || chosen == 9000 ? chosen : (randomBelow(2) ? 9000 : 5000);
            goToPlace(place);
            break;
        }
        case 31102:
            if (!speechless()) speech_.play();
            [[fallthrough]];
        case 31101:
        case 31103:
            // Set before the push, because the suspend handler reads it to decide whether the
            // walker's cels may go. The step then moves on, so the same scene is not pushed again
            // after the return.
            scenePushed_ = 1;
            dateOnly_ = 1;
            if (gScreenManager) gScreenManager->push(screenKey(1700, code));
            ++step_;
            break;
        default:
            // An ordinary record brings back full simulated days after a stretch that moved just
            // the date.
            scenePushed_ = 0;
            dateOnly_ = 0;
            ++step_;
            break;
        }
        storeLocation();
    }
    storeProgress();
}

// Trouble outweighs rough water when the table row is picked. A halt or an event sets the speed to
// 0, so the ship stays in place while ticks and days go on counting.
void ShipTravelScreen::recomputeSpeed() {
    DailySimulation* d = daily();
    if (d && d->troubleState() != 0) {
        conditionRow_ = 6;
        if (gScreenManager) gScreenManager->playMusic(15);
    } else {
        conditionRow_ = currentWord(routeword::kRough) != 0 ? 3 : 0;
    }
    if (d && (d->halted() != 0 || d->eventToday() != 0)) speed_ = 0;
    else speed_ = kShipSpeeds[std::clamp<int>(conditionRow_ + (d ? d->weather() : 0), 0, 8)];
}

uint32_t ShipTravelScreen::handleEvent(uint32_t event, uint32_t parameter) {
    const uint16_t code = eventCode(event);
    if (code == kEventAlarm && walkAlarm_ >= 0 && eventValue(event) == walkAlarm_) {
        // Sailing comes first, so the stretch kind below is read from the record just reached. The
        // count grows by one per tick here, which makes the exact test for 5 sufficient.
        shipStep();
        finishTravelTick(static_cast<int16_t>(currentWord(routeword::kRough)), false, 0);
        return 1;
    }
    if (code == kEventSuspend) releaseWalkerCels();
    if (code == kEventResume) {
        // The cels must be back before the base handler restarts the walker, and scenePushed_ must
        // still be set for the fetch to happen. Clearing dateOnly_ then returns the voyage to full
        // days.
        refetchWalkerCels(31100);
        scenePushed_ = 0;
        dateOnly_ = 0;
    }
    return TravelScreen::handleEvent(event, parameter);
}

// Picks the animation: an event gives its number plus 6, otherwise trouble counts three and the
// weather is added, so trouble 1 with weather 2 gives 5. While a scene is pushed the weather is
// left out and the event count is untouched.
int16_t ShipTravelScreen::walkerSequence() {
    DailySimulation* d = daily();
    const int16_t h = static_cast<int16_t>(3 * (d ? d->troubleState() : 0));
    if (scenePushed_) return h;
    if (d && d->eventToday() != 0) {
        ++eventTicks_;
        return static_cast<int16_t>(d->eventToday() + 6);
    }
    eventTicks_ = 0;
    return static_cast<int16_t>(h + (d ? d->weather() : 0));
}

void ShipTravelScreen::playDailySounds() {
    DailySimulation* d = daily();
    if (!d) return;
    // eventTicks_ is still 0 when an event begins, because walkerSequence counts it later in the
    // same tick. The sound thus marks the start and is not repeated on the event's following days.
    if (d->eventToday() != 0 && eventTicks_ == 0) seaSound_.play();
    // Calm weather is heard when it has just returned, otherwise on about one day in 11.
    if (d->weather() == 0 && (d->weather() != lastWeather_ || randomBelow(11) < 1)) calmSound_.play();
}

// finishTravelTick holds an event back until this is 0. Speech is counted just in the edition that
// fetched it.
int16_t ShipTravelScreen::countPlayingSounds() {
    return static_cast<int16_t>(seaSound_.playing() + rainSound_.playing() + calmSound_.playing() +
                                (speechless() ? 0 : speech_.playing()));
}

Screen* makeTravelScreen(uint16_t value) {
    switch (value) {
    case 0:
    case 31000: return new ShipTravelScreen(value);
    case 32000:
    case 32001: return new FootTravelScreen(value);
    case 33000:
    case 33001: return new RaftTravelScreen(value);
    // The plain base screen adds no walk alarm, so it shows the panel without travel ticks.
    default: return new TravelScreen(value);
    }
}

}  // namespace trail
