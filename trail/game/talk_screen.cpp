/*
 * Runs a conversation, from reading its resource to carrying out what the player chooses. build
 * picks the first tree whose conditions hold, then a line is said, and an alarm waits for the
 * speech or the reading time to end. endLine then puts the choices on the buttons, and a button
 * command performs the choice's action, moves the walk on and says the reply. Actions change the
 * game's supplies and flags and push or queue other screens; the partner and shop classes handle
 * their own codes first and leave the rest to TalkScreen. Most state changes in handleEvent depend
 * on state_ and on being the top screen.
 */
#include "trail/game/talk_screen.h"

#include "platform/win16/windows.h"
#include "trail/engine/alarmset.h"
#include "trail/engine/gameshell.h"
#include "trail/engine/shell.h"
#include "trail/engine/animsprite.h"
#include "trail/engine/celsource.h"
#include "trail/engine/gameshell.h"
#include "trail/engine/mainwindow.h"
#include "trail/engine/mediaobject.h"
#include "trail/engine/port.h"
#include "trail/engine/resourcefile.h"
#include "trail/engine/screenmanager.h"
#include "trail/engine/soundmanager.h"
#include "trail/engine/stage.h"
#include "trail/game/daily_simulation.h"
#include "trail/game/game_context.h"
#include "trail/game/journal_store.h"
#include "trail/game/opening_screen.h"
#include "trail/game/place_screen.h"
#include "trail/game/screen_support.h"
#include "trail/game/shell_game_screen.h"
#include "trail/game/speech_panel.h"

namespace trail {

namespace {

constexpr uint32_t kJournalButton = 37500;
constexpr uint32_t kMoneyBag = 37501;
constexpr int kPeople = 30;
constexpr int kConversationsSeen = 61;  // speaker numbers 0 to 60

GameContext& g() { return game(); }

// Guards the tables with one entry per partner, which are indexed by partner - 1.
bool partnerNumber(int16_t partner) { return partner >= 1 && partner <= 4; }

void releaseHold(uint32_t id) {
    // Both casts give null when the sprite is absent or of another class, so one function serves
    // the button and the bag.
    if (auto* button = dynamic_cast<JournalButtonSprite*>(stageSprite(id))) button->hold = 0;
    if (auto* bag = dynamic_cast<MoneyBagSprite*>(stageSprite(id))) bag->hold = 0;
}

void pushTalk(uint16_t conversation) {
    if (gScreenManager) gScreenManager->push(screenKey(300, conversation));
}

}  // namespace

int readingTime(size_t characters, int speed) {
    static constexpr int kFactors[5] = {10, 25, 50, 100, 125};
    const int f = kFactors[speed >= 0 && speed <= 4 ? speed : 2];
    // The division comes before the multiplication, so the time grows in whole steps of 60 ticks.
    // At speed 2, 45 characters give 2250 / 1000 = 2, so 120 ticks; 15 characters give 0 and are
    // raised to 50. An empty text stays at 0. Higher speed numbers wait longer.
    const int ticks = static_cast<int>(characters * f / 1000) * 60;
    return characters > 0 && ticks < 50 ? 50 : ticks;
}

Screen* makeTalkScreen(uint16_t conversation, uint16_t placeValue) {
    TalkScreen* screen;
    switch (conversation) {
    case 3100: case 3200: case 3300: case 3400: case 3500:
        screen = new PartnerTalkScreen(conversation, placeValue);
        break;
    case 2100: case 2101: case 4100: case 5200: case 8100: case 8101: case 15100: case 19600: case 23100:
        screen = new ShopTalkScreen(conversation, placeValue);
        break;
    default: screen = new TalkScreen(conversation, placeValue); break;
    }
    // build runs after construction because it performs the first line's action, and a virtual
    // call made inside the base constructor would not reach the derived class.
    screen->build();
    return screen;
}

TalkScreen::TalkScreen(uint16_t conversation, uint16_t placeValue)
    : placeValue_(placeValue), conversation_(conversation), generation_(gameGeneration()) {}

void TalkScreen::build() {
    std::vector<uint8_t> bytes;
    if (gResourceFile) gResourceFile->readAll(makeTag("CONV"), conversation_, bytes);
    conv_ = parseConv(bytes);
    // Without speech another picture is used, two ids higher, so 500 would become 502.
    if (conv_ && speechless()) {
        conv_->picture = static_cast<uint16_t>(conv_->picture + 2);
        conv_->animation = 9999;
    }
    const uint16_t speakerNumber = speaker();
    partnerLayout_ = speakerNumber >= 1 && speakerNumber <= 4;
    chooseTree(conversation_);
    // The first line's action runs here, before the panel and the buttons exist, so performAction
    // must not touch either of them.
    startLine();
    panel_ = std::make_unique<SpeechPanel>(partnerLayout_);
    buttons_ = std::make_unique<ChoiceButtons>(partnerLayout_);
    panel_->setText(lineText_.c_str());
    // The record covers speakers 0 to 60; a higher number is not marked.
    if (speakerNumber < kConversationsSeen) g().markConversationSeen(speakerNumber);
    // Colour 80 is also what the buttons are painted over with in speech_panel.cpp, so the two
    // have to stay equal.
    if (gMainStage) band_ = new ColorRectSprite(gMainStage, Rect(280, 0, 400, 600), 80);
    if (balloonsOn() && gMainStage) {
        balloonPicture_ = acquirePicture(partnerLayout_ ? 1 : 2);
        if (balloonPicture_) {
            balloon_ = new Sprite(gMainStage, balloonPicture_);
            balloon_->hide();
            balloon_->moveTo(partnerLayout_ ? 20 : 30, 175);
        }
    }
    if (conv_) speakerCels_ = acquirePicture(conv_->picture);
    if (speakerCels_ && gMainStage) {
        speaker_ = new TalkingSprite(gMainStage, speakerCels_, conv_->animation);
        speaker_->startSequence(1, -1);
        // The first cel gives the size. A partner's lower right corner sits at 120, 410. Another
        // speaker stands on 400 and ends at 600 when up to 98 wide, while a wider one starts at
        // 510: a cel of 90 by 200 goes to 510, 200.
        const Point size = speakerCels_->celSize(0);
        if (partnerLayout_) speaker_->moveTo(static_cast<int16_t>(120 - size.h), static_cast<int16_t>(410 - size.v));
        else speaker_->moveTo(static_cast<int16_t>(size.h <= 98 ? 600 - size.h : 510), static_cast<int16_t>(400 - size.v));
    }
    // Taken after the speaker sprite is made, so that the sprite is given the sound as well.
    takeSpeech(lineSpeech_);
    armLineAlarm(speech_ != nullptr);
    // The speech is not started here. draw starts it once this screen is on top, and clears the
    // flag when the sound reports that it plays.
    speechStart_ = true;
    releaseHold(kMoneyBag);
    releaseHold(kJournalButton);
}

TalkScreen::~TalkScreen() {
    freeAlarm(pollAlarm_);
    freeAlarm(readAlarm_);
    freeAlarm(payAlarm_);
    // Written only when the game is still the one this screen was made for, since a load may have
    // replaced it before the screen is destroyed.
    if (speaker() == 17 && g().partner() >= 0 && generation_ == gameGeneration()) g().setPartnerSpoke(1);
    // The sprite loses its pointer before the sound is released, so it cannot use a sound that is
    // gone.
    if (speaker_) speaker_->speech = nullptr;
    if (speech_) {
        speech_->stop();
        releaseCached(speech_);
    }
    panel_.reset();
    buttons_.reset();
    Sprite* sprites[] = {speaker_, balloon_, band_};
    // The sprites go before the pictures they draw from are released.
    for (Sprite* s : sprites) removeStageSprite(s);
    if (speakerCels_) releaseCached(speakerCels_);
    if (balloonPicture_) releaseCached(balloonPicture_);
    if (gMainStage) gMainStage->markAllDirty();
}

Sprite* TalkScreen::speakerSprite() const { return speaker_; }

void TalkScreen::chooseTree(uint16_t) {
    if (!conv_) return;
    // The first record whose conditions all hold wins, so their order matters. A record without
    // conditions always holds, and the records after it are not reached.
    for (const ConvRecord& r : conv_->records) {
        bool holds = true;
        for (const Condition& c : r.conditions) {
            if (!conditionHolds(conv_->speaker, placeValue_, c)) {
                holds = false;
                break;
            }
        }
        if (!holds) continue;
        std::vector<uint8_t> bytes;
        if (gResourceFile) gResourceFile->readAll(makeTag("TREE"), r.tree, bytes);
        // A tree that cannot be read whole counts as none.
        tree_ = parseTree(bytes);
        // The walk points into tree_, which therefore has to stay in place for as long as the walk
        // is used.
        if (tree_) walk_.emplace(&*tree_);
        // The search ends here even when the tree could not be read; later records are not tried
        // as a substitute.
        return;
    }
}

void TalkScreen::startLine() {
    const TopicLine* line = nullptr;
    if (tree_) {
        // An opener whose condition holds replaces the line of the tree's first node. The first
        // match is taken.
        for (const TopicLine& opener : tree_->openers) {
            if (conditionHolds(speaker(), placeValue_, opener.condition)) {
                line = &opener;
                break;
            }
        }
        if (!line && walk_ && walk_->node) line = &walk_->node->line;
    }
    if (line) {
        lineText_ = line->text;
        lineSpeech_ = line->speech;
        lineAction_ = line->action;
        action_ = &lineAction_;
        // Performed before the choices are built, so their conditions see what the action changed:
        // a person met in this line already counts as met.
        performAction();
    }
    buildChoices();
    state_ = kFirstLine;
}

bool TalkScreen::holds(const Condition& condition) const { return conditionHolds(speaker(), placeValue_, condition); }

void TalkScreen::buildChoices() {
    if (walk_) walk_->offer([this](const Condition& c) { return holds(c); });
}

void TalkScreen::takeSpeech(uint16_t number) {
    if (speechless()) return;
    // The old sound is detached, stopped and released before the next one is acquired. With number
    // 0, or with speech switched off, speech_ stays null, and the callers then use the reading
    // time.
    if (speaker_) speaker_->speech = nullptr;
    if (speech_) {
        speech_->stop();
        releaseCached(speech_);
        speech_ = nullptr;
    }
    if (number != 0 && speechAllowed()) speech_ = acquireSound(kSoundSpeech, number);
    if (speaker_) speaker_->speech = speech_;
}

void TalkScreen::freeAlarm(int16_t& slot) {
    // Setting the slot to -1 makes a second call do nothing, and keeps a later alarm that reuses
    // the number from being taken for this one.
    if (slot >= 0 && gAlarmSet) gAlarmSet->remove(slot);
    slot = -1;
}

void TalkScreen::armLineAlarm(bool speech) {
    if (!gAlarmSet) return;
    // Speech has no fixed length here, so a one-tick alarm asks whether it has ended; a silent
    // line gets a single wait from its text length.
    if (speech) {
        freeAlarm(pollAlarm_);
        pollAlarm_ = gAlarmSet->add(1);
    } else {
        freeAlarm(readAlarm_);
        // A line with no text still waits one tick before the choices come.
        const int ticks = readingTime(lineText_.size(), readingSpeed());
        readAlarm_ = gAlarmSet->add(static_cast<int16_t>(std::max(ticks, 1)));
    }
}

void TalkScreen::showBalloon(bool show) {
    if (!balloon_) return;
    if (show) balloon_->show();
    else balloon_->hide();
    // The stage is drawn at once because the callers paint the panel's text straight on the window
    // next, and that has to lie over the balloon.
    if (gMainStage && gWindowPort && gMainStage->background) gMainStage->update(gWindowPort, false);
}

void TalkScreen::sayLine() {
    state_ = kReply;
    panel_->setText(lineText_.c_str());
    takeSpeech(lineSpeech_);
    // A text of up to 2 characters counts as no line: no balloon, no talking sequence, and the
    // reading alarm even when there is speech.
    armLineAlarm(speech_ && lineText_.size() > 2);
    // The action may already have pushed another screen on top, and then nothing of this one may
    // be drawn over it.
    if (isTopScreen(this)) {
        buttons_->draw(kReply, chosen_);
        if (lineText_.size() > 2) {
            showBalloon(true);
            if (balloonsOn()) panel_->draw();
        } else {
            showBalloon(false);
        }
    }
    const bool pushPending = gScreenManager && gScreenManager->pending() && gScreenManager->queued().kind == 2;
    // The speech waits when a screen is about to cover this one. With a request pending, only kind
    // 2 holds it; with none pending, action 260 does, which pushes a picture. The resume event
    // then plays it.
    const bool hold = gScreenManager && gScreenManager->pending() ? pushPending : lineAction_.code == 260;
    if (speech_ && !hold) speech_->play(false);
    if (lineText_.size() > 2 && speaker_) speaker_->startSequence(1, -1);
}

void TalkScreen::endLine() {
    // Ending twice does no harm to the alarm, as the slot is -1 after the first time. A poll alarm
    // is freed by the caller instead.
    freeAlarm(readAlarm_);
    if (speaker_) speaker_->startSequence(0, -1);
    state_ = kChoosing;
    for (int i = 0; i < 4; ++i) {
        const TopicLine* choice = walk_ ? walk_->shownChoice(i) : nullptr;
        // Choices not offered are set to an empty text, which hides their buttons.
        buttons_->setText(i, choice ? choice->text.c_str() : "");
    }
    // While a payment waits for its alarm, all the buttons are covered, so nothing can be chosen
    // in between.
    if (pendingPaid_) buttons_->draw(kReply, -1);
    else buttons_->draw(kChoosing, -1);
}

uint32_t TalkScreen::handleEvent(uint32_t event, uint32_t) {
    // Until the first speech really plays, each event other than paint calls draw, which tries to
    // start it again. A paint reaches draw by itself.
    if (speechStart_ && speech_ && eventCode(event) != kEventPaint) draw();
    switch (eventCode(event)) {
    case kEventMouseDown:
        if (state_ == kFirstLine || state_ == kReply) {
            // A click cuts the line short. Stopping the speech lets the next poll find it
            // finished; a silent line gets its reading alarm delivered early.
            if (speech_) speech_->stop();
            else if (readAlarm_ >= 0) handleEvent(screenEvent(kEventAlarm, static_cast<uint16_t>(readAlarm_)), 0);
        }
        shell().drainMouseMessages();
        return 1;
    case kEventPaint:
        paintScreen(*this, true);
        return 1;
    case kEventAlarm: {
        // A covered conversation does not move on: its alarms have no effect until it is on top
        // again.
        if (!isTopScreen(this)) return 1;
        const int16_t slot = static_cast<int16_t>(eventValue(event));
        // A free slot is -1, so the second test keeps an event value of -1 from matching an alarm
        // that is not set.
        if (slot == pollAlarm_ && pollAlarm_ >= 0) {
            if (!speech_ || speech_->state() != kMediaBusy) {
                freeAlarm(pollAlarm_);
                endLine();
            }
        } else if (slot == readAlarm_ && readAlarm_ >= 0) {
            endLine();
        } else if (slot == payAlarm_ && payAlarm_ >= 0) {
            freeAlarm(payAlarm_);
            if (pendingPaid_ && pendingPaid_->code == 342) queueScreen(5, 1400, 0);
            pendingPaid_.reset();
        }
        return 1;
    }
    case kEventCommand: {
        if (state_ != kChoosing) return 1;
        const int b = eventValue(event);
        const TopicLine* choice = walk_ ? walk_->shownChoice(b) : nullptr;
        if (!choice || pendingPaid_) return 0;
        chosen_ = b;
        // A copy, so that the record stays unchanged while the action and the walk run.
        const ActionRecord chosenAction = choice->action;
        action_ = &chosenAction;
        const uint32_t result = performAction();
        // A result of 0 means the action was refused for lack of money. The emptied line gives a
        // reading time of 0, raised to one tick, so the choices come back almost at once unless
        // the walk supplies a reply.
        if (result == 0) {
            lineText_.clear();
            lineSpeech_ = 0;
        }
        walk_->choose(
            b, result,
            [this](TopicNode& reply) {
                lineText_ = reply.line.text;
                lineSpeech_ = reply.line.speech;
                lineAction_ = reply.line.action;
                action_ = &lineAction_;
                performAction();
            },
            [this](const Condition& c) { return holds(c); });
        // Code 3 queues the same kind of request as popSelf, and 240 ends with popSelf for a
        // partner, so no reply is said on a screen about to go.
        if (chosenAction.code == 3 || chosenAction.code == 240) return 1;
        sayLine();
        return 1;
    }
    case kEventSuspend:
        // The sprite list is kept before another screen can change the stage, and put back first
        // on resume. The buttons are windows, not sprites, so they have to be hidden apart from
        // it.
        kept_.keep();
        if (speaker_) speaker_->hide();
        balloonWasVisible_ = balloon_ && balloon_->visible;
        if (balloonWasVisible_) showBalloon(false);
        buttons_->show(false);
        return 1;
    case kEventResume:
        kept_.restore();
        if (speaker_) speaker_->show();
        if (balloonWasVisible_ && lineText_.size() > 2) showBalloon(true);
        // Buttons come back only when a choice is due; in the other states they would invite
        // clicks that the command case ignores.
        if (state_ == kChoosing) buttons_->show(true);
        if (speech_ && isTopScreen(this)) speech_->play(false);
        return 1;
    default: return 0;
    }
}

void TalkScreen::draw() {
    // The flag turns away a nested call, so drawing the screen below cannot lead back in here and
    // start over.
    if (drawing_) return;
    drawing_ = true;
    if (gScreenManager)
        if (Screen* below = gScreenManager->screenBelow(this)) below->draw();
    if (isTopScreen(this)) {
        if (lineText_.size() > 2) {
            showBalloon(true);
            if (balloonsOn()) panel_->draw();
        } else {
            showBalloon(false);
        }
        buttons_->draw(pendingPaid_ ? int{kReply} : int{state_}, chosen_);
        // When the sound does not report that it plays, the flag stays set and the next draw tries
        // again.
        if (speechStart_ && speech_ && speech_->play(false) == kMediaPlaying) speechStart_ = false;
    }
    drawing_ = false;
}

bool TalkScreen::canAfford(int price) {
    // Both money supplies count together: 30 and 20 cover a price of 50. When they fall short the
    // partner's remark is pushed, and the false lets performAction return 0 to the command case.
    if (g().supply(0) + g().supply(1) >= price) return true;
    static constexpr uint16_t kMoneyRemarks[4] = {1, 400, 200, 600};
    const int16_t partner = g().partner();
    if (partnerNumber(partner)) pushTalk(kMoneyRemarks[partner - 1]);
    return false;
}

void TalkScreen::pay(int price) {
    g().changeSupply(0, -price);
    releaseHold(kMoneyBag);
}

void TalkScreen::popSelf() { queueScreen(3, 0, 0); }

void TalkScreen::collectGold(uint16_t amount, bool ending) {
    GameContext& game = g();
    // Everyone met so far moves from 1 to 2. People never met stay at 0, so action 310 can still
    // record them.
    for (int person = 0; person < kPeople; ++person)
        if (game.personMet(person) == 1) game.setPersonMet(person, 2);
    game.changeSupply(1, amount);
    if (game.location().index == 1) game.setTalkValue(0, 1);
    else game.setTalkValue(1, 1);
    // The unchecked cast relies on screens with id 200 being places, as registerGameScreens makes
    // them.
    if (auto* place = static_cast<PlaceScreen*>(firstScreenBelowWithId(this, 200))) {
        place->restartScript();
        place->waitDays(1);
    }
    if (!ending) {
        popSelf();
        return;
    }
    const uint16_t where = game.location().index;
    if (where == 7) game.setTalkFlagC(1);
    if (where == 1) game.setTalkFlagB(1);
    if (where == 2) game.setTalkFlagA(1);
    // The picture follows the location: 7 shows 7, 1 shows 3, 2 shows 2, and elsewhere 0.
    queueScreen(5, 1800, where == 7 ? 7 : where == 1 ? 3 : where == 2 ? 2 : 0);
    shell().invalidateWindow();
}

void TalkScreen::payAndPlay(uint16_t price) {
    pay(price);
    g().countWagerPlayed(8);
    g().setWagerPayout(8, static_cast<int16_t>(g().wagerPayout(8) - price));
    freeAlarm(payAlarm_);
    if (gAlarmSet) payAlarm_ = gAlarmSet->add(70);
    // The record is copied because action_ can point at a local of handleEvent, while the alarm
    // that reads it comes 70 ticks later.
    pendingPaid_ = *action_;
}

// Returns 0 only when a price cannot be paid, and then before anything is changed; otherwise 1,
// also for a code not handled. The checks for money therefore have to stay ahead of the changes in
// each case.
uint32_t TalkScreen::performAction() {
    if (!action_) return 1;
    // Worked on as a copy, since pushing a screen may run other code before the case is done.
    const ActionRecord a = *action_;
    GameContext& game = g();
    const int16_t partner = game.partner();
    const uint16_t who = speaker();
    switch (a.code) {
    case 1: case 2: case 3: case 5: queueAction(a); break;
    case 6:
        if (a.arg == 1500) queueScreen(1, 200, game.savedScreenValue());
        break;
    case 150:
        // The search skips conversations stacked on each other, so it reaches the place under a
        // partner's remark too. Only a place has a script to restart.
        if (Screen* s = firstScreenBelowTalks(this); s && s->id == 200) static_cast<PlaceScreen*>(s)->restartScript();
        break;
    case 222:
        if (a.arg == 100 || a.arg == 101) game.changeSupply(8, -game.supply(8));
        break;
    case 230:
        if (a.arg == 239 && partnerNumber(partner)) {
            static constexpr uint16_t kRemarks[4] = {14600, 14800, 14700, 14900};
            pushTalk(kRemarks[partner - 1]);
        }
        break;
    case 270: collectGold(static_cast<uint16_t>(a.value & 0xFFFF), a.arg == 280); break;
    case 280: {
        const uint16_t where = game.location().index;
        if (where == 7) game.setTalkFlagC(1);
        if (where == 1) game.setTalkFlagB(1);
        if (where == 2) game.setTalkFlagA(1);
        queueScreen(5, 1800, where == 7 ? 7 : where == 1 ? 3 : where == 2 ? 2 : 0);
        shell().invalidateWindow();
        break;
    }
    case 290: queueScreen(1, 500, 0); break;
    case 300:
        if (gDailySimulation) gDailySimulation->haltForDays(a.arg);
        else game.setHaltDays(a.arg);
        popSelf();
        break;
    case 310:
        // The journal entry is made once for each person, on the change from 0 to 1. The range
        // test protects the table of 30.
        if (a.arg < kPeople && game.personMet(a.arg) == 0) {
            if (gJournalStore) gJournalStore->addJournalEntry(JournalStore::kMeeting, a.arg);
            game.setPersonMet(a.arg, 1);
            if (auto* button = dynamic_cast<JournalButtonSprite*>(stageSprite(kJournalButton))) {
                button->hold = 0;
                button->startSequence(1, -1);
            }
        }
        break;
    case 320:
        game.changeSupply(5, -1);
        // Only a place directly below gets the action to carry out later; with another
        // conversation in between it is left out.
        if (Screen* below = gScreenManager ? gScreenManager->screenBelow(this) : nullptr; below && below->id == 200)
            static_cast<PlaceScreen*>(below)->setPendingAction(a);
        if (a.arg != 0) {
            popSelf();
        } else {
            game.setResting(0);
            queueScreen(1, 400, 31000);
        }
        break;
    case 340:
        if (!canAfford(static_cast<int>(a.value))) return 0;
        game.countWagerPlayed(7);
        game.setWagerStake(7, static_cast<int16_t>(a.value));
        // Pushed at once and not queued, because the new screen must already be current to be told
        // its show. The cast gives null when another class is registered for 1200.
        if (gScreenManager && gScreenManager->push(screenKey(1200, 0)))
            if (auto* shellGame = dynamic_cast<ShellGameScreen*>(gScreenManager->current())) shellGame->setShow(a.arg);
        break;
    case 342:
        if (!canAfford(a.arg)) return 0;
        payAndPlay(a.arg);
        break;
    case 343:
        game.setWagerWon(who, 1);
        popSelf();
        break;
    case 344: game.setWagerPayout(who, 0); break;
    case 345: game.setWagerWon(who, static_cast<int16_t>(a.arg)); break;
    case 346:
    case 347:
        // Codes 346 and 347 place the same bet, with arg as the stake and value as the pick. They
        // differ in where the player goes: straight to the race, or to place 14000 with a wait of
        // one day set.
        if (!canAfford(a.arg)) return 0;
        game.countWagerPlayed(32);
        game.setWagerPick(32, static_cast<int16_t>(a.value));
        game.setWagerStake(32, static_cast<int16_t>(a.arg));
        if (a.code == 346) {
            queueScreen(1, 1300, 0);
        } else {
            screenWords().placeWaitDays = 1;
            queueScreen(1, 200, 14000);
        }
        break;
    // With an arg of 10 the player needs (1250 + 99) / 100 = 13.
    case 348: {
        // The largest loss: all 125 points, rounded up as the loss is.
        if (!canAfford((a.arg * 125 + 99) / 100)) return 0;
        game.countWagerPlayed(6);
        const uint16_t where = game.location().index;
        if (where == 1) game.setWagerPick(6, 5000);
        else if (where == 2) game.setWagerPick(6, 9000);
        else if (where == 7) game.setWagerPick(6, 21000);
        game.setWagerStake(6, static_cast<int16_t>(a.arg));
        queueScreen(1, 1500, 0);
        break;
    }
    case 349:
        pay(a.arg);
        queueScreen(1, 200, game.savedScreenValue());
        break;
    case 350:
        if (a.arg != 1) {
            // The travel screen under this one turns back; its class is the travel screens'.
            if (Screen* travel = firstScreenBelowWithId(this, 400)) travel->handleEvent(screenEvent(kEventCommand, 350), 0);
        }
        popSelf();
        break;
    case 355: queueScreen(5, 1100, 1); break;
    case 370: {
        game.setResting(0);
        const int money = game.supply(0) + game.supply(1);
        // Takes what there is when the price is higher: with 30 in hand and a price of 50, 30 are
        // paid, and the journey goes on all the same.
        pay(money > a.arg ? a.arg : money);
        queueScreen(1, 400, static_cast<uint16_t>(a.value));
        break;
    }
    case 380:
        game.setResting(1);
        game.setLastShopTalk(-1);
        game.setArrangement(0);
        // Records the food held at departure, before travel can use any of it.
        game.setFoodAtStart(static_cast<uint16_t>(game.supply(2)));
        queueScreen(1, 400, a.arg);
        if (gJournalStore) gJournalStore->addJournalEntry(JournalStore::kConversationOutcome, 1);
        if (auto* button = dynamic_cast<AnimatedSprite*>(stageSprite(kJournalButton))) button->startSequence(1, -1);
        break;
    case 400:
        if (!canAfford(a.arg)) return 0;
        pay(a.arg);
        game.setResting(0);
        game.setArrangement(1);
        queueScreen(1, 400, 32000);
        if (gJournalStore) gJournalStore->addJournalEntry(JournalStore::kConversationOutcome, 0);
        if (auto* button = dynamic_cast<AnimatedSprite*>(stageSprite(kJournalButton))) button->startSequence(1, -1);
        break;
    case 410:
        // Only 410 sets the arrangement; from there both codes do the same. The place receives the
        // whole record and can still tell them apart by code.
        game.setArrangement(2);
        [[fallthrough]];
    case 420:
        if (Screen* below = gScreenManager ? gScreenManager->screenBelow(this) : nullptr; below && below->id == 200)
            static_cast<PlaceScreen*>(below)->setPendingAction(a);
        popSelf();
        break;
    case 422:
    case 424: {
        Screen* s = firstScreenBelowTalks(this);
        if (s && s->id == 200) {
            // Code 424 waits until a fixed day of the year, 422 for the number of days in arg.
            static_cast<PlaceScreen*>(s)->waitDays(a.code == 424 ? game.daysUntilMay29() : a.arg);
        }
        popSelf();
        break;
    }
    case 450:
        // Arg selects the claim map, the timed work or place 21000. The claim's gold value is
        // cleared for the first and the last, but kept for the timed work.
        if (a.arg == 1) {
            game.setClaimGoldValue(0);
            queueScreen(1, 2100, static_cast<uint16_t>(a.value));
        } else if (a.arg == 2) {
            queueScreen(1, 800, static_cast<uint16_t>(a.value));
        } else if (a.arg == 3) {
            game.setClaimGoldValue(0);
            queueScreen(1, 200, 21000);
        }
        break;
    case 462:
        // Partner 3 needs 1 day, the others 2 or 3. The walk counter then drops by 1 to 3 and
        // stops at 0, so a counter of 2 less 3 gives 0, not a wrapped number.
        if (partnerNumber(partner)) screenWords().campWaitDays = static_cast<uint16_t>(partner == 3 ? 1 : 2 + randomBelow(2));
        game.setWalkCounter(static_cast<uint16_t>(std::max(0, game.walkCounter() - (1 + randomBelow(3)))));
        popSelf();
        break;
    case 463:
        if (partnerNumber(partner)) screenWords().campWaitDays = partner == 3 ? 4 : 7;
        queueScreen(5, 2200, 0);
        break;
    default: break;
    }
    return 1;
}

// Codes listed here replace the general handling entirely, so a 230 other than 238 does not fall
// back to TalkScreen.
uint32_t PartnerTalkScreen::performAction() {
    if (!action_) return 1;
    const ActionRecord a = *action_;
    GameContext& game = g();
    switch (a.code) {
    case 230:
        if (a.arg == 238 && partnerNumber(game.partner())) {
            static constexpr uint16_t kRemarks[4] = {152, 552, 352, 752};
            pushTalk(kRemarks[game.partner() - 1]);
        }
        shell().invalidateWindow();
        return 1;
    case 240: {
        if (!partnerNumber(static_cast<int16_t>(a.arg))) return 1;  // no such partner
        game.setPartner(static_cast<int16_t>(a.arg));
        if (gJournalStore) gJournalStore->addJournalEntry(JournalStore::kPartner, a.arg);
        // Partners 1 and 3 are kind 0, partners 2 and 4 kind 1.
        game.setPartnerKind(a.arg == 1 || a.arg == 3 ? 0 : 1);
        game.changeSupply(0, static_cast<int>(a.value));
        if (auto* place = static_cast<PlaceScreen*>(firstScreenBelowWithId(this, 200))) place->restartScript();
        popSelf();
        return 1;
    }
    case 250: {
        const uint16_t code = a.arg;
        if (code >= 251 && code <= 256) {
            // The class counts down within each group of three: 251, 252 and 253 give 3, 2 and 1
            // for destination 5000, and 254 to 256 repeat this for 9000.
            game.setPassageClass(static_cast<uint16_t>(3 - (code - 251) % 3));
            game.setPassageDestination(code <= 253 ? 5000 : 9000);
        }
        pay(static_cast<int>(a.value));
        game.changeSupply(5, 1);
        return 1;
    }
    case 260:
        // Pushed at once, which covers the conversation; sayLine sees code 260 and leaves the
        // speech for the resume event.
        if (gScreenManager) gScreenManager->push(screenKey(1700, static_cast<uint16_t>(a.value)));
        return 1;
    default: return TalkScreen::performAction();
    }
}

uint32_t ShopTalkScreen::buy(uint16_t item, int price, int quantity) {
    // Nothing is recorded or handed over before the money is known to suffice. The 0 goes back
    // through performAction, and the command case then clears the line.
    if (!canAfford(price)) return 0;
    GameContext& game = g();
    game.setLastShopTalk(static_cast<int16_t>(speaker()));
    pay(price);
    switch (item) {
    case 100: game.changeSupply(8, 11); break;
    case 101: game.changeSupply(8, 12); break;
    case 102: game.changeSupply(7, 8); break;
    case 103: game.changeSupply(7, 7); break;
    case 104: game.changeSupply(2, quantity); break;
    case 105: game.changeSupply(8, 10); break;
    case 106: game.changeSupply(7, 9); break;
    case 107:
        // This item gives two things at once: one of supply 3 and the quantity in supply 2. Item
        // 104 gives the second alone.
        game.changeSupply(3, 1);
        game.changeSupply(2, quantity);
        break;
    case 108: game.changeSupply(4, 1); break;
    case 109: game.changeSupply(6, 1); break;
    default: break;
    }
    return 1;
}

uint32_t ShopTalkScreen::performAction() {
    if (!action_) return 1;
    const ActionRecord a = *action_;
    GameContext& game = g();
    switch (a.code) {
    // The record is read differently by code: 200 and 210 carry the price in arg and the quantity
    // in value, while 220 carries the item in arg and its price in value.
    case 200: return buy(107, a.arg, static_cast<int>(a.value));
    case 210: return buy(104, a.arg, static_cast<int>(a.value));
    case 220: return buy(a.arg, static_cast<int>(a.value), 1);
    case 221:
        // Hands over the whole of supply 7, whatever its number, for the one sum in value.
        game.changeSupply(7, -game.supply(7));
        game.changeSupply(0, static_cast<int>(a.value & 0xFFFF));
        releaseHold(kMoneyBag);
        return 1;
    case 224:
        if (a.arg == 109) game.changeSupply(6, 1);
        // Here the player pays in supply 2 instead of money, so canAfford is not asked.
        game.changeSupply(2, -static_cast<int>(a.value & 0xFFFF));
        popSelf();
        return 1;
    case 230: {
        const int16_t partner = game.partner();
        static constexpr uint16_t kRemarks[7][4] = {{10, 410, 210, 610}, {12, 412, 212, 612}, {6, 406, 206, 606},
                                                    {2, 402, 202, 602},  {8, 408, 208, 608},  {4, 404, 204, 604},
                                                    {2200, 2400, 2300, 2500}};
        // The row is arg - 231 and the column partner - 1: arg 233 with partner 3 gives row 2,
        // column 2, conversation 206. Both range tests have to pass before the table is read.
        if (a.arg >= 231 && a.arg <= 237 && partnerNumber(partner)) pushTalk(kRemarks[a.arg - 231][partner - 1]);
        return 1;
    }
    default: return TalkScreen::performAction();
    }
}

}  // namespace trail
