/*
 * Plays the shell game as a list of small step codes run one at a time. setShow picks the list,
 * the step alarm calls runStep, and perform turns one code into sprite moves, sequences, sounds or
 * the payment. The right hand paces it all: runStep marks it as watched, and its animate sets
 * gMoveFinished when the sequence runs out, which lets the next step go. A click on a cup swaps
 * the shuffle list for a result list, and after the result a second alarm closes the screen.
 */
#include "trail/game/shell_game_screen.h"

#include "trail/engine/alarmset.h"
#include "trail/engine/celsource.h"
#include "trail/engine/gameshell.h"
#include "trail/engine/mediaobject.h"
#include "trail/engine/screenmanager.h"
#include "trail/engine/soundmanager.h"
#include "trail/engine/stage.h"
#include "trail/game/game_context.h"
#include "trail/game/screen_support.h"

namespace trail {

namespace {

// Indexes into sprites_. The cups take 1 to 3, so cup k is kCup0 + k.
enum Figure { kBall = 0, kCup0 = 1, kRightHand = 4, kLeftHand = 5 };
constexpr uint16_t kShellGame = 7;

// Set when the watched hand has finished its move; the next step waits for it.
uint8_t gMoveFinished = 1;

const Point kAway(-100, -100);

}  // namespace

void ShellSprite::animate() {
    // The base class advances the frames first, so framesLeft_ is tested after this tick's step.
    // Clearing watch makes the signal fire once per step.
    AnimatedSprite::animate();
    if (watch && framesLeft_ == 0) {
        gMoveFinished = 1;
        watch = 0;
    }
}

// Codes 0-2 swap two cups, 3-5 lift one, 6-8 put one down, 9-11 place the ball, 12 removes it, 13
// removes the hands and 14 settles the stake. Show 1 reads: put cup 0 down, hide the ball, swap 0
// with 1, swap 1 with 2, place the ball at 2, lift cup 2. The ball's final place must agree with
// the swaps.
std::vector<uint8_t> shellProgram(uint16_t show, int roll) {
    const bool odd = (roll & 1) != 0;
    switch (show) {
    case 1: return {6, 12, 0, 1, 11, 5};
    case 2:
    case 3: {
        static const std::vector<uint8_t> shuffles[3] = {{9, 6, 12, 2, 0, 0, 1, 2, 13},
                                                        {10, 7, 12, 0, 2, 0, 1, 1, 13},
                                                        {11, 8, 12, 1, 0, 2, 0, 2, 13}};
        // The double modulo keeps the index in 0-2 for a negative roll too: -1 gives -1, then 2.
        return shuffles[((roll % 3) + 3) % 3];
    }
    case 4: return {9, 3, 14};
    case 5: return {10, 4, 14};
    // The lost shows place the ball under one of the two cups not clicked. With cup 0 clicked and
    // an odd roll, the ball goes to 1, cup 0 is lifted and put down empty, cup 1 is lifted, and
    // the stake is settled.
    case 6: return {11, 5, 14};
    case 7: return odd ? std::vector<uint8_t>{10, 3, 6, 4, 14} : std::vector<uint8_t>{11, 3, 6, 5, 14};
    case 8: return odd ? std::vector<uint8_t>{9, 4, 7, 3, 14} : std::vector<uint8_t>{11, 4, 7, 5, 14};
    case 9: return odd ? std::vector<uint8_t>{9, 5, 8, 3, 14} : std::vector<uint8_t>{10, 5, 8, 4, 14};
    default: return {6};
    }
}

ShellGameScreen::ShellGameScreen(uint16_t value) : PictureScreen(40000) {
    if (sprite_) {
        // The picture goes to height 220 first; the corner read back afterwards is the origin for
        // every cup and ball position.
        sprite_->moveTo(sprite_->bounds.left, 220);
        x0_ = sprite_->bounds.left;
        y0_ = sprite_->bounds.top;
    }
    hotSpots_ = std::make_unique<ResourceBlock>(makeTag("ACEL"), 40000);
    sequences_ = std::make_unique<ResourceBlock>(makeTag("ASEQ"), 40000);
    cels_ = acquirePicture(40001);
    if (gMainStage && cels_) {
        for (ShellSprite*& s : sprites_) s = new ShellSprite(gMainStage, cels_, sequences_.get(), hotSpots_.get());
        sprites_[kBall]->showCel(9);
        sprites_[kBall]->moveTo(ballSpot(0).h, ballSpot(0).v);
        for (int k = 0; k < 3; ++k) {
            sprites_[kCup0 + k]->moveTo(cupSpot(k).h, cupSpot(k).v);
            sprites_[kCup0 + k]->startSequence(12, -1);
        }
        sprites_[kLeftHand]->showCel(8);
        sprites_[kLeftHand]->startSequence(3, -1);
        sprites_[kLeftHand]->moveTo(cupSpot(0).h, cupSpot(0).v);
        sprites_[kRightHand]->showCel(0);
        sprites_[kRightHand]->startSequence(0, -1);
        sprites_[kRightHand]->moveTo(cupSpot(2).h, cupSpot(2).v);
    }
    setShow(value);
    // The flag is shared by the whole file, so one left at 0 by a game closed in mid-move would
    // stop this one from taking its first step.
    gMoveFinished = 1;
    const uint16_t soundIds[3] = {40000, 40001, 40002};
    for (int i = 0; i < 3; ++i) sounds_[i] = acquireSound(kSoundEffect, soundIds[i]);
    if (gAlarmSet) stepAlarm_ = gAlarmSet->add(1);
    if (gMainStage) moneyBag_ = new MoneyBagSprite(gMainStage);
}

ShellGameScreen::~ShellGameScreen() {
    if (gAlarmSet) {
        if (stepAlarm_ >= 0) gAlarmSet->remove(stepAlarm_);
        if (endAlarm_ >= 0) gAlarmSet->remove(endAlarm_);
    }
    for (ShellSprite*& s : sprites_) {
        // removeStageSprite takes a Sprite reference, to which a ShellSprite pointer cannot bind,
        // hence the copy. The sprites go before their cels are released below.
        Sprite* sprite = s;
        s = nullptr;
        removeStageSprite(sprite);
    }
    if (cels_) releaseCached(cels_);
    for (MediaObject* sound : sounds_)
        if (sound) releaseCached(sound);
    Sprite* bag = moneyBag_;
    moneyBag_ = nullptr;
    removeStageSprite(bag);
}

void ShellGameScreen::setShow(uint16_t show) {
    // A show above 9 becomes 0, whose program is the single step of putting cup 0 down. The random
    // roll is passed even where the show has just one program.
    show_ = show <= 9 ? show : 0;
    program_ = shellProgram(show_, randomBelow(0x8000));
    step_ = 0;
}

// The cups stand 80 apart: with the picture's left edge at 0 they are at 99, 179 and 259. The
// ball's spot is 6 further right and 32 lower.
Point ShellGameScreen::cupSpot(int k) const {
    return Point(static_cast<int16_t>(x0_ + 99 + 80 * k), static_cast<int16_t>(y0_ + 51));
}

Point ShellGameScreen::ballSpot(int k) const {
    return Point(static_cast<int16_t>(x0_ + 105 + 80 * k), static_cast<int16_t>(y0_ + 83));
}

void ShellGameScreen::runStep() {
    if (!gMoveFinished) return;
    // Each cup returns to its own slot before the next step. After a swap cup k therefore stands
    // at slot k again, and clicks and lift codes can use the cup's index as its place.
    for (int k = 0; k < 3; ++k)
        if (sprites_[kCup0 + k]) sprites_[kCup0 + k]->moveTo(cupSpot(k).h, cupSpot(k).v);
    if (sprites_[kRightHand]) sprites_[kRightHand]->watch = 1;
    gMoveFinished = 0;
    if (stepsRemain()) {
        perform(program_[step_++]);
        return;
    }
    // Shows 1 and 4-9 end the game: the step alarm gives way to one of 120 ticks that closes the
    // screen. Shows 2 and 3 keep waiting here for a click.
    if ((show_ == 1 || show_ >= 4) && endAlarm_ < 0 && gAlarmSet) {
        gAlarmSet->remove(stepAlarm_);
        stepAlarm_ = -1;
        endAlarm_ = gAlarmSet->add(120);
    }
}

void ShellGameScreen::perform(uint8_t code) {
    ShellSprite* right = sprites_[kRightHand];
    ShellSprite* left = sprites_[kLeftHand];
    auto play = [](ShellSprite* s, const Point& at, int16_t sequence) {
        if (!s) return;
        // A horizontal position of -1000 means the sprite stays where it is and only its sequence
        // changes.
        if (at.h != -1000) s->moveTo(at.h, at.v);
        s->startSequence(sequence, -1);
    };
    auto moveTo = [](ShellSprite* s, const Point& at) {
        if (s) s->moveTo(at.h, at.v);
    };
    const Point stay(-1000, 0);
    if (code <= 2) {
        // Two cups swap: the right hand takes the first, the left the second.
        static const int pairs[3][2] = {{0, 1}, {1, 2}, {0, 2}};
        // Codes 0 and 1 swap neighbours and share their sequences; code 2 swaps the outer cups,
        // twice as far apart, and has its own. The columns are right hand, first cup, left hand,
        // second cup.
        static const int16_t seq[3][4] = {{1, 7, 4, 9}, {1, 7, 4, 9}, {2, 8, 5, 10}};
        const int a = pairs[code][0], b = pairs[code][1];
        play(right, cupSpot(a), seq[code][0]);
        play(sprites_[kCup0 + a], stay, seq[code][1]);
        play(left, cupSpot(b), seq[code][2]);
        play(sprites_[kCup0 + b], stay, seq[code][3]);
        playSoundEffect(sounds_[1]);
    } else if (code <= 8) {
        // 3-5 lift a cup, 6-8 put it down.
        const bool lift = code <= 5;
        const int k = (code - 3) % 3;
        play(right, cupSpot(k), lift ? 6 : 13);
        play(sprites_[kCup0 + k], stay, lift ? 11 : 14);
        // The left hand rests at the third cup, and leaves the stage when that is the cup being
        // handled.
        moveTo(left, k == 2 ? kAway : cupSpot(2));
        playSoundEffect(sounds_[lift ? 0 : 2]);
    } else if (code <= 11) {
        if (ShellSprite* ball = sprites_[kBall]) {
            ball->moveTo(ballSpot(code - 9).h, ballSpot(code - 9).v);
            ball->show();
        }
    } else if (code == 12) {
        moveTo(sprites_[kBall], kAway);
    } else if (code == 13) {
        moveTo(right, kAway);
        moveTo(left, kAway);
    } else if (code == 14) {
        GameContext& g = game();
        const int16_t stake = g.wagerStake(kShellGame);
        // Shows 4-6 are won and the others lost. A stake of 20 changes both the cash and the
        // running payout by +20 or -20.
        const bool won = show_ >= 4 && show_ <= 6;
        g.changeSupply(kCash, won ? stake : -stake);
        g.setWagerPayout(kShellGame, static_cast<int16_t>(g.wagerPayout(kShellGame) + (won ? stake : -stake)));
        if (moneyBag_) (won ? animateMoneyGain : animateMoneyLoss)(moneyBag_);
    }
}

uint32_t ShellGameScreen::handleEvent(uint32_t event, uint32_t parameter) {
    switch (eventCode(event)) {
    case kEventMouseDown: {
        // Clicks are swallowed while steps remain, and throughout show 1, which offers no choice.
        if (stepsRemain() || show_ == 1) return 1;
        const Point at(static_cast<int16_t>(eventValue(event)), static_cast<int16_t>(parameter));
        Sprite* hit = gMainStage ? gMainStage->spriteAt(at) : nullptr;
        for (int k = 0; k < 3; ++k) {
            if (!hit || hit != sprites_[kCup0 + k]) continue;
            // The booked show decides the result, not the cup: clicking cup 1 leads to show 5 from
            // show 2, and to show 8 from another.
            setShow(static_cast<uint16_t>(show_ == 2 ? 4 + k : 7 + k));
            gMoveFinished = 1;
        }
        return 1;
    }
    case kEventAlarm: {
        const auto slot = static_cast<int16_t>(eventValue(event));
        if (slot == endAlarm_) {
            if (gAlarmSet) gAlarmSet->remove(endAlarm_);
            endAlarm_ = -1;
            if (gScreenManager) gScreenManager->queuePop();
        } else if (slot == stepAlarm_) {
            runStep();
        }
        return 1;
    }
    default: return PictureScreen::handleEvent(event, parameter);
    }
}

}  // namespace trail
