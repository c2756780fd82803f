/*
 * Puts a picture in a sprite layer of its own over the current screen and takes it down again. The
 * base constructor pushes the layer before it creates a sprite, and the base destructor pops it
 * last, so sprites that derived screens add live and die inside that layer. Events enter through
 * handleEvent, which closes the screen on a click and hands alarm slots to onAlarm. The derived
 * screens add a blinking marker, two lines of text, or a three-way choice that replaces the
 * click-to-close rule and writes its result to the game context.
 */
#include "trail/game/picture_screens.h"

#include "trail/engine/alarmset.h"
#include "trail/engine/gameshell.h"
#include "trail/engine/shell.h"
#include "trail/engine/celsource.h"
#include "trail/engine/mediaobject.h"
#include "trail/engine/port.h"
#include "trail/engine/screenmanager.h"
#include "trail/engine/soundmanager.h"
#include "trail/engine/stage.h"
#include "trail/engine/stringlist.h"
#include "trail/game/game_context.h"
#include "trail/game/journal_screen.h"
#include "trail/game/place_screen.h"
#include "trail/game/screen_support.h"

namespace trail {

// Visibility changes in two steps: other code sets visibleState and changePending, and the next
// tick applies them once. Without the pending flag a new visibleState has no effect.
void PictureSprite::tick() {
    if (!changePending) return;
    changePending = 0;
    if (visibleState == 1) show();
    else hide();
}

PictureScreen::PictureScreen(uint16_t picture) {
    // The layer must exist before the sprite is created, or the sprite would join the list of the
    // screen beneath.
    if (gMainStage) gMainStage->pushLayer();
    picture_ = acquirePicture(picture);
    if (gMainStage && picture_) {
        sprite_ = new PictureSprite(gMainStage, picture_);
        const Point size = picture_->celSize(0);
        // Centres the picture in a 600 by 400 area: one of 400 by 300 goes to (100, 50).
        sprite_->moveTo(static_cast<int16_t>((600 - size.h) / 2), static_cast<int16_t>((400 - size.v) / 2));
    }
    if ((picture >= 12001 && picture <= 12015) || (picture >= 25001 && picture <= 25014)) {
        sound_ = acquireSound(kSoundEffect, 7002);
        playSoundEffect(sound_);
    }
}

// Derived destructors have already run here, so their sprites are gone before the layer is popped.
// The picture is released only after the sprite that shows it.
PictureScreen::~PictureScreen() {
    if (sound_) releaseCached(sound_);
    Sprite* sprite = sprite_;
    removeStageSprite(sprite);
    if (picture_) releaseCached(picture_);
    if (gMainStage) gMainStage->popLayer();
}

uint32_t PictureScreen::handleEvent(uint32_t event, uint32_t) {
    switch (eventCode(event)) {
    case kEventMouseDown:
        if (gScreenManager) gScreenManager->queuePop();
        return 1;
    case kEventPaint: paintScreen(*this, true); return 1;
    case kEventAlarm: onAlarm(static_cast<int16_t>(eventValue(event))); return 1;
    case kEventSuspend:
        kept_.keep();
        return 1;
    case kEventResume:
        kept_.restore();
        return 1;
    default: return 0;
    }
}

void PictureScreen::draw() {
    // Painting is passed down, and a plain picture screen beneath passes it on again, until a
    // screen with its own draw is reached.
    if (Screen* below = gScreenManager ? gScreenManager->screenBelow(this) : nullptr) below->draw();
}

ProgressMapScreen::ProgressMapScreen(uint16_t picture) : PictureScreen(picture) {
    markerPicture_ = acquirePicture(37020);
    if (gMainStage && markerPicture_ && sprite_) {
        marker_ = new PictureSprite(gMainStage, markerPicture_);
        marker_->setImage(0, 16, 16);
        // The offset is relative to the picture's top left corner, so the marker follows the
        // centring done by the base constructor.
        const Point at = progressMarkerOffset(game());
        marker_->moveTo(static_cast<int16_t>(sprite_->bounds.left + at.h),
                        static_cast<int16_t>(sprite_->bounds.top + at.v));
        marker_->changePending = 1;
    }
    if (gAlarmSet) blink_ = gAlarmSet->add(30);
}

ProgressMapScreen::~ProgressMapScreen() {
    // The alarm goes first, and only if one was added; slot 0 counts as valid, hence the test
    // against -1.
    if (gAlarmSet && blink_ >= 0) gAlarmSet->remove(blink_);
    Sprite* marker = marker_;
    if (marker_) marker_->visibleState = 0;
    removeStageSprite(marker);
    if (markerPicture_) releaseCached(markerPicture_);
}

void ProgressMapScreen::onAlarm(int16_t slot) {
    // Alarms of the screens beneath reach the top screen too: only its own blinks.
    if (slot != blink_ || !marker_) return;
    marker_->changePending = 1;
    // Each alarm flips the state once, so a full blink, off and on again, takes two alarm periods.
    marker_->visibleState = marker_->visibleState ? 0 : 1;
}

Screen1800::Screen1800(uint16_t value) : PictureScreen(10) {
    if (sprite_) {
        first_ = sprite_->bounds;
        first_.top = static_cast<int16_t>(first_.top + 80);
        // The second line starts 30 below the first, 110 below the picture's top; both rectangles
        // keep the picture's other three edges.
        second_ = first_;
        second_.top = static_cast<int16_t>(second_.top + 30);
    }
    char text[256] = {};
    // Each value owns a pair of neighbouring strings: value 3 reads strings 6 and 7. Each text is
    // cut to 63 characters.
    loadString(text, sizeof text, 1800, 2 * value);
    texts_[0] = std::string(text).substr(0, 63);
    loadString(text, sizeof text, 1800, 2 * value + 1);
    texts_[1] = std::string(text).substr(0, 63);
}

void Screen1800::draw() {
    if (!gWindowPort) return;
    gWindowPort->setTextColor(88);
    gWindowPort->selectFont(3);
    gWindowPort->drawTextInRect(texts_[0].c_str(), first_, 1, 0);
    gWindowPort->drawTextInRect(texts_[1].c_str(), second_, 1, 0);
}

ChoiceScreen::ChoiceScreen(uint16_t value) : PictureScreen(39006) {
    (void)value;
    hotSpots_ = std::make_unique<ResourceBlock>(makeTag("ACEL"), 39005);
    sequences_ = std::make_unique<ResourceBlock>(makeTag("ASEQ"), 39005);
    cels_ = acquirePicture(39005);
    // Leaving here keeps the sprite pointers null, which the event handler tests before use.
    if (!gMainStage || !cels_) return;
    auto make = [&](int16_t cel, int16_t x, int16_t y) {
        auto* s = new AnimatedSprite(gMainStage, cels_, sequences_.get(), hotSpots_.get());
        s->showCel(cel);
        s->moveTo(x, y);
        return s;
    };
    // Option i rests on cel 2 * i and shows 2 * i + 1 when chosen. The confirm sprite starts on
    // cel 8 and changes to 6 once an option is picked.
    options_[0] = make(0, 77, 137);
    options_[1] = make(2, 225, 140);
    options_[2] = make(4, 372, 139);
    const int16_t left = sprite_ ? sprite_->bounds.left : 0, top = sprite_ ? sprite_->bounds.top : 0;
    confirm_ = make(8, static_cast<int16_t>(left + 400), static_cast<int16_t>(top + 250));
    // The back sprite exists only when the choice was opened from place 19000, whose screen saved
    // that value.
    if (game().savedScreenValue() == 19000) back_ = make(9, static_cast<int16_t>(left + 300), static_cast<int16_t>(top + 250));
}

ChoiceScreen::~ChoiceScreen() {
    for (AnimatedSprite* s : {options_[0], options_[1], options_[2], confirm_, back_}) {
        Sprite* sprite = s;
        removeStageSprite(sprite);
    }
    if (cels_) releaseCached(cels_);
}

uint32_t ChoiceScreen::handleEvent(uint32_t event, uint32_t parameter) {
    const Point at(static_cast<int16_t>(eventValue(event)), static_cast<int16_t>(parameter));
    if (eventCode(event) == kEventMouseDown) {
        Sprite* hit = gMainStage ? gMainStage->spriteAt(at) : nullptr;
        for (int i = 0; i < 3; ++i) {
            if (!hit || hit != options_[i]) continue;
            // Picking an option is what moves confirm from its starting cel to its ready one.
            if (confirm_) confirm_->showCel(6);
            // The old option is reset before the new one is lit, so clicking the chosen option
            // again leaves it lit. Going from option 0 to 2 sets cel 0 on the first and cel 5 on
            // the last.
            if (chosen_ >= 0 && options_[chosen_]) options_[chosen_]->showCel(static_cast<int16_t>(2 * chosen_));
            chosen_ = static_cast<int16_t>(i);
            options_[i]->showCel(static_cast<int16_t>(2 * i + 1));
        }
        // Pressing only sets a flag and a pressed cel; the mouse-up branch acts, wherever the
        // button is released. Confirm is ignored until an option is chosen.
        if (hit && hit == confirm_ && chosen_ >= 0) {
            confirm_->showCel(7);
            confirmPressed_ = 1;
        }
        if (hit && hit == back_) {
            back_->showCel(10);
            backPressed_ = 1;
        }
        return 1;
    }
    if (eventCode(event) == kEventMouseUp) {
        GameContext& g = game();
        if (confirmPressed_) {
            confirmPressed_ = 0;
            if (confirm_) confirm_->showCel(6);
            // Stored as 1 to 3, because 0 stands for no choice, as the back branch writes it.
            g.setThreeWayChoice(static_cast<uint16_t>(chosen_ + 1));
            g.setWalkCounter(0);
            screenWords().dawsonState = 1;
            if (g.partner() == 3 && chosen_ != 1) {
                queueScreen(5, 300, 19900);
            } else {
                Screen* below = firstScreenBelowTalks(this);
                // The id test is what makes the cast valid. The place is still covered at this
                // point, and waitDays allows for that when it builds its panel.
                if (below && below->id == 200) static_cast<PlaceScreen*>(below)->waitDays(g.daysUntilMay29());
                if (gScreenManager) gScreenManager->queuePop();
            }
        } else if (backPressed_) {
            backPressed_ = 0;
            if (back_) back_->showCel(9);
            g.setThreeWayChoice(0);
            if (gScreenManager) gScreenManager->queuePop();
        }
        return 1;
    }
    return PictureScreen::handleEvent(event, parameter);
}

}  // namespace trail
