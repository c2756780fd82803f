// The guide character (see guide.h).
#include "picture/guide.h"

#include <cstdio>
#include <cstdlib>

#include "picture/frame.h"
#include "picture/msgbox.h"
#include "picture/screens.h"
#include "picture/sound.h"

namespace picture {

namespace {

struct Guide {
    GuideDescriptor* d = nullptr;
    FrameRecord* masks = nullptr;  // the body's frames, then the two eyes'
    int maskCount = 0;
    int16_t state = kGuideHidden;
    uint32_t timer = 0;
    bool talkRequest = false;
    int16_t hiddenSetting = 0;
    bool visible = false;
    uint32_t eyeTimer = 0;
};
Guide g_guide;

void bodyBehaviour(AnimActor* a) {
    Guide& g = g_guide;
    const GuideDescriptor& d = *g.d;
    auto startIdle = [&] {
        g.timer = Deadline(300);
        g.state = kGuideIdle;
    };
    switch (g.state) {
    case kGuideIdle:
        if (g.talkRequest) {
            g.talkRequest = false;
            g.state = kGuideTalk;
        } else if (Passed(g.timer)) {
            g.state = kGuideBlink;
        }
        break;
    case kGuideWaiting:
        if (Passed(g.timer)) g.state = kGuideBackToRest;
        break;
    case kGuideStartIdle: startIdle(); break;
    case kGuideBlink:
        g.timer = Deadline(10);
        g.state = kGuideWaiting;
        if (!g.hiddenSetting) {
            g.visible = true;
            ShowActor(a);
        }
        SetActorFrame(a, d.blinkFrame);
        break;
    case kGuideTalk:
        g.timer = Deadline(20);
        g.state = kGuideWaiting;
        SetActorFrame(a, d.talkFrame);
        break;
    case kGuideBackToRest:
        if (g.hiddenSetting) {
            HideActor(a);
            g.visible = false;
        } else {
            SetActorFrame(a, d.restFrame);
        }
        startIdle();
        break;
    case kGuideHide:
        HideActor(a);
        g.visible = false;
        g.state = kGuideHidden;
        break;
    case kGuideShow:
        ShowActor(a);
        g.visible = true;
        SetActorFrame(a, d.restFrame);
        g.state = kGuideStartIdle;
        break;
    default: break;
    }
}

void eyeBehaviour(AnimActor* a) {
    Guide& g = g_guide;
    const bool first = a == g.d->eye1Actor;
    GuideEye& eye = first ? g.d->eye1 : g.d->eye2;
    if (!g.visible || (g.state != kGuideIdle && g.state != kGuideTalk) || (g.state == kGuideTalk && first)) {
        if (a->visible) HideActor(a);
        return;
    }
    if (first) {
        if (!Passed(g.eyeTimer)) return;
        g.eyeTimer = Deadline(5);
    }
    int x = 0, y = 0;
    gx::mousePosition(x, y);
    const int direction = EyeDirection(eye, y, x);
    const int dh = direction < 0 ? 0 : eye.offsets[direction][0], dv = direction < 0 ? 0 : eye.offsets[direction][1];
    eye.pupilV = static_cast<int16_t>(eye.v + dv - eye.pupilHeight / 2);
    eye.pupilH = static_cast<int16_t>(eye.h + dh - eye.pupilWidth / 2);
    if (eye.pupilV != a->v || eye.pupilH != a->h) MoveActor(a, 0, eye.pupilH - a->h, eye.pupilV - a->v);
    if (!a->visible) ShowActor(a);
}

AnimActor* addGuideActor(FrameRecord* images, FrameRecord* masks, int count, ActorRoutine behaviour, int first, int v,
                         int h) {
    AnimActor* a = AddActor(MainList(), nullptr, 0, 0, images, masks, count, -1);
    SetActorAnimation(a, first, first, first + count - 1, behaviour);
    MoveActor(a, 0, h - a->h, v - a->v);
    return a;
}

}  // namespace

int EyeDirection(const GuideEye& eye, int v, int h) {
    const int dh = std::abs(h - eye.h), dv = std::abs(v - eye.v);
    if (dh <= eye.senseWidth / 6 && dv <= eye.senseHeight / 6) return -1;
    const long slope = static_cast<long>(dv) * 100 / (dh == 0 ? 1 : dh);
    const bool right = h >= eye.h, below = v >= eye.v;
    const int base = below ? (right ? 10 : 15) : (right ? 0 : 5);
    static constexpr long kThresholds[] = {1000, 200, 70, 10, 0};
    int step = 0;
    while (slope < kThresholds[step]) ++step;
    return base + step;
}

void SetUpGuide(GuideDescriptor& d) {
    FreeGuide();
    Guide& g = g_guide;
    const uint16_t id = static_cast<uint16_t>(d.frameSetId);
    if (!ResourceExists(kBTMP, id)) {
        char text[48];
        std::snprintf(text, sizeof text, "Missing frame set %d.", d.frameSetId);
        FatalBox(text, 1);
    }
    d.frameSet = NewFrameSetHandle(id);
    FrameRecord* f1 = FrameAt(d.frameSet, d.eye1Frame);
    FrameRecord* f2 = FrameAt(d.frameSet, d.eye2Frame);
    const int count = d.frameCount;
    // A guide whose frames the set lacks is not shown at all.
    if (!f1 || !f2 || count < 1 || !FrameAt(d.frameSet, d.restFrame + count - 1) || !FrameAt(d.frameSet, d.restFrame) ||
        !FrameAt(d.frameSet, d.blinkFrame) || !FrameAt(d.frameSet, d.talkFrame)) {
        FreeFrameSet(d.frameSet);
        d.frameSet = nullptr;
        return;
    }
    d.eye1Record = f1;
    d.eye2Record = f2;
    // One mask for every frame of the set: the body and the eyes index it alike.
    g.maskCount = d.frameSet->count;
    g.masks = static_cast<FrameRecord*>(mycalloc(static_cast<size_t>(g.maskCount), sizeof(FrameRecord)));
    if (!g.masks) FatalBox("  Sorry, out of memory.", 8);
    FrameRecord* frames = d.frameSet->frames;
    for (int i = 0; i < g.maskCount; ++i)
        if (i == d.eye1Frame || i == d.eye2Frame || (i >= d.restFrame && i < d.restFrame + count) || i == d.blinkFrame ||
            i == d.talkFrame)
            MakeMask(frames[i], g.masks[i]);
    g.d = &d;
    d.eye1Actor = addGuideActor(frames, g.masks, 1, eyeBehaviour, d.eye1Frame, d.eye1.v, d.eye1.h);
    d.eye2Actor = addGuideActor(frames, g.masks, 1, eyeBehaviour, d.eye2Frame, d.eye2.v, d.eye2.h);
    d.body = AddActor(MainList(), nullptr, 0, 0, frames, g.masks, g.maskCount, -1);
    d.body->behaviour = bodyBehaviour;
    SetActorFrame(d.body, d.restFrame);
    MoveActor(d.body, 0, d.h - d.body->h, d.v - d.body->v);
    g.visible = !g.hiddenSetting;
    if (g.visible)
        for (AnimActor* a : {d.eye1Actor, d.eye2Actor, d.body}) ShowActor(a);
    g.eyeTimer = Deadline(5);
    g.state = kGuideStartIdle;
}

void FreeGuide() {
    Guide& g = g_guide;
    if (!g.d) return;
    GuideDescriptor& d = *g.d;
    for (AnimActor** a : {&d.eye1Actor, &d.eye2Actor, &d.body}) {
        RemoveActor(MainList(), *a);
        *a = nullptr;
    }
    for (int i = 0; i < g.maskCount; ++i)
        if (g.masks[i].image) FreeBitmap(g.masks[i]);
    myfree(g.masks);
    FreeFrameSet(d.frameSet);
    d.frameSet = nullptr;
    const int16_t hidden = g.hiddenSetting;
    g = Guide{};
    g.hiddenSetting = hidden;
}

void ForgetGuide() { g_guide = Guide{}; }

void GuideTalk() { g_guide.talkRequest = true; }
void SetGuideHidden(int hidden) { g_guide.hiddenSetting = static_cast<int16_t>(hidden); }
void HideGuide() {
    if (g_guide.d) g_guide.state = kGuideHide;
}
void ShowGuide() {
    if (g_guide.d) g_guide.state = kGuideShow;
}
int16_t GuideStateNow() { return g_guide.state; }
bool GuideVisible() { return g_guide.visible; }

}  // namespace picture
