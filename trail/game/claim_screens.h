// The gold fields: the claim map (2100) where the player stakes a claim,
// working the claim (700) place by place, and the season of timed work (800)
// that ends on 2 November and leads to the newspaper.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "trail/engine/animsprite.h"
#include "trail/engine/screen.h"
#include "trail/game/claims.h"
#include "trail/game/screen_support.h"

namespace trail {

class DatePanel;

// A figure of the gold fields with its own 'ACEL' and 'ASEQ'; it animates
// only while not paused. For 42032 the variant picks a claim and its state:
// 0-99 free, 100-199 taken, 200 and more staked.
class ClaimAreaSprite : public CelAnimSprite {
public:
    ClaimAreaSprite(Stage* stage, CelSource* picture, uint16_t resourceId, int16_t variant);
    void animate() override {
        if (!paused) CelAnimSprite::animate();
    }
    // Placed at (x, y) showing the cel of its variant, started with that sequence.
    void place(int16_t x, int16_t y, int16_t delay = 5);

    uint16_t paused = 0;
    uint16_t resourceId;
    int16_t variant;
};

// The partner: 'ACEL' and 'ASEQ' of partner x 100 over the given picture.
class PartnerFigure : public CelAnimSprite {
public:
    PartnerFigure(Stage* stage, CelSource* picture, uint16_t id);
    uint16_t waiting = 0;
};

// The partner's conversation for a remark: 180, 580, 380, 780; 0 without one.
uint16_t partnerRemarkConversation(int16_t partner);
// A caption of the gold fields: black text in font 2 centred from the top of
// its rectangle on the back colour given; the port's back colour put back after.
void drawClaimCaption(const std::string& text, const Rect& rect, ColourIndex back, ColourIndex savedBack);
// The claim's name from 'CLMN' 42000 for a staked claim id, blanks cut;
// empty for an id outside the claims.
std::string stakedClaimName(uint16_t stakedClaimId);

class ClaimMapScreen : public Screen {
public:
    ClaimMapScreen();
    ~ClaimMapScreen() override;
    uint32_t handleEvent(uint32_t event, uint32_t parameter) override;
    void draw() override;
    void mouseMoved(Point point) override;

    const std::string& caption() const { return caption_; }
    int captionDrawings() const { return captionDrawings_; }

private:
    // The claim whose spot is under the point (in any table), or -1; `table`
    // says which: 0 free, 1 taken, 2 staked.
    int spotAt(Point point, int& table) const;
    void setCaption(const std::string& text);

    std::string caption_ = "Claim Map";
    Rect captionRect_;
    ColourIndex savedBackColour_ = 255;
    CelSource* background_ = nullptr;
    CelSource* partnerPicture_ = nullptr;
    CelSource* spotPicture_ = nullptr;
    claims::ClaimNames names_;
    std::vector<claims::MapArea> areas_;
    int lastArea_ = -1, lastClaim_ = -1, lastTaken_ = -1;
    int captionDrawings_ = 0;
    PartnerFigure* partner_ = nullptr;
    ClaimAreaSprite* spots_[3][claims::kClaims] = {};
    KeptStage kept_;
};

class ClaimWorkScreen : public Screen {
public:
    explicit ClaimWorkScreen(uint16_t claimIndex);
    ~ClaimWorkScreen() override;
    uint32_t handleEvent(uint32_t event, uint32_t parameter) override;
    void draw() override;
    void mouseMoved(Point point) override;

    int slot() const { return slot_; }
    int state() const { return state_; }
    int digCount() const { return digCount_; }
    const std::string& caption() const { return caption_; }

private:
    void clickGrid(int16_t x, int16_t y);
    void dig(int row, int column);
    void stampLastFind();
    void stampFind(int16_t x, int16_t y, int16_t type, uint16_t yield);
    void stateTick();
    void partnerRemark();
    void partnerToSpot();
    // The first visit's remark: the partner shows the claim.
    void firstVisitRemark();

    std::string caption_;
    Rect captionRect_;
    ColourIndex savedBackColour_ = 255;
    CelSource* background_ = nullptr;
    CelSource* figurePicture_ = nullptr;
    CelSource* extraPicture_ = nullptr;
    CelSource* partnerPicture_ = nullptr;
    Point partnerSpot_;
    claims::Mine mine_;
    int slot_ = 0;
    int16_t panelAlarm_ = -1, stateAlarm_ = -1, digAlarm_ = -1;
    MediaObject* digSound_ = nullptr;
    MediaObject* emptySound_ = nullptr;
    MediaObject* deepSound_ = nullptr;
    std::unique_ptr<DatePanel> panel_;
    int16_t spotType_ = 0;
    int16_t digX_ = 0, digY_ = 0;
    int16_t lastX_ = -1, lastY_ = 0, lastType_ = 0;
    uint16_t lastYield_ = 1;
    int digCount_ = 0, streak_ = 0, repeatClicks_ = 0;
    uint16_t best_ = 0;
    bool seen2_ = false, seen3_ = false, seenBig_ = false;
    int state_ = 1;
    uint32_t due_ = 0;
    ClaimAreaSprite* adviser_ = nullptr;
    ClaimAreaSprite* digger_ = nullptr;
    ClaimAreaSprite* find_ = nullptr;
    ClaimAreaSprite* extra_ = nullptr;
    PartnerFigure* partner_ = nullptr;
    KeptStage kept_;
};

class TimedWorkScreen : public Screen {
public:
    TimedWorkScreen();
    ~TimedWorkScreen() override;
    uint32_t handleEvent(uint32_t event, uint32_t parameter) override;
    void draw() override;
    void mouseMoved(Point point) override;

    void workTick(bool drawAll);
    // Puts the gold counted into the party's gold supply (twice is once).
    void handOverGold();

    uint32_t gold() const { return gold_; }
    uint16_t perDay() const { return perDay_; }

private:
    std::string caption_;
    std::string counterText_ = "0";
    Rect captionRect_, counterRect_;
    ColourIndex savedBackColour_ = 255;
    CelSource* background_ = nullptr;
    int16_t workAlarm_ = -1, panelAlarm_ = -1;
    uint32_t gold_ = 0;
    uint16_t perDay_ = 0;
    uint32_t sinceLastPile_ = 0, sinceLastPause_ = 0;
    int16_t sluiceCel_ = 0;
    uint32_t due_ = 0;
    uint8_t pileDone_[15] = {};
    std::unique_ptr<DatePanel> panel_;
    MediaObject* sounds_[7] = {};
    std::vector<ClaimAreaSprite*> camp_;    // 42030: six scenes
    std::vector<ClaimAreaSprite*> people_;  // 42035: 0-2 scenes, 3 the newspaper
    std::vector<ClaimAreaSprite*> unused_;  // 42037
    ClaimAreaSprite* sluice_ = nullptr;
    ClaimAreaSprite* pile_ = nullptr;
    CelSource* pictures_[5] = {};
    uint32_t generation_ = 0;
    KeptStage kept_;
};

}  // namespace trail
