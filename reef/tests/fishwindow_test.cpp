// The animator and the fish window on the demo libraries: sequences, the
// object pool, the redraw of changed areas, overlays, the hidden player's
// fish and the sponges; the songs and sounds; the Bonus dialog's counting.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "platform/crt/crt.h"
#include "platform/win16/backend.h"
#include "platform/win16/testing.h"
#include "reef/data/demokinds.h"
#include "reef/attract.h"
#include "reef/main.h"
#include "reef/music.h"
#include "reef/game.h"
#include "reef/pickfish.h"
#include "reef/swim.h"

extern const win16::CompiledResource pelko_resources[];
extern const unsigned pelko_resources_count;

namespace reef {
namespace {

using namespace win16;

struct FishWindow : ::testing::Test {
    std::string user = std::string(CLASSICS_BINARY_DIR) + "/fishwindow_user_" + std::to_string(::getpid());
    void SetUp() override {
        test::useVirtualBackend();
        registerProgramResources(pelko_resources, pelko_resources_count);
        setFileRoots(std::string(CLASSICS_BINARY_DIR) + "/data/pelko", user);
        hInst = programInstance();
        hImgInst = LoadLibrary("IMGRES.DLL");
        hAnimImgInst = LoadLibrary("FISHRES.DLL");
        hFAnimInst = LoadLibrary("DATARES.DLL");
        ASSERT_GT(hImgInst.value, 32);
        ASSERT_GT(hFAnimInst.value, 32);
        LoadAnimInit();
        ASSERT_TRUE(ReefInitFrom(WriteFishKinds(demo::DemoFishKinds())));
        pBuff = CreateBuffer(512, 342);
        group = &own;
        AnimatorOpen(group, {0, 0, 512, 320});
        waitforupdate = false;
    }
    void TearDown() override {
        AnimatorClose(group);
        LoadAnimShutdown();
        DeleteBuffer(pBuff);
        pBuff = nullptr;
        DisposeImages(background);
        resetForTest();
        std::filesystem::remove_all(user);
    }
    // A plain background of one colour.
    void PlainBackground(uint8_t v) {
        std::vector<uint8_t> b(4 + 24 + 320 * (4 + 512));
        auto put16 = [&](size_t at, int x) { b[at] = static_cast<uint8_t>(x), b[at + 1] = static_cast<uint8_t>(x >> 8); };
        put16(0, 1), put16(4, 320), put16(6, 512), put16(8, 516), put16(20, 512), put16(22, 320);
        for (int y = 0; y < 320; ++y) {
            const size_t row = 28 + static_cast<size_t>(y) * 516;
            put16(row + 2, 512);
            std::fill_n(b.begin() + static_cast<long>(row + 4), 512, v);
        }
        background = IMAGE_LIST::Read(b).release();
        ASSERT_TRUE(background);
        RestoreBackground(pBuff, background, {0, 0, 512, 320});
    }
    Group own;
    Group* group = nullptr;
    IMAGE_LIST* background = nullptr;
};

TEST_F(FishWindow, AFrameWithBitFifteenFlipsTheObject) {
    Object* o = CreateAnimObject(group, 5, {100, 100}, false, true);
    ASSERT_TRUE(o);
    StartSequence(group, o, 1);  // the turn: frame 2, then frame 2 with bit 15
    EXPECT_EQ(o->nw.frame, 2);
    EXPECT_FALSE(o->flippedflag);
    o->nextticks = 0;
    EXPECT_EQ(ContinueSequence(group, o), 1);
    EXPECT_TRUE(o->flippedflag);
    EXPECT_EQ(o->nw.frame, 2);
    o->nextticks = 0;
    EXPECT_EQ(ContinueSequence(group, o), 0);  // the caller starts the next one
    // A sequence the list lacks plays the swim.
    StartSequence(group, o, 7);
    EXPECT_EQ(o->curraction, 0);
}

TEST_F(FishWindow, KillFinishedRetiresTheObjectAtItsEnd) {
    PlainBackground(9);
    Object* o = CreateAnimObject(group, kInkCloud, {100, 100}, false, true);
    ASSERT_TRUE(o);
    o->killfinished = true;
    StartSequence(group, o, 0);
    const int before = ObjectsInUse();
    for (int i = 0; i < 4; ++i) {
        o->nextticks = 0;
        ContinueSequence(group, o);
    }
    EXPECT_TRUE(o->killflag);
    EXPECT_FALSE(o->nw.visible);
    AnimatorUpdate(group, pBuff, background, HDC{}, false, nullptr);
    EXPECT_EQ(ObjectsInUse(), before - 1);
}

// A fish that dies or swims off the shown screen has its object trashed; the
// object stays in the group, invisible, until the next redraw removes it, and
// its kind's pictures and phase list go with the kind's last object. A tick
// that comes before that redraw (after a screen change the redraw waits for
// the window's repaint) leaves the trashed object alone: it is neither played
// nor moved, and it still leaves at the redraw.
TEST_F(FishWindow, ATrashedFishObjectWaitsUnplayedForItsRedraw) {
    PlainBackground(9);
    hGroup = group;
    FISH_DATA f{};
    f.kind = 6;
    f.where = {100, 100};
    Object* o = CreateAnimObject(group, 6, {100, 100}, false, true);
    ASSERT_TRUE(o);
    o->reefdata = &f;
    o->whichfish = 1;
    o->wherewas = {100, 100};
    StartSequence(group, o, 0);
    AnimatorUpdate(group, pBuff, background, HDC{}, false, nullptr);
    const int before = ObjectsInUse();
    TrashAnimObject(group, o, false);
    ASSERT_TRUE(Phases[6].phases.empty());  // the last of its kind: the kind is unloaded
    for (const uint32_t status : {0u, kSpecial, kBite}) {
        f.status = status;
        f.where = {140, 90};
        o->nextticks = 0;
        ProcessFish(o);
        EXPECT_FALSE(o->nw.visible);
        EXPECT_EQ(o->wherewas.h, 100);
        EXPECT_EQ(o->curraction, 0);
    }
    EXPECT_EQ(ObjectsInUse(), before);
    AnimatorUpdate(group, pBuff, background, HDC{}, false, nullptr);
    EXPECT_EQ(ObjectsInUse(), before - 1);
    hGroup = nullptr;
}

TEST_F(FishWindow, TheSeventySixthObjectIsRefusedAndItsFishLeaves) {
    for (int i = 0; i < kMaxObjects; ++i) ASSERT_TRUE(CreateAnimObject(group, 5, {10, 10}, false, true)) << i;
    EXPECT_FALSE(CreateAnimObject(group, 5, {10, 10}, false, true));
    // A fish arriving on the shown screen with no object left is removed.
    crt::srand(1);
    game = GAME{};
    ReefMgrInit(demo::kPracticeKind, 1);
    hGroup = group;
    current_screen = fish[1].screen;
    const int live = num_fish;
    fish[1].animinfo = nullptr;
    MakeAllFish();
    EXPECT_EQ(fish[1].status, kDead);
    EXPECT_LT(num_fish, live);
    hGroup = nullptr;
}

TEST_F(FishWindow, AnUnchangedObjectUnderAChangedOneIsRedrawnAndOverlaysStayInFront) {
    PlainBackground(9);
    Object* back = CreateAnimObject(group, 5, {100, 100}, false, true);
    Object* front = CreateAnimObject(group, 5, {110, 100}, false, true);
    ASSERT_TRUE(back && front);
    AnimatorUpdate(group, pBuff, background, HDC{}, false, nullptr);
    const RECT b = back->nw.rect;
    const int x = b.left + (b.right - b.left) * 3 / 4, y = (b.top + b.bottom) / 2;
    const uint8_t backColour = *pBuff->at(x - 12, y);
    ASSERT_NE(backColour, 9);
    // The front one swims away: the back one, unchanged, is drawn again where it showed through.
    MoveObj(group, front, 200, 0);
    AnimatorUpdate(group, pBuff, background, HDC{}, false, nullptr);
    EXPECT_NE(*pBuff->at(x, y), 9);
    EXPECT_NE(*pBuff->at(x - 12, y), 9);
    // An overlay over the fish stays in front when the fish moves.
    IMAGE_LIST* rock = LoadImages(hImgInst, 1200, "IMAGE");
    ASSERT_TRUE(rock);
    group->backObjs = 1;
    group->backImage[0] = rock;
    group->backR[0] = {b.left, b.top, b.left + rock->image(0).width, b.top + rock->image(0).height};
    MoveObj(group, back, 1, 0);
    AnimatorUpdate(group, pBuff, background, HDC{}, false, nullptr);
    const uint8_t* row = rock->row(0, 25) + 4;
    ASSERT_NE(row[40], 0);
    EXPECT_EQ(*pBuff->at(b.left + 40, b.top + 25), row[40]);
    // The player's fish still under it is hidden.
    fish[0] = FISH_DATA{};
    fish[0].where = fish[0].wherewas = {5, 5};
    back->nw.rect = {b.left + 10, b.top + 10, b.left + 40, b.top + 30};
    EXPECT_TRUE(HideUserFish(group, back));
    EXPECT_TRUE(fish[0].status & kHiding);
    fish[0].where.x = 6;  // it moved this tick
    EXPECT_FALSE(HideUserFish(group, back));
    group->backObjs = 0;
    DisposeImages(rock);
}

// The ink cloud and a creature's eye are drawn in a dark colour of their
// own, never in the pictures' transparent value.
TEST_F(FishWindow, InkAndEyesShow) {
    PlainBackground(9);
    Object* ink = CreateAnimObject(group, kInkCloud, {100, 100}, false, true);
    Object* fishObj = CreateAnimObject(group, 5, {300, 100}, false, true);
    ASSERT_TRUE(ink && fishObj);
    StartSequence(group, ink, 0);
    AnimatorUpdate(group, pBuff, background, HDC{}, false, nullptr);
    int inked = 0;
    for (int y = ink->nw.rect.top; y < ink->nw.rect.bottom; ++y)
        for (int x = ink->nw.rect.left; x < ink->nw.rect.right; ++x) inked += *pBuff->at(x, y) != 9;
    EXPECT_GT(inked, 100);
    // No hole in the body where the eye is: no transparent pixel with body
    // three pixels off on all four sides.
    const int f = fishObj->nw.frame;
    const IMAGE& pic = fishObj->images->image(f);
    auto at = [&](int x, int y) { return fishObj->images->row(f, y)[4 + x]; };
    int holes = 0;
    for (int y = 3; y + 3 < pic.height; ++y)
        for (int x = 3; x + 3 < pic.width; ++x)
            holes += at(x, y) == 0 && at(x - 3, y) && at(x + 3, y) && at(x, y - 3) && at(x, y + 3);
    EXPECT_EQ(holes, 0);
}

TEST_F(FishWindow, SpongePicturesFollowTheSpongesEnergy) {
    crt::srand(2);
    game = GAME{};
    ReefMgrInit(demo::kPracticeKind, 1);
    int slot = -1;
    for (int i = kFirstStationary; i < kNumSlots; ++i)
        if (fish[i].kind == kSponge && fish[i].temp == 0) slot = i;
    ASSERT_GE(slot, 0);
    current_screen = fish[slot].screen;
    screenImg = LoadImages(hImgInst, 1100 + current_screen, "IMAGE");
    InstallSponges(current_screen);
    ASSERT_GT(SpongeInfo.num, 0);
    int spot = -1;
    for (int s = 0; s < SpongeInfo.num; ++s)
        if (SpongeInfo.table[static_cast<size_t>(s)] == slot) spot = s;
    ASSERT_GE(spot, 0);
    struct Row {
        int32_t energy;
        int state;
    } rows[] = {{9000, 0}, {6667, 0}, {6666, 1}, {3334, 1}, {3333, 2}, {1, 2}, {0, 3}};
    for (const Row& r : rows) {
        fish[slot].energy = r.energy;
        UpdateSponge(spot, false);
        EXPECT_EQ(SpongeInfo.data[static_cast<size_t>(spot)], r.state) << r.energy;
    }
    DisposeSponges();
    DisposeImages(screenImg);
    screenImg = nullptr;
}

TEST_F(FishWindow, SongsResumeRestartAndStop) {
    WNDCLASS wc;
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "ReefMusicTest";
    RegisterClass(&wc);
    hWndMain = CreateWindow("ReefMusicTest", "", WS_OVERLAPPED, 0, 0, 100, 100, HWND{}, HMENU{}, hInst, nullptr);
    mainWndState = 0;
    InitMusic();
    EXPECT_EQ(CheckMusic(), 1);
    ASSERT_TRUE(wDeviceID);
    // Time passes in the layer's message loop.
    host::Event later;
    later.type = host::EventType::MouseMove;
    later.timeUs = test::nowUs() + 1500000;
    test::pushEvent(later);
    MSG msg;
    while (test::nowUs() < later.timeUs && GetMessage(&msg, HWND{}, 0, 0)) DispatchMessage(&msg);
    // Switched away: the song stops where it was; back again, it goes on from there.
    StopMusic();
    EXPECT_GT(whereAmI, 0u);
    const uint32_t stopped = whereAmI;
    EXPECT_EQ(CheckMusic(), 1);
    MCI_STATUS_PARMS st;
    st.dwItem = MCI_STATUS_POSITION;
    mciSendCommand(wDeviceID, MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&st));
    EXPECT_GE(st.dwReturn, stopped);
    // A song that ended plays again from its start.
    MusicNotify(MCI_NOTIFY_SUCCESSFUL);
    EXPECT_TRUE(wDeviceID);
    mciSendCommand(wDeviceID, MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&st));
    EXPECT_LT(st.dwReturn, stopped);
    // Music off stops it at once.
    musicOn = false;
    StopMusic();
    EXPECT_FALSE(musicPlaying);
    EXPECT_FALSE(wDeviceID);
    EXPECT_EQ(CheckMusic(), 0);
    // Sound off loads no sound.
    soundOn = true;
    PlaySound(305);
    EXPECT_EQ(LoadedSound(), 305);
    KillSounds();
    soundOn = false;
    PlaySound(305);
    EXPECT_EQ(LoadedSound(), 0);
    soundOn = true;
    DestroyWindow(hWndMain);
    hWndMain = HWND{};
}

TEST_F(FishWindow, BonusCountsAHundredPointsEveryTwentyMilliseconds) {
    WNDCLASS wc;
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "ReefBonusTest";
    RegisterClass(&wc);
    hWndMain = CreateWindow("ReefBonusTest", "", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 300, 200, HWND{}, HMENU{}, hInst, nullptr);
    game = GAME{};
    game.gamType = 1;
    game.curFish = 1;
    game.score = 20000;
    // Each timer tick moves 100 points (the layer's timers tick every 55 ms,
    // as Windows 3.1's did); Enter takes the rest.
    host::Event enter;
    enter.type = host::EventType::KeyDown;
    enter.scancode = 0x1C;
    enter.timeUs = test::nowUs() + 600000;
    test::pushEvent(enter);
    enter.type = host::EventType::KeyUp;
    test::pushEvent(enter);
    BonusDialog(false);
    EXPECT_EQ(game.nextscore, 40000);
    EXPECT_EQ(BonusRemaining(), 10000 - 10 * 100);
    EXPECT_EQ(game.score, 30000);
    EXPECT_EQ(LoadedSound(), 316);
    DestroyWindow(hWndMain);
    hWndMain = HWND{};
}

// The field guide shares a creature's pictures with whoever holds them and
// loads them once: choosing the shown creature again keeps them, closing the
// guide gives back only its own claim, and the last claim frees them.
TEST_F(FishWindow, TheFieldGuideLoadsACreaturesPicturesOnce) {
    const std::vector<int> fishList = CreatureList(131);
    ASSERT_FALSE(fishList.empty());
    const int kind = ConvertAlphFishNum(fishList[0]);
    ASSERT_GE(kind, 0);
    constexpr int kMarker = 4321;  // survives only while the pictures are not reloaded
    for (const bool onTheReef : {false, true}) {
        SCOPED_TRACE(onTheReef ? "also on the reef" : "only in the guide");
        if (onTheReef) {
            ASSERT_TRUE(CatchFishImg(kind));
        }
        const int others = onTheReef ? 1 : 0;
        HWND d = CreateDialogParam(hInst, MAKEINTRESOURCE(125), HWND{}, SHOWITEM, 131);
        ASSERT_TRUE(d);
        PhaseInfoRec& p = Phases[static_cast<size_t>(kind)];
        ASSERT_NE(p.images, nullptr);
        EXPECT_EQ(p.need, others + 1);
        const int frames = p.frames;
        p.frames = kMarker;
        // The same creature chosen again.
        HWND items = GetDlgItem(d, 1045);
        SendMessage(items, CB_SETCURSEL, 0, 0);
        SendMessage(d, WM_COMMAND, 1045, MAKELONG(items.value, CBN_SELCHANGE));
        EXPECT_EQ(p.frames, kMarker);
        EXPECT_EQ(p.need, others + 1);
        p.frames = frames;
        DestroyWindow(d);
        EXPECT_EQ(p.need, others);
        EXPECT_EQ(p.images != nullptr, onTheReef);
        if (onTheReef) LetFishGo(kind);
        EXPECT_EQ(p.images, nullptr);
    }
}

// The end-of-fish tests play a practice reef on screen 0 in a main window.
struct PlayWindow : FishWindow {
    void SetUp() override {
        FishWindow::SetUp();
        WNDCLASS wc;
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "ReefPlayTest";
        RegisterClass(&wc);
        hWndMain = CreateWindow("ReefPlayTest", "", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 520, 400, HWND{}, HMENU{},
                                hInst, nullptr);
        game = GAME{};
        crt::srand(5);
        ReefMgrInit(demo::kPracticeKind, 1);
        fish[0].status = kPlayer;
        fish[0].where = fish[0].whereto = {250, 150};
        FixWhere(0);
        InitSwim();
        waitforupdate = false;
    }
    void TearDown() override {
        StopSwim();
        ReefMgrEnd();
        DestroyWindow(hWndMain);
        hWndMain = HWND{};
        FishWindow::TearDown();
    }
    // Enter, due a while from now, for the message box that the ticks before
    // it will show (input due stops the clock's waits, so it is not due now).
    static void PushEnter(uint64_t inUs) {
        host::Event e;
        e.type = host::EventType::KeyDown;
        e.scancode = 0x1C;
        e.timeUs = test::nowUs() + inUs;
        test::pushEvent(e);
        e.type = host::EventType::KeyUp;
        test::pushEvent(e);
    }
    // One play tick, 50 ms after the last; a screen just built counts as
    // painted (the window's repaint would clear the wait).
    static void Tick() {
        waitforupdate = false;
        Swim();
        detail::backend().waitUntil(test::nowUs() + 50000);
    }
};

std::string KindName(int kind) {
    char name[64] = "";
    LoadString(hInst, static_cast<UINT>(1101 + kind), name, sizeof name);
    return name;
}

// The player's fish dies: for three seconds the reef plays on, then the
// message names the cause, the fish is counted and the game ends.
TEST_F(PlayWindow, DeathShowsItsCauseAfterThreeSeconds) {
    struct Row {
        int cause, killer;
        std::string tail;
    } rows[] = {
        {28, 0, "You starved to death!"},
        {1, 5, "You were eaten by a " + KindName(5) + "!"},
        {6, 7, "You were poisoned to death by that " + KindName(7) + "!"},
        {16, 55, "You bit that " + KindName(55) + ", and you died from the poison!"},
        {15, 29, "That " + KindName(29) + " bit you, and you died!"},
        {29, 0, "You died of an infection!"},
        {1, kGiantClam, "You were crushed by a " + KindName(kGiantClam) + "!"},
    };
    // A fish eaten or poisoned may die with energy left: the cause stands
    // through the three seconds whatever the energy.
    for (const int32_t energy : {0, 6000})
    for (const Row& r : rows) {
        LetMeOut = false;
        game.curFish = 0;
        fish[0].energy = r.cause == 28 ? 0 : energy;
        Dead(0);
        cause_death = r.cause, killer_kind = r.killer;
        const size_t boxes = messageBoxLog().size();
        const uint64_t diedAt = test::nowUs();
        PushEnter(3100000);
        for (int i = 0; i < 100 && messageBoxLog().size() == boxes; ++i) Tick();
        ASSERT_EQ(messageBoxLog().size(), boxes + 1) << r.tail;
        const uint64_t shownAfter = test::nowUs() - diedAt;
        EXPECT_GE(shownAfter, 3000000u) << r.tail;
        EXPECT_LE(shownAfter, 3200000u) << r.tail;
        const MessageBoxRecord& box = messageBoxLog().back();
        EXPECT_EQ(box.caption, "");
        ASSERT_GT(box.text.size(), r.tail.size());
        EXPECT_EQ(box.text.substr(box.text.size() - r.tail.size()), r.tail);
        EXPECT_NE(box.text.find("! "), std::string::npos) << box.text;  // the exclamation comes first
        EXPECT_EQ(game.curFish, 1);
        EXPECT_EQ(mainWndState, 0);  // the practice game ended with its fish
        EXPECT_FALSE(hGroup);
        // A new practice reef.
        AttractKill();
        game = GAME{};
        ReefMgrInit(demo::kPracticeKind, 1);
        fish[0].status = kPlayer;
        fish[0].where = fish[0].whereto = {250, 150};
        FixWhere(0);
        mainWndState = 2;
        InitSwim();
        waitforupdate = false;
    }
}

// The player's fish killed while its bite plays: when the bite ends it stays
// dead, and the death is told after three seconds.
TEST_F(PlayWindow, ADeathDuringTheBiteWinsOverItsEnd) {
    fish[0].status = kBite;
    fish[0].target = kNone;
    Object* o = fish[0].animinfo;
    ASSERT_TRUE(o);
    for (int i = 0; i < 5 && o->curraction != 4; ++i) Tick();
    ASSERT_EQ(o->curraction, 4);
    fish[0].energy = 4000;
    cause_death = 1, killer_kind = 5;
    Dead(0);
    const size_t boxes = messageBoxLog().size();
    PushEnter(3100000);
    for (int i = 0; i < 100 && messageBoxLog().size() == boxes; ++i) {
        if (fish[0].status != kDead) break;
        Tick();
    }
    ASSERT_EQ(messageBoxLog().size(), boxes + 1) << std::hex << fish[0].status;
    EXPECT_NE(messageBoxLog().back().text.find("You were eaten by a " + KindName(5) + "!"), std::string::npos)
        << messageBoxLog().back().text;
    AttractKill();
}

// The health warning comes once per fall below 2666, and again only after
// health climbed above 7900.
TEST_F(PlayWindow, TheLowHealthWarningComesOncePerFall) {
    auto alerts = [] {
        int n = 0;
        for (const MessageBoxRecord& b : messageBoxLog())
            if (b.caption == "Alert!") {
                EXPECT_EQ(b.text, "Your health is getting low! Better find a cleaner fish!");
                ++n;
            }
        return n;
    };
    const int before = alerts();
    // Alone on the reef: no cleaner comes to heal the fish.
    std::vector<int> others;
    for (int s = 0; s < 9; ++s)
        for (uint16_t c = screen_list[static_cast<size_t>(s)]; c != kNone; c = fish[c].next)
            if (c != 0) others.push_back(c);
    for (int c : others) Dead(c);
    StopSwim();
    InitSwim();
    waitforupdate = false;
    fish[0].health = 8000;
    fish[0].energy = 2000;  // health falls by 25 a tick
    Tick();
    fish[0].health = 2700;
    for (int i = 0; i < 3; ++i) Tick();
    EXPECT_EQ(alerts(), before);
    PushEnter(1000000);
    for (int i = 0; i < 20; ++i) Tick();
    EXPECT_EQ(alerts(), before + 1);
    EXPECT_LT(fish[0].health, 2500);
    fish[0].health = 7800;  // not high enough to be warned again
    for (int i = 0; i < 3; ++i) Tick();
    fish[0].health = 2600;
    for (int i = 0; i < 5; ++i) Tick();
    EXPECT_EQ(alerts(), before + 1);
    fish[0].health = 8000;
    for (int i = 0; i < 3; ++i) Tick();
    fish[0].health = 2600;
    fish[0].energy = 2000;
    PushEnter(1000000);
    for (int i = 0; i < 5; ++i) Tick();
    EXPECT_EQ(alerts(), before + 2);
}

}  // namespace
}  // namespace reef

namespace reef {
namespace {

// The attract sequence on the virtual clock: animation 0, the page of list
// 1, animation 1, list 2, animation 2, list 0; each page lasts the banner's
// rise and a 4-second hold.
TEST_F(FishWindow, TheAttractSequenceCycles) {
    WNDCLASS wc;
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "ReefAttractTest";
    RegisterClass(&wc);
    hWndMain = CreateWindow("ReefAttractTest", "", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 520, 400, HWND{}, HMENU{}, hInst,
                            nullptr);
    rule_list = "C:\\RULE.LST";
    AttractSetup(0, 0);
    ASSERT_EQ(mainWndState, 0);
    EXPECT_TRUE(ChannelInUse(1));
    EXPECT_TRUE(ChannelInUse(29));
    // Steps every 10 ms of virtual time, noting each change of what shows.
    struct Change {
        int state, list;
        uint64_t atMs;
    };
    std::vector<Change> changes{{0, whichanim, 0}};
    const uint64_t start = test::nowUs();
    for (int i = 0; i < 10000 && changes.size() < 7; ++i) {
        AttractPhase();
        if (mainWndState != changes.back().state)
            changes.push_back({mainWndState, whichanim, (test::nowUs() - start) / 1000});
        detail::backend().waitUntil(test::nowUs() + 10000);
        if (mainWndState == 0 && whichanim == 2) {
            // The third animation lacks its channel 3; the others play.
            EXPECT_FALSE(ChannelInUse(3));
            EXPECT_TRUE(ChannelInUse(4));
        }
    }
    ASSERT_EQ(changes.size(), 7u);
    const int lists[] = {0, 1, 1, 2, 2, 0, 0};
    for (size_t i = 0; i < changes.size(); ++i) {
        EXPECT_EQ(changes[i].state, static_cast<int>(i % 2)) << i;
        EXPECT_EQ(changes[i].list, lists[i]) << i;
    }
    // A page: the banner rises from 330 to 5 or less by 3 every 100 ms, then
    // holds for 4 s.
    const uint64_t page = changes[2].atMs - changes[1].atMs;
    EXPECT_GE(page, 109 * 100u + 4000u);
    EXPECT_LE(page, 109 * 100u + 4000u + 300u);
    // View Reef Rulers opens a list's page at once.
    ShowHiScorePhase(2);
    EXPECT_EQ(mainWndState, 1);
    EXPECT_EQ(whichanim, 2);
    EXPECT_EQ(RulerBannerY(), 327);
    AttractKill();
    DestroyWindow(hWndMain);
    hWndMain = HWND{};
}

}  // namespace
}  // namespace reef
