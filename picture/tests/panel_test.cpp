// The control panel on a test screen over the demo data: its look, the
// counter, the lever's direction and speed, Esc as the exit button, and the
// snapshot stored in the album with the camera's flash.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "picture/album.h"
#include "picture/albumfile.h"
#include "picture/config.h"
#include "picture/frame.h"
#include "picture/resources.h"
#include "picture/screens.h"
#include "picture/tests/rig.h"
#include "picture/tests/screen13.h"
#include "platform/host/testing/golden.h"
#include "platform/kits/graphics/graphics.h"

namespace picture {
namespace {

namespace gx = kits::graphics;

// A scene of screen type 3: the demo palette, a plain grey ground, the panel's images.
struct PanelRig {
    // As a member, the machine outlives the body of the destructor, which still needs it to take
    // the panel down.
    Screen13 screen;
    // The order matters: the far heap comes before the resource files, and those before the
    // palette and the panel's images are loaded from them. The job with id 1 is the one the Esc
    // test later sets and reads.
    explicit PanelRig(const std::string& script = "") : screen(script, testing::DemoData()) {
        InitFarHeap(400000);
        EXPECT_TRUE(resinit(0, "main.res"));
        EXPECT_TRUE(resinit(1, "mcga.res"));
        // Settings outlive a rig, so they start afresh here; the print button test counts on
        // printing being off.
        settings() = Settings{};
        uint8_t palette[768];
        LoadPaletteInto(1000, palette);
        gx::setPalette(palette);
        pResetJobs();
        JobRecord step;
        step.id = 1;
        step.kind = 1;
        pAddJob(step);
        InitScreenTable();
        EXPECT_EQ(ChangeScreen(), 0);
        SelectScreen(3);
        LoadPanelImages();
        SetSceneBackground(nullptr, 8);
        CreateDisplayList(MainList(), kSceneRect, gx::kBufferLinear);
        MainList().background = SceneBackground;
        // The album page and the snapshot state are kept outside the rig as well and would carry
        // over from the test before.
        CurrentPage() = 0;
        ResetSnapshots();
    }
    // Hot spots and actors go before the panel images, because the actors draw from those frames;
    // the resource files are closed last.
    ~PanelRig() {
        ClearPanel();
        RemoveAllHotSpots();
        FreeDisplayList(MainList());
        FreePanelImages();
        ResetFrame();
        ResClose();
    }
    void redraw() { RedrawArea(MainList(), MainList().last, kSceneRect, true); }
};

// The shot is taken by the script while the machine runs on for 100 ms at the end, so everything
// has to be drawn and the pointer hidden before that wait.
TEST(ControlPanel, EveryButtonAsStored) {
    const std::string shot = (std::filesystem::temp_directory_path() / ("glimmrpd_panel_" + std::to_string(getpid()) + ".png")).string();
    PanelRig rig("wait 20\nshot " + shot + "\n");
    // Without this AddPrintButton adds nothing and the point at 290,190 finds no hot spot.
    settings().printing = 1;
    SceneItem items[] = {{kEndOfItems}};
    AddExitButton(MainList(), 20);
    AddSoundSwitches(MainList(), 49);
    AddPlainButtons(MainList());
    AddCameraButton(MainList());
    AddReplayButton(MainList(), 3, nullptr, nullptr);
    AddPrintButton(MainList(), false);
    AddLever(MainList(), items);
    rig.redraw();
    gx::mouseHide();
    dos::Machine& m = dos::machine();
    m.waitUntil(m.nowUs() + 100000);
    host::Image image;
    ASSERT_TRUE(host::readPng(shot, image));
    std::filesystem::remove(shot);
    EXPECT_TRUE(host::testing::MatchesGolden(image, testing::Golden("panel.png")));
    // Every button answers where it is drawn.
    struct Place {
        // Points are listed h first, while HotSpotAt takes v first.
        int h, v;
        int16_t id;
    } places[] = {{30, 190, 2}, {120, 190, 0}, {175, 190, 1}, {150, 190, 9}, {210, 190, 0}, {290, 190, 0}, {310, 95, 0}};
    for (const Place& p : places) {
        const HotSpot* s = HotSpotAt(p.v, p.h);
        ASSERT_NE(s, nullptr) << p.h << "," << p.v;
        EXPECT_EQ(s->id, p.id) << p.h << "," << p.v;
    }
}

// The setting is read when the button is added: turning it on does not bring back a button that
// was refused, so the button is added again.
TEST(ControlPanel, PrintButtonOnlyWhilePrintingIsOn) {
    PanelRig rig;
    AddPrintButton(MainList(), false);
    EXPECT_EQ(HotSpotAt(190, 290), nullptr);
    settings().printing = 1;
    AddPrintButton(MainList(), false);
    EXPECT_NE(HotSpotAt(190, 290), nullptr);
}

// Digit d is frame 20 + d, so 40 shows frames 24 and 20. Below ten the tens place takes frame 30
// and the units move from 154 to 150 to stand centred; 0 takes frame 30 in both places.
TEST(ControlPanel, CounterShowsOneCentredDigitOrTwo) {
    PanelRig rig;
    AddCounter(MainList());
    struct Case {
        int n, tensFrame, unitsFrame, unitsH;
    } cases[] = {{7, 30, 27, 150}, {0, 30, 30, 150}, {40, 24, 20, 154}, {99, 29, 29, 154}, {10, 21, 20, 154}};
    for (const Case& c : cases) {
        ShowCount(c.n);
        EXPECT_EQ(CounterDigit(0)->currentFrame, c.tensFrame) << c.n;
        EXPECT_EQ(CounterDigit(1)->currentFrame, c.unitsFrame) << c.n;
        EXPECT_EQ(CounterDigit(1)->h, c.unitsH) << c.n;
        EXPECT_EQ(CounterDigit(0)->h, 146) << c.n;
    }
}

// For a lever top from 80 to 110 the value passed in is kept. One row outside, at 79 or 111, it is
// 600, and it falls with the distance: 40 at 20 rows out on either side, 1 from 35 upwards.
TEST(ControlPanel, LeverGivesDirectionAndSpeed) {
    struct Case {
        int top, kept, speed;
    } speeds[] = {{60, 7, 40}, {35, 7, 1}, {0, 7, 1}, {80, 7, 7}, {110, 7, 7}, {79, 7, 600}, {111, 7, 600}, {130, 7, 40}};
    for (const Case& c : speeds) EXPECT_EQ(LeverSpeedAt(c.top, c.kept), c.speed) << c.top;

    PanelRig rig;
    SceneItem items[] = {{1, 2300}, {1, 2301}, {kEndOfItems}};
    // One item starts with a non-zero counter, the other with a non-zero counter2, so the zeros
    // checked below show that a change of direction clears both in every item.
    items[0].counter = items[1].counter2 = 5;
    AddLever(MainList(), items);
    HotSpot* lever = LeverSpot();
    ASSERT_NE(lever, nullptr);
    EXPECT_EQ((lever->rect.top + lever->rect.bottom) / 2, 95);
    LeverFollow(60);  // not dragged: nothing moves
    EXPECT_EQ(LeverDirection(), 0);
    // The callback is a switch: the first call takes hold of the lever, the second, further down,
    // lets it go.
    lever->callback(lever, 0);
    ASSERT_TRUE(LeverDragging());
    LeverFollow(60);
    EXPECT_EQ(LeverDirection(), -1);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(items[i].direction, -1);
        EXPECT_EQ(items[i].counter, 0);
        EXPECT_EQ(items[i].counter2, 0);
    }
    EXPECT_EQ(LeverSpeed(), LeverSpeedAt(lever->rect.top, 0));
    LeverFollow(150);
    EXPECT_EQ(LeverDirection(), 1);
    EXPECT_EQ(items[1].direction, 1);
    EXPECT_LE(lever->rect.bottom, 181);
    LeverFollow(95);
    EXPECT_EQ(LeverDirection(), 0);
    lever->callback(lever, 0);
    EXPECT_FALSE(LeverDragging());
    // Once released the lever ignores the pointer, so even a position near the top leaves the
    // direction at 0.
    LeverFollow(20);
    EXPECT_EQ(LeverDirection(), 0);
}

// Each way of leaving gets a fresh rig with job 1 in mode 2, and both must put the job in mode 3
// with the same leave reason.
TEST(ControlPanel, EscLeavesAsTheExitButtonDoes) {
    for (bool key : {false, true}) {
        PanelRig rig;
        AddExitButton(MainList(), 20);
        SetJobMode(1, 2);
        if (key) {
            // HotSpotKey takes the key by address, hence the variable.
            int16_t code = kKeyEsc;
            HotSpotKey(&code);
        } else {
            InputEvent e;
            e.type = 1;
            e.v = 190;
            e.h = 30;
            ClickHotSpot(e);
        }
        EXPECT_EQ(GetJobMode(1), 3) << key;
        EXPECT_EQ(LeaveReason(), 2) << key;
    }
}

// 44 of the 45 items are visible, four more than a picture holds. With item 2 hidden, the object
// stored at place k from 2 on is item k + 1: place 2 is item 3, with frame 3 % 4 = 3, x 3 * 6 = 18
// and y 3 * 3 = 9, and place 39 is item 40, frame set 2340.
TEST(Snapshot, StoresTheFirstFortyIdentifiedActorsAndCyclesTheBorder) {
    PanelRig rig;
    // The panel's elements have no id in a picture: none of them is stored.
    AddExitButton(MainList(), 20);
    AddCameraButton(MainList());
    AddReplayButton(MainList(), 3, nullptr, nullptr);
    AddLever(MainList(), nullptr);
    // 45 scene items, one hidden, and an actor of no item.
    std::vector<SceneItem> items;
    for (int i = 0; i < 45; ++i) {
        AnimActor* a = AddActor(MainList(), nullptr, 0, 0, PanelFrames(), nullptr, kPanelFrames, 0);
        SetActorAnimation(a, 0, i % 4, 3, nullptr);
        MoveActor(a, 0, i * 6, i * 3);
        if (i != 2) ShowActor(a);
        items.push_back(SceneItem{1, static_cast<int16_t>(2300 + i), a});
    }
    // Visible but in no SceneItem, so it has no frame set number to be stored under.
    ShowActor(AddActor(MainList(), nullptr, 0, 0, PanelFrames(), nullptr, kPanelFrames, 0));
    // FillSnapshot gets no length, so this marker has to close the list. The vector's data pointer
    // is taken only after this last push, which may move the items.
    items.push_back(SceneItem{kEndOfItems});

    std::vector<uint8_t> record(kAlbumRecordSize);
    FillSnapshot(items.data(), record.data());
    AlbumPicture p = DecodeAlbumPicture(record.data());
    EXPECT_EQ(p.screen, 3);
    ASSERT_EQ(p.objects.size(), 40u);
    // The items in list order without the hidden one.
    EXPECT_EQ(p.objects[0].frameSet, 2300);
    EXPECT_EQ(p.objects[1].frameSet, 2301);
    EXPECT_EQ(p.objects[2].frameSet, 2303);
    EXPECT_EQ(p.objects[2].frame, 3);
    EXPECT_EQ(p.objects[2].y, 9);
    EXPECT_EQ(p.objects[2].x, 18);
    EXPECT_EQ(p.objects[39].frameSet, 2340);
    // The first border is only held to the range 0 to 3; from there each call goes one on, and 3
    // returns to 0. Five more calls pass that wrap whatever the first border was.
    int border = p.borderStyle;
    EXPECT_GE(border, 0);
    EXPECT_LE(border, 3);
    for (int i = 0; i < 5; ++i) {
        FillSnapshot(items.data(), record.data());
        border = (border + 1) % 4;
        EXPECT_EQ(DecodeAlbumPicture(record.data()).borderStyle, border);
    }
}

// The picture is stored at once, while the flash plays on through later display list updates and
// keeps the busy count at 1 until it is over.
TEST(Snapshot, GoesIntoTheAlbumAndTheCameraFlashes) {
    PanelRig rig;
    AddCameraButton(MainList());
    AnimActor* camera = CameraActor();
    AnimActor* a = AddActor(MainList(), nullptr, 0, 0, PanelFrames(), nullptr, kPanelFrames, 0);
    SetActorAnimation(a, 0, 0, 3, nullptr);
    ShowActor(a);
    SceneItem items[] = {{1, 2300, a}, {kEndOfItems}};
    rig.redraw();
    TakeSnapshot(items);
    EXPECT_EQ(CountPictures(), 1);
    // The rig leaves the page at 0; the picture just stored is read as page 1.
    CurrentPage() = 1;
    std::vector<uint8_t> stored(kAlbumRecordSize);
    ASSERT_EQ(ReadCurrentPicture(stored.data()), 0);
    AlbumPicture p = DecodeAlbumPicture(stored.data());
    ASSERT_EQ(p.objects.size(), 1u);
    EXPECT_EQ(p.objects[0].frameSet, 2300);
    // Frames 1, 2, 3, 4, 4, 1 of the camera, ten updates each, then back in place.
    struct Step {
        int frame, h, v;
    } steps[] = {{16, 140, 173}, {17, 122, 182}, {18, 122, 182}, {19, 122, 182}, {19, 122, 182}, {16, 140, 173}};
    // Camera frame n is panel frame 15 + n, so 1 is 16 and 4 is 19. Each step is checked before
    // its ten updates, and the last ten end the flash: 60 updates in all.
    for (const Step& s : steps) {
        EXPECT_EQ(BusyCount(), 1);
        EXPECT_EQ(camera->currentFrame, s.frame);
        EXPECT_EQ(camera->h, s.h);
        EXPECT_EQ(camera->v, s.v);
        for (int i = 0; i < 10; ++i) UpdateActors(MainList(), nullptr, true, true);
    }
    EXPECT_EQ(camera->currentFrame, 15);
    EXPECT_EQ(camera->h, 140);
    EXPECT_EQ(camera->v, 182);
    // The behaviour is taken off the actor at the end, so further updates leave the camera at
    // rest.
    EXPECT_EQ(camera->behaviour, nullptr);
    EXPECT_EQ(BusyCount(), 0);
}

// Item 0 is still busy in the first EndReplayWhenDone, so the replay goes on. Once its state is 0
// like that of item 1, the next call ends the replay, runs the end callback once and gives back
// the busy count.
TEST(Replay, EndsWhenEveryItemIsIdle) {
    PanelRig rig;
    // Static so that the lambda can count in it without a capture; it is set to 0 separately
    // because the initialiser runs only once if the test is repeated in one process.
    static int ended = 0;
    ended = 0;
    SceneItem items[] = {{1, 2300}, {0, 2301}, {kEndOfItems}};
    AddReplayButton(MainList(), 5, nullptr, [] { ++ended; });
    HotSpot* replay = HotSpotByKey(0x4013);
    ASSERT_NE(replay, nullptr);
    replay->callback(replay, 0);
    EXPECT_TRUE(ReplayRunning());
    EXPECT_EQ(BusyCount(), 1);
    EndReplayWhenDone(items);
    EXPECT_TRUE(ReplayRunning());
    items[0].state = 0;
    EndReplayWhenDone(items);
    EXPECT_FALSE(ReplayRunning());
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(BusyCount(), 0);
}

}  // namespace
}  // namespace picture
