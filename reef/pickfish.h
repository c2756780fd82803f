// The creature dialogs: the animated fish area they share (also the
// Create-A-Fish dialog's), the fish chooser of a game, and the field guide
// with its contents, creature pages and glossary.
#pragma once

#include <string>
#include <vector>

#include "platform/win16/windows.h"
#include "reef/image.h"

namespace reef {

extern win16::HINSTANCE hInfoInst;

// The fish area: a 310 x 275 buffer shown in a rectangle of the dialog, with
// one creature swimming over its background.
struct FishArea {
    OFFSCREENBUFFER* buffer = nullptr;
    win16::RECT rect{0, 0, 0, 0};  // in the dialog, pixels
    IMAGE_LIST *swimBack = nullptr, *stillBack = nullptr;
    int aniFish = -1;  // the kind shown, -1 none
    const std::vector<uint16_t>* phases = nullptr;
    const IMAGE_LIST* images = nullptr;
    int curPhase = 0;
    int x = 0, y = 0;
    bool aniFlop = false, aniTurn = false, slowMover = false, alwaysMove = false;
    int ticks = 0;
    int leftTurn = -1;  // the x where a fish turns at the left (-1: the area's left)
};
extern FishArea fishArea;

void InitFishStuff(win16::HWND dialog, const win16::RECT& areaUnits);
void EndFishStuff(win16::HWND dialog);
// One timer step; the dialog is repainted where the area is.
void DoFishPhase_2(win16::HWND dialog);
void PaintFish_2(win16::HDC dc);
// Starts `images` of `kind` with its phase list at the kind's start point.
void StartFishArea(int kind, const std::vector<uint16_t>* phases, const IMAGE_LIST* images, int movement);
// Creature N's facts in the dialog and its picture in the area.
void SetFishStuff(win16::HWND dialog, int n);
std::string CommonName(int n);
bool CatchFishImg(int kind);
void LetFishGo(int kind);

// The messages every fish-area dialog answers alike (colours, painting the
// area, the timer, losing the focus); false for any other.
bool FishAreaMessage(win16::HWND d, win16::UINT m, win16::WPARAM w, win16::BOOL& result);
// An owner-drawn list entry: the name at the left, `right` right-aligned,
// grey when it cannot be chosen.
void DrawOwnerItem(const win16::DRAWITEMSTRUCT& di, bool grey, const std::string& name, const std::string& right = {});

win16::BOOL PICKFISHDIAG(win16::HWND d, win16::UINT m, win16::WPARAM w, win16::LPARAM l);
win16::BOOL LOGCONTENTS(win16::HWND d, win16::UINT m, win16::WPARAM w, win16::LPARAM l);
win16::BOOL SHOWITEM(win16::HWND d, win16::UINT m, win16::WPARAM w, win16::LPARAM l);
win16::BOOL GLOSSARY(win16::HWND d, win16::UINT m, win16::WPARAM w, win16::LPARAM l);

}  // namespace reef
