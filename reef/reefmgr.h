// The reef manager: population and regeneration, the manager tick, and the
// creatures' decisions, actions and movement.
#pragma once

#include <cstdint>

#include "reef/reefinit.h"

namespace reef {

// Speed types of the movement actions.
enum Speed { kSlow = 1, kCruise = 2, kFast = 3, kCruiseScattered = 102 };

// Scratch results of InVicinity.
struct Vicinity {
    uint16_t nearest_fish = kNone, danger_see = kNone, danger_close = kNone, find_food = kNone, find_clean = kNone,
             school_leader = kNone, nearest_dirty = kNone;
    int nearest_distance = 0;
    int target_distance = 0;
};
extern Vicinity vicinity;
extern int predators;
extern bool reef_mgr_started;

// Population (first generation and regeneration).
void ReefMgrInit(int kind, int time);
void ReefMgrEnd();
void NewReef(int kind, int time);
void RePopulate(int time);
void NewFish(int slot, int kind);
void PlaceFish(int slot, int kind, POINT16 point, int index);
void StandFish();
void StandClean();
int GetRFish(int time);
int ReGetRFish(int time);
bool GotThisFish(int kind);
void GenFish(int kind);
void GenPrey(int kind);
int GenPredator(int kind);
int ReGenPredator(int kind, int time, int slot);
int FindHole();
void ReGenFish(int kind);
void ReGenPrey(int kind);
bool Eats(int eater, int kind);
bool RightTime(int kind, int time);

// The manager tick and the decisions.
void ReefMgrMain();
void UpdateFish(int a);
void InVicinity(int a);

// Actions.
void SeeReact(int a, int b);
void CloseReact(int a, int b);
void Attack(int a, int b);
void Die(int a);
void Dead(int a);
void Eat(int a, int b);
void SpKill(int a, int b);
void Massacre(int a);
void Clean(int a, int b);
void Confuse(int a, int b);
void Flee(int a, int b, int effort);
void DoSpecial(int a, int b);
void CheckSpecial(int a);
void Pursue(int a, int b);
void GoClean(int a, int b);
void GoToClean(int a, int b);
void GoLure(int a, int b);
void Hide(int a, int b);
void HangOut(int a);
void DoNothing(int a);
bool CanFreeze(int a, int b);
bool Visible(int a, int b);
int GetSInfo(int a, const uint16_t** effects);

// Movement.
void GoToFrom(int a, POINT16 point, int step);
void GoToward(int a, int b, int type);
void GoAway(int a, int b, int type);
void GoPlace(int a, POINT16 point, int type);
void GoScreen(int a, int screen);
int AdjSpeed(int a, int type);
void FixWhere(int a);
POINT16 FixLoc(POINT16 p);
int Distance(POINT16 p, POINT16 q);
bool InZone(int x, int y, int zone);
RECT16 ZoneRect(int zone);
POINT16 RandZone(int zone);
void Spend(int a, int effort, bool heal = false);

// Answered by the fish window (fishwind.cpp): whether a's attack on b lands,
// and whether b is inside a's ink cloud.
bool CanAttack(int a, int b);
bool Inked(int a, int b);

// A target that names no live slot counts as gone.
bool Gone(uint16_t slot);
bool OnShownScreen(int a);

}  // namespace reef
