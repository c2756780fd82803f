/*
 * Shows a camp picture, hands over at once to a pushed screen 300, and on return lets the days in
 * campWaitDays pass on a date panel. Resuming builds the panel and two alarms: the slow one uses
 * up a day at each firing, the fast one animates the turning page. When no days are left the
 * alarms and panel go and screen 400 is queued.
 */
#include "trail/game/camp_screen.h"

#include "trail/engine/alarmset.h"
#include "trail/engine/celsource.h"
#include "trail/engine/gameshell.h"
#include "trail/engine/mainwindow.h"
#include "trail/engine/screenmanager.h"
#include "trail/engine/stage.h"
#include "trail/game/date_panel.h"
#include "trail/game/game_context.h"
#include "trail/game/game_services.h"
#include "trail/game/screen_support.h"
#include "trail/game/world_map.h"

namespace trail {

CampScreen::CampScreen(uint16_t v) {
    value = v;
    id = 2400;
    // Travel step 74 still gives picture 30020; 75 is the first to give 30021.
    background_ = acquirePicture(game().travelStep() > 74 ? 30021 : 30020);
    if (gMainStage) gMainStage->setBackground(background_);
    queueScreen(ScreenRequest::kPush, 300, campValueForPartner(game().partner()));
}

CampScreen::~CampScreen() {
    freeAlarms();
    panel_.reset();
    if (background_) releaseCached(background_);
}

// Resetting both numbers to -1 makes a second call harmless, as when the destructor runs after the
// wait has ended.
void CampScreen::freeAlarms() {
    if (gAlarmSet && dayAlarm_ >= 0) gAlarmSet->remove(dayAlarm_);
    if (gAlarmSet && fastAlarm_ >= 0) gAlarmSet->remove(fastAlarm_);
    dayAlarm_ = fastAlarm_ = -1;
}

uint32_t CampScreen::handleEvent(uint32_t event, uint32_t) {
    switch (eventCode(event)) {
    case kEventPaint:
        paintScreen(*this, true);
        return 1;
    case kEventResume:
        if (gMainStage) gMainStage->setBackground(background_);
        if (gMainWindow) win16::InvalidateRect(gMainWindow->hwnd, nullptr, 0);
        // The panel test keeps a later resume from adding a second panel and a second pair of
        // alarms.
        if (screenWords().campWaitDays >= 1 && !panel_ && gMainStage) {
            panel_ = std::make_unique<DatePanel>(gMainStage, 250, 140);
            if (gAlarmSet) {
                dayAlarm_ = gAlarmSet->add(30);
                fastAlarm_ = gAlarmSet->add(2);
            }
        }
        return 1;
    case kEventAlarm: {
        // No day passes while another screen lies on top.
        if (!isTopScreen(this) || !panel_) return 0;
        const int16_t slot = static_cast<int16_t>(eventValue(event));
        if (slot == dayAlarm_) {
            ScreenWords& words = screenWords();
            // The test precedes the countdown, so 2 days take two firings to turn pages and a
            // third to leave.
            if (static_cast<int16_t>(words.campWaitDays) < 1) {
                freeAlarms();
                panel_->hide();
                panel_.reset();
                game().setResting(0);
                queueScreen(ScreenRequest::kGoTo, 400, 33000);
            } else {
                panel_->turnPage();
                panel_->drawDate(true);
                game().advanceDate();
                words.campWaitDays = static_cast<uint16_t>(words.campWaitDays - 1);
            }
        } else {
            // turning() may give null between page turns, when there is nothing to animate.
            if (PageSprite* page = panel_->turning()) page->tick();
        }
        return 1;
    }
    default:
        return 0;
    }
}

}  // namespace trail
