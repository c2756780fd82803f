// The target gallery: the flight of a throw as a table, then the gallery
// played headless on the demo data (the picture sign of place 4000 stands in
// for the conversation that sells the balls). A steady hand aims for the
// player: at each click the targets hold still and the click goes where the
// plan says, a miss into the empty sky or a hit on a target alone in its spot.
#include <gtest/gtest.h>

#include <vector>

#include "platform/host/testing/audio.h"
#include "trail/engine/screenmanager.h"
#include "trail/engine/stage.h"
#include "trail/game/gallery_screen.h"
#include "trail/game/talk_screen.h"
#include "trail/game/tests/demo_run.h"

using namespace tavik_test;
using namespace trail::demo;

namespace trail {
namespace {

TEST(GalleryThrow, StepsAndIncrements) {
    struct Case {
        int16_t x, y;
        int16_t steps;
        int32_t stepX, stepY;
    };
    const Case cases[] = {
        {300, 340, 1, 0, -30 * 65536},                        // straight up, one step
        {300, 370, 1, 0, 0},                                  // on the ball: one step of no length
        {600, 370, 10, 30 * 65536, 0},                        // the longer side counts
        {0, 100, 10, -30 * 65536, -27 * 65536},               // 270 / 10
        {310, 130, 8, 10 * 65536 / 8, -240 * 65536 / 8},      // fractions of a pixel
        {301, 369, 1, 65536, -65536},
    };
    for (const Case& c : cases) {
        GalleryBall ball(nullptr, nullptr, nullptr);
        ball.throwAt(c.x, c.y);
        EXPECT_EQ(ball.stepsLeft, c.steps) << c.x << "," << c.y;
        EXPECT_EQ(ball.stepX, c.stepX) << c.x << "," << c.y;
        EXPECT_EQ(ball.stepY, c.stepY) << c.x << "," << c.y;
        EXPECT_EQ(ball.flying, 1);
        // The steps end where the click was.
        for (int i = 0; i < c.steps; ++i) ball.tick();
        EXPECT_EQ(ball.position.h, c.x);
        EXPECT_EQ(ball.position.v, c.y);
    }
}

// Each click of the plan: 'r' as clicked, 'm' a miss, 'h' a hit on a target
// alone in its spot, 'a' again at the target hit last.
std::string gPlan;
int16_t gFirstHitPoints = 100;
struct Played {
    int16_t score = -1, throwsLeft = -1;
    uint32_t lastScoreAt = 0;  // when the score last changed
};
std::vector<Played> gGames;
std::vector<uint16_t> gTalks;

class SteadyHand : public GalleryScreen {
public:
    SteadyHand() : GalleryScreen(0) {}
    ~SteadyHand() override {
        played_.score = score();
        played_.throwsLeft = throwsLeft();
        gGames.push_back(played_);
    }
    uint32_t handleEvent(uint32_t event, uint32_t parameter) override {
        if (score() != played_.score) {
            played_.score = score();
            played_.lastScoreAt = win16::GetTickCount();
        }
        if (eventCode(event) == kEventAlarm && ball() && !ball()->flying) thaw();
        if (eventCode(event) != kEventMouseDown) return GalleryScreen::handleEvent(event, parameter);
        if (click_ >= gPlan.size() || gPlan[click_] == 'r') {
            ++click_;
            return GalleryScreen::handleEvent(event, parameter);
        }
        const char kind = gPlan[click_++];
        freeze();
        Point aim(300, 40);
        if (kind == 'h' && aimAlone(last_, aim)) last_->points = hits_++ == 0 ? gFirstHitPoints : 100;
        if (kind == 'a' && last_)
            aim = Point(static_cast<int16_t>((last_->bounds.left + last_->bounds.right) / 2 - 4),
                        static_cast<int16_t>((last_->bounds.top + last_->bounds.bottom) / 2 - 4));
        return GalleryScreen::handleEvent(screenEvent(kEventMouseDown, static_cast<uint16_t>(aim.h)),
                                          static_cast<uint32_t>(aim.v));
    }

private:
    std::vector<GalleryTarget*> targets() const {
        std::vector<GalleryTarget*> all;
        for (ListNode* n = gMainStage->sprites->first; n; n = n->next)
            if (auto* t = dynamic_cast<GalleryTarget*>(static_cast<Sprite*>(n)); t && !t->disposePending) all.push_back(t);
        return all;
    }
    void freeze() {
        for (GalleryTarget* t : targets())
            if (t->state & GalleryTarget::kMoving) {
                t->state &= static_cast<uint16_t>(~GalleryTarget::kMoving);
                frozen_.push_back(t);
            }
    }
    void thaw() {
        if (click_ < gPlan.size() && gPlan[click_] == 'a') return;  // the target hit stays where it was
        for (GalleryTarget* t : frozen_) t->state |= GalleryTarget::kMoving;
        frozen_.clear();
    }
    // Where the ball lands on a target that can be hit and on no other one
    // (the ball is 12 pixels square, its hot spot at (2, 2)).
    bool aimAlone(GalleryTarget*& target, Point& aim) const {
        const auto all = targets();
        for (GalleryTarget* t : all) {
            if (!t->hittable()) continue;
            for (int dy : {0, -15, 15})
                for (int dx : {0, -15, 15}) {
                    const int x = (t->bounds.left + t->bounds.right) / 2 + dx, y = (t->bounds.top + t->bounds.bottom) / 2 + dy;
                    const Rect ball(static_cast<int16_t>(y - 6), static_cast<int16_t>(x - 6), static_cast<int16_t>(y + 6),
                                    static_cast<int16_t>(x + 6));
                    bool alone = ball.left >= t->bounds.left && ball.right <= t->bounds.right;
                    for (GalleryTarget* o : all) {
                        Rect r;
                        if (o != t && Rect::intersect(o->bounds, ball, r)) alone = false;
                    }
                    if (!alone) continue;
                    target = t;
                    aim = Point(static_cast<int16_t>(x - 4), static_cast<int16_t>(y - 4));
                    return true;
                }
        }
        return false;
    }

    size_t click_ = 0;
    int hits_ = 0;
    GalleryTarget* last_ = nullptr;
    std::vector<GalleryTarget*> frozen_;
    Played played_;
};

int galleryEntry(win16::HINSTANCE instance, win16::HINSTANCE previous, win16::LPSTR line, int show) {
    gGames.clear();
    gTalks.clear();
    registerScreenClass(1700, [](uint16_t, uint16_t) -> Screen* { return new SteadyHand; });
    registerScreenClass(300, [](uint16_t value, uint16_t current) -> Screen* {
        gTalks.push_back(value);
        return makeTalkScreen(value, current);
    });
    const int result = WinMain(instance, previous, line, show);
    clearScreenClasses();
    return result;
}

struct GalleryRun : DemoRun {
    uint32_t start = 0;
    // A click low on the counter first (it throws nothing), then the plan,
    // a click a second.
    void play() {
        std::string script = toTheLanding() + pictureSign() + wait(1000) + clickAt(300, 365) + wait(500);
        for (size_t i = 1; i < gPlan.size(); ++i) script += clickAt(300, 200) + wait(1000);
        script += wait(3000) + quitWithoutSaving();
        run(script, 120000, galleryEntry);
    }
};

// The counter click, one hit, the same target again (not scored twice),
// misses, and nine more hits: 25 throws.
std::string planOfTenHits() { return "rha" + std::string(14, 'm') + std::string(9, 'h'); }

TEST_F(GalleryRun, TenHitsOfAHundredEndInTheWinnersTalk) {
    gPlan = planOfTenHits();
    gFirstHitPoints = 100;
    play();
    ASSERT_EQ(gGames.size(), 1u);
    EXPECT_EQ(gGames[0].score, 1000);
    EXPECT_EQ(gGames[0].throwsLeft, 0);
    EXPECT_EQ(gTalks, (std::vector<uint16_t>{5830}));
    // The last hit's sound plays on through the closing second.
    const auto hit = static_cast<int>(gGames[0].lastScoreAt);
    EXPECT_GT(host::testing::renderedRms(hit + 150, hit + 350), 100.0);
}

TEST_F(GalleryRun, AThousandAndTenEndsInTheOtherTalk) {
    gPlan = planOfTenHits();
    gFirstHitPoints = 110;
    play();
    ASSERT_EQ(gGames.size(), 1u);
    EXPECT_EQ(gGames[0].score, 1010);
    EXPECT_EQ(gTalks, (std::vector<uint16_t>{5860}));
}

}  // namespace
}  // namespace trail
