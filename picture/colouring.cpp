// The colouring book (screen 10): a cover and twelve line pictures painted
// region by region with the kit's flood fill, 50 paint pots, a colour picker,
// 150 steps of undo and a print button. Each picture's colours are sampled
// at its fill points when the child turns away and filled back on return.
#include <algorithm>
#include <cstring>

#include "picture/config.h"
#include "picture/datarects.h"
#include "picture/msgbox.h"
#include "picture/print.h"
#include "picture/screens.h"
#include "picture/sound.h"
#include "platform/kits/graphics/graphics.h"

namespace picture {

namespace {

namespace gx = kits::graphics;

// Runs the colouring screen, where the display itself holds the painting: fills are made there and
// the resulting pixels are read back. showPage samples the picture being left at its fill points
// into g.memory, swaps the scene objects, redraws and then fills the next picture from its stored
// samples. keepColours copies the painted area into the picture's image, so that ordinary redraws
// don't bring back the bare lines. click turns pointer clicks into picking, filling and undoing,
// with g.colour as the current paint. The samples live from setup to leave, so paintings last only
// for one visit.
constexpr int kForcedTune = 32768 + 18;
constexpr int kPages = 13, kFillPoints = 200, kUndoEntries = 151, kUndoUsed = 150;
constexpr int kWorkBytes = 32768;
// A stored sample with this value is never filled back. It is also what g.memory is filled with at
// the start, so an unpainted picture stays as drawn.
constexpr uint8_t kLeaveAsDrawn = 26;
constexpr int16_t kKeyAltB = 0x4030;
constexpr uint16_t kBackgroundSet = 2800, kCoverSet = 2813, kSpotData = 2820, kPointData = 2870;
constexpr Rect kCoverArea{5, 5, 181, 313};
constexpr Rect kPictureArea{0, 36, 182, 319};
constexpr int kTunes[8] = {5, 6, 4, 7, 8, 9, 3, 2};
constexpr int kMaxSpots = 8;

// The paint pot and the colour picker: screen mask, then cursor mask.
constexpr uint16_t kPotScreen[16] = {0x1FFF, 0x07FF, 0x03FF, 0x81FF, 0xC0FF, 0xE07F, 0xF03F, 0xF81F,
                                     0xFC0F, 0xFE07, 0xFF03, 0xFF81, 0xFFC0, 0xFFE1, 0xFFF3, 0xFFFF};
constexpr uint16_t kPotCursor[16] = {0x0000, 0x7000, 0x7000, 0x2C00, 0x1E00, 0x0F00, 0x0780, 0x03C0,
                                     0x01E0, 0x00F0, 0x0078, 0x0038, 0x0016, 0x000C, 0x0000, 0x0000};
constexpr uint16_t kPickerScreen[16] = {0xFFE3, 0xFF03, 0xFF07, 0xFF07, 0xFE07, 0xFC3F, 0xF87F, 0xF0FF,
                                        0xE1FF, 0xC3FF, 0x87FF, 0x0FFF, 0x1FFF, 0xFFFF, 0xFFFF, 0xFFFF};
constexpr uint16_t kPickerCursor[16] = {0x0000, 0x0000, 0x0000, 0x0060, 0x00C0, 0x0180, 0x0300, 0x0600,
                                        0x0C00, 0x1800, 0x3000, 0x6000, 0x8000, 0x0000, 0x0000, 0x0000};

struct UndoEntry {
    // The seed point of a fill and the colour that was there before; x of -1 marks an unused
    // entry.
    int16_t y, x, colour;
};

struct Colouring {
    int page = 0, colour = 1, previous = 1;
    bool pickMode = false;
    bool coloured[kPages] = {};
    uint8_t* memory = nullptr;  // kPages x kFillPoints
    UndoEntry* undo = nullptr;  // kUndoEntries
    uint8_t* work = nullptr;
    FrameSet* background = nullptr;
    HotSpot* cover = nullptr;
    PanelButton print;
};
Colouring g;
// Kept outside g so that the chosen tune survives the resets in setup and leave; only
// ResetColouring returns it to the first.
int g_tune = 0;

SceneObject g_picture{0, 0, 2801, 0, 0, 36, nullptr, 1, 1, nullptr, nullptr, nullptr, nullptr};
SceneObject g_cover{0, 0, kCoverSet, 0, 0, 0, nullptr, 1, 1, nullptr, nullptr, nullptr, nullptr};

uint16_t pictureSet(int page) { return static_cast<uint16_t>(page == 0 ? kCoverSet : 2800 + page); }

// The fill points of picture `page`.
int fillPoints(int page, Point* out) { return LoadPoints(static_cast<uint16_t>(kPointData + page), out, kFillPoints); }

// Paints 1 to 50 stand in two columns of 25, each pot 7 rows high. Paint 27 has k = 1 and lies at
// top 11, left 18.
Rect swatch(int a) {
    const int k = (a - 1) % 25;
    const int16_t left = static_cast<int16_t>(a <= 25 ? 6 : 18), top = static_cast<int16_t>(4 + 7 * k);
    return Rect{top, left, static_cast<int16_t>(top + 7), static_cast<int16_t>(left + 12)};
}

void outlineSwatch(int a, int colour) {
    const Rect r = swatch(a);
    const gx::DrawState saved = gx::drawState();
    gx::selectTarget(nullptr);
    gx::setColour(colour);
    gx::rectangle(r.left, r.top, r.right, r.bottom, gx::kOutline);
    gx::setDrawState(saved);
}

void usePot() {
    gx::mouseShape(kPotScreen, kPotCursor, 0, 0);
    gx::setMouseStyle(16, g.colour);
}

void fillStyle() { gx::setFillStyle(1, g.colour, 0); }

// Entries are packed from the newest at 0, so the first one tells for the whole list.
bool undoEmpty() { return g.undo[0].x == -1; }

void emptyUndo() {
    for (int i = 0; i < kUndoUsed; ++i) g.undo[i] = UndoEntry{-1, -1, 0};
}

// Saves and restores the draw state, so the target and fill style set here don't leak into other
// drawing. The seed fill works in g.work, which must be allocated.
void fillAt(int y, int x, int colour) {
    const gx::DrawState saved = gx::drawState();
    gx::selectTarget(nullptr);
    gx::setFillStyle(1, colour, 0);
    gx::seedFill(x, y, g.work, kWorkBytes);
    gx::setDrawState(saved);
}

// The painted picture into its actor's image, so a redraw of the scene shows its colours.
void keepColours() {
    if (!g_picture.loaded || !g_picture.actor) return;
    FrameRecord& f = g_picture.actor->image;
    if (!f.image) return;
    // The pointer is taken off the display first, or its pixels would be copied into the picture.
    HidePointer();
    const int width = f.rect.right - f.rect.left + 1, height = f.rect.bottom - f.rect.top + 1;
    // Both loops stop at the image's size or the picture area's edge, whichever comes first.
    for (int y = 0; y < height && y <= kPictureArea.bottom; ++y) {
        uint8_t* row = f.image->pixelAt(f.rect.left, f.rect.top + y);
        for (int x = 0; x < width && kPictureArea.left + x <= kPictureArea.right; ++x)
            row[x] = gx::displayPixel(g_picture.actor->h + x, g_picture.actor->v + y);
    }
    ShowPointer();
}

void pickAt(int y, int x) {
    HidePointer();
    const int c = gx::displayPixel(x, y);
    // Paint pixels have values 1 to 50; clicking on anything else changes nothing.
    if (c >= 1 && c <= 50) {
        // The old outline is removed before the new one is drawn, so picking the same paint again
        // leaves it marked.
        outlineSwatch(g.previous, 254);
        outlineSwatch(c, 0);
        g.colour = g.previous = c;
        PlaySound(30);
        fillStyle();
        usePot();
    }
    ShowPointer();
}

void fill(int y, int x) {
    HidePointer();
    const int c = gx::displayPixel(x, y);
    // Pixels outside the paint range, such as lines, can't be filled. Filling with the colour
    // already there is skipped, as it would use up an undo step for no change.
    if (c >= 1 && c <= 50 && c != g.colour) {
        PlaySound(31);
        // Entries 0 to 148 move to 1 to 149, so with 150 steps stored the oldest is lost.
        if (!undoEmpty()) std::memmove(g.undo + 1, g.undo, sizeof(UndoEntry) * (kUndoUsed - 1));
        g.undo[0] = UndoEntry{static_cast<int16_t>(y), static_cast<int16_t>(x), static_cast<int16_t>(c)};
        fillAt(y, x, g.colour);
        g.coloured[g.page] = true;
        keepColours();
    }
    ShowPointer();
}

void undo() {
    if (undoEmpty()) return;
    PlaySound(32);
    HidePointer();
    const UndoEntry e = g.undo[0];
    // Undoing is another fill from the same point with the former colour; no copy of the region is
    // kept.
    fillAt(e.y, e.x, e.colour);
    std::memmove(g.undo, g.undo + 1, sizeof(UndoEntry) * (kUndoUsed - 1));
    g.undo[kUndoUsed - 1] = UndoEntry{-1, -1, 0};
    ShowPointer();
    // Marks the page so that the state after the undo is sampled when the page is left.
    g.coloured[g.page] = true;
    keepColours();
    fillStyle();
}

void setPicturePage(int page) {
    g_picture.frameSetId = static_cast<int16_t>(pictureSet(page));
    LoadSceneObject(g_picture);
}

void showPage(int old, int next) {
    HidePointer();
    // The entries are points in the old picture and would fill the wrong regions of the next.
    if (!undoEmpty()) emptyUndo();
    Point points[kFillPoints];
    if (old != 0 && g.coloured[old]) {
        const int n = fillPoints(old, points);
        // Has to run while the old picture is still on the display. Each page owns 200 bytes, so
        // page 3 uses 600 to 799.
        for (int i = 0; i < n; ++i) g.memory[old * kFillPoints + i] = gx::displayPixel(points[i].h, points[i].v);
    }
    bool paletteChanges = false;
    // Between two pictures only the scene object changes. The palette and the print button change
    // just when the cover is entered or left, and the palette is then hidden until the redraw is
    // done.
    if (old != 0 && next != 0) {
        UnloadSceneObject(g_picture);
        setPicturePage(next);
    } else if (old != 0) {
        OutlineRect(kSceneRect);
        UnloadSceneObject(g_picture);
        LoadSceneObject(g_cover);
        if (g.print.actor) HideActor(g.print.actor);
        if (g.print.spot) g.print.spot->flags |= 1;
        LoadScreenPalette(13);
        paletteChanges = true;
    } else if (next != 0) {
        UnloadSceneObject(g_cover);
        setPicturePage(next);
        if (g.print.actor) ShowActor(g.print.actor);
        if (g.print.spot) g.print.spot->flags &= static_cast<uint8_t>(~1);
        LoadScreenPalette(10);
        paletteChanges = true;
    }
    ShowCount(next);
    if (paletteChanges) HideScreenPalette(0);
    RedrawArea(MainList(), MainList().last, kSceneRect, true);
    UpdateActors(MainList(), nullptr, false, true);
    ShowPointer();
    if (paletteChanges) ShowScreenPalette(0);
    g.page = next;
    if (next != 0) {
        HidePointer();
        outlineSwatch(g.colour, 0);
        // Filling waits until the redraw has put the new picture's lines on the display, because
        // they bound the regions. Points match the samples by their order in the page's point
        // data.
        const int n = fillPoints(next, points);
        for (int i = 0; i < n; ++i) {
            const int c = g.memory[next * kFillPoints + i];
            if (c != kLeaveAsDrawn && c >= 1 && c <= 50) fillAt(points[i].v, points[i].h, c);
        }
        // Copies the refilled colours into the freshly loaded image, which holds only the plain
        // drawing.
        if (n > 0 && g.coloured[next]) keepColours();
        fillStyle();
        ShowPointer();
        if (g.pickMode) {
            gx::mouseShape(kPickerScreen, kPickerCursor, 0, 12);
            gx::setMouseStyle(16, kLeaveAsDrawn);
        } else {
            usePot();
        }
        // The cover's hot spot overlaps the picture, so it is off while a picture is shown;
        // otherwise a click meant for painting could turn the page.
        if (g.cover) g.cover->flags |= 1;
    } else {
        gx::setMouseStyle(0, 255);
        if (g.cover) g.cover->flags &= static_cast<uint8_t>(~1);
    }
}

int turnPage(HotSpot* spot, int) {
    PlaySound(33);
    // The 13 pages form a ring: back from 0 gives 12, and forward from 12 gives 0. Adding kPages
    // keeps the remainder from going negative.
    const int next = spot->id != 0 ? (g.page + 1) % kPages : (g.page + kPages - 1) % kPages;
    showPage(g.page, next);
    FlushInput();
    return 0;
}

int click(HotSpot* spot, int) {
    const int y = LastPointerV(), x = LastPointerH();
    switch (spot->id) {
    case 0:
        g.pickMode = false;
        pickAt(y, x);
        break;
    case 1:
        if (g.page == 0) break;
        if (g.pickMode) {
            // Picking from the picture lasts for one click; the next click paints again.
            g.pickMode = false;
            pickAt(y, x);
        } else {
            fill(y, x);
        }
        break;
    case 2:
        if (g.page != 0) undo();
        break;
    case 3:
        if (g.page == 0) break;
        PlaySound(30);
        gx::mouseShape(kPickerScreen, kPickerCursor, 0, 12);
        gx::setMouseStyle(16, kLeaveAsDrawn);
        g.pickMode = true;
        break;
    default: break;
    }
    return 0;
}

int tuneButton(HotSpot*, int) {
    g_tune = (g_tune + 1) % 8;
    LoadMusicBank(kTunes[g_tune]);
    PlaySound(kForcedTune);
    return 0;
}

int printPicture(HotSpot*, int) {
    PlaySound(41);
    keepColours();
    PrintDisplayRect(kColouringPrintRect);
    return 0;
}

void setup() {
    LoadMusicBank(kTunes[g_tune]);
    PlaySound(kForcedTune);
    g = Colouring{};
    // The object outlives g and may still name the last picture of an earlier visit.
    g_picture.frameSetId = 2801;
    g.work = static_cast<uint8_t*>(mymalloc(kWorkBytes));
    g.memory = static_cast<uint8_t*>(mymalloc(kPages * kFillPoints));
    g.undo = static_cast<UndoEntry*>(mymalloc(sizeof(UndoEntry) * kUndoEntries));
    if (!g.work || !g.memory || !g.undo) FatalBox("  Sorry, out of memory.", 8);
    std::memset(g.memory, kLeaveAsDrawn, kPages * kFillPoints);
    // All bytes 255 make every 16-bit field -1, which is the unused mark undoEmpty looks for.
    std::memset(g.undo, 255, sizeof(UndoEntry) * kUndoEntries);
    g.background = NewFrameSetHandle(kBackgroundSet);
    SetSceneBackground(FrameAt(g.background, 0), 0);
    // The background shows only in the panel's strip while the cover lies over it.
    CreateDisplayList(MainList(), kSceneRect, gx::kBufferLinear);
    MainList().background = SceneBackground;
    Rect spots[kMaxSpots];
    const int n = LoadRects(kSpotData, spots, kMaxSpots);
    // A rectangle's place in the resource becomes its id, so the order decides what click does: 0
    // picks a pot, 1 paints, 2 undoes and 3 starts the picker.
    for (int i = 0; i < n; ++i)
        if (HotSpot* s = AddHotSpot(nullptr, static_cast<int16_t>(i), click, 0, 0)) s->rect = spots[i];
    if ((g.cover = AddHotSpot(nullptr, 1, turnPage, 0, 0))) g.cover->rect = kCoverArea;
    HideScreenPalette(0);
    AddCounter(MainList());
    ShowCount(0);
    AddPlainButtons(MainList(), turnPage);
    if (HotSpot* exit = AddExitButton(MainList(), 8).spot) exit->id = 99;
    g.print = AddPrintButton(MainList(), true);
    if (g.print.spot) {
        g.print.spot->callback = printPicture;
        // The screen opens on the cover, where there is nothing to print; showPage switches the
        // button on with the first picture.
        g.print.spot->flags |= 1;
    }
    if (g.print.actor) HideActor(g.print.actor);
    AddSoundSwitches(MainList(), 33);
    AddPanelButton(MainList(), 12, 85, -1, tuneButton, kKeyAltB);
    LoadSceneObject(g_cover);
    RedrawArea(MainList(), MainList().last, kSceneRect, true);
    LoadScreenPalette(13);
    ShowScreenPalette(0);
    fillStyle();
}

void stepA() {
    setup();
    SetJobMode(1, 2);
    SetJobPeriod(1, 1);
}

void stepB() {
    // Starts the music again whenever no sound is playing.
    PlaySoundIfIdle(kForcedTune);
    UpdateActors(MainList(), nullptr, true, true);
}

void leave() {
    SilenceSounds();
    UnloadSceneObject(g_picture);
    UnloadSceneObject(g_cover);
    FreeDisplayList(MainList());
    // The scene lets go of the background frame before its set is freed.
    SetSceneBackground(nullptr, 0);
    FreeFrameSet(g.background);
    RemoveAllHotSpots();
    ClearPanel();
    myfree(g.undo);
    myfree(g.memory);
    myfree(g.work);
    g = Colouring{};
    gx::setMouseStyle(0, 255);
    SelectScreen(2);
    GoToSelectedScreen();
}

void redraw() {
    RedrawScene();
    // The mark around the current pot is drawn directly and belongs to no actor, so a scene redraw
    // wipes it and it must be drawn again.
    if (g.page != 0) outlineSwatch(g.colour, 0);
}

}  // namespace

// Resets g without freeing its buffers, so any still allocated at this point would be lost; leave
// is what releases them.
void ResetColouring() {
    ForgetSceneObject(g_picture);
    ForgetSceneObject(g_cover);
    g = Colouring{};
    g_tune = 0;
}

void ColouringEntry() { SetScreenCallbacks(stepA, stepB, leave, ClickHotSpot, HotSpotKey, redraw); }

}  // namespace picture
