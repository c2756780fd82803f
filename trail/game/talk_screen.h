// Screen 300, a conversation: the speaker's animated picture, the line said
// (spoken and written in the speech panel over a balloon) and up to four
// choices as buttons. The lines, conditions and actions come from the 'CONV'
// and 'TREE' resources; partner and shop conversations perform some actions
// of their own.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <optional>

#include "trail/engine/screen.h"
#include "trail/game/screen_support.h"
#include "trail/game/conversation.h"

namespace trail {

class CelSource;
class LinkedList;
class MediaObject;
class Sprite;
class SpeechPanel;
class ChoiceButtons;
class TalkingSprite;

// The reading time of a text in alarm ticks at a reading speed 0..4.
int readingTime(size_t characters, int speed);

class TalkScreen : public Screen {
public:
    enum State : uint16_t { kBuilding = 0, kFirstLine = 1, kReply = 2, kChoosing = 3 };
    TalkScreen(uint16_t conversation, uint16_t placeValue);
    ~TalkScreen() override;
    // Builds the screen; called once made, so that the opener's action is
    // the subclass's.
    void build();
    uint32_t handleEvent(uint32_t event, uint32_t parameter) override;
    void draw() override;
    // Performs the current action; 0 when it could not be paid for.
    virtual uint32_t performAction();

    uint16_t state() const { return state_; }
    const std::string& lineText() const { return lineText_; }
    const TopicNode* currentNode() const { return walk_ ? walk_->node : nullptr; }
    int16_t readingAlarm() const { return readAlarm_; }
    int16_t speechAlarm() const { return pollAlarm_; }
    MediaObject* speech() const { return speech_; }
    uint16_t speaker() const { return conv_ ? conv_->speaker : 0; }
    ChoiceButtons* buttons() const { return buttons_.get(); }
    Sprite* speakerSprite() const;

protected:
    // The affordability test: false (the money remark pushed) when cash and
    // gold fall short of the price.
    bool canAfford(int price);
    void pay(int price);
    void popSelf();
    void collectGold(uint16_t amount, bool ending);
    void payAndPlay(uint16_t price);

    const ActionRecord* action_ = nullptr;
    uint16_t placeValue_;
    uint16_t conversation_;

private:
    void chooseTree(uint16_t conversation);
    void startLine();
    void buildChoices();
    bool holds(const Condition& condition) const;
    void sayLine();
    void takeSpeech(uint16_t number);
    void armLineAlarm(bool speech);
    void freeAlarm(int16_t& slot);
    void showBalloon(bool show);
    void endLine();

    std::optional<ConvData> conv_;
    std::optional<ConversationTree> tree_;
    std::optional<ConversationWalk> walk_;
    std::string lineText_;
    uint16_t lineSpeech_ = 0;
    ActionRecord lineAction_;
    int16_t pollAlarm_ = -1, readAlarm_ = -1, payAlarm_ = -1;
    std::optional<ActionRecord> pendingPaid_;
    std::unique_ptr<SpeechPanel> panel_;
    std::unique_ptr<ChoiceButtons> buttons_;
    uint16_t state_ = kBuilding;
    int chosen_ = -1;
    bool partnerLayout_ = false;
    KeptStage kept_;
    CelSource* speakerCels_ = nullptr;
    TalkingSprite* speaker_ = nullptr;
    CelSource* balloonPicture_ = nullptr;
    Sprite* balloon_ = nullptr;
    Sprite* band_ = nullptr;
    bool balloonWasVisible_ = false;
    MediaObject* speech_ = nullptr;
    bool speechStart_ = true;
    bool drawing_ = false;
    uint32_t generation_ = 0;
};

class PartnerTalkScreen : public TalkScreen {
public:
    using TalkScreen::TalkScreen;
    uint32_t performAction() override;
};

class ShopTalkScreen : public TalkScreen {
public:
    using TalkScreen::TalkScreen;
    uint32_t performAction() override;

private:
    uint32_t buy(uint16_t item, int price, int quantity);
};

// The factory's choice among the three by conversation number.
Screen* makeTalkScreen(uint16_t conversation, uint16_t placeValue);

}  // namespace trail
