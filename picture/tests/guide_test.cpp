// The guide character over the demo data's panel frames: where its eyes
// look, its blinks and talks, and the hidden setting.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "picture/guide.h"
#include "picture/resources.h"
#include "picture/sound.h"
#include "picture/tests/rig.h"
#include "picture/tests/screen13.h"
#include "platform/dos/pit.h"

namespace picture {
namespace {

GuideEye eyeAt(int v, int h) {
    GuideEye e;
    e.v = static_cast<int16_t>(v);
    e.h = static_cast<int16_t>(h);
    e.senseWidth = e.senseHeight = 60;
    e.pupilWidth = 4;
    e.pupilHeight = 2;
    for (int d = 0; d < 20; ++d) {
        e.offsets[d][0] = static_cast<int16_t>(d);
        e.offsets[d][1] = static_cast<int16_t>(-d);
    }
    return e;
}

TEST(Guide, EyeDirections) {
    const GuideEye eye = eyeAt(100, 100);
    struct Case {
        int v, h, direction;
    } cases[] = {
        {105, 108, -1},  // within a sixth of the box: centred
        {110, 110, -1},  // on the sixth's edge
        {150, 100, 10},  // straight below: slope 5000 of dh 1
        {100, 150, 14},  // level to the right
        {100, 50, 19},   // level to the left counts as below
        {40, 101, 0},    // steep above, right
        {50, 50, 7},     // above left, slope 100
        {75, 110, 1},    // above right, slope 250
        {103, 80, 18},   // below left, slope 15
        {60, 180, 3},    // above right, slope 50
    };
    for (const Case& c : cases) EXPECT_EQ(EyeDirection(eye, c.v, c.h), c.direction) << c.v << "," << c.h;
}

struct GuideRig {
    Screen13 screen{"", testing::DemoData()};
    std::unique_ptr<dos::PitDevice> pit = std::make_unique<dos::PitDevice>(*screen.machine);
    GuideDescriptor d;
    GuideRig(int hidden) {
        InitFarHeap(400000);
        ResetSoundManager();
        InstallDriver();
        EXPECT_TRUE(resinit(0, "main.res"));
        EXPECT_TRUE(resinit(1, "mcga.res"));
        d.frameSetId = 1010;
        d.frameCount = 3;
        d.eye1 = eyeAt(60, 100);
        d.eye1Frame = 0;
        d.eye2 = eyeAt(60, 140);
        d.eye2Frame = 1;
        d.restFrame = 2;
        d.blinkFrame = 3;
        d.talkFrame = 4;
        d.v = 50;
        d.h = 90;
        CreateDisplayList(MainList(), Rect{0, 0, 199, 319}, 8);
        SetGuideHidden(hidden);
        SetUpGuide(d);
    }
    ~GuideRig() {
        FreeGuide();
        SetGuideHidden(0);
        FreeDisplayList(MainList());
        RemoveDriver();
        ResetSoundManager();
        ResClose();
        pit.reset();
    }
    // One tick of the driver, then one update of the display list.
    void tick() {
        const uint32_t t = GetTicks();
        while (GetTicks() == t) screen.machine->waitUntil(screen.machine->nowUs() + 5000);
        UpdateActors(MainList(), nullptr, true, true);
    }
    // Ticks until the body shows `frame`; how many it took (-1: not within `limit`).
    int ticksUntilFrame(int frame, int limit) {
        for (int n = 1; n <= limit; ++n) {
            tick();
            if (d.body->currentFrame == frame) return n;
        }
        return -1;
    }
};

TEST(Guide, BlinksEvery300TicksAndTalksOnRequest) {
    GuideRig g(0);
    ASSERT_NE(g.d.body, nullptr);
    EXPECT_TRUE(GuideVisible());
    EXPECT_TRUE(g.d.body->visible);
    const int first = g.ticksUntilFrame(3, 400);
    EXPECT_GE(first, 300);
    EXPECT_LE(first, 303);
    EXPECT_GE(g.ticksUntilFrame(2, 20), 10);
    EXPECT_EQ(GuideStateNow(), kGuideIdle);
    // The eyes follow the pointer: down and to the right of the second eye.
    gx::setMousePosition(200, 160);
    g.tick();
    const int dir = EyeDirection(g.d.eye2, 160, 200);
    EXPECT_TRUE(g.d.eye2Actor->visible);
    EXPECT_EQ(g.d.eye2Actor->v, 60 + g.d.eye2.offsets[dir][1] - 1);
    EXPECT_EQ(g.d.eye2Actor->h, 140 + g.d.eye2.offsets[dir][0] - 2);
    GuideTalk();
    EXPECT_EQ(g.ticksUntilFrame(4, 3), 2);
    EXPECT_FALSE(g.d.eye1Actor->visible);  // the first eye closes while it talks
    EXPECT_GE(g.ticksUntilFrame(2, 30), 20);
    HideGuide();
    g.tick();
    EXPECT_FALSE(g.d.body->visible);
    EXPECT_EQ(GuideStateNow(), kGuideHidden);
    g.tick();
    EXPECT_FALSE(g.d.eye1Actor->visible);
    EXPECT_FALSE(g.d.eye2Actor->visible);
    ShowGuide();
    g.tick();
    EXPECT_TRUE(g.d.body->visible);
    EXPECT_TRUE(GuideVisible());
}

TEST(Guide, HiddenSettingKeepsTheBodyHiddenAfterBlinkAndTalk) {
    GuideRig g(1);
    EXPECT_FALSE(GuideVisible());
    EXPECT_FALSE(g.d.body->visible);
    ASSERT_GT(g.ticksUntilFrame(3, 400), 0);
    EXPECT_FALSE(g.d.body->visible);
    GuideTalk();
    ASSERT_GT(g.ticksUntilFrame(4, 320), 0);
    for (int i = 0; i < 25; ++i) g.tick();
    EXPECT_FALSE(g.d.body->visible);
    EXPECT_FALSE(g.d.eye1Actor->visible);
    EXPECT_FALSE(g.d.eye2Actor->visible);
}

}  // namespace
}  // namespace picture
