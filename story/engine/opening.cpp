#include "story/engine/opening.h"

#include <array>
#include <vector>

#include "story/engine/app.h"
#include "story/engine/datafiles.h"
#include "story/engine/display.h"
#include "story/engine/events.h"
#include "story/engine/music.h"

namespace story {

namespace {

constexpr uint16_t kAltM = 0x3200;  // the BIOS key word of Alt-M

struct Slot {
    int sprite = 0;  // 0: empty
    Rect rect;
    bool mirrored = false;
};

struct Intro {
    int base = 0;  // the first sprite of the set loaded last
    bool stop = false;
    std::array<Slot, 4> slots{};
    std::array<Rect, 7> starts{};
};

Intro& intro() {
    static Intro i;
    return i;
}

// The sprites that enter at the seven start rectangles, and their rows.
const int kStartSprites[7] = {15, 19, 30, 37, 41, 43, 45};

std::string picturePath() { return ProgramDirectory() + "qvr.pic"; }

void IntroPoll() {
    EventRecord e;
    if (!PollEvent(0xFFFF, e)) return;
    if (e.type != kKeyDown && e.type != kAutoKey) {
        intro().stop = true;
        return;
    }
    if ((e.message & 0xFFFF) != kAltM || app().quiet) {
        intro().stop = true;
        return;
    }
    AppState& a = app();
    a.musicOff = !a.musicOff;
    if (a.musicOff)
        StopMusic();
    else if (!MusicPlaying())
        PlayMusic(0, true);
}

Rect spriteRect(int n, int x, int y) {
    const int w = n < Sprites().spriteCount() ? Sprites()[n].width : 0;
    const int h = n < Sprites().spriteCount() ? Sprites()[n].height : 0;
    return Rect{static_cast<int16_t>(y), static_cast<int16_t>(x), static_cast<int16_t>(y + h), static_cast<int16_t>(x + w)};
}

void MoveSlot(int slot, int x, int y) {
    Rect& r = intro().slots[static_cast<size_t>(slot)].rect;
    OffsetRect(r, x - r.left, y - r.top);
}

void DrawSlots() {
    for (const Slot& s : intro().slots) {
        if (!s.sprite) continue;
        DrawSprite(s.sprite, kToStaging, s.rect.left, s.rect.top, s.mirrored);
        MarkDirtyR(s.rect);
    }
}

// One frame over the background of buffer B: where the last frame drew
// comes back from buffer B, the slots are drawn into buffer A, and what
// changed goes to the screen.
void ShowFrame() {
    TilesToScreen(kToBufferB, kToStaging);
    DrawSlots();
    TilesToScreen(kToStaging, kToScreen);
}

// Slot 0 alone shows sprite base + n at (x, y).
void ShowOne(int n, int x, int y) {
    Intro& in = intro();
    in.slots = {};
    in.slots[0].sprite = in.base + n;
    in.slots[0].rect = spriteRect(in.base + n, x, y);
    ShowFrame();
}

// Picture n of qvr.pic on the whole screen (the display's ShowPicture).
void ShowFullPicture(int n) { ShowPicture(n); }

void RunScene() {
    Intro& in = intro();
    in.slots = {};
    static const int kStartY[7] = {110, 120, 34, 32, 106, 108, 65};
    for (int i = 0; i < 7; ++i) in.starts[static_cast<size_t>(i)] = spriteRect(in.base + kStartSprites[i], 261, kStartY[i]);
    for (int step = 0; step < kSceneSteps; ++step) {
        int count = 0;
        const KeyFrame* k = SceneStep(step, count);
        for (int i = 0; i < count; ++i) {
            Slot& s = in.slots[static_cast<size_t>(k[i].slot & 3)];
            if (k[i].start >= 0) s.rect = in.starts[static_cast<size_t>(k[i].start)];
            if (k[i].sprite >= 0) {
                s.sprite = in.base + k[i].sprite;
                s.rect = spriteRect(s.sprite, s.rect.left, s.rect.top);
            }
            if (k[i].x >= 0) MoveSlot(k[i].slot & 3, k[i].x, k[i].y);
            s.mirrored = k[i].mirrored;
        }
        ShowFrame();
        Delay(5);
        if (step % 10 == 0 && step > 0) {
            IntroPoll();
            if (in.stop) return;
        }
    }
}

}  // namespace

const KeyFrame* SceneStep(int step, int& count) {
    // Two changes at most a step. The first three steps bring in the first
    // two figures; then the four slots take turns: a new figure, one lane
    // each, drifting left, the two back ones facing the other way at times.
    static const std::vector<std::array<KeyFrame, 2>> table = [] {
        std::vector<std::array<KeyFrame, 2>> t(kSceneSteps);
        std::vector<int> counts(kSceneSteps, 1);
        t[0][0] = {0, 15, -1, -1, 0, false};
        t[1][0] = {0, 16, -1, -1, -1, false};
        t[2][0] = {0, -1, 260, 80, -1, false};
        t[2][1] = {1, 17, 260, 110, -1, false};
        const int laneY[4] = {80, 110, 40, 65};
        for (int s = 3; s < kSceneSteps; ++s) {
            const int slot = s % 4, sprite = 18 + (s - 3) % 39;
            const int x = 250 - ((s - 3) / 4) * 8 - slot * 40, y = laneY[slot] + (s % 2) * 2;
            int start = -1;
            for (int i = 1; i < 7; ++i)
                if (sprite == kStartSprites[i]) start = i;
            t[static_cast<size_t>(s)][0] = {slot, sprite, start >= 0 ? -1 : x, y, start, slot >= 2 && s % 8 >= 4};
        }
        return t;
    }();
    count = step == 2 ? 2 : 1;
    if (step < 0 || step >= kSceneSteps) {
        count = 0;
        return nullptr;
    }
    return table[static_cast<size_t>(step)].data();
}

void PlayIntro() {
    Intro& in = intro();
    in = Intro{};
    AppState& a = app();
    if (!a.quiet) LoadOpeningMusic();
    in.base = Sprites().spriteCount();
    const int set = LoadSpriteSet(ProgramDirectory() + "openseq.act");
    // The arrival over picture 8.
    LoadPicture(picturePath(), BufferB(), false, true, 8);
    MarkDirtyRect(0, 0, 320, 200);
    RefreshScreen();
    FadePalette();
    ShowOne(0, 34, 69);
    FadeIn();
    if (!a.musicOff && !a.quiet) PlayMusic(0, true);
    IntroPoll();
    int x = 34, y = 69;
    static const int kSteps[4] = {4, 3, 6, 6};
    for (int i = 0; i < 4; ++i) {
        Delay(4);
        x += kSteps[i];
        ShowOne(1 + i, x, y);
    }
    IntroPoll();
    x = 59;
    y = 69;
    ShowOne(5, x, y);
    for (int step = 1; x < 210; ++step) {
        Delay(2);
        x += 4;
        if (step % 3 == 0) ++y;
        ShowOne(5, x, y);
    }
    IntroPoll();
    static const int kFlight[8][2] = {{210, 80}, {219, 75}, {228, 73}, {242, 66}, {232, 43}, {160, 30}, {120, 20}, {80, 7}};
    for (int i = 0; i < 8; ++i) {
        ShowOne(6 + i, kFlight[i][0], kFlight[i][1]);
        Delay(4);
    }
    in.slots = {};
    ShowFullPicture(9);
    IntroPoll();
    // The looping scene, until a key or the mouse.
    if (!in.stop) {
        RunScene();
        DrawSprite(in.base + 14, kToBufferB, 87, 175, false);
        MarkDirtyRect(87, 175, 240 - 87, 186 - 175);
        while (!in.stop) {
            IntroPoll();
            if (!in.stop) RunScene();
        }
    }
    in.slots = {};
    ShowFullPicture(9);
    RefreshScreen();
    IntroPoll();
    FlushActs(set);
    IntroPoll();
    // The book opens onto the start screen's picture.
    in.base = Sprites().spriteCount();
    const int book = LoadSpriteSet(ProgramDirectory() + "openbook.act");
    ShowFullPicture(10);
    const int count = Sprites().spriteCount() - in.base;
    for (int i = 0; i < count; ++i) {
        DrawSprite(in.base + i, kToBufferB, i < 5 ? 56 : 0, 0, false);
        MarkDirtyR(spriteRect(in.base + i, i < 5 ? 56 : 0, 0));
        RefreshScreen();
        Delay(6);
    }
    ShowFullPicture(11);
    IntroPoll();
    SetCursor(2);
    ShowCursor();
    RefreshScreen();
    FlushActs(book);
    IntroPoll();
}

}  // namespace story
