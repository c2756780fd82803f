/*
 * Runs the screen where the player digs a staked claim place by place. The constructor builds the
 * figures, reads the claim's yields and draws earlier finds back into the background. A mouse
 * click goes from handleEvent to clickGrid, which settles on a digging place, and on to dig, which
 * records the find and picks a remark. Beside this, state_ is moved on by an alarm and by the
 * resume event to put the conversations in order. The remark number reaches the conversation
 * through the shared claimTalk word, so it must be set before partnerRemark is called; 160 means
 * nothing to say.
 */
#include <algorithm>

#include "trail/engine/alarmset.h"
#include "trail/engine/celsource.h"
#include "trail/engine/gameshell.h"
#include "trail/engine/mainwindow.h"
#include "trail/engine/resourcefile.h"
#include "trail/engine/screenmanager.h"
#include "trail/engine/shell.h"
#include "trail/engine/soundmanager.h"
#include "trail/engine/stage.h"
#include "trail/game/claim_screens.h"
#include "trail/game/date_panel.h"
#include "trail/game/game_context.h"
#include "trail/game/game_services.h"

namespace trail {

namespace {

constexpr uint16_t kGround = 43000, kFigures = 42034, kExtra = 42042;
constexpr ColourIndex kCaptionBack = 108;
// Must match the cell size in claims.cpp: clicks are resolved by that grid, while digger and finds
// are placed with these numbers.
constexpr int kCellWidth = 75, kCellHeight = 30;

// With the equipment in hand the order is kOutfit, kSpecial, kSpecialWait, kRemarkDue,
// kFirstVisit, kIdle. A first visit without it starts at kFirstVisit, a later one at kIdle. A dig
// that earns a remark goes through kAfterDig and kAfterRemark back to kIdle.
enum State { kIdle = 1, kOutfit = 2, kFirstVisit = 3, kSpecial = 4, kRemarkDue = 5, kSpecialWait = 6, kAfterRemark = 7,
             kAfterDig = 8 };

bool deep(int16_t type) { return type == 20 || type == 30; }

}  // namespace

ClaimWorkScreen::ClaimWorkScreen(uint16_t claimIndex) : captionRect_(10, 213, 22, 397) {
    id = 700;
    value = claimIndex;
    GameContext& g = game();
    g.setSavedScreenId(2100);
    caption_ = stakedClaimName(g.stakedClaimId());
    background_ = acquirePicture(kGround);
    if (gMainStage && background_) gMainStage->setBackground(background_);
    figurePicture_ = acquirePicture(kFigures);
    extraPicture_ = acquirePicture(kExtra);

    // Both tables are indexed by partner - 1, and the ids do not follow the count: partner 2 has
    // 300 and partner 3 has 200. Any other partner number leaves partner_ null.
    static constexpr uint16_t kPartnerIds[4] = {100, 300, 200, 400};
    static const Point kSpots[4] = {Point(-11, 292), Point(-2, 292), Point(-10, 293), Point(-2, 299)};
    const int16_t partner = g.partner();
    if (partner >= 1 && partner <= 4) {
        const uint16_t partnerId = kPartnerIds[partner - 1];
        partnerPicture_ = acquirePicture(partnerId);
        partnerSpot_ = kSpots[partner - 1];
        if (gMainStage) {
            partner_ = new PartnerFigure(gMainStage, partnerPicture_, partnerId);
            partner_->hide();
            partner_->waiting = 1;
        }
    }
    if (gMainStage) {
        adviser_ = new ClaimAreaSprite(gMainStage, figurePicture_, kFigures, 18);
        adviser_->place(20, 160, -1);
        digger_ = new ClaimAreaSprite(gMainStage, figurePicture_, kFigures, 2);
        digger_->place(100, 50, -1);
        find_ = new ClaimAreaSprite(gMainStage, figurePicture_, kFigures, 6);
        find_->showCel(28);
        find_->moveTo(150, 90);
        find_->hide();
        extra_ = new ClaimAreaSprite(gMainStage, extraPicture_, kExtra, 0);
        extra_->moveTo(50, 50);
        extra_->hide();
    }
    if (gWindowPort) {
        gWindowPort->selectFont(2);
        savedBackColour_ = gWindowPort->backColour;
    }
    // If nothing can be read, bytes stays empty, the mine parses to yields of 0 and clickGrid
    // ignores every click on the grid.
    std::vector<uint8_t> bytes;
    const int claim = claims::claimIndexOf(g.stakedClaimId());
    if (gResourceFile && claim >= 0) gResourceFile->readAll(makeTag("CMIN"), g.stakedClaimId(), bytes);
    mine_ = claims::Mine::parse(bytes);
    if (gAlarmSet) {
        panelAlarm_ = gAlarmSet->add(1);
        stateAlarm_ = gAlarmSet->add(30);
    }
    digSound_ = acquireSound(kSoundEffect, 42006);
    emptySound_ = acquireSound(kSoundEffect, 7009);
    deepSound_ = acquireSound(kSoundEffect, 42003);
    if (gMainStage) panel_ = std::make_unique<DatePanel>(gMainStage, 498, 285);

    bool reopened = false;
    slot_ = claims::openClaimSlot(g, reopened);
    // Redraws the finds remembered for this claim. stampFind needs the background, the figure
    // picture and find_, so this has to come after they are made.
    if (reopened) {
        for (int r = 0; r < claims::kRows; ++r)
            for (int c = 0; c < claims::kColumns; ++c)
                if (const uint16_t found = g.claimCell(slot_, r, c))
                    stampFind(static_cast<int16_t>(kCellWidth * c), static_cast<int16_t>(kCellHeight * r),
                              claims::layoutAt(r, c), found);
        if (gMainStage && background_) gMainStage->setBackground(background_);
    }
    // Counts all places, dug or not, so digging does not change the claim's value.
    g.setClaimGoldValue(claims::mineValue(mine_));
    if (g.claimWorkFlag()) {
        state_ = kIdle;
    } else {
        g.setClaimWorkFlag(1);
        // The ten are used up once: the flag set just above keeps later visits out of this branch.
        if (g.supply(kEquipmentB) == 10) {
            g.changeSupply(kEquipmentB, -10);
            state_ = kOutfit;
        } else {
            state_ = kFirstVisit;
        }
    }
    kept_.keep();
    if (gScreenManager) gScreenManager->playMusic(9);
}

ClaimWorkScreen::~ClaimWorkScreen() {
    // The panel was built on the stage, so it goes before the stage is emptied.
    panel_.reset();
    if (gAlarmSet) {
        for (int16_t slot : {panelAlarm_, stateAlarm_, digAlarm_})
            if (slot >= 0) gAlarmSet->remove(slot);
    }
    if (gMainStage) {
        gMainStage->removeAll();
        // The stage must not keep pointing at a picture that is released below; the sprites are
        // removed before their pictures for the same reason.
        if (gMainStage->background == background_) gMainStage->background = nullptr;
    }
    for (CelSource* p : {background_, figurePicture_, partnerPicture_, extraPicture_})
        if (p) releaseCached(p);
    for (MediaObject* s : {digSound_, emptySound_, deepSound_})
        if (s) releaseCached(s);
}

void ClaimWorkScreen::partnerRemark() {
    // Pushed at once: the conversation picks its tree by the remark number as it stands now.
    if (const uint16_t talk = partnerRemarkConversation(game().partner()); talk && gScreenManager)
        gScreenManager->push(screenKey(300, talk));
}

void ClaimWorkScreen::firstVisitRemark() {
    // The state changes before the push, so the next resume finds kIdle and sends the partner to
    // the spot instead of giving this remark again.
    screenWords().claimTalk = 167;
    state_ = kIdle;
    partnerRemark();
}

void ClaimWorkScreen::partnerToSpot() {
    if (!partner_) return;
    partner_->moveTo(partnerSpot_.h, partnerSpot_.v);
    partner_->startSequence(1, 5);
}

// Draws a find into the background picture itself, so one find_ sprite is enough however many
// places are dug. x and y are the cell's corner without the grid's top of 120, which is contained
// in the 130 or 140 added below. For row 2, column 1, of type 1, x is 75 and y is 60, and the find
// goes to (105, 190) less the cel's offset.
void ClaimWorkScreen::stampFind(int16_t x, int16_t y, int16_t type, uint16_t yield) {
    if (!background_ || !figurePicture_ || !find_) return;
    Rect r;
    Picture* target = background_->picture(r);
    if (!target) return;
    const bool surface = type == 1 || type == 10;
    // Yields 1 to 4 select cels 22 to 25 for a surface dig and 29 to 32 for a deep one.
    const auto cel = static_cast<int16_t>(yield + (surface ? 21 : 28));
    const int16_t dx = type == 1 ? 30 : type == 30 ? 40 : 60;
    const Point offset = find_->celOffset(cel);
    const Point at(static_cast<int16_t>(x + dx - offset.h), static_cast<int16_t>(y + (surface ? 130 : 140) - offset.v));
    figurePicture_->drawCel(*target, at, cel, 0, false);
}

void ClaimWorkScreen::stampLastFind() {
    // A negative lastX_ means that nothing has been dug since the screen opened.
    if (lastX_ < 0) return;
    stampFind(lastX_, lastY_, lastType_, lastYield_);
}

void ClaimWorkScreen::dig(int row, int column) {
    GameContext& g = game();
    ScreenWords& words = screenWords();
    const uint16_t y = mine_.yield(row, column);
    best_ = std::max(best_, y);
    // Every fourth dig costs a day: three digs bring the count to 3, the next makes it 4, which
    // resets it and advances the date.
    if (++digCount_ > 3) {
        digCount_ = 0;
        g.advanceDate();
        if (panel_) panel_->turnPage();
    }
    if (panel_) panel_->drawDate(false);
    // Counts digs since the last remark; each branch that picks a remark sets it back to 0.
    ++streak_;
    switch (y) {
    case 1:
        // Four poor digs pass in silence and the fifth brings remark 161, but not once a yield of
        // 4 has been found.
        if (streak_ < 5 || seenBig_) words.claimTalk = 160;
        else words.claimTalk = 161, streak_ = 0;
        break;
    case 2:
        // The first yield of 2 is remarked on at once, later ones only from the fourth dig after
        // the last remark. Yield 3 follows the same rule with its own flag.
        if (streak_ <= 3 && seen2_) words.claimTalk = 160;
        else words.claimTalk = 163, streak_ = 0, seen2_ = true;
        break;
    case 3:
        if (streak_ <= 3 && seen3_) words.claimTalk = 160;
        else words.claimTalk = 164, streak_ = 0, seen3_ = true;
        break;
    case 4:
        words.claimTalk = 165;
        // After the best yield, the lesser ones no longer count as firsts.
        seen2_ = seen3_ = seenBig_ = true;
        streak_ = 0;
        break;
    default: words.claimTalk = 160; return;
    }
    const int16_t type = spotType_;
    if (type != 1 && type != 10 && type != 20 && type != 30) return;
    // The previous find goes into the background before find_ is moved away from it and the
    // last-find fields are overwritten.
    stampLastFind();
    // The stored yield marks the place as dug and lets the constructor draw it again on a later
    // visit, including the newest find, which is still just a sprite.
    g.setClaimCell(slot_, row, column, y);
    playSoundEffect(deep(type) ? deepSound_ : digSound_);
    const bool mirrored = type == 10 || type == 30;
    if (digger_) {
        digger_->mirrored = mirrored ? 1 : 0;
        digger_->moveTo(digX_, static_cast<int16_t>(digY_ + (deep(type) ? 100 : 50)));
        digger_->startSequence(deep(type) ? 3 : 0, 5);
    }
    if (find_) {
        // These offsets repeat those of stampFind; change them together, or a find will shift when
        // it is stamped.
        const int16_t dx = type == 1 ? 30 : type == 30 ? 40 : 60;
        find_->moveTo(static_cast<int16_t>(digX_ + dx), static_cast<int16_t>(digY_ + (deep(type) ? 140 : 130)));
        find_->show();
        // A yield of 3 plays sequence 10 on the surface and 16 in a deep dig.
        find_->startSequence(static_cast<int16_t>(2 * y + (deep(type) ? 10 : 4)), 25);
    }
    lastType_ = type;
    lastYield_ = y;
    lastX_ = digX_;
    lastY_ = digY_;
}

void ClaimWorkScreen::clickGrid(int16_t x, int16_t y) {
    int row = 0, column = 0;
    if (!claims::gridPlaceAt(x, y, row, column) || mine_.yield(row, column) == 0) return;
    int16_t t = claims::layoutAt(row, column);
    // Half of a wide place hands the click to the half that holds the dig: row 0, column 6 has
    // layout 0, so it becomes column 5, of type 20. The moved column is the one looked up and
    // stored from here on.
    if (t == 0) t = claims::layoutAt(row, --column);
    else if (t == -1) t = claims::layoutAt(row, ++column);
    spotType_ = t;
    GameContext& g = game();
    ScreenWords& words = screenWords();
    if (g.claimCell(slot_, row, column) != 0) {
        // Nine clicks on dug places just make the sound; the tenth brings remark 162 and starts
        // the count again.
        if (repeatClicks_ < 9) {
            ++repeatClicks_;
            playSoundEffect(emptySound_);
        } else {
            repeatClicks_ = 0;
            words.claimTalk = 162;
            partnerRemark();
            words.claimTalk = 160;
        }
    } else {
        digX_ = static_cast<int16_t>(kCellWidth * column);
        digY_ = static_cast<int16_t>(kCellHeight * row);
        dig(row, column);
        // The remark waits for the digging to be seen, longer for a deep dig. A newer dig with a
        // remark replaces the pending alarm, so one at most is running.
        if (words.claimTalk != 160 && gAlarmSet) {
            if (digAlarm_ >= 0) gAlarmSet->remove(digAlarm_);
            digAlarm_ = gAlarmSet->add(deep(spotType_) ? 180 : 100);
            state_ = kAfterDig;
        }
    }
    shell().invalidateWindow();
}

void ClaimWorkScreen::stateTick() {
    switch (state_) {
    case kIdle:
        // The hidden partner enters once, from 40 left of and 40 below the usual spot; clearing
        // waiting stops later ticks from repeating it.
        if (partner_ && partner_->waiting == 1) {
            partner_->waiting = 0;
            partner_->moveTo(static_cast<int16_t>(partnerSpot_.h - 40), static_cast<int16_t>(partnerSpot_.v + 40));
            partner_->startSequence(6, 5);
            partner_->show();
        }
        break;
    case kOutfit:
        if (partner_) {
            partner_->waiting = 0;
            partner_->showCel(0);
            partner_->moveTo(partnerSpot_.h, partnerSpot_.v);
            partner_->show();
        }
        screenWords().claimTalk = 169;
        // Set before the remark because the resume after the conversation reads it to decide what
        // comes next.
        state_ = kSpecial;
        partnerRemark();
        break;
    case kFirstVisit: firstVisitRemark(); break;
    case kRemarkDue:
        screenWords().claimTalk = 185;
        state_ = kFirstVisit;
        if (extra_) extra_->hide();
        partnerToSpot();
        if (partner_) partner_->show();
        partnerRemark();
        break;
    case kSpecialWait:
        if (gameTick() > due_) state_ = kRemarkDue;
        break;
    default: break;
    }
}

uint32_t ClaimWorkScreen::handleEvent(uint32_t event, uint32_t parameter) {
    switch (eventCode(event)) {
    case kEventMouseDown: {
        const Point at(static_cast<int16_t>(eventValue(event)), static_cast<int16_t>(parameter));
        Sprite* hit = gMainStage ? gMainStage->spriteAt(at) : nullptr;
        // Figures are tested before the grid, so a click on one never digs the place behind it.
        if (hit && hit == adviser_) {
            screenWords().claimTalk = 166;
            partnerRemark();
        } else if (hit && hit == partner_) {
            queueScreen(ScreenRequest::kGoTo, 500, 0);
        } else {
            clickGrid(at.h, at.v);
        }
        return 1;
    }
    case kEventPaint: paintScreen(*this, true); return 1;
    case kEventAlarm: {
        const auto slot = static_cast<int16_t>(eventValue(event));
        if (slot == panelAlarm_) {
            if (panel_) panel_->drawDate(false);
        } else if (slot == stateAlarm_) {
            stateTick();
        } else if (slot == digAlarm_ && digAlarm_ >= 0) {
            // The alarm is removed by hand so that it serves for one dig only; -1 then marks it as
            // gone.
            if (gAlarmSet) gAlarmSet->remove(digAlarm_);
            digAlarm_ = -1;
            if (state_ == kAfterDig && screenWords().claimTalk != 160) {
                partnerRemark();
                screenWords().claimTalk = 160;
                state_ = kAfterRemark;
            }
        }
        return 1;
    }
    case kEventEdit: return 1;
    case kEventSuspend:
        kept_.keep();
        for (ClaimAreaSprite* s : {adviser_, digger_, find_})
            if (s) s->paused = 1;
        // With the alarm paused, the state cannot move on under a conversation; it resumes only
        // after the switch below has set the new state.
        if (gAlarmSet && stateAlarm_ >= 0) gAlarmSet->pause(stateAlarm_);
        if (panel_ && panel_->turning()) panel_->turning()->hold = 1;
        return 1;
    case kEventResume:
        kept_.restore();
        for (ClaimAreaSprite* s : {adviser_, digger_, find_})
            if (s) s->paused = 0;
        if (panel_ && panel_->turning()) panel_->turning()->hold = 0;
        switch (state_) {
        case kSpecial:
            if (extra_) {
                extra_->moveTo(58, 275);
                extra_->show();
                extra_->startSequence(3, 5);
            }
            // The extra figure has 200 ticks from the end of the conversation before stateTick
            // moves on.
            due_ = gameTick() + 200;
            partnerToSpot();
            state_ = kSpecialWait;
            break;
        case kFirstVisit: firstVisitRemark(); break;
        case kAfterRemark: state_ = kIdle; break;
        case kIdle: partnerToSpot(); break;
        default: break;
        }
        if (gAlarmSet && stateAlarm_ >= 0) gAlarmSet->resume(stateAlarm_);
        return 1;
    default: return 0;
    }
}

void ClaimWorkScreen::mouseMoved(Point point) {
    if (!isTopScreen(this)) return;
    Sprite* hit = gMainStage ? gMainStage->spriteAt(point) : nullptr;
    if (hit && hit == adviser_) return shell().setCursor(1001);
    if (hit && hit == partner_) return shell().setCursor(1002);
    int row = 0, column = 0;
    if (claims::gridPlaceAt(point.h, point.v, row, column)) {
        // Finds are stored under the column that holds the dig, so a place of layout 0 or -1 has
        // none of its own and shows the plain cursor.
        const uint16_t found = game().claimCell(slot_, row, column);
        const int16_t layout = claims::layoutAt(row, column);
        if (found == 1) return shell().setCursor(1006);
        if (found >= 2 && found <= 4) return shell().setCursor(1007);
        if (found == 0 && layout != 0 && layout != -1) return shell().setCursor(1008);
    }
    shell().setCursor(0);
}

void ClaimWorkScreen::draw() {
    // The stage is drawn first, so the caption and the date end up on top of it.
    if (gMainStage) gMainStage->update(nullptr, false);
    drawClaimCaption(caption_, captionRect_, kCaptionBack, savedBackColour_);
    if (panel_) panel_->drawDate(true);
}

}  // namespace trail
