// The guide character: a face whose eyes follow the pointer, that blinks
// every 300 ticks and talks on request. Three masked actors on the main
// display list: the two eyes and the body.
#pragma once

#include <cstdint>

#include "picture/actors.h"
#include "picture/resources.h"

namespace picture {

struct GuideEye {
    int16_t v = 0, h = 0;  // centre
    int16_t senseWidth = 0, senseHeight = 0;
    int16_t pupilWidth = 0, pupilHeight = 0;
    int16_t offsets[20][2] = {};  // dh, dv by direction
    int16_t pupilV = 0, pupilH = 0;
};

// Supplied by the scene; the handles, records and actors are filled here.
struct GuideDescriptor {
    int16_t frameSetId = 0;
    FrameSet* frameSet = nullptr;
    int16_t frameCount = 0;  // body frames
    GuideEye eye1;
    int16_t eye1Frame = 0;
    FrameRecord* eye1Record = nullptr;
    AnimActor* eye1Actor = nullptr;
    GuideEye eye2;
    int16_t eye2Frame = 0;
    FrameRecord* eye2Record = nullptr;
    AnimActor* eye2Actor = nullptr;
    int16_t restFrame = 0, blinkFrame = 0, talkFrame = 0;
    int16_t v = 0, h = 0;
    AnimActor* body = nullptr;
};

enum GuideState : int16_t {
    kGuideIdle = 0,
    kGuideWaiting = 1,
    kGuideStartIdle = 2,
    kGuideBlink = 3,
    kGuideTalk = 4,
    kGuideBackToRest = 5,
    kGuideHide = 6,
    kGuideShow = 7,
    kGuideHidden = 8,
};

void SetUpGuide(GuideDescriptor& guide);
void FreeGuide();
// Forgets the guide without freeing anything (a new run of the program).
void ForgetGuide();
void GuideTalk();
void SetGuideHidden(int hidden);
void HideGuide();
void ShowGuide();
int16_t GuideStateNow();
bool GuideVisible();

// The direction (0..19) an eye looks in for a pointer at (v, h), or -1 when
// the pointer is near enough to its centre for the pupil to stay centred.
int EyeDirection(const GuideEye& eye, int v, int h);

}  // namespace picture
