/*
 * Runs a throwing game with two rows of targets that cross the screen in opposite directions. A
 * click starts the ball, its ticks carry it to the clicked point, and landing marks the targets it
 * touches and reports them to the screen for scoring. A spawn alarm brings in new targets, guided
 * by the counts that the targets themselves raise when made and lower when they leave. After the
 * last ball lands, two further alarms run one after the other before the next screen is queued.
 */
#include "trail/game/gallery_screen.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "trail/engine/alarmset.h"
#include "trail/engine/celsource.h"
#include "trail/engine/mainwindow.h"
#include "trail/engine/mediaobject.h"
#include "trail/engine/port.h"
#include "trail/engine/screenmanager.h"
#include "trail/engine/shell.h"
#include "trail/engine/soundmanager.h"
#include "trail/engine/stage.h"

namespace trail {

namespace {

constexpr uint16_t kBackground = 38000, kCels = 38001;
constexpr int16_t kUpperRow = 163, kLowerRow = 238;
constexpr int16_t kFirstHitCel = 22, kLastHitCel = 24, kBallCel = 25;
constexpr int16_t kBallX = 300, kBallY = 370;
constexpr int kFullRow = 4;

// The signed difference stays right when the tick counter wraps, as long as the two times lie less
// than half its range apart.
bool isDue(uint32_t when) { return static_cast<int32_t>(gameTick() - when) >= 0; }

}  // namespace

// --- Targets --------------------------------------------------------------------

GalleryTarget::GalleryTarget(Stage* stage, CelSource* cels, GalleryScreen* gallery, uint16_t dir, int16_t x)
    : Sprite(stage, cels), direction(dir), gallery_(gallery) {
    id = kId;
    const auto look = static_cast<int16_t>(randomBelow(22));
    // The look is both the cel and the value: cels 0 to 5 earn 25, 6 to 12 earn 50 and 13 to 21
    // earn 100.
    points = look <= 5 ? 25 : look <= 12 ? 50 : 100;
    moveTo(x, dir == 1 ? kUpperRow : kLowerRow);
    showAnchored(look);
    stepDelay = static_cast<int16_t>(2 + randomBelow(5));
    due = gameTick();
    if (gallery_) ++(dir == 1 ? gallery_->movingRight_ : gallery_->movingLeft_);
}

// Anchoring each cel at the middle of its lower edge keeps looks of different sizes standing on
// the same row.
void GalleryTarget::showAnchored(int16_t c) {
    const Point size = celSource ? celSource->celSize(c) : Point();
    setImage(c, static_cast<int16_t>(size.h / 2), size.v);
}

void GalleryTarget::tick() {
    if (!isDue(due)) return;
    if (state & kMoving) {
        const bool right = direction == 1;
        if (right ? bounds.left > 565 : bounds.right < 35) {
            state = static_cast<uint16_t>(state & ~kMoving);
            hide();
            dispose(false);
            if (gallery_) --(right ? gallery_->movingRight_ : gallery_->movingLeft_);
        } else {
            moveBy(right ? 10 : -10, 0);
        }
    }
    // A hit target keeps moving while cels 22 to 24 play; it then stays on cel 24 and is marked as
    // already hit.
    if (state & kHitRunning) {
        if (cel < kLastHitCel) {
            showAnchored(static_cast<int16_t>(cel + 1));
            stepDelay = 6;
        } else {
            stepDelay = static_cast<int16_t>(2 + randomBelow(5));
            state = static_cast<uint16_t>((state & ~kHitRunning) | kAlreadyHit);
        }
    }
    due = gameTick() + static_cast<uint32_t>(stepDelay);
}

void GalleryTarget::startHit() {
    state |= kHitRunning;
    showAnchored(kFirstHitCel);
}

// --- The ball ---------------------------------------------------------------------

GalleryBall::GalleryBall(Stage* stage, CelSource* cels, GalleryScreen* gallery) : Sprite(stage, cels), gallery_(gallery) {
    id = kId;
    setImage(kBallCel, 2, 2);
    moveTo(kBallX, kBallY);
}

// The longer axis sets the number of steps, about 30 pixels each, and at least one so that the
// division holds. A click at (420, 130) is 120 right of and 240 above the ball's start: 8 steps of
// 15 and -30 pixels, kept in 16.16 fixed point.
void GalleryBall::throwAt(int16_t x, int16_t y) {
    const int dx = x - kBallX, dy = y - kBallY;
    const int c = std::abs(dx) > std::abs(dy) ? dx : dy;
    const int steps = std::max(1, std::abs(c) / 30);
    fixedX = static_cast<int32_t>(position.h) * 65536;
    fixedY = static_cast<int32_t>(position.v) * 65536;
    stepX = dx * 65536 / steps;
    stepY = dy * 65536 / steps;
    stepsLeft = static_cast<int16_t>(steps);
    flying = 1;
    show();
}

void GalleryBall::tick() {
    if (!flying) {
        if (visible) hide();
        return;
    }
    if (stepsLeft > 0) {
        --stepsLeft;
        fixedX += stepX;
        fixedY += stepY;
        // Adding half a unit rounds to the nearest pixel; the fractions stay in fixedX and fixedY,
        // so rounding errors do not add up.
        const auto h = static_cast<int16_t>((fixedX + 0x8000) >> 16);
        const auto v = static_cast<int16_t>((fixedY + 0x8000) >> 16);
        moveBy(static_cast<int16_t>(h - position.h), static_cast<int16_t>(v - position.v));
        return;
    }
    // Reached one tick after the last step, so the ball is at the clicked point when hits are
    // tested.
    land();
}

void GalleryBall::land() {
    if (stage && stage->sprites) {
        // The search goes on after a hit, so one ball can score on several overlapping targets.
        for (ListNode* n = stage->sprites->first; n; n = n->next) {
            auto* target = dynamic_cast<GalleryTarget*>(static_cast<Sprite*>(n));
            if (!target || target->id != GalleryTarget::kId || !target->hittable() || !intersects(*target)) continue;
            target->startHit();
            if (gallery_) gallery_->scoreHit(*target);
        }
    }
    moveTo(kBallX, kBallY);
    hide();
    flying = 0;
    if (gallery_) gallery_->ballLanded();
}

// --- The screen -----------------------------------------------------------------------

GalleryScreen::GalleryScreen(uint16_t) {
    if (gScreenManager) gScreenManager->playMusic(-1);
    if (gMainStage) {
        keptBackground_ = gMainStage->background;
        gMainStage->pushLayer();
    }
    background_ = acquirePicture(kBackground);
    if (gMainStage && background_) gMainStage->setBackground(background_);
    shotsRect_ = Rect(368, 203, 385, 264);
    scoreRect_ = Rect(368, 329, 385, 399);
    cels_ = acquirePicture(kCels);
    if (gMainStage && cels_) {
        // Each row starts with four targets 135 pixels apart, which fills it to kFullRow; no
        // pointer is kept here, since the stage holds them.
        for (int16_t x : {0, 135, 270, 405}) new GalleryTarget(gMainStage, cels_, this, 1, x);
        for (int16_t x : {600, 465, 330, 195}) new GalleryTarget(gMainStage, cels_, this, 0, x);
        for (int i = 0; i < 2; ++i) {
            curtains_[i] = new Sprite(gMainStage, cels_);
            curtains_[i]->setImage(static_cast<int16_t>(26 + i), 0, 0);
            curtains_[i]->moveTo(i == 0 ? 0 : 555, 106);
        }
        ball_ = new GalleryBall(gMainStage, cels_, this);
    }
    throwSound_ = acquireSound(kSoundEffect, 38003);
    hitSound_ = acquireSound(kSoundEffect, 38002);
    bigHitSound_ = acquireSound(kSoundEffect, 38004);
    if (gAlarmSet) spawnAlarm_ = gAlarmSet->add(5);
}

GalleryScreen::~GalleryScreen() {
    // The alarms go first; then the sprites leave the stage before the cels they draw from are
    // released.
    freeAlarm(spawnAlarm_);
    freeAlarm(endAlarm_);
    freeAlarm(closeAlarm_);
    if (gMainStage) {
        gMainStage->removeAll();
        gMainStage->popLayer();
        // Restored only if this screen's background is still the one set, so that a later one is
        // not overwritten.
        if (gMainStage->background == background_) gMainStage->background = keptBackground_;
    }
    if (background_) releaseCached(background_);
    if (cels_) releaseCached(cels_);
    for (MediaObject* sound : {throwSound_, hitSound_, bigHitSound_})
        if (sound) releaseCached(sound);
}

void GalleryScreen::freeAlarm(int16_t& slot) {
    if (slot >= 0 && gAlarmSet) gAlarmSet->remove(slot);
    slot = -1;
}

void GalleryScreen::spawn() {
    if (!gMainStage || !cels_) return;
    // The left-moving row is filled first; with both rows at four, nothing is added.
    if (movingLeft_ >= kFullRow) {
        if (movingRight_ < kFullRow) new GalleryTarget(gMainStage, cels_, this, 1, 0);
    } else {
        new GalleryTarget(gMainStage, cels_, this, 0, 600);
    }
    // The curtains stay in front of the new targets, and are drawn again
    // over the one that comes in under them.
    for (Sprite* curtain : curtains_) {
        if (!curtain || !gMainStage->sprites) continue;
        gMainStage->sprites->moveAfter(curtain, gMainStage->sprites->last);
        curtain->dirty = 1;
    }
}

void GalleryScreen::scoreHit(GalleryTarget& target) {
    score_ = static_cast<int16_t>(score_ + target.points);
    playSoundEffect(target.points == 100 ? bigHitSound_ : hitSound_);
    if (gMainWindow) gMainWindow->invalidate(&scoreRect_);
}

void GalleryScreen::ballLanded() {
    // The end starts once: the throws must be used up, and neither closing alarm may be running
    // already.
    if (throwsLeft_ <= 0 && endAlarm_ < 0 && closeAlarm_ < 0 && gAlarmSet) endAlarm_ = gAlarmSet->add(10);
}

uint32_t GalleryScreen::handleEvent(uint32_t event, uint32_t parameter) {
    switch (eventCode(event)) {
    case kEventMouseDown: {
        const auto x = static_cast<int16_t>(eventValue(event));
        const auto y = static_cast<int16_t>(parameter);
        // Clicks at y 360 or further down, during a flight or without throws left are swallowed
        // without effect.
        if (y >= 360 || !ball_ || ball_->flying || throwsLeft_ <= 0) return 1;
        playSoundEffect(throwSound_);
        ball_->throwAt(x, y);
        // Counted at the throw, while ballLanded waits for the landing, so the last ball can still
        // score.
        --throwsLeft_;
        if (gMainWindow) gMainWindow->invalidate(&shotsRect_);
        return 1;
    }
    case kEventPaint: paintScreen(*this, true); return 1;
    case kEventAlarm: {
        const auto slot = static_cast<int16_t>(eventValue(event));
        if (slot == spawnAlarm_) {
            spawn();
        } else if (slot == endAlarm_) {
            // A last second for the hit to be seen and heard, on an alarm of
            // its own so that the window and the sound go on meanwhile.
            freeAlarm(endAlarm_);
            if (gAlarmSet) closeAlarm_ = gAlarmSet->add(60);
        } else if (slot == closeAlarm_) {
            freeAlarm(closeAlarm_);
            // Exactly 1000 points lead to 5830; any other score, higher or lower, leads to 5860.
            queueScreen(5, 300, score_ == 1000 ? 5830 : 5860);
        }
        return 1;
    }
    case kEventSuspend: kept_.keep(); return 1;
    case kEventResume: kept_.restore(); return 1;
    default: return 0;
    }
}

void GalleryScreen::draw() {
    if (!gWindowPort) return;
    gWindowPort->selectFont(3);
    gWindowPort->setTextColor(88);
    gWindowPort->drawTextInRect(std::to_string(throwsLeft_).c_str(), shotsRect_, 1, 0);
    gWindowPort->drawTextInRect(std::to_string(score_).c_str(), scoreRect_, 1, 0);
}

void GalleryScreen::mouseMoved(Point point) {
    // The edges at 600 and 400 still count as inside.
    const bool inside = point.h >= 0 && point.h <= 600 && point.v >= 0 && point.v <= 400;
    shell().setCursor(inside ? 1005 : 0);
}

}  // namespace trail
