/*
 * Shows a calendar made of two sprites from one picture and writes the date on it. turnPage starts
 * the page animation, tick steps PageSprite through its cels, and the done flag then tells
 * drawDate that the turn is over and the text may be written. Callers can therefore call drawDate
 * repeatedly, and each finished turn is answered once. Without a stage or picture there are no
 * sprites, and turning and drawing leave the screen alone.
 */
#include "trail/game/date_panel.h"

#include <string>

#include "trail/engine/alarmset.h"
#include "trail/engine/celsource.h"
#include "trail/engine/mediaobject.h"
#include "trail/engine/port.h"
#include "trail/engine/screenmanager.h"
#include "trail/engine/soundmanager.h"
#include "trail/engine/stage.h"
#include "trail/game/game_context.h"
#include "trail/game/screen_support.h"

namespace trail {

namespace {

constexpr uint16_t kCalendar = 30200;
constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

int16_t yearCel() { return game().monthsElapsed() > 5 ? 6 : 0; }

}  // namespace

// A turn runs from cel 1 to cel 5 and back to 1, with at least four ticks between changes. The
// signed difference keeps the due test right when the tick counter wraps, and a nonzero hold
// freezes the page.
void PageSprite::tick() {
    if (hold || turning != 1 || static_cast<int32_t>(gameTick() - nextChange) < 0) return;
    if (cel > 4) {
        setImage(1, 0, 0);
        turning = 0;
        done = 1;
    } else {
        setImage(static_cast<int16_t>(cel + 1), 0, 0);
        nextChange = gameTick() + 4;
    }
    dirty = 1;
}

DatePanel::DatePanel(Stage* stage, int16_t x, int16_t y) : x_(x), y_(y) {
    picture_ = acquirePicture(kCalendar);
    if (stage && picture_) {
        base_ = new PageSprite(stage, picture_);
        turning_ = new PageSprite(stage, picture_);
        for (PageSprite* s : {base_, turning_}) {
            s->id = kCalendar;
            s->nextChange = gameTick();
            s->moveTo(x, y);
        }
        base_->setImage(yearCel(), 0, 0);
        turning_->setImage(1, 0, 0);
    }
    sound_ = acquireSound(kSoundEffect, 6233);
}

// The sprites leave the stage before the picture is released, because they draw from its cels.
DatePanel::~DatePanel() {
    if (sound_) releaseCached(sound_);
    Sprite* base = base_;
    Sprite* turning = turning_;
    removeStageSprite(base);
    removeStageSprite(turning);
    if (picture_) releaseCached(picture_);
}

void DatePanel::turnPage() {
    if (base_) base_->setImage(yearCel(), 0, 0);
    if (turning_) {
        turning_->turning = 1;
        turning_->nextChange = gameTick();
    }
    if (sound_ && sound_->state() != kMediaBusy) playSoundEffect(sound_);
}

void DatePanel::drawDate(bool force) {
    if (!turning_ || !base_) return;
    // The text waits for the end of a turn unless forced; clearing done afterwards keeps later
    // calls from writing it again.
    if (!(turning_->done == 1 || force)) return;
    turning_->done = 0;
    if (!gWindowPort) return;
    gWindowPort->selectFont(3);
    gWindowPort->setTextColor(88);
    const DayMonth date = game().getDate();
    const int16_t width = static_cast<int16_t>(base_->bounds.right - base_->bounds.left);
    const std::string month = date.month >= 1 && date.month <= 12 ? kMonths[date.month - 1] : "";
    const std::string day = std::to_string(date.day);
    const Rect monthRect(static_cast<int16_t>(y_ + 31), x_, static_cast<int16_t>(y_ + 47),
                         static_cast<int16_t>(x_ + width));
    const Rect dayRect(static_cast<int16_t>(y_ + 48), x_, static_cast<int16_t>(y_ + 66),
                       static_cast<int16_t>(x_ + width));
    gWindowPort->drawTextInRect(month.c_str(), monthRect, 1, 0);
    gWindowPort->drawTextInRect(day.c_str(), dayRect, 1, 0);
}

void DatePanel::hide() {
    if (base_) base_->hide();
    if (turning_) turning_->hide();
    if (gMainStage && gWindowPort) gMainStage->update(gWindowPort, true);
}

}  // namespace trail
