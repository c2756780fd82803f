// Test support: one scene run in-process on a test screen over the demo
// data, its steps driven tick by tick and its hot spots clicked directly.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "picture/config.h"
#include "picture/frame.h"
#include "picture/minigame.h"
#include "picture/resources.h"
#include "picture/scenes.h"
#include "picture/sound.h"
#include "picture/tests/rig.h"
#include "picture/tests/screen13.h"
#include "platform/dos/crt.h"
#include "platform/dos/pit.h"
#include "platform/kits/graphics/graphics.h"

namespace picture {

struct SceneRig {
    Screen13 screen;
    std::unique_ptr<dos::PitDevice> pit;
    bool left = false;
    // Enters scene `number` (its entry and setup step) with the game's size
    // setting `size` and the run time's random numbers seeded with `seed`.
    explicit SceneRig(int number, int size = 6, uint32_t seed = 1, const std::string& script = "")
        : screen(script, testing::DemoData()) {
        pit = std::make_unique<dos::PitDevice>(*screen.machine);
        InitFarHeap(400000);
        ResetSoundManager();
        InstallDriver();
        EXPECT_TRUE(resinit(0, "main.res"));
        EXPECT_TRUE(resinit(1, "mcga.res"));
        settings() = Settings{};
        settings().size = static_cast<int16_t>(size);
        dos::crt::srand(seed);
        pResetJobs();
        pAddJob(kInitialMcpJob);
        JobRecord step;
        step.id = 1;
        step.kind = 1;
        pAddJob(step);
        JobRecord cycle;
        cycle.id = 5;
        cycle.kind = 5;
        pAddJob(cycle);
        InitScreenTable();
        EXPECT_EQ(ChangeScreen(), 0);
        ResetScene3();
        ResetScene4();
        ResetScene5();
        ResetScene6();
        ResetScene7();
        ResetScene8();
        ForgetMiniGame();
        ForgetGuide();
        LoadPanelImages();
        SelectScreen(number);
        EnterSelectedScreen();
        Callbacks().a();
    }
    ~SceneRig() {
        leaveScene();
        ClearPanel();
        RemoveAllHotSpots();
        FreeDisplayList(MainList());
        FreePanelImages();
        RemoveDriver();
        ResetSoundManager();
        ResetFrame();
        ResClose();
        pit.reset();
    }
    // Runs the scene's leave step (as after the camera button) once.
    void leaveScene() {
        if (left) return;
        left = true;
        if (Callbacks().c) Callbacks().c();
    }
    // One tick of the driver, then the scene's periodic step.
    void tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            const uint32_t t = GetTicks();
            while (GetTicks() == t) screen.machine->waitUntil(screen.machine->nowUs() + 5000);
            if (Callbacks().b) Callbacks().b();
        }
    }
    void click(int v, int h) {
        kits::graphics::setMousePosition(h, v);
        InputEvent e;
        e.type = 1;
        e.v = static_cast<int16_t>(v);
        e.h = static_cast<int16_t>(h);
        ClickHotSpot(e);
    }
    void clickSpot(const HotSpot* s) {
        ASSERT_NE(s, nullptr);
        click((s->rect.top + s->rect.bottom) / 2, (s->rect.left + s->rect.right) / 2);
    }
    // The rectangle of the scene's hot spot `id` from its DATA (read and
    // released before the click, which then allocates nothing of its own).
    static Rect sceneSpot(int number, int id) {
        const uint16_t data = static_cast<uint16_t>(number * 100 + 1820);
        const std::vector<Rect> spots = ReadSceneSpots(loadres(kDATA, data), ResourceSize(kDATA, data));
        purgres(kDATA, data);
        EXPECT_LT(static_cast<size_t>(id), spots.size());
        return static_cast<size_t>(id) < spots.size() ? spots[static_cast<size_t>(id)] : Rect{};
    }
    void clickRect(const Rect& r) { click((r.top + r.bottom) / 2, (r.left + r.right) / 2); }
    void clickScene(int number, int id) { clickRect(sceneSpot(number, id)); }
};

}  // namespace picture
