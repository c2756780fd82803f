// The attract sequence: three canned animations over the title (state 0),
// each followed by a page of one of the Reef Rulers lists under a rising
// banner (state 1).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/win16/windows.h"
#include "reef/image.h"

namespace reef {

struct CastRec {
    int id = 0, resid = 0, frame = 0;
    bool flipped = false;
};
struct ScoreRec {
    int cast = 0, x = 0, y = 0;
};
constexpr int kChannels = 29;
constexpr int kCastIds = 200;
constexpr int kPictureSets = 90;

// A cast list (RCDATA base + 3000): records with ids from 200 or picture
// sets from 90 are left out; false when the resource is damaged.
bool ReadCastList(std::span<const uint8_t> bytes, std::vector<CastRec>& out);
// A channel (RCDATA base + 4001 + channel): one record per frame; false when
// damaged (the channel is then left out).
bool ReadScoreList(std::span<const uint8_t> bytes, std::vector<ScoreRec>& out);

extern int whichanim, currentframe, lastframe;
extern int switchflag;

void AttractSetup(int mode, int list);
void AttractKill();
void AttractPhase();
void ShowHiScorePhase(int list);
// Whether channel c (1-29) of the loaded animation is in use.
bool ChannelInUse(int c);
int RulerBannerY();

}  // namespace reef
