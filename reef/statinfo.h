// The information of the paused reef: the background's named spots
// (PNTRES.DLL), the balloon that names what was clicked and what it is
// doing, and the activity texts.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "platform/win16/windows.h"
#include "reef/reefinit.h"

namespace reef {

constexpr int kMaxSpots = 20;

struct InfoSpots {
    std::vector<win16::RECT> rects;  // the spots' rectangles, screen coordinates
    std::vector<int> groups;         // spot i owns rects[groups[i]] to rects[groups[i + 1] - 1]
    std::vector<int> kinds;          // per spot: the string naming it
    std::vector<win16::RECT> grouprects;
};
// A screen's spots from RCDATA 609 + s, 618 + s and 600 + s; false (no
// spots) when any is damaged: more than 20 spots, a group outside the
// rectangles, or fewer kinds than spots.
bool ReadInfoSpots(std::span<const uint8_t> rects, std::span<const uint8_t> groups, std::span<const uint8_t> kinds,
                   InfoSpots& out);

extern win16::HINSTANCE hPntInst;
extern InfoSpots infoSpots;
extern win16::RECT balloonRect, iconRect;

void InstallInfo(int screen);
void ReleaseReefInfo();
int CheckBackLocs(win16::POINT p);
int GetKind(int spot);
int CheckFishLocs(win16::POINT p);
// The spot's name ("Brain" + " Coral" for codes 0-18).
std::string MakeInfoString(int spot);
// A creature's name and what it is doing.
void MakeFishStringer(int slot, std::string& name, std::string& activity);
std::string ActivityText(int slot);
void InfoClick(win16::POINT p, int slot);
void SpongeBalloon(win16::POINT p);
// Where the balloon and its pointer icon go for a point and the text's size.
struct BalloonPlace {
    win16::RECT balloon;
    int icon;
    win16::POINT iconAt;
};
BalloonPlace PlaceBalloon(win16::POINT p, int textWidth, int textHeight);
void ShowBubble(win16::HWND window, win16::POINT p, const std::string& line1, const std::string* line2);
void StopClick(win16::HWND window);
void CheckInfoClick();

}  // namespace reef
