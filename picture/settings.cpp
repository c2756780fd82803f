// The settings screen (screen 11): page 1 chooses the size of the mini-games
// and whether printing is on; page 2 the printer port, the print quality and
// the installed printer of BD.PDT. Every choice is written at once; page 2's
// cancel puts back what was in force when the page opened.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "picture/config.h"
#include "picture/datarects.h"
#include "picture/msgbox.h"
#include "picture/screens.h"
#include "picture/sound.h"
#include "platform/kits/graphics/graphics.h"
#include "platform/kits/printer/printer.h"

namespace picture {

namespace {

namespace gx = kits::graphics;
namespace pk = kits::printer;

// Numbers above 32767 take PlaySound's forced path, which asks for the effects switch and not the
// music switch; the low 15 bits leave sound 18.
constexpr int kForcedTune = 32768 + 18;
constexpr int16_t kExitId = 99;
constexpr int kMaxSpots = 13, kNameBytes = 32, kRows = 5, kFirstRow = 5;

struct Page {
    uint16_t background, rects, marks;
    int markCount, spotCount;
};
// Spot numbers are indexes into the page's rects. Page 1: 0-6 size, 7-8 printing, 9 to page 2.
// Page 2: 0-1 port, 2-4 quality, 5-9 list rows, 10-11 scrolling, 12 cancel. Marks use the same
// numbers, so page 2's five marks cover port and quality only.
constexpr Page kPages[2] = {{2900, 2900, 2901, 10, 10}, {2902, 2902, 2903, 5, 13}};

// The build, cancel and leave states are work for the next stepB; the shown states wait for a
// click to change them.
enum State { kBuild1, kShown1, kBuild2, kShown2, kCancel2, kLeave };

struct Settings11 {
    int state = kBuild1;
    bool firstTime = true;
    int page = 0;
    FrameSet* background = nullptr;
    FrameSet* marks = nullptr;
    AnimActor* mark[kMaxSpots] = {};
    HotSpot* spot[kMaxSpots] = {};
    Rect rect[kMaxSpots] = {};
    int rectCount = 0;
    // The printer list and what page 2 found when it opened.
    char* names = nullptr;
    // Printers are numbered from 1 and printer n's name is at (n - 1) * kNameBytes; top is how
    // many printers are scrolled off above the first row.
    int count = 0, top = 0;
    int savedPrinter = 0, savedPort = 0, savedResolution = 0;
};
Settings11 g;

void showMark(int k, bool on) {
    if (k < 0 || k >= kMaxSpots || !g.mark[k]) return;
    if (on) ShowActor(g.mark[k]);
    else HideActor(g.mark[k]);
}

void drawChanges() { UpdateActors(MainList(), nullptr, false, true); }

// Clearing count together with the pointer keeps drawList from reading freed names, since it skips
// rows whose number is above count.
void freeList() {
    myfree(g.names);
    g.names = nullptr;
    g.count = 0;
}

// The rows of the list and the name of the printer in use, drawn on the display.
void drawList() {
    if (g.page != 1 || g.rectCount < kFirstRow + kRows) return;
    HidePointer();
    const gx::DrawState saved = gx::drawState();
    gx::selectTarget(nullptr);
    // A negative answer becomes 0, which matches no row because row numbers start at 1.
    const int installed = std::max(pk::installedPrinter(), 0);
    gx::setFillStyle(1, 68, 0);
    gx::rectangle(15, 93, 319, 103, gx::kFill);
    char name[kNameBytes] = {};
    if (pk::loadPrinter(0) == 0) pk::loadedName(name);
    const std::string_view title(name, strnlen(name, kNameBytes - 1));
    gx::setColour(250);
    gx::text(15, 94, title);
    gx::setColour(234);
    gx::text(16, 93, title);
    const Rect& first = g.rect[kFirstRow];
    const Rect& last = g.rect[kFirstRow + kRows - 1];
    gx::setFillStyle(1, 227, 0);
    gx::rectangle(first.left, first.top, first.right, last.bottom, gx::kFill);
    for (int i = 0; i < kRows; ++i) {
        const int n = g.top + i + 1;
        if (n > g.count) continue;
        const Rect& r = g.rect[kFirstRow + i];
        gx::setColour(251);
        // The row in use is inverted: an outline in 251, a fill of 251 that starts inside it and
        // stops at it, then text in 227, the list's own background colour.
        if (n == installed) {
            gx::rectangle(r.left, r.top, r.right, r.bottom, gx::kOutline);
            gx::setFillStyle(1, 251, 0);
            uint8_t work[1024];
            gx::borderFill(r.left + 2, r.top + 2, 251, work, sizeof work);
            gx::setColour(227);
        }
        const char* s = g.names + static_cast<size_t>(n - 1) * kNameBytes;
        gx::text(r.left + 2, r.top + 3, std::string_view(s, strnlen(s, kNameBytes - 1)));
    }
    gx::setDrawState(saved);
    ShowPointer();
}

// Needs page 2's rects in place for the drawing and no earlier list held, because names is
// overwritten without being freed. With no printers or no memory, count is 0 and drawList shows
// empty rows.
void loadList() {
    BusyOn();
    g.count = pk::printerCount();
    if (g.count < 1) {
        PrintText("Error - could not locate PDT\n");
        g.count = 0;
    } else {
        g.names = static_cast<char*>(mycalloc(static_cast<size_t>(g.count), kNameBytes));
        if (!g.names) {
            PrintText("Error - out of memory\n");
            g.count = 0;
        }
        for (int i = 0; i < g.count; ++i) pk::printerName(i + 1, g.names + static_cast<size_t>(i) * kNameBytes);
    }
    g.top = 0;
    drawList();
    BusyOff();
}

// Actions 0-4 are rows, 5 scrolls up and 6 down. Scrolling down stops when the last printer is on
// the last row: with 7 printers top ends at 2, as 2 + 5 < 7 is false.
void listAction(int a) {
    if (a < kRows) {
        const int n = g.top + a + 1;
        if (pk::installPrinter(n) != 0) {
            char text[40];
            std::snprintf(text, sizeof text, "No printer number %d.", n);
            PrintText(text);
        }
    } else if (a == kRows) {
        g.top = std::max(g.top - 1, 0);
    } else if (g.top + kRows < g.count) {
        ++g.top;
    }
    drawList();
}

int click(HotSpot* spot, int);

void buildPage(int page) {
    const Page& p = kPages[page];
    g.page = page;
    HidePointer();
    if (page == 0) LoadScreenPalette(11);
    g.background = NewFrameSetHandle(p.background);
    SetSceneBackground(FrameAt(g.background, 0), 0);
    g.rectCount = LoadRects(p.rects, g.rect, p.spotCount);
    g.marks = NewFrameSetHandle(p.marks);
    // Mark k takes frame k and sits at rect k, so the loop stops at the shortest of the three
    // counts.
    for (int k = 0; k < p.markCount && k < g.rectCount && k < g.marks->count; ++k) {
        AnimActor* a = AddActor(MainList(), nullptr, 0, 0, g.marks->frames, nullptr, g.marks->count, 0);
        SetActorAnimation(a, k, k, k, nullptr);
        MoveActor(a, 0, g.rect[k].left - a->h, g.rect[k].top - a->v);
        g.mark[k] = a;
    }
    const Settings& s = settings();
    // The marks follow the stored values: size 4 is mark 0 and size 10 mark 6, printing 0 or 1 is
    // mark 7 or 8.
    if (page == 0) {
        showMark(s.size - 4, true);
        showMark(7 + s.printing, true);
    } else {
        showMark(s.port, true);
        showMark(2 + s.resolution, true);
    }
    for (int k = 0; k < g.rectCount; ++k)
        if ((g.spot[k] = AddHotSpot(nullptr, static_cast<int16_t>(k), click, 0, 0))) g.spot[k]->rect = g.rect[k];
    // dropPage leaves the exit button and the sound switches alone, so they are added only the
    // first time; coming back from page 2 clears firstTime.
    if (g.firstTime && page == 0) {
        if (HotSpot* exit = AddExitButton(MainList(), 20).spot) {
            exit->id = kExitId;
            exit->callback = click;
        }
        AddSoundSwitches(MainList(), 49);
    }
    ShowPointer();
    RedrawArea(MainList(), MainList().last, kSceneRect, true);
}

// Removes the actors before the frames they were given are freed. The pointers are nulled, so a
// second call finds no marks to remove.
void dropPage() {
    for (int k = 0; k < kMaxSpots; ++k) {
        if (g.mark[k]) RemoveActor(MainList(), g.mark[k]);
        RemoveHotSpot(g.spot[k]);
        g.mark[k] = nullptr;
        g.spot[k] = nullptr;
    }
    FreeFrameSet(g.background);
    FreeFrameSet(g.marks);
    g.background = g.marks = nullptr;
    SetSceneBackground(nullptr, 0);
}

int click(HotSpot* spot, int) {
    PlaySound(41);
    const int id = spot->id;
    Settings& s = settings();
    // Leaving from page 2 keeps its choices; only spot 12 restores the old ones.
    if (id == kExitId) {
        if (g.state == kShown2) freeList();
        g.state = kLeave;
        return 0;
    }
    if (g.state == kShown1) {
        if (id <= 6) {
            // The old mark is worked out from the setting, so it has to be hidden before the
            // setting changes. Spot 3, for example, stores size 7.
            showMark(s.size - 4, false);
            s.size = static_cast<int16_t>(id + 4);
        } else if (id <= 8) {
            showMark(7 + s.printing, false);
            s.printing = static_cast<int16_t>(id - 7);
        } else {
            // Only the state changes here; stepB swaps the pages later, so the spot being clicked
            // is not removed inside its own callback.
            g.state = kBuild2;
        }
        showMark(id, true);
        drawChanges();
        if (id < 9) WriteConfiguration();
    } else if (g.state == kShown2) {
        if (id == 12) {
            g.state = kCancel2;
        } else if (id <= 4) {
            if (id <= 1) {
                showMark(s.port, false);
                s.port = static_cast<int16_t>(id);
            } else {
                showMark(2 + s.resolution, false);
                s.resolution = static_cast<int16_t>(id - 2);
            }
            showMark(id, true);
            drawChanges();
            WriteConfiguration();
        } else {
            listAction(id - kFirstRow);
        }
    }
    return 0;
}

void stepA() {
    g = Settings11{};
    CreateDisplayList(MainList(), kSceneRect, gx::kBufferLinear);
    MainList().background = SceneBackground;
    SetJobMode(1, 2);
    SetJobPeriod(1, 1);
}

void stepB() {
    switch (g.state) {
    case kBuild1:
        HideScreenPalette(0);
        buildPage(0);
        g.state = kShown1;
        ShowScreenPalette(0);
        break;
    case kBuild2: {
        dropPage();
        buildPage(1);
        g.state = kShown2;
        const Settings& s = settings();
        g.savedPrinter = std::max(pk::installedPrinter(), 0);
        g.savedPort = s.port;
        g.savedResolution = s.resolution;
        loadList();
        break;
    }
    case kCancel2: {
        dropPage();
        g.firstTime = false;
        freeList();
        pk::installPrinter(g.savedPrinter);
        Settings& s = settings();
        s.port = static_cast<int16_t>(g.savedPort);
        s.resolution = static_cast<int16_t>(g.savedResolution);
        // Page 2's choices are already in the written configuration, so restoring the fields alone
        // would not undo them there.
        WriteConfiguration();
        g.state = kBuild1;
        break;
    }
    case kLeave:
        SetJobMode(1, 3);
        SetJobPeriod(1, 20);
        break;
    default: break;
    }
    UpdateActors(MainList(), nullptr, true, true);
}

void leave() {
    FreeDisplayList(MainList());
    // The display list is freed first, so the pointers are cleared and dropPage is left with the
    // frame sets and the background to release.
    for (AnimActor*& a : g.mark) a = nullptr;
    for (HotSpot*& s : g.spot) s = nullptr;
    dropPage();
    freeList();
    RemoveAllHotSpots();
    ClearPanel();
    HubKeepMusic() = true;
    PlaySound(kForcedTune);
    SelectScreen(2);
    GoToSelectedScreen();
}

// The list lives on the display only: a redraw of the page brings it back.
void redraw() {
    RedrawScene();
    if (g.state == kShown2) drawList();
}

}  // namespace

void SettingsEntry() { SetScreenCallbacks(stepA, stepB, leave, ClickHotSpot, HotSpotKey, redraw); }

}  // namespace picture
