// evaluateCondition: the small tests that conversations and scene scripts
// carry in their resources, answered from the game context, the day's event,
// the preferences and two words of the screens. It changes nothing (opcode
// 150 draws one random number).
#pragma once

#include <cstdint>

namespace trail {

class GameContext;
struct PreferenceFlags;
struct ScreenWords;

struct Condition {
    uint16_t op = 0;
    uint16_t arg = 0;
};

// What a condition can read.
struct ConditionInputs {
    const GameContext& game;
    int16_t dayEventCode;
    const PreferenceFlags& prefs;
    const ScreenWords& words;
};

// 1 when the condition holds, else 0. subject is the speaker number of a
// conversation (0 for a scene script); place the place value.
int evaluateCondition(const ConditionInputs& in, uint16_t subject, uint16_t place, Condition condition);

}  // namespace trail
