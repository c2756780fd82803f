// The play tick, the shown screen, the player's fish and the fish window:
// objects for the fish of the shown screen, their animation actions, the
// sponges, and the clicks on the play area.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "reef/animator.h"
#include "reef/reefmgr.h"

namespace reef {

extern Group* hGroup;
extern std::array<std::array<win16::RECT, 3>, 3> cellRects;
extern int nextTickAt;

void FishInCellInit();
POINT16 ReefToScreen(POINT16 p);
void Swim();
void InitSwim();
void StopSwim();
void MakeAllFish();
void StartAllFish();
void KillAllFish();
void ProcessFish(Object* o);
void DoUserFish(FISH_DATA* f, Object* o);
void UserFishAttack(int slot);
void UserFishAttackBackground(POINT16 point, int spotKind);
void UserFishDoSpecial();
bool HideUserFish(Group* g, Object* o);
void ContentFishWindow(win16::POINT p);

// Overlay records (RCDATA 1300 + screen: a count up to 15, then picture,
// left, top) and sponge records (RCDATA 1210 + screen: the count up to 10;
// RCDATA 1200 + screen: a rectangle per spot); false when damaged.
struct OverlayRec {
    int picture, left, top;
};
bool ReadOverlays(std::span<const uint8_t> bytes, std::vector<OverlayRec>& out);
bool ReadSpongeSpots(std::span<const uint8_t> count, std::span<const uint8_t> rects, std::vector<win16::RECT>& out);

// Sponges of the shown screen.
struct SpongeRec {
    int num = 0;
    std::array<int, 10> data{}, table{};
    std::vector<win16::RECT> rects;
    IMAGE_LIST* images = nullptr;
};
extern SpongeRec SpongeInfo;
void InstallSponges(int screen);
void UpdateSponge(int spot, bool repaint);
void DisposeSponges();
bool FindSponge(win16::POINT p, int* slot);

// The Bonus dialog: the new target, the counting of the bonus.
void BonusDialog(bool final);
int BonusRemaining();

}  // namespace reef
