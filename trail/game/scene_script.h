// Scene scripts: the people and things of a place as animated sprites that
// play their steps with durations and chances, act when they come on stage
// and when they are clicked. Built from 'SCRP' (which 'SPRT's, under which
// conditions) and performed by the owning place screen.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "trail/engine/animsprite.h"
#include "trail/game/conversation.h"

namespace trail {

class PlaceScreen;

// 'SPRT' as read: a missing or short resource reads as zeros, and the steps
// end at the data's end.
struct SpriteScript {
    uint16_t picture = 0, animation = 0, x = 0, y = 0;
    ActionRecord appear;
    int16_t appearSequence = -1, afterAppear = -1;
    ActionRecord click;
    int16_t clickSequence = -1, afterClick = -1;
    struct Step {
        uint16_t sequence = 0, duration = 0, repeat = 0, skip = 0;
    };
    std::vector<Step> steps;
};
SpriteScript parseSpriteScript(std::span<const uint8_t> bytes);

struct ScriptRecord {
    uint16_t kind = 0, arg = 0;
    Condition conditions[3];
};
// 'SCRP' as read: as many whole records as the count says and the data holds.
std::vector<ScriptRecord> parseSceneScript(std::span<const uint8_t> bytes);

// The step cycle's choice after step `current`: the next step with a
// duration whose chance comes up (random(100) at least its skip chance), else
// the first with a duration from the start; steps.size() when none has one.
// A step played once has its duration set to 0 first.
size_t chooseNextStep(std::vector<SpriteScript::Step>& steps, size_t current, const std::function<int(int)>& random);
// The records whose three conditions all hold (each is evaluated, in order).
std::vector<ScriptRecord> holdingRecords(const std::vector<ScriptRecord>& records,
                                         const std::function<bool(const Condition&)>& holds);

// What a script sprite needs of its place: its value and its actions.
class ScriptOwner {
public:
    virtual ~ScriptOwner() = default;
    virtual uint16_t placeValue() const = 0;
    virtual uint32_t performAction(const ActionRecord& action) = 0;
};

class ScriptSprite : public AnimatedSprite {
public:
    static constexpr uint32_t kId = 200;
    ScriptSprite(Stage* stage, CelSource* picture, uint16_t sprtId, const SpriteScript& script, ScriptOwner* owner);
    void tick() override;
    void click();
    // Starts a sequence now and lets it run for `ticks` before the next decision.
    void startFor(int16_t sequence, uint32_t ticks);

    uint16_t sprtId;
    ScriptOwner* owner;
    SpriteScript script;
    size_t step = 0;
    uint16_t clickPhase = 0, clickDone = 0;
    uint16_t appearPhase = 0, appearDone = 0;
    uint16_t showFlag = 1;
    uint16_t paused = 0;
    uint32_t due = 0;

private:
    bool sequenceRanOut() const;
    void nextStep();
    std::unique_ptr<ResourceBlock> ownSequences_, ownHotSpots_;
};

class SceneScript {
public:
    SceneScript(uint16_t scriptId, ScriptOwner* owner);
    ~SceneScript();
    SceneScript(const SceneScript&) = delete;
    SceneScript& operator=(const SceneScript&) = delete;
    void pause(bool flag);

    struct Item {
        ScriptRecord record;
        ScriptSprite* sprite = nullptr;
        CelSource* picture = nullptr;
    };
    const std::vector<Item>& items() const { return items_; }

private:
    std::vector<Item> items_;
};

}  // namespace trail
