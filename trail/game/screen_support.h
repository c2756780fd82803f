// What the game's screens share: the conditions with the running game's
// inputs, pictures and sounds from the caches, the random numbers, the stage
// and the window's paint, and which game a screen was made for.
#pragma once

#include <cstdint>

#include "trail/engine/screen.h"
#include "trail/game/condition.h"
#include "trail/game/conversation.h"

namespace trail {

class CelSource;
class GameContext;
class LinkedList;
class MediaObject;
class Sprite;

// The running game (the program's objects; tests make them the same way).
GameContext& game();
// 1 when the condition holds for the running game.
bool conditionHolds(uint16_t subject, uint16_t place, Condition condition);
// The run-time random number modulo n (0 for n of 0 or less).
int randomBelow(int n);
// The speech-less edition.
bool speechless();

// A picture of the picture cache, or null; give it back with releaseCached.
CelSource* acquirePicture(uint16_t id);
// A sound of the sound manager (kind 1002 effects, 1005 speech), or null.
MediaObject* acquireSound(uint16_t kind, uint16_t id);
// The permissions and the player's switches of the preferences.
bool speechAllowed();
bool balloonsOn();
uint16_t readingSpeed();

// Paints the window: the stage redrawn when asked, then `draw`.
void paintScreen(Screen& screen, bool redrawStage);
// The main stage's sprite of that id, or null.
Sprite* stageSprite(uint32_t id);
// Removes the sprite from the main stage (and deletes it); null is nothing.
void removeStageSprite(Sprite*& sprite);

// What a covered screen keeps of the main stage, its sprite list and its
// background, to put them back when it is on top again.
struct KeptStage {
    LinkedList* sprites = nullptr;
    CelSource* background = nullptr;

    void keep();           // from the main stage, when there is one
    void restore() const;  // onto the main stage, when something was kept
};

// Screen requests.
void queueScreen(uint16_t kind, uint16_t id, uint16_t value);
void queueAction(const ActionRecord& action);  // codes 1, 2, 3, 5 as requests
// The first screen under `screen` whose id is not 300 (a conversation), or null.
Screen* firstScreenBelowTalks(const Screen* screen);
// The first screen under `screen` with this id, or null.
Screen* firstScreenBelowWithId(const Screen* screen, uint16_t id);
bool isTopScreen(const Screen* screen);

// Counts new games and loads: a screen made for one game writes nothing into
// the next (Load Game removes the old screens only after the load).
uint32_t gameGeneration();

}  // namespace trail
