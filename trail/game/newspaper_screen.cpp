/*
 * Ends a game by fixing an outcome from 0 to 2 and using it to choose the music, the journal's
 * closing paragraph and the front page. The constructor sets the backdrop and queues screen 300;
 * the page is loaded when the resume event arrives, and from there alarms carry state_ from 1 to 3
 * while ZoomSprite grows the page by its own ticks. The destructor takes the page, layer and
 * backdrop off the stage again.
 */
#include "trail/game/newspaper_screen.h"

#include "trail/engine/alarmset.h"
#include "trail/engine/celsource.h"
#include "trail/engine/gameshell.h"
#include "trail/engine/picture.h"
#include "trail/engine/screenmanager.h"
#include "trail/engine/stage.h"
#include "trail/game/game_context.h"
#include "trail/game/game_document.h"
#include "trail/game/highscore_screen.h"
#include "trail/game/journal_store.h"
#include "trail/game/screen_support.h"

namespace trail {

namespace {

constexpr uint16_t kFirstPage = 35800;
constexpr uint16_t kBackdrop = 35500;
constexpr int16_t kMusic[3] = {7, 12, 2};

void clearDirty() {
    if (gGameDocument) gGameDocument->setDirty(0);
}

}  // namespace

// Each side is pulled in by the same share of the size: a picture 400 wide at scale 75 is inset by
// 100 left and right, which leaves 200. At scale 50 the two insets of 200 meet in the middle, so
// while growing it first shows at 55, 40 wide.
void ZoomSprite::draw(Picture& picture) {
    if (!visible || !celSource) return;
    Rect from;
    Picture* source = celSource->celPicture(cel, from);
    if (!source) return;
    const int w = bounds.right - bounds.left, h = bounds.bottom - bounds.top;
    const int insetH = w * (100 - scale) / 100, insetV = h * (100 - scale) / 100;
    const Rect to(static_cast<int16_t>(bounds.top + insetV), static_cast<int16_t>(bounds.left + insetH),
                  static_cast<int16_t>(bounds.bottom - insetV), static_cast<int16_t>(bounds.right - insetH));
    if (to.bottom <= to.top || to.right <= to.left) return;
    if (scale >= 100) celSource->drawCel(picture, Point(bounds.left, bounds.top), cel, 0, mirrored != 0);
    else picture.copyStretchedTransparent(*source, from, to, &picture.bounds);
}

// Moves the scale by 5 a tick, so a full zoom takes 20 ticks. Disposal comes last, after which the
// sprite is not touched again.
void ZoomSprite::tick() {
    if (growing) {
        scale = static_cast<int16_t>(std::min(100, scale + 5));
        if (scale >= 100) growing = 0;
        dirty = 1;
        if (!growing && disposeAtEnd) dispose(false);
    } else if (shrinking) {
        scale = static_cast<int16_t>(std::max(0, scale - 5));
        if (scale <= 0) shrinking = 0;
        dirty = 1;
        if (!shrinking && disposeAtEnd) dispose(false);
    }
}

void ZoomSprite::zoomIn() {
    scale = 0;
    growing = 1;
    shrinking = 0;
    dirty = 1;
}

void ZoomSprite::zoomOut() {
    scale = 100;
    shrinking = 1;
    growing = 0;
    dirty = 1;
}

void ZoomSprite::disposeWhenDone() { disposeAtEnd = 1; }

int newspaperOutcome(uint16_t storyFlag7, uint32_t score) {
    if (storyFlag7 == 0) return 0;
    return score > 15000 ? 2 : 1;
}

NewspaperScreen::NewspaperScreen(uint16_t) {
    clearDirty();
    outcome_ = newspaperOutcome(game().storyFlag(7), gameScore());
    if (gScreenManager) gScreenManager->playMusic(kMusic[outcome_]);
    if (gJournalStore) gJournalStore->addJournalEntry(9, outcome_);
    // The page lies on a backdrop of its own: the screen it ended has gone.
    // Close Game leaves the game's screen beneath: its sprites wait on a layer.
    if (gMainStage) {
        keptBackground_ = gMainStage->background;
        gMainStage->pushLayer();
    }
    backdrop_ = acquirePicture(kBackdrop);
    if (gMainStage && backdrop_) gMainStage->setBackground(backdrop_);
    // The same number, 35800 to 35802, goes to screen 300 and later selects the picture the resume
    // event loads.
    queueScreen(2, 300, static_cast<uint16_t>(kFirstPage + outcome_));
}

NewspaperScreen::~NewspaperScreen() {
    if (alarm_ >= 0 && gAlarmSet) gAlarmSet->remove(alarm_);
    Sprite* sprite = sprite_;
    sprite_ = nullptr;
    // The sprite leaves the stage before its picture is released, and below the stage lets go of
    // the backdrop before that is released too.
    removeStageSprite(sprite);
    if (gMainStage) {
        gMainStage->popLayer();
        if (gMainStage->background == backdrop_) gMainStage->background = keptBackground_;
    }
    if (picture_) releaseCached(picture_);
    if (backdrop_) releaseCached(backdrop_);
    clearDirty();
}

void NewspaperScreen::setAlarm(uint16_t ticks) {
    if (gAlarmSet) alarm_ = gAlarmSet->add(static_cast<int16_t>(ticks));
}

uint32_t NewspaperScreen::handleEvent(uint32_t event, uint32_t) {
    switch (eventCode(event)) {
    case kEventResume:
        // A later resume, when the page is already loaded, must not acquire the picture and make
        // the sprite a second time.
        if (state_ != 0) return 1;
        if (gMainStage && backdrop_) gMainStage->setBackground(backdrop_);
        picture_ = acquirePicture(static_cast<uint16_t>(kFirstPage + outcome_));
        if (gMainStage && picture_) {
            sprite_ = new ZoomSprite(gMainStage, picture_);
            sprite_->moveTo(103, 74);
            sprite_->hide();
        }
        state_ = 1;
        setAlarm(20);
        return 1;
    case kEventAlarm:
        if (static_cast<int16_t>(eventValue(event)) != alarm_) return 1;
        // Removed before setAlarm stores a new number in alarm_, or the old one could no longer be
        // removed. In state 3 no new alarm follows and the page stays until a click.
        if (gAlarmSet) gAlarmSet->remove(alarm_);
        alarm_ = -1;
        if (state_ == 1) {
            setAlarm(10);
            if (sprite_) {
                sprite_->zoomIn();
                sprite_->show();
            }
            state_ = 2;
        } else if (state_ == 2) {
            setAlarm(500);
            state_ = 3;
        }
        return 1;
    case kEventMouseDown: queueScreen(1, 900, 1); return 1;
    case kEventPaint: paintScreen(*this, true); return 1;
    default: return 0;
    }
}

}  // namespace trail
