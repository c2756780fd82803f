/*
 * Runs a place: its number selects a scene record, which names the picture, hot spots and script,
 * and clicks and alarms then drive it. Clicks on hot spots and pending actions meet in
 * performAction, which queues or pushes other screens or starts a wait. A wait lives in the shared
 * word placeWaitDays together with a date panel and two alarms; waitDays opens them, day alarms
 * count down, and closePanel ends them. Replaced scripts stay in retired_ until a later event,
 * since one may still be running. Two derived screens change the click, resume and day handling
 * for places 3000 and 19000.
 */
#include "trail/game/place_screen.h"

#include "trail/engine/alarmset.h"
#include "trail/engine/gameshell.h"
#include "trail/engine/shell.h"
#include "trail/engine/animsprite.h"
#include "trail/engine/celsource.h"
#include "trail/engine/gameshell.h"
#include "trail/engine/mainwindow.h"
#include "trail/engine/resourcefile.h"
#include "trail/engine/screenmanager.h"
#include "trail/engine/stage.h"
#include "trail/game/date_panel.h"
#include "trail/game/game_context.h"
#include "trail/game/journal_store.h"
#include "trail/game/le_bytes.h"
#include "trail/game/screen_support.h"

namespace trail {

namespace {

constexpr uint32_t kJournalButton = 37500;
constexpr uint32_t kMoneyBag = 37501;
// Shared by the ice, break-up and plan sprites, so that mouseMoved can give them all the plain
// cursor.
constexpr uint32_t kDawsonSprite = 19000;

struct PlaceEntry {
    uint16_t place;
    uint16_t region;
    int16_t music;
};
// Searched from the top, so order does not matter. Region and music are independent: 6000 shares
// region 1 with 5000 and 8000 but has music 4 instead of 3. The region also decides which story
// flag an arrival sets.
constexpr PlaceEntry kPlaces[] = {
    {1000, 0, 16},  {2000, 0, 16},  {3000, 0, 16},  {4000, 0, 16},  {5000, 1, 3},   {8000, 1, 3},
    {6000, 1, 4},   {9000, 2, 18},  {12000, 2, 18}, {13000, 2, 18}, {10000, 2, 19}, {14000, 3, 17},
    {15000, 3, 17}, {16000, 4, 20}, {17000, 4, 20}, {11000, 5, 16}, {18000, 5, 16}, {19000, 6, 8},
    {21000, 7, 0},  {23000, 7, 0},  {25000, 7, 0},  {22000, 7, 1},
};

// A field beyond the end reads as 0, so an empty or short record yields zeros instead of an
// out-of-range read.
uint16_t wordAt(std::span<const uint8_t> bytes, size_t offset) {
    return offset + 2 <= bytes.size() ? readLe16(bytes, offset) : 0;
}

GameContext& g() { return game(); }

// Drifting ice at place 19000: moves right a few pixels now and then.
class IceSprite : public Sprite {
public:
    using Sprite::Sprite;
    void tick() override {
        // The signed difference keeps the test right when the tick counter wraps: with due at 5
        // and the tick at 0xFFFFFFFE it is -7, so the sprite still waits.
        if (!active || static_cast<int32_t>(gameTick() - due) < 0) return;
        moveBy(static_cast<int16_t>(randomBelow(6)), 0);
        due = gameTick() + static_cast<uint32_t>(randomBelow(5));
    }
    uint16_t active = 0;
    uint32_t due = 0;
};

// The ice breaking up: cels 0 to 4, one at a time.
class BreakUpSprite : public Sprite {
public:
    using Sprite::Sprite;
    void tick() override {
        // After cel 4 the counter is 5 and the sprite stays on that last cel.
        if (!active || static_cast<int32_t>(gameTick() - due) < 0 || counter > 4) return;
        setImage(static_cast<int16_t>(counter), 0, 0);
        ++counter;
        // The fixed 10 keeps cels from following each other too quickly; the random part makes the
        // pace uneven.
        due = gameTick() + static_cast<uint32_t>(randomBelow(5)) + 10;
    }
    uint16_t active = 0;
    uint16_t counter = 0;
    uint32_t due = 0;
};

}  // namespace

SceneRecord parseScene(std::span<const uint8_t> bytes) {
    return {wordAt(bytes, 0), wordAt(bytes, 2), wordAt(bytes, 4), wordAt(bytes, 6), wordAt(bytes, 8)};
}

std::vector<HotSpot> parseHotSpots(std::span<const uint8_t> bytes) {
    std::vector<HotSpot> spots;
    // The first word is skipped and a record cut short at the end is ignored: a block of 34 bytes
    // gives records at offsets 2 and 18.
    for (size_t at = 2; at + 16 <= bytes.size(); at += 16) {
        HotSpot h;
        // The stored order is left, right, top, bottom, not the usual left, top, right, bottom.
        h.left = static_cast<int16_t>(readLe16(bytes, at));
        h.right = static_cast<int16_t>(readLe16(bytes, at + 2));
        h.top = static_cast<int16_t>(readLe16(bytes, at + 4));
        h.bottom = static_cast<int16_t>(readLe16(bytes, at + 6));
        // A rectangle of four zeros ends the list even if more bytes follow.
        if (h.left == 0 && h.right == 0 && h.top == 0 && h.bottom == 0) break;
        h.action = readActionRecord(bytes, at + 8);
        spots.push_back(h);
    }
    return spots;
}

// For an unknown place both output arguments keep their values, and the constructor relies on this
// for its defaults.
bool placeRegion(uint16_t place, uint16_t& region, int16_t& music) {
    for (const PlaceEntry& e : kPlaces) {
        if (e.place != place) continue;
        region = e.region;
        music = e.music;
        return true;
    }
    return false;
}

int16_t dayAlarmPeriod(int n, uint16_t place) {
    n = std::max(n, 1);
    // The more days to wait, the faster they pass: 7 days give 17 + 30 = 47, or 22 at place 19000.
    // Above 120 days the quotient is 0 and only the fixed part remains. The caller must pass the
    // whole wait, because the period is not recomputed as days go by.
    return static_cast<int16_t>(120 / n + (place == 19000 ? 5 : 30));
}

PlaceScreen::PlaceScreen(uint16_t place) : place_(place) {
    GameContext& game = g();
    // Must come before markPlaceVisited below, or the first arrival could no longer be told from
    // later ones.
    if (place == 21000 && !game.placeVisited(21)) game.setFirstArrivalDate(game.getDate());
    game.setSavedScreenId(200);
    // ChoiceScreen reads this value to decide whether to offer its back sprite.
    game.setSavedScreenValue(place);
    // A place outside the table stays in region 0 with the music it has.
    uint16_t region = 0;
    placeRegion(place, region, music_);
    game.setLocation({200, region, place});

    // With speechless() true, the scene numbered one above the place is preferred if it exists,
    // for instance 5001 for place 5000; otherwise the place's own number is used.
    std::vector<uint8_t> bytes;
    if (gResourceFile) {
        if (speechless() && gResourceFile->exists(makeTag("SCNE"), static_cast<uint16_t>(place + 1)))
            gResourceFile->readAll(makeTag("SCNE"), static_cast<uint16_t>(place + 1), bytes);
        else
            gResourceFile->readAll(makeTag("SCNE"), place, bytes);
    }
    scene_ = parseScene(bytes);
    bytes.clear();
    if (gResourceFile && scene_.hotSpots) gResourceFile->readAll(makeTag("HSPT"), scene_.hotSpots, bytes);
    hotSpots_ = parseHotSpots(bytes);
    // Hot spots that lead to place 12000 or 25000 are collapsed to the point (-1, -1), which takes
    // them out of reach while keeping the list intact.
    if (speechless()) {
        for (HotSpot& h : hotSpots_) {
            if (h.action.code == 1 && h.action.arg == 200 && (h.action.value == 12000 || h.action.value == 25000))
                h.left = h.right = h.top = h.bottom = -1;
        }
    }
    background_ = acquirePicture(scene_.picture);
    if (gMainStage && background_) gMainStage->setBackground(background_);
    if (gMainStage) {
        journalButton_ = new JournalButtonSprite(gMainStage, false);
        moneyBag_ = new MoneyBagSprite(gMainStage);
    }
    // Tested per region, not per place: the first place entered in a region writes the arrival
    // entry and sets the journal button going. The flag is set only at the end of the constructor.
    if (game.storyFlag(region) == 0) {
        if (gJournalStore) gJournalStore->addJournalEntry(JournalStore::kArrival, 0);
        if (journalButton_) journalButton_->startSequence(1, -1);
    }
    const uint16_t scriptId = static_cast<uint16_t>(place == 21000 ? scene_.script + randomBelow(8) : scene_.script);
    // The script is created after the two buttons, so the loop below moves the buttons back to the
    // end of the list, the end that mouseMoved examines first.
    script_ = std::make_unique<SceneScript>(scriptId, this);
    if (gMainStage) {
        for (Sprite* s : {static_cast<Sprite*>(journalButton_), static_cast<Sprite*>(moneyBag_)})
            if (s) gMainStage->sprites->moveAfter(s, gMainStage->sprites->last);
    }
    // The days of travel are charged on the first visit only, so this too has to precede
    // markPlaceVisited.
    if (!game.placeVisited(place / 1000))
        for (int d = 0; d < scene_.days; ++d) game.advanceDate();
    if (gMainStage) keptSprites_ = gMainStage->sprites;
    // A count left in the shared word is taken up again when the place is rebuilt, with a new
    // panel and new alarms.
    if (static_cast<int16_t>(screenWords().placeWaitDays) > 0) waitDays(static_cast<int16_t>(screenWords().placeWaitDays));
    game.markPlaceVisited(place / 1000);
    game.setStoryFlag(region);
    if (gScreenManager && music_ >= 0) gScreenManager->playMusic(music_);
}

PlaceScreen::~PlaceScreen() {
    stopAlarms();
    script_.reset();
    retired_.clear();
    panel_.reset();
    Sprite* button = journalButton_;
    Sprite* bag = moneyBag_;
    removeStageSprite(button);
    removeStageSprite(bag);
    // Cleared only if it is still this screen's picture, as another screen may have set its own.
    // It has to happen before the picture is released.
    if (gMainStage && gMainStage->background == background_) gMainStage->background = nullptr;
    if (background_) releaseCached(background_);
}

void PlaceScreen::stopAlarms() {
    if (gAlarmSet) {
        if (dayAlarm_ >= 0) gAlarmSet->remove(dayAlarm_);
        if (fastAlarm_ >= 0) gAlarmSet->remove(fastAlarm_);
    }
    // Both slots return to -1, so a second call removes nothing.
    dayAlarm_ = fastAlarm_ = -1;
}

void PlaceScreen::disposeRetired() { retired_.clear(); }

void PlaceScreen::restartScript() {
    // The old script is retired, not destroyed, because it may be the one asking for the restart.
    // The new one starts paused until a resume event lets it go.
    if (script_) retired_.push_back(std::move(script_));
    script_ = std::make_unique<SceneScript>(scene_.script, this);
    script_->pause(true);
}

// Only one action is held, so a second call before it runs replaces the first. It runs at the end
// of the next event that reaches PlaceScreen::handleEvent; events that a derived screen finishes
// itself do not trigger it.
void PlaceScreen::setPendingAction(const ActionRecord& action) {
    pendingAction_ = action;
    pending_ = true;
}

void PlaceScreen::waitDays(int n) {
    n = std::max(n, 1);
    screenWords().placeWaitDays = static_cast<uint16_t>(n);
    // With a panel already open only the count changes; the alarms keep the period chosen when the
    // wait began.
    if (panel_) return;
    if (gMainStage) {
        // While covered, the panel belongs to the place's own sprite list.
        LinkedList* current = gMainStage->sprites;
        if (covered && keptSprites_) gMainStage->sprites = keptSprites_;
        panel_ = std::make_unique<DatePanel>(gMainStage, 250, 140);
        // The list in use is put back at once, so the covering screen goes on with its own
        // sprites.
        gMainStage->sprites = current;
    } else {
        panel_ = std::make_unique<DatePanel>(nullptr, 250, 140);
    }
    if (gAlarmSet) {
        dayAlarm_ = gAlarmSet->add(dayAlarmPeriod(n, place_));
        // The day alarm turns pages; this quicker one only redraws the date in between.
        fastAlarm_ = gAlarmSet->add(2);
    }
}

void PlaceScreen::advanceOneDay() {
    // The page is turned while the game still has the old date; advanceDate follows.
    if (panel_) panel_->turnPage();
    // Each day waited at place 11000 costs 12 of supply 2.
    if (place_ == 11000) g().changeSupply(2, -12);
    g().advanceDate();
    screenWords().placeWaitDays = static_cast<uint16_t>(static_cast<int16_t>(screenWords().placeWaitDays) - 1);
}

void PlaceScreen::closePanel() {
    stopAlarms();
    if (panel_) panel_->hide();
    panel_.reset();
}

void PlaceScreen::passDay() {
    if (panel_) panel_->drawDate(false);
    if (!panel_) return;
    // The count reaches 0 one alarm before the panel closes: a wait of 3 days turns pages on three
    // alarms and the fourth falls through to the closing below.
    if (static_cast<int16_t>(screenWords().placeWaitDays) > 0) {
        panel_->drawDate(false);
        advanceOneDay();
        return;
    }
    closePanel();
    // What follows a finished wait depends on the place; places not listed just become clickable
    // again.
    if (place_ == 4000) {
        g().setResting(0);
        queueScreen(1, 400, 31000);
    } else if (place_ == 11000) {
        if (gScreenManager) gScreenManager->push(screenKey(300, 18100));
    } else if (place_ == 14000) {
        queueScreen(1, 1300, 0);
    }
}

// Returns 1 for code 460 only; the other codes, unknown ones included, return 0. Some codes push a
// screen at once, others go through queueScreen or queueAction.
uint32_t PlaceScreen::performAction(const ActionRecord& a) {
    GameContext& game = g();
    switch (a.code) {
    case 1:
    case 2:
    case 3: queueAction(a); break;
    case 290: queueScreen(1, 500, 0); break;
    case 320:
        // An argument of 0 means no wait here, whereas waitDays would raise it to 1 day.
        if (a.arg == 0) break;
        waitDays(a.arg);
        // The runner may be the caller (a sprite's action): it goes at the next event.
        if (script_) {
            script_->pause(true);
            retired_.push_back(std::move(script_));
        }
        shell().invalidateWindow();
        break;
    case 325: {
        uint16_t conversation;
        // With none of supply 5 the conversation is picked at random; otherwise the passage
        // destination settles it.
        if (game.supply(5) < 1) conversation = randomBelow(2) == 1 ? 4300 : 4400;
        else conversation = game.passageDestination() == 5000 ? 4300 : 4400;
        if (gScreenManager) gScreenManager->push(screenKey(300, conversation));
        break;
    }
    case 330: {
        game.setResting(0);
        static constexpr uint16_t kRemarks[4] = {158, 558, 358, 758};
        const int16_t partner = game.partner();
        // The range test guards the table index: partner 3 reads entry 2, which is 358.
        if (partner >= 1 && partner <= 4 && gScreenManager) gScreenManager->push(screenKey(300, kRemarks[partner - 1]));
        break;
    }
    case 410: waitDays(game.arrangementIndex()); break;
    case 420:
        if (gMainStage) {
            // Starts sequence 2 on the first sprite with this number and stops. The list holds
            // other kinds of sprite too, for which the cast gives null.
            for (ListNode* n = gMainStage->sprites->first; n; n = n->next) {
                auto* s = dynamic_cast<ScriptSprite*>(static_cast<Sprite*>(n));
                if (s && s->sprtId == 10103) {
                    s->startSequence(2, -1);
                    break;
                }
            }
        }
        break;
    case 460:
        if (gScreenManager) {
            // Without supply 6 a conversation replaces the choice screen.
            if (game.supply(6) < 1) gScreenManager->push(screenKey(300, 19750));
            else gScreenManager->push(screenKey(2200, 0));
        }
        return 1;
    default: break;
    }
    return 0;
}

// A sprite under the pointer takes the click even if it has nothing to do, so hot spots behind it
// do not react. Among overlapping hot spots the first in the list wins. With skipChoicePlan set, a
// 460 hot spot still uses up the click but its action is not performed.
void PlaceScreen::clickAt(int16_t x, int16_t y, bool skipChoicePlan) {
    Sprite* sprite = gMainStage ? gMainStage->spriteAt(Point(x, y)) : nullptr;
    if (sprite) {
        if (sprite->id == kJournalButton || sprite->id == kMoneyBag) queueScreen(1, 500, 0);
        else if (auto* scripted = dynamic_cast<ScriptSprite*>(sprite); scripted && sprite->id == ScriptSprite::kId)
            scripted->click();
        return;
    }
    for (const HotSpot& h : hotSpots_) {
        if (!h.contains(x, y)) continue;
        if (!(skipChoicePlan && h.action.code == 460)) performAction(h.action);
        return;
    }
}

uint32_t PlaceScreen::baseEvent(uint32_t event, uint32_t parameter) {
    // Runs before the event is handled, when a script retired during an earlier event has had time
    // to return.
    disposeRetired();
    switch (eventCode(event)) {
    case kEventMouseDown:
        // Clicks are swallowed during a wait, so nothing can be started while days pass.
        if (screenWords().placeWaitDays != 0) return 1;
        clickAt(static_cast<int16_t>(eventValue(event)), static_cast<int16_t>(parameter), false);
        return 1;
    case kEventPaint: paintScreen(*this, true); return 1;
    case kEventAlarm: {
        // Days pass only while the place is on top; under another screen its alarms are ignored
        // and the count stands still.
        if (!isTopScreen(this)) return 1;
        const int16_t slot = static_cast<int16_t>(eventValue(event));
        if (slot == dayAlarm_ && dayAlarm_ >= 0) passDay();
        else if (slot == fastAlarm_ && fastAlarm_ >= 0 && panel_) panel_->drawDate(false);
        return 1;
    }
    case kEventSuspend:
        // Remembers the place's own list, since an overlay switches the stage to another one;
        // resume puts this list back.
        if (gMainStage) keptSprites_ = gMainStage->sprites;
        if (script_) script_->pause(true);
        if (panel_ && panel_->turning()) panel_->turning()->hold = 1;
        if (journalButton_) journalButton_->hold = 1;
        if (moneyBag_) moneyBag_->hold = 1;
        return 1;
    case kEventResume:
        if (gMainStage && keptSprites_) {
            gMainStage->sprites = keptSprites_;
            if (background_) gMainStage->setBackground(background_);
        }
        if (script_) script_->pause(false);
        if (panel_ && panel_->turning()) panel_->turning()->hold = 0;
        if (journalButton_) journalButton_->hold = 0;
        if (moneyBag_) moneyBag_->hold = 0;
        if (gScreenManager && music_ >= 0) gScreenManager->playMusic(music_);
        return 1;
    default: return 0;
    }
}

uint32_t PlaceScreen::handleEvent(uint32_t event, uint32_t parameter) {
    const uint32_t handled = baseEvent(event, parameter);
    if (pending_) {
        // Cleared before the action runs, so that an action which sets a new pending one does not
        // lose it. The return value remains that of the event.
        pending_ = false;
        performAction(pendingAction_);
    }
    return handled;
}

void PlaceScreen::draw() {
    if ((static_cast<int16_t>(screenWords().placeWaitDays) > 0 || panel_) && panel_) panel_->drawDate(true);
}

void PlaceScreen::mouseMoved(Point point) {
    if (!isTopScreen(this)) return shell().setCursor(0);
    // A running wait outranks sprites and hot spots, matching the clicks being ignored then.
    if (static_cast<int16_t>(screenWords().placeWaitDays) > 0) return shell().setCursor(1004);
    if (point.h < 0 || point.h > 600 || point.v < 0 || point.v > 600) return shell().setCursor(0);
    if (gMainStage) {
        // Walks from the end of the list so the last sprite wins. Unlike clickAt, a sprite of no
        // known kind does not end the search, and the hot spots are still tried.
        for (ListNode* n = gMainStage->sprites->last; n; n = n->prev) {
            auto* s = static_cast<Sprite*>(n);
            if (!s->visible || !s->hitTest(point)) continue;
            if (s->id == kJournalButton || s->id == kMoneyBag) return shell().setCursor(1002);
            if (s->id == kDawsonSprite) return shell().setCursor(0);
            if (auto* scripted = dynamic_cast<ScriptSprite*>(s); scripted && s->id == ScriptSprite::kId) {
                const uint16_t code = scripted->script.click.code;
                return shell().setCursor(code == 290 ? 1002 : code != 0 ? 1003 : 0);
            }
        }
    }
    for (const HotSpot& h : hotSpots_) {
        if (!h.contains(point.h, point.v)) continue;
        const ActionRecord& a = h.action;
        // The cursor depends on the first hot spot under the pointer: certain actions get their
        // own, the others 1000.
        if (a.code == 1 && (a.arg == 200 || a.arg == 400 || a.arg == 600)) return shell().setCursor(1001);
        if (a.code == 2 && a.arg == 500) return shell().setCursor(1002);
        if (a.code == 325 && g().supply(5) != 0) return shell().setCursor(1001);
        if (a.code == 330) return shell().setCursor(1001);
        return shell().setCursor(1000);
    }
    shell().setCursor(0);
}

// Remembers whether supply 5 was empty on arrival, so that a later resume can tell that some has
// been obtained.
PlaceScreen3000::PlaceScreen3000(uint16_t place) : PlaceScreen(place), hadNoTickets_(g().supply(5) == 0 ? 1 : 0) {}

uint32_t PlaceScreen3000::handleEvent(uint32_t event, uint32_t parameter) {
    // Clicks are handled here without the base test of placeWaitDays, so they also work during a
    // wait.
    if (eventCode(event) == kEventMouseDown) {
        disposeRetired();
        clickAt(static_cast<int16_t>(eventValue(event)), static_cast<int16_t>(parameter), false);
        return 1;
    }
    if (eventCode(event) == kEventResume && g().supply(5) >= 1 && hadNoTickets_ && gMainStage && keptSprites_) {
        // The base has not yet put the place's list back on the stage, so the search goes through
        // keptSprites_.
        for (ListNode* n = keptSprites_->first; n; n = n->next) {
            auto* s = dynamic_cast<ScriptSprite*>(static_cast<Sprite*>(n));
            if (s && (s->sprtId == 3001 || s->sprtId == 3002)) {
                s->startSequence(2, -1);
                // Set after startSequence and before animate; clearing the flag below makes the
                // whole step happen once.
                s->due = gameTick() + 1000;
                s->animate();
                break;
            }
        }
        hadNoTickets_ = 0;
    }
    return PlaceScreen::handleEvent(event, parameter);
}

DawsonPlaceScreen::DawsonPlaceScreen(uint16_t place) : PlaceScreen(place) {
    GameContext& game = g();
    const int d = game.daysUntilMay29();
    if (!speechless() && gMainStage) {
        iceCels_ = acquirePicture(19400);
        static constexpr int16_t kIce[4][3] = {{0, 290, 130}, {1, 370, 145}, {2, 480, 135}, {0, 380, 160}};
        for (int i = 0; i < 4 && iceCels_; ++i) {
            ice_[i] = new IceSprite(gMainStage, iceCels_);
            ice_[i]->setImage(kIce[i][0], 0, 0);
            ice_[i]->moveTo(kIce[i][1], kIce[i][2]);
            ice_[i]->id = kDawsonSprite;
        }
        breakCels_ = acquirePicture(19500);
        if (breakCels_) {
            breakUp_ = new BreakUpSprite(gMainStage, breakCels_);
            breakUp_->moveTo(334, 198);
            breakUp_->id = kDawsonSprite;
            // Puts the break-up sprite at the front of the list, behind the drifting ice.
            gMainStage->sprites->moveBefore(breakUp_, gMainStage->sprites->first);
        }
    }
    // A stored choice means the player is back with a plan: either the date has been reached and
    // the talk is queued, or the remaining days are waited out. Otherwise this is the arrival that
    // gets dated and rated.
    if (game.threeWayChoice() > 0) {
        if (d < 1) {
            screenWords().dawsonState = 2;
            queueScreen(2, 300, 19700);
        } else {
            screenWords().dawsonState = 1;
            // With 10 days or fewer left, the day handler's threshold is already passed, so both
            // animations start at once.
            if (d <= 10) activate(true, true);
            waitDays(d);
        }
        showPlan();
    } else {
        screenWords().dawsonState = 0;
        game.setDawsonArrivalDate(game.getDate());
        // The more days remain, the lower the number: 170 gives 1, 150 gives 2 and 140 gives 3.
        game.setDawsonRating(d >= 164 ? 1 : d >= 149 ? 2 : 3);
    }
}

DawsonPlaceScreen::~DawsonPlaceScreen() {
    // These sprites go before the cels they draw from are released, and before the base destructor
    // runs.
    for (Sprite*& s : ice_) removeStageSprite(s);
    removeStageSprite(breakUp_);
    removeStageSprite(plan_);
    for (CelSource* p : {iceCels_, breakCels_, planPicture_})
        if (p) releaseCached(p);
    screenWords().dawsonState = 0;
}

// Only switches animations on; the sprites then move in their own ticks. Repeated calls change
// nothing, so the day handler can call it on each alarm.
void DawsonPlaceScreen::activate(bool ice, bool breakUp) {
    if (speechless()) return;
    if (ice)
        for (Sprite* s : ice_)
            if (auto* i = dynamic_cast<IceSprite*>(s)) i->active = 1;
    if (breakUp)
        if (auto* b = dynamic_cast<BreakUpSprite*>(breakUp_)) b->active = 1;
}

void DawsonPlaceScreen::showPlan() {
    const uint16_t choice = g().threeWayChoice();
    // An existing plan sprite ends the call, so repeated calls add no second one.
    if (choice < 1 || plan_ || !gMainStage) return;
    planPicture_ = acquirePicture(19510);
    if (!planPicture_) return;
    static constexpr int16_t kPlans[3][3] = {{0, 490, 190}, {1, 495, 200}, {2, 500, 208}};
    // Choices 1 to 3 map to rows 0 to 2, and a larger number uses the last row. Choice 2 shows cel
    // 1 at (495, 200).
    const auto& p = kPlans[std::min<int>(choice, 3) - 1];
    plan_ = new Sprite(gMainStage, planPicture_);
    plan_->setImage(p[0], 0, 0);
    plan_->moveTo(p[1], p[2]);
    plan_->id = kDawsonSprite;
}

uint32_t DawsonPlaceScreen::handleEvent(uint32_t event, uint32_t parameter) {
    ScreenWords& words = screenWords();
    if (eventCode(event) == kEventMouseDown) {
        disposeRetired();
        if (words.placeWaitDays != 0) return 1;
        const int16_t x = static_cast<int16_t>(eventValue(event)), y = static_cast<int16_t>(parameter);
        Sprite* sprite = gMainStage ? gMainStage->spriteAt(Point(x, y)) : nullptr;
        // The plan sprite advances the story by state: the first click shows the talk and moves
        // state 1 to 2, the next one queues screen 400.
        if (sprite && sprite == plan_) {
            if (words.dawsonState == 1) {
                words.dawsonState = 2;
                if (gScreenManager) gScreenManager->push(screenKey(300, 19700));
            } else if (words.dawsonState == 2) {
                queueScreen(1, 400, 33000);
            }
            return 1;
        }
        // Once a choice is stored, the hot spot that opens the choice screen no longer acts.
        clickAt(x, y, g().threeWayChoice() >= 1);
        return 1;
    }
    if (eventCode(event) == kEventAlarm && isTopScreen(this) && panel_) {
        const int16_t slot = static_cast<int16_t>(eventValue(event));
        // Both alarms redraw the date; only the day alarm goes on to count.
        panel_->drawDate(false);
        if (slot != dayAlarm_) return 1;
        const int16_t wait = static_cast<int16_t>(words.placeWaitDays);
        // From 12 days, the alarms at 12 and 11 only turn pages, the one at 10 shows the plan and
        // starts the break-up, those from 9 to 1 also set the ice drifting in state 1, and the one
        // at 0 closes the panel.
        if (wait > 10) {
            advanceOneDay();
        } else if (wait == 10) {
            showPlan();
            advanceOneDay();
            activate(false, true);
        } else if (wait >= 1) {
            activate(false, true);
            showPlan();
            if (words.dawsonState == 1) activate(true, false);
            advanceOneDay();
        } else {
            activate(true, true);
            showPlan();
            closePanel();
            if (words.dawsonState == 1) {
                // The state moves on before the talk is pushed, so a later click on the plan leads
                // to screen 400 and not to the talk again.
                words.dawsonState = 2;
                if (gScreenManager) gScreenManager->push(screenKey(300, 19700));
            } else if (words.dawsonState == 2) {
                queueScreen(1, 400, 33000);
            }
        }
        return 1;
    }
    return PlaceScreen::handleEvent(event, parameter);
}

void DawsonPlaceScreen::draw() {
    // Passes false where the base draw passes true; nothing is drawn without a panel.
    if ((static_cast<int16_t>(screenWords().placeWaitDays) > 0 || panel_) && panel_) panel_->drawDate(false);
}

}  // namespace trail
