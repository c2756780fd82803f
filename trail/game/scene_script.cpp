/*
 * Builds the animated sprites of a place from script data and plays them. SceneScript keeps the
 * records whose conditions hold and makes a ScriptSprite with its picture for those of kind 3. On
 * tick() a sprite goes through its appearance and then cycles through its steps, while a click
 * breaks in with its own sequence. Actions go to the shared ScriptOwner, which must outlive the
 * sprites.
 */
#include "trail/game/scene_script.h"

#include "trail/engine/alarmset.h"
#include "trail/engine/celsource.h"
#include "trail/engine/resourcefile.h"
#include "trail/engine/stage.h"
#include "trail/game/le_bytes.h"
#include "trail/game/screen_support.h"

namespace trail {

namespace {

constexpr size_t kSpriteHeader = 38;
constexpr size_t kStepBytes = 8;
constexpr size_t kScriptRecord = 18;

// A word of the data, or 0 past its end.
uint16_t wordAt(std::span<const uint8_t> bytes, size_t offset) {
    return offset + 2 <= bytes.size() ? readLe16(bytes, offset) : 0;
}

ActionRecord actionAt(std::span<const uint8_t> bytes, size_t offset) {
    return {wordAt(bytes, offset), wordAt(bytes, offset + 2),
            static_cast<uint32_t>(wordAt(bytes, offset + 4)) | (static_cast<uint32_t>(wordAt(bytes, offset + 6)) << 16)};
}

}  // namespace

SpriteScript parseSpriteScript(std::span<const uint8_t> bytes) {
    SpriteScript s;
    s.picture = wordAt(bytes, 0);
    s.animation = wordAt(bytes, 2);
    s.x = wordAt(bytes, 4);
    s.y = wordAt(bytes, 6);
    s.appear = actionAt(bytes, 8);
    // A missing sequence word reads as none.
    s.appearSequence = bytes.size() >= 18 ? static_cast<int16_t>(wordAt(bytes, 16)) : -1;
    s.afterAppear = bytes.size() >= 20 ? static_cast<int16_t>(wordAt(bytes, 18)) : -1;
    s.click = actionAt(bytes, 22);
    s.clickSequence = bytes.size() >= 32 ? static_cast<int16_t>(wordAt(bytes, 30)) : -1;
    s.afterClick = bytes.size() >= 34 ? static_cast<int16_t>(wordAt(bytes, 32)) : -1;
    const size_t count = wordAt(bytes, 36);
    // Only whole steps are taken: with a count of 5 but 60 bytes, two fit (38 + 16 = 54) and a
    // third would end at 62.
    for (size_t k = 0; k < count && kSpriteHeader + (k + 1) * kStepBytes <= bytes.size(); ++k) {
        const size_t at = kSpriteHeader + k * kStepBytes;
        s.steps.push_back({wordAt(bytes, at), wordAt(bytes, at + 2), wordAt(bytes, at + 4), wordAt(bytes, at + 6)});
    }
    return s;
}

std::vector<ScriptRecord> parseSceneScript(std::span<const uint8_t> bytes) {
    std::vector<ScriptRecord> records;
    const size_t count = wordAt(bytes, 0);
    for (size_t k = 0; k < count && 2 + (k + 1) * kScriptRecord <= bytes.size(); ++k) {
        const size_t at = 2 + k * kScriptRecord;
        ScriptRecord r;
        r.kind = wordAt(bytes, at);
        r.arg = wordAt(bytes, at + 2);
        for (size_t c = 0; c < 3; ++c) r.conditions[c] = {wordAt(bytes, at + 6 + 4 * c), wordAt(bytes, at + 8 + 4 * c)};
        records.push_back(r);
    }
    return records;
}

ScriptSprite::ScriptSprite(Stage* stage, CelSource* picture, uint16_t id, const SpriteScript& s, ScriptOwner* o)
    : AnimatedSprite(stage, picture, nullptr, nullptr), sprtId(id), owner(o), script(s) {
    this->id = kId;
    ownHotSpots_ = std::make_unique<ResourceBlock>(makeTag("ACEL"), s.animation);
    ownSequences_ = std::make_unique<ResourceBlock>(makeTag("ASEQ"), s.animation);
    // The base class is constructed before the blocks this class owns, so it starts with null
    // sequences and gets the real ones here, ahead of showCel and startSequence.
    setSequences(ownSequences_.get(), ownHotSpots_.get());
    showCel(0);
    moveTo(static_cast<int16_t>(s.x), static_cast<int16_t>(s.y));
    // With an appearance sequence the action waits until tick() sees it run out; without one the
    // action is performed here, before SceneScript has the sprite among its items.
    if (s.appearSequence >= 0) {
        startSequence(s.appearSequence, -1);
        appearPhase = 1;
    } else if (s.appear.code != 0) {
        if (owner) owner->performAction(s.appear);
        appearPhase = 1;
        appearDone = 1;
    } else if (!s.steps.empty()) {
        startFor(static_cast<int16_t>(s.steps[0].sequence), s.steps[0].duration);
    }
    tick();
}

void ScriptSprite::startFor(int16_t sequence, uint32_t ticks) {
    startSequence(sequence, -1);
    // A start at tick 1000 for 60 ticks gives due = 1060, so tick() decides again at 1061 at the
    // earliest, and later if the sequence is still playing.
    due = gameTick() + ticks;
}

bool ScriptSprite::sequenceRanOut() const {
    return animationTicks() >= nextTime_ && framesLeft_ == 0 && sequence_ != 255;
}

size_t chooseNextStep(std::vector<SpriteScript::Step>& steps, size_t current, const std::function<int(int)>& random) {
    if (current < steps.size() && steps[current].repeat == 0) steps[current].duration = 0;
    // A skip of 30 lets a step through on rolls of 30 and up. The second loop ignores skip, so
    // unlucky rolls cannot stall the cycle, and it may return the current step again.
    for (size_t i = current + 1; i < steps.size(); ++i)
        if (steps[i].duration != 0 && random(100) >= steps[i].skip) return i;
    for (size_t i = 0; i < steps.size(); ++i)
        if (steps[i].duration != 0) return i;
    return steps.size();
}

std::vector<ScriptRecord> holdingRecords(const std::vector<ScriptRecord>& records,
                                         const std::function<bool(const Condition&)>& holds) {
    std::vector<ScriptRecord> out;
    for (const ScriptRecord& r : records) {
        bool all = true;
        // holds(c) stands on the left so that it is called even after an earlier condition has
        // failed.
        for (const Condition& c : r.conditions) all = holds(c) && all;
        if (all) out.push_back(r);
    }
    return out;
}

void ScriptSprite::nextStep() {
    const size_t found = chooseNextStep(script.steps, step, randomBelow);
    if (found == script.steps.size()) return;  // every step played out: the last sequence stays
    step = found;
    startFor(static_cast<int16_t>(script.steps[step].sequence), script.steps[step].duration);
}

void ScriptSprite::tick() {
    if (paused) {
        if (!showFlag && visible) hide();
        return;
    }
    if (!showFlag && visible) {
        hide();
        return;
    }
    const uint32_t now = gameTick();
    // The signed difference keeps the test right when the tick counter wraps: due 0xFFFFFFF0 and
    // now 5 give 21.
    if (static_cast<int32_t>(now - due) > 0 && sequenceRanOut()) {
        const uint32_t duration = step < script.steps.size() ? script.steps[step].duration : 0;
        // A phase ends in two decisions: first the action is performed and the done flag set, then
        // the after-sequence starts and the phase is cleared. The done case is tested first, or
        // the action would repeat. The after-sequence gets the current step's duration, and
        // nextStep() later goes on from that step.
        if (appearPhase && appearDone) {
            if (script.afterAppear >= 0) startFor(script.afterAppear, duration);
            appearPhase = 0;
            showFlag = 1;
            show();
        } else if (appearPhase) {
            appearDone = 1;
            if (owner) owner->performAction(script.appear);
        } else if (clickPhase && clickDone) {
            if (script.afterClick >= 0) startFor(script.afterClick, duration);
            clickPhase = 0;
        } else if (clickPhase) {
            clickDone = 1;
            if (owner) owner->performAction(script.click);
        } else {
            nextStep();
        }
    }
    animate();
}

void ScriptSprite::click() {
    if (script.clickSequence < 0) {
        if (owner) owner->performAction(script.click);
        return;
    }
    // due is left alone, so the action waits for the end of this sequence and also for due to
    // pass. Another click before then restarts the sequence, and the action still comes once.
    startSequence(script.clickSequence, -1);
    clickPhase = 1;
    clickDone = 0;
}

SceneScript::SceneScript(uint16_t scriptId, ScriptOwner* owner) {
    std::vector<uint8_t> bytes;
    if (gResourceFile) gResourceFile->readAll(makeTag("SCRP"), scriptId, bytes);
    const uint16_t place = owner ? owner->placeValue() : 0;
    const auto holds = [place](const Condition& c) { return conditionHolds(0, place, c); };
    // Conditions are tested once, with the place value of this moment; a later change neither adds
    // nor drops sprites.
    for (const ScriptRecord& r : holdingRecords(parseSceneScript(bytes), holds)) {
        Item item{r, nullptr, nullptr};
        if (r.kind == 3) {
            std::vector<uint8_t> sprite;
            if (gResourceFile) gResourceFile->readAll(makeTag("SPRT"), r.arg, sprite);
            const SpriteScript s = parseSpriteScript(sprite);
            item.picture = acquirePicture(s.picture);
            if (item.picture && gMainStage) item.sprite = new ScriptSprite(gMainStage, item.picture, r.arg, s, owner);
        }
        items_.push_back(item);
    }
}

SceneScript::~SceneScript() {
    for (Item& item : items_) {
        Sprite* sprite = item.sprite;
        // The sprite goes before the picture it was built with; a picture that got no sprite is
        // still released.
        removeStageSprite(sprite);
        if (item.picture) releaseCached(item.picture);
    }
}

void SceneScript::pause(bool flag) {
    for (Item& item : items_) {
        if (!item.sprite) continue;
        item.sprite->paused = flag ? 1 : 0;
        // Ending a pause also cancels an earlier hiding, so tick() no longer hides the sprite;
        // starting one leaves showFlag as it was.
        if (!flag) item.sprite->showFlag = 1;
    }
}

}  // namespace trail
