/*
 * Plays frame sequences on sprites. startSequence loads a sequence entry into the playback fields
 * and calls animate, which tick then calls again; once a frame is due, animate shows its cel,
 * moves the sprite and sets the next due time, and when the frames run out it starts the following
 * sequence. Sequence number 255 means stopped. The journal button and money bag borrow their
 * pictures from the picture cache and give them back on destruction.
 */
#include "trail/engine/animsprite.h"

#include "platform/win16/windows.h"
#include "trail/engine/animdata.h"
#include "trail/engine/stage.h"

namespace trail {

namespace {
// Sequences that show no frame and start another: followed this far, then the
// animation stops rather than restarting without end.
constexpr int kMaxEmptySequenceChain = 32;
}  // namespace

uint32_t animationTicks() { return win16::GetTickCount() / 17; }

AnimatedSprite::AnimatedSprite(Stage* stage, CelSource* source, ResourceBlock* sequences, ResourceBlock* hotSpots)
    : Sprite(stage, source), sequences_(sequences), hotSpots_(hotSpots) {
    nextTime_ = animationTicks();
}

// Gives 0, 0 when there is no hot spot table or the cel lies outside it, so a sprite without hot
// spots still draws.
Point AnimatedSprite::celOffset(int16_t c) const {
    int16_t h = 0, v = 0;
    if (hotSpots_ && !hotSpots_->missing()) acelHotSpot(hotSpots_->data(), hotSpots_->size(), c, h, v);
    return Point(h, v);
}

void AnimatedSprite::showCel(int16_t c) {
    Point hot = celOffset(c);
    setImage(c, hot.h, hot.v);
}

void AnimatedSprite::setSequences(ResourceBlock* sequences, ResourceBlock* hotSpots) {
    sequences_ = sequences;
    hotSpots_ = hotSpots;
}

// Switches at once, dropping whatever was playing. A delay of 0 or more replaces the sequence's
// default delay; -1 keeps it. Without sequences or a cel source the call changes nothing, so
// celSource must be set first.
void AnimatedSprite::startSequence(int16_t sequence, int16_t delay) {
    if (!sequences_ || sequences_->missing() || !celSource) return;
    if (sequence == 255) {
        sequence_ = 255;
        return;
    }
    for (int chain = 0;; ++chain) {
        SequenceEntry e;
        if (chain >= kMaxEmptySequenceChain ||
            !aseqSequence(sequences_->data(), sequences_->size(), sequence, e)) {
            sequence_ = 255;
            return;
        }
        // An index into the whole frame table, not one relative to the sequence.
        nextFrame_ = e.firstFrame;
        nextSequence_ = e.nextSequence;
        framesLeft_ = e.frames;
        sequence_ = sequence;
        defaultDelay_ = delay >= 0 ? delay : static_cast<int16_t>(e.defaultDelay);
        frameTable_ = aseqFrameTableOffset(sequences_->data(), sequences_->size());
        // Due now, so the animate call below can show the first frame without waiting for a tick.
        nextTime_ = animationTicks();
        if (framesLeft_ != 0 || nextSequence_ == 255) break;
        // A sequence without frames goes straight on to its next one.
        sequence = static_cast<int16_t>(nextSequence_);
        // The caller's delay was meant for the sequence asked for, so the ones it leads to use
        // their own defaults.
        delay = -1;
    }
    animate();
}

// Shows at most one frame per call. An invisible sprite keeps its place in the sequence and goes
// on from there when shown again.
void AnimatedSprite::animate() {
    if (!sequences_ || sequences_->missing() || !celSource || !visible) return;
    const uint32_t now = animationTicks();
    if (now < nextTime_ || sequence_ == 255) return;
    // Reached once the last frame has had its full delay. A next sequence of 255 stops playback
    // here, with the last cel still showing.
    if (framesLeft_ == 0) {
        startSequence(static_cast<int16_t>(nextSequence_), -1);
        return;
    }
    --framesLeft_;
    FrameEntry f;
    if (!aseqFrame(sequences_->data(), sequences_->size(), frameTable_, nextFrame_, f)) {
        sequence_ = 255;  // a frame outside the table ends the animation
        return;
    }
    ++nextFrame_;
    // Counted from now, not from the old due time, so a late tick delays later frames instead of
    // making them hurry. With a frame delay of 0 and a default of 6, the next frame is due 6 ticks
    // (102 ms) on.
    nextTime_ = now + (f.delay ? f.delay : static_cast<uint16_t>(defaultDelay_));
    // Flipped before the step is worked out, so a frame that turns the sprite already moves it the
    // new way: a step of 4 becomes -4 when mirrored.
    if (f.toggle) mirrored = !mirrored;
    int16_t stepH = mirrored ? static_cast<int16_t>(-f.stepH) : f.stepH;
    if (static_cast<int16_t>(f.cel) != cel) showCel(static_cast<int16_t>(f.cel));
    if (stepH || f.stepV) moveBy(stepH, f.stepV);
}

CelAnimSprite::CelAnimSprite(Stage* stage, CelSource* source, uint16_t id)
    : AnimatedSprite(stage, source, nullptr, nullptr) {
    // Id 0 leaves the sprite without tables, and startSequence then does nothing.
    if (id != 0) {
        ownHotSpots_ = std::make_unique<ResourceBlock>(makeTag("ACEL"), id);
        ownSequences_ = std::make_unique<ResourceBlock>(makeTag("ASEQ"), id);
        setSequences(ownSequences_.get(), ownHotSpots_.get());
    }
    if (source) {
        Point hot = celOffset(0);
        setImage(0, hot.h, hot.v);
    }
}

CelAnimSprite::~CelAnimSprite() = default;

namespace {

// A picture obtained here counts as borrowed: the sprite must hand it to releaseCached when done.
CelSource* borrowPicture(uint32_t key) {
    if (!gPictureCache) return nullptr;
    CachedObject* o = gPictureCache->acquire(key);
    if (o) o->userWord = key;
    return dynamic_cast<CelSource*>(o);
}

}  // namespace

JournalButtonSprite::JournalButtonSprite(Stage* stage, bool opening) : CelAnimSprite(stage, nullptr, 37500) {
    borrowed_ = borrowPicture(37500);
    // Set before startSequence, which returns early without a cel source. The base constructor was
    // given null, so the first image is set here too.
    celSource = borrowed_;
    setImage(0, 0, 0);
    moveTo(110, 100);
    startSequence(opening ? 5 : 0, -1);
    id = 37500;
}

JournalButtonSprite::~JournalButtonSprite() {
    if (borrowed_) releaseCached(borrowed_);
}

void JournalButtonSprite::animate() {
    // A non-zero hold freezes the current frame; the sequence position is kept until hold returns
    // to 0.
    if (hold == 0) AnimatedSprite::animate();
}

MoneyBagSprite::MoneyBagSprite(Stage* stage) : CelAnimSprite(stage, nullptr, 37501) {
    borrowed_ = borrowPicture(37501);
    celSource = borrowed_;
    setImage(0, 0, 0);
    moveTo(80, 122);
    startSequence(0, -1);
    id = 37501;
}

MoneyBagSprite::~MoneyBagSprite() {
    if (borrowed_) releaseCached(borrowed_);
}

void MoneyBagSprite::animate() {
    if (hold == 0) AnimatedSprite::animate();
}

// Interrupts the bag's current sequence; what plays afterwards is set by the next-sequence field
// of the entry. A null sprite is ignored.
void animateMoneyGain(AnimatedSprite* sprite) {
    if (sprite) sprite->startSequence(1, -1);
}

void animateMoneyLoss(AnimatedSprite* sprite) {
    if (sprite) sprite->startSequence(2, -1);
}

ColorRectSprite::ColorRectSprite(Stage* stage, const Rect& rect, ColourIndex c) : Sprite(stage, nullptr), colour(c) {
    bounds = rect;
}

// Fills the bounds directly, as this sprite has no cel source to draw from.
void ColorRectSprite::draw(Picture& picture) {
    if (visible) picture.fillRect(bounds, colour);
}

}  // namespace trail
