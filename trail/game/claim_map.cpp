/*
 * Shows a map of claims, captions whatever lies under the pointer and turns a click into a staked
 * claim or a move to another screen. The constructor loads the pictures, names and areas and adds
 * one sprite per claim to the main stage. Mouse moves and clicks then go through `spotAt` first
 * and the area list second, so a claim wins over the area beneath it. Both paths share the
 * last-hit fields, which keep an unchanged target from repainting its caption. The caption text is
 * only stored and its rectangle invalidated; a later paint draws it.
 */
#include "trail/engine/alarmset.h"
#include "trail/engine/celsource.h"
#include "trail/engine/gameshell.h"
#include "trail/engine/mainwindow.h"
#include "trail/engine/resourcefile.h"
#include "trail/engine/screenmanager.h"
#include "trail/engine/shell.h"
#include "trail/engine/stage.h"
#include "trail/game/claim_screens.h"
#include "trail/game/game_context.h"
#include "trail/game/game_services.h"

namespace trail {

namespace {

constexpr uint16_t kMapPicture = 42000, kSpotPicture = 42032, kMapPartnerPicture = 100;
constexpr ColourIndex kCaptionBack = 142, kBlack = 0;

// The five-character array is a four-letter tag plus its terminator. Without an open resource file
// the result is an empty vector, which the callers pass straight to their parsers.
std::vector<uint8_t> readResource(const char (&tag)[5], uint16_t id) {
    std::vector<uint8_t> bytes;
    if (gResourceFile) gResourceFile->readAll(makeTag(tag), id, bytes);
    return bytes;
}

}  // namespace

ClaimAreaSprite::ClaimAreaSprite(Stage* stage, CelSource* picture, uint16_t id, int16_t v)
    : CelAnimSprite(stage, picture, id), resourceId(id), variant(v) {
    // Any other picture leaves the sprite unpositioned; `place` then sets its spot and uses
    // `variant` directly as the cel number.
    if (!picture || id != kSpotPicture) return;
    // `v` packs the claim's state in the hundreds and its index in the rest: 207 gives state 2 and
    // claim 7, so cel 2 is shown at the seventh index's table position.
    const int state = v >= 200 ? 2 : v >= 100 ? 1 : 0;
    const int claim = v - 100 * state;
    showCel(static_cast<int16_t>(state));
    startSequence(static_cast<int16_t>(state), 0);
    if (claim >= 0 && claim < claims::kClaims)
        moveTo(claims::claimTable()[claim].x, claims::claimTable()[claim].y);
}

void ClaimAreaSprite::place(int16_t x, int16_t y, int16_t delay) {
    moveTo(x, y);
    showCel(variant);
    startSequence(variant, delay);
}

PartnerFigure::PartnerFigure(Stage* stage, CelSource* picture, uint16_t id) : CelAnimSprite(stage, picture, id) {
    moveTo(10, 200);
    startSequence(0, 5);
}

// Partners 1 to 4 index the table from zero, so partner 2 gives 580. Any other number gives 0,
// which the caller takes as no conversation.
uint16_t partnerRemarkConversation(int16_t partner) {
    static constexpr uint16_t kConversations[4] = {180, 580, 380, 780};
    return partner >= 1 && partner <= 4 ? kConversations[partner - 1] : 0;
}

// Changes the shared window port, so the caller passes in the background colour to put back after
// the text is drawn.
void drawClaimCaption(const std::string& text, const Rect& rect, ColourIndex back, ColourIndex savedBack) {
    if (!gWindowPort) return;
    Port& port = *gWindowPort;
    port.setBackColor(back);
    port.setTextColor(kBlack);
    port.selectFont(2);
    port.drawTextInRect(text.c_str(), rect, 1, 0);
    port.setBackColor(savedBack);
}

// Turns the stored mine id back into a claim index. An id that matches no claim gives an empty
// string, and trailing blanks are cut from the name.
std::string stakedClaimName(uint16_t stakedClaimId) {
    const int claim = claims::claimIndexOf(stakedClaimId);
    if (claim < 0) return {};
    std::string name = claims::ClaimNames(readResource("CLMN", 42000)).claimName(claim);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
}

ClaimMapScreen::ClaimMapScreen() : captionRect_(2, 209, 18, 485) {
    id = 2100;
    GameContext& g = game();
    g.setSavedScreenId(2100);
    names_ = claims::ClaimNames(readResource("CLMN", 42000));
    background_ = acquirePicture(kMapPicture);
    if (gMainStage && background_) gMainStage->setBackground(background_);
    partnerPicture_ = acquirePicture(kMapPartnerPicture);
    const std::vector<uint8_t> areaBytes = readResource("HSPT", 42020);
    areas_ = claims::parseMapAreas(areaBytes);
    // Kept for `draw`, which restores this colour after each caption.
    if (gWindowPort) savedBackColour_ = gWindowPort->backColour;
    if (gMainStage) {
        partner_ = new PartnerFigure(gMainStage, partnerPicture_, static_cast<uint16_t>(g.partner() * 100));
        partner_->hide();
    }
    // Must come before the loop below, which picks each sprite's look from the claim states as
    // they stand then.
    claims::takeClaims(g);
    spotPicture_ = acquirePicture(kSpotPicture);
    if (gMainStage && spotPicture_) {
        for (int i = 0; i < claims::kClaims; ++i) {
            const uint16_t state = g.claimState(i);
            // The table number is both the row in `spots_` and the hundreds of the sprite's
            // variant: a staked claim 5 goes to `spots_[2][5]` with variant 205.
            const int table = state == claims::kTaken ? 1 : state == claims::kStaked ? 2 : 0;
            auto* spot = new ClaimAreaSprite(gMainStage, spotPicture_, kSpotPicture, static_cast<int16_t>(i + 100 * table));
            spot->id = static_cast<uint32_t>(i);
            spots_[table][i] = spot;
        }
    }
    kept_.keep();
    if (gMainStage && gWindowPort) gMainStage->update(gWindowPort, false);
    if (gScreenManager) gScreenManager->playMusic(9);
}

ClaimMapScreen::~ClaimMapScreen() {
    // The sprites leave the stage before the pictures they draw from are released. The background
    // is cleared only if it is still this screen's own.
    if (gMainStage) {
        gMainStage->removeAll();
        if (gMainStage->background == background_) gMainStage->background = nullptr;
    }
    for (CelSource* p : {background_, spotPicture_, partnerPicture_})
        if (p) releaseCached(p);
}

// Finds the claim by comparing sprite pointers. `table` is meaningful only when the result is not
// -1, since a hit on another sprite, such as the partner, leaves it at 3.
int ClaimMapScreen::spotAt(Point point, int& table) const {
    Sprite* hit = gMainStage ? gMainStage->spriteAt(point) : nullptr;
    if (!hit) return -1;
    for (table = 0; table < 3; ++table)
        for (int i = 0; i < claims::kClaims; ++i)
            if (spots_[table][i] == hit) return i;
    return -1;
}

void ClaimMapScreen::setCaption(const std::string& text) {
    caption_ = text.substr(0, 41);
    ++captionDrawings_;
    if (gMainWindow) {
        // The whole line the text may reach, so nothing of the old caption stays.
        win16::RECT r{captionRect_.left, captionRect_.top, captionRect_.right, static_cast<int16_t>(captionRect_.bottom + 8)};
        win16::InvalidateRect(gMainWindow->hwnd, &r, 0);
    }
}

uint32_t ClaimMapScreen::handleEvent(uint32_t event, uint32_t parameter) {
    switch (eventCode(event)) {
    case kEventMouseDown: {
        const Point at(static_cast<int16_t>(eventValue(event)), static_cast<int16_t>(parameter));
        int table = 0;
        const int claim = spotAt(at, table);
        // Table 1 holds the taken claims, so free and already staked ones can both be chosen.
        if (claim >= 0 && table != 1) {
            if (claim != lastClaim_) {
                lastClaim_ = claim;
                lastArea_ = lastTaken_ = -1;
                setCaption(names_.claimName(claim));
            }
            GameContext& g = game();
            // The id is offset by `kFirstMineId`, while the claim state and the queued screen use
            // the plain index.
            g.setStakedClaimId(static_cast<uint16_t>(claims::kFirstMineId + claim));
            g.setClaimState(claim, claims::kStaked);
            queueScreen(ScreenRequest::kGoTo, 700, static_cast<uint16_t>(claim));
        } else if (claim >= 0) {
            if (claim != lastTaken_) {
                lastClaim_ = claim;
                lastArea_ = lastTaken_ = -1;
                setCaption("Already Staked");
            }
        } else if (const claims::MapArea* area = claims::areaAt(areas_, at.h, at.v)) {
            if (area->id == claims::kTownArea) {
                queueScreen(ScreenRequest::kGoTo, 200, 21000);
            } else if (area->id != claims::kNothingArea && area->id != lastArea_) {
                lastArea_ = area->id;
                lastClaim_ = lastTaken_ = -1;
                setCaption("");
            }
        }
        return 1;
    }
    case kEventPaint: paintScreen(*this, true); return 1;
    case kEventSuspend: kept_.keep(); return 1;
    case kEventResume:
        kept_.restore();
        if (partner_) partner_->hide();
        // Another screen may have set its own background meanwhile, so this one is put back.
        if (gMainStage && background_) gMainStage->setBackground(background_);
        return 1;
    case kEventAlarm:
    case kEventEdit: return 1;
    default: return 0;
    }
}

// Each branch stores its own target and resets the others to -1. Going from claim 4 to an area and
// back therefore captions claim 4 again, while moving within it repaints nothing.
void ClaimMapScreen::mouseMoved(Point point) {
    if (!isTopScreen(this)) return;
    int table = 0;
    const int claim = spotAt(point, table);
    if (claim >= 0) {
        if (claim != lastClaim_) {
            lastClaim_ = claim;
            lastArea_ = lastTaken_ = -1;
            setCaption(names_.claimName(claim));
        }
    } else if (const claims::MapArea* area = claims::areaAt(areas_, point.h, point.v)) {
        if (area->id != lastArea_) {
            lastArea_ = area->id;
            lastClaim_ = lastTaken_ = -1;
            setCaption(names_.areaLabel(area->id));
        }
    } else if (caption_ != "Claim Map") {
        lastArea_ = lastClaim_ = lastTaken_ = -1;
        setCaption("Claim Map");
    }
    shell().setCursor(0);
    GameContext& g = game();
    // The flag lets the partner's remark come up once, on the first move over the map. It is set
    // before the push, and the top-screen test above ignores moves while the conversation covers
    // the map.
    if (g.claimMapFlag() == 0) {
        g.setClaimMapFlag(1);
        screenWords().claimTalk = 168;
        if (const uint16_t talk = partnerRemarkConversation(g.partner()); talk && gScreenManager)
            gScreenManager->push(screenKey(300, talk));
    }
}

void ClaimMapScreen::draw() { drawClaimCaption(caption_, captionRect_, kCaptionBack, savedBackColour_); }

}  // namespace trail
