// The album screen (screen 9): the photo album page by page from its cover,
// a stamp tray whose stamps the child drops onto a picture, deleting a
// picture with the bin's animation, and printing the page.
#include <algorithm>
#include <cstring>

#include "codecs/pixelops.h"
#include "picture/album.h"
#include "picture/albumfile.h"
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

// Runs the album screen around the single state g, in which g.page is the working copy of the
// picture shown. setup loads what lasts for the whole visit; showPage builds the display list, hot
// spots and background for the current page, and savePage tears them down and writes the picture
// back if it changed. Turning a page, deleting and leaving go through savePage before anything
// else replaces or frees that state. Clicks reach click, which acts by the hot spot's id, and
// dropped stamps are painted straight into the background frame as well as listed in g.page.
constexpr int kForcedTune = 32768 + 18;
constexpr uint16_t kCoverSet = 2700, kStampSet = 2701, kPartsSet = 2702, kCellData = 2700;
// Each tray page takes 36 frames of the stamp set: up to 35 stamps, then the tray's own image at
// the multiple of 36. Page 0 has stamps 1 to 35 and its image at 36. Frame 0 is the handle.
constexpr int kCells = 35, kStampPages = 7, kFramesPerPage = 36;
constexpr int kTrayButtonFrame = 9, kNextPageFrame = 16, kDeleteFrame = 17;
constexpr int16_t kKeySpace = 32;
constexpr Rect kCoverArea{5, 5, 181, 313};
constexpr Rect kTrayStrip{0, 0, 12, 319};
constexpr Rect kStampBounds{0, 0, 184, 319};
constexpr int kCornerV[4] = {0, 0, 170, 170}, kCornerH[4] = {0, 303, 0, 303};
// Offsets from kDeleteFrame, so the bin shows frames 18, 19, 20, 21, 18, 17, 17. The highest, 21,
// is the last that partMasks has room for.
constexpr int kDeleteFrames[7] = {1, 2, 3, 4, 1, 0, 0};

struct Album {
    uint8_t* picture = nullptr;
    AlbumPicture page;
    Rect cells[kCells];
    int cellCount = 0;
    int stampPage = 0;
    FrameSet* stamps = nullptr;
    FrameSet* parts = nullptr;
    FrameSet* background = nullptr;
    FrameRecord trayMask;
    FrameRecord trayImages[kStampPages];
    FrameRecord trayMasks[kStampPages];
    // Indexed by frame number like the parts themselves; setup fills only entries from 16 on.
    FrameRecord partMasks[22];
    AnimActor* tray = nullptr;
    AnimActor* handle = nullptr;
    AnimActor* nextPage = nullptr;
    AnimActor* bin = nullptr;
    HotSpot* nextSpot = nullptr;
    HotSpot* stripSpot = nullptr;
    bool trayOpen = false;
    bool modified = false;
    bool deletePending = false;
    // binStep is -1 while no animation runs, otherwise the next index into kDeleteFrames; binCount
    // counts down the calls until that frame.
    int binStep = -1, binCount = 0;
    // The stamp that follows the pointer.
    AnimActor* held = nullptr;
    FrameRecord heldMask;
    HotSpot* heldSpot = nullptr;
    int16_t heldId = 0;
};
Album g;

int click(HotSpot* spot, int);
int turnPage(HotSpot* spot, int);

// A frame copied into `page` at (v, h): opaque, or through its mask, which
// keeps the page where the frame's pixels are 0.
void drawIntoPage(FrameRecord& page, const FrameRecord& frame, int v, int h, bool masked) {
    if (!page.image || !frame.image) return;
    const Rect& r = frame.rect;
    const Rect& p = page.rect;
    const int x = p.left + h, y = p.top + v;
    if (!masked) {
        gx::copyBuffer(*frame.image, r.left, r.top, r.right, r.bottom, *page.image, x, y, gx::kOpCopy);
        return;
    }
    // Clipped to the page's rectangle within its image.
    const int x1 = std::max<int>(x, p.left), x2 = std::min<int>(x + r.right - r.left, p.right);
    const int y1 = std::max<int>(y, p.top), y2 = std::min<int>(y + r.bottom - r.top, p.bottom);
    if (x1 > x2 || y1 > y2) return;
    // Where the page's edge cuts the frame, the source start moves by the same amount: at h = -4
    // on a page starting at 0, x1 is 0 and copying begins 4 pixels into the frame. Rectangles
    // include their right and bottom edges, hence the + 1.
    codecs::transparentCopy(frame.image->pixelAt(r.left + x1 - x, r.top + y1 - y), frame.image->width, page.image->pixelAt(x1, y1),
                            page.image->width, x2 - x1 + 1, y2 - y1 + 1);
}

// A stamp's frame, or null when the id names none.
FrameRecord* stampFrame(FrameSet* stamps, int id) {
    // Multiples of 36 are tray images and not stamps, so they are refused along with ids below 1.
    if (id < 1 || id % kFramesPerPage == 0) return nullptr;
    return FrameAt(stamps, id);
}

// h and v are screen positions; MoveActor takes distances, so the actor's present position is
// subtracted. The mask table is indexed like the frames, so frame must be 16 or more to have a
// mask.
AnimActor* partActor(int frame, int count, int h, int v) {
    AnimActor* a = AddActor(MainList(), nullptr, 0, 0, g.parts->frames, g.partMasks, g.parts->count, -1);
    SetActorAnimation(a, frame, frame, frame + count - 1, nullptr);
    MoveActor(a, 0, h - a->h, v - a->v);
    return a;
}

HotSpot* spotOver(AnimActor* a, int16_t id, bool enabled) {
    HotSpot* s = AddHotSpot(nullptr, id, click, 0, 0);
    if (!s) return nullptr;
    s->rect = a ? a->rect : Rect{};
    // Bit 0 of a hot spot's flags switches it off.
    if (!enabled) s->flags |= 1;
    return s;
}

// Actors and hot spots change together, so a hidden tray can't be clicked. Null entries are
// skipped because a hot spot may not have been granted.
void setTrayShown(bool open) {
    g.trayOpen = open;
    for (AnimActor* a : {g.tray, g.handle, g.nextPage}) {
        if (!a) continue;
        if (open) ShowActor(a);
        else HideActor(a);
    }
    for (HotSpot* s : {g.stripSpot, g.nextSpot}) {
        if (!s) continue;
        if (open) s->flags &= static_cast<uint8_t>(~1);
        else s->flags |= 1;
    }
}

void toggleTray() {
    setTrayShown(!g.trayOpen);
    UpdateActors(MainList(), nullptr, false, true);
}

// The tray is closed and redrawn first, so that it isn't printed over the picture, and opened
// again afterwards.
int printPage(HotSpot*, int) {
    PlaySound(41);
    const bool wasOpen = g.trayOpen;
    if (wasOpen) toggleTray();
    PrintDisplayRect(kAlbumPrintRect);
    if (wasOpen) toggleTray();
    return 0;
}

// The actor goes before its mask is freed, since the actor was given that mask's record.
void dropHeld() {
    if (g.held) RemoveActor(MainList(), g.held);
    FreeBitmap(g.heldMask);
    RemoveHotSpot(g.heldSpot);
    g.held = nullptr;
    g.heldSpot = nullptr;
    g.heldId = 0;
}

void showPage() {
    CreateDisplayList(MainList(), kSceneRect, gx::kBufferLinear);
    // These point into the display list and hot spots of the page before, so they are cleared
    // before the new page adds its own; the cover leaves them null.
    g.tray = g.handle = g.nextPage = g.bin = nullptr;
    g.nextSpot = g.stripSpot = nullptr;
    g.trayOpen = false;
    uint16_t background = kCoverSet;
    g.page = AlbumPicture{};
    if (CurrentPage() != 0) {
        if (ReadCurrentPicture(g.picture) != 0) {
            // A picture that can't be read turns the page into the cover, and the tests below then
            // treat it as such.
            CurrentPage() = 0;
        } else {
            g.page = DecodeAlbumPicture(g.picture);
            // A screen without its picture shows the cover's under the page's things.
            const uint16_t id = static_cast<uint16_t>(g.page.screen * 100 + 1800);
            if (g.page.screen >= 1 && g.page.screen <= 8 && ResourceExists(kBTMP, id)) background = id;
        }
    }
    if (CurrentPage() == 0) {
        if (HotSpot* s = AddHotSpot(nullptr, 1, turnPage, 0, kKeySpace)) s->rect = kCoverArea;
    }
    g.background = NewFrameSetHandle(background);
    SetSceneBackground(FrameAt(g.background, 0), 0);
    MainList().background = SceneBackground;
    // Objects, stamps and corners become part of the background image itself, so they need no
    // actors. The set is loaded again for each page, so the painting starts from a clean picture.
    if (CurrentPage() != 0) ComposeAlbumPage(g.background->frames[0], g.page, g.stamps, g.parts);

    AddExitButton(MainList(), 20);
    AddSoundSwitches(MainList(), 49);
    AddPlainButtons(MainList(), turnPage);
    AddCounter(MainList());
    ShowCount(CurrentPage());
    if (CurrentPage() != 0) {
        AddPanelButton(MainList(), kTrayButtonFrame, 231, 9, click, 0);
        g.tray = AddActor(MainList(), nullptr, 0, 0, g.trayImages, g.trayMasks, kStampPages, -1);
        SetActorAnimation(g.tray, 0, g.stampPage, kStampPages - 1, nullptr);
        // The same subtraction as in partActor puts the tray at row 1, column 0 whatever its
        // starting position.
        MoveActor(g.tray, 0, 0 - g.tray->h, 1 - g.tray->v);
        g.handle = AddActor(MainList(), nullptr, 0, 0, g.stamps->frames, nullptr, g.stamps->count, 0);
        SetActorAnimation(g.handle, 0, 0, 0, nullptr);
        MoveActor(g.handle, 0, -g.handle->h, -g.handle->v);
        g.nextPage = partActor(kNextPageFrame, 1, 207, 182);
        g.nextSpot = spotOver(g.nextPage, 13, false);
        g.bin = partActor(kDeleteFrame, 5, 256, 182);
        ShowActor(g.bin);
        spotOver(g.bin, 10, true);
        PanelButton print = AddPrintButton(MainList(), false);
        // Replaces the button's own callback so that the tray gets closed around printing.
        if (print.spot) print.spot->callback = printPage;
        if ((g.stripSpot = AddHotSpot(nullptr, 11, click, 0, 0))) {
            g.stripSpot->rect = kTrayStrip;
            g.stripSpot->flags |= 1;
        }
        setTrayShown(false);
    }
    OutlineRect(kSceneRect);
    if (ResourceExists(kPALT, background)) {
        uint8_t palette[768];
        LoadPaletteInto(background, palette);
        gx::setPalette(palette);
    }
    RedrawArea(MainList(), MainList().last, kSceneRect, true);
    g.modified = false;
}

// A held stamp is dropped unplaced, as its actor belongs to the list about to be freed. The list
// and the scene background let go of the frames before the set is freed. The rewrite goes to
// CurrentPage, so callers must change the page number only after this.
void savePage() {
    if (g.held) dropHeld();
    FreeDisplayList(MainList());
    RemoveAllHotSpots();
    ClearPanel();
    SetSceneBackground(nullptr, 0);
    FreeFrameSet(g.background);
    g.background = nullptr;
    g.tray = g.handle = g.nextPage = g.bin = nullptr;
    g.nextSpot = g.stripSpot = nullptr;
    if (g.modified) {
        EncodeAlbumPicture(g.page, g.picture);
        RewriteCurrentPicture(g.picture);
    }
    g.modified = false;
}

int turnPage(HotSpot* spot, int) {
    // Saving the page removes every hot spot, this one too.
    const bool back = spot->id == 0;
    BusyOn();
    PlaySound(41);
    savePage();
    const int n = CountPictures();
    int16_t& page = CurrentPage();
    // The pages form a ring with the cover at 0: with three pictures, back from 0 gives 3 and
    // forward from 3 gives 0. With none, both stay on the cover.
    if (back) page = static_cast<int16_t>(page == 0 ? n : page - 1);
    else page = static_cast<int16_t>(page >= n ? 0 : page + 1);
    showPage();
    FlushInput();
    BusyOff();
    return 0;
}

// The hot spot is placed first, kept within kStampBounds, and the actor is moved to it, so image
// and click area stay together.
void followPointer(AnimActor* a) {
    if (!g.heldSpot) return;
    int x = 0, y = 0;
    gx::mousePosition(x, y);
    CentreHotSpotAt(g.heldSpot, x - 3, y - 3, kStampBounds);
    MoveActor(a, 0, g.heldSpot->rect.left - a->h, g.heldSpot->rect.top - a->v);
}

void pickStamp() {
    if (g.held) return;
    const int v = LastPointerV(), h = LastPointerH();
    int cell = -1;
    // The first cell that contains the pointer wins.
    for (int k = 0; k < g.cellCount && cell < 0; ++k)
        if (PtInRect(v, h, g.cells[k])) cell = k;
    if (cell < 0) return;
    // Cell 0 of tray page 2 gives 0 + 1 + 2 x 36 = 73. This number is also what the album file
    // stores.
    const int16_t id = static_cast<int16_t>(cell + 1 + g.stampPage * kFramesPerPage);
    FrameRecord* f = stampFrame(g.stamps, id);
    if (!f) return;
    g.heldId = id;
    MakeMask(*f, g.heldMask);
    g.held = AddActor(MainList(), nullptr, 0, 0, f, &g.heldMask, 1, -1);
    UnlinkActor(MainList(), g.held);
    InsertActor(MainList(), g.held, 0);
    ShowActor(g.held);
    // This spot has id 12, so the next click on it goes to dropStamp.
    if ((g.heldSpot = AddHotSpot(nullptr, 12, click, 0, 0))) {
        g.heldSpot->rect = Rect{0, 0, static_cast<int16_t>(f->rect.bottom - f->rect.top), static_cast<int16_t>(f->rect.right - f->rect.left)};
        CentreHotSpotAt(g.heldSpot, h, v, kStampBounds);
        MoveActor(g.held, 0, g.heldSpot->rect.left - g.held->h, g.heldSpot->rect.top - g.held->v);
    }
    g.held->behaviour = followPointer;
}

void dropStamp() {
    if (!g.held) return;
    const int v = LastPointerV(), h = LastPointerH();
    // A stamp let go over the tray strip, or when the page already has 100, vanishes without
    // changing the picture.
    if (!PtInRect(v, h, kTrayStrip) && static_cast<int>(g.page.stamps.size()) < kAlbumStamps) {
        // Stored position and painted position are the same, and the painting uses the mask as
        // ComposeAlbumPage does, so the stamp looks alike when the page is opened again.
        g.page.stamps.push_back({g.heldId, g.held->v, g.held->h});
        if (FrameRecord* f = stampFrame(g.stamps, g.heldId)) drawIntoPage(g.background->frames[0], *f, g.held->v, g.held->h, true);
        g.modified = true;
    }
    HideActor(g.held);
    dropHeld();
    RedrawArea(MainList(), MainList().last, kStampBounds, true);
}

int click(HotSpot* spot, int) {
    switch (spot->id) {
    case 9: toggleTray(); break;
    // Only notes the request. stepB carries it out, because deleting removes the hot spots,
    // including the one whose callback is running. Input stays busy until the bin's animation ends
    // or stepB finds none to run.
    case 10:
        BusyOn();
        g.deletePending = true;
        break;
    case 11: pickStamp(); break;
    case 12: dropStamp(); break;
    case 13:
        g.stampPage = (g.stampPage + 1) % kStampPages;
        if (g.tray) SetActorFrame(g.tray, g.stampPage);
        UpdateActors(MainList(), nullptr, false, true);
        break;
    default: break;
    }
    return 0;
}

// The bin's lid rises and falls, one frame every 10 ticks.
void binAnimation(AnimActor* a) {
    // The first call only starts the count; the first frame change comes ten calls later.
    if (g.binStep < 0) {
        g.binStep = 0;
        g.binCount = 10;
        return;
    }
    if (--g.binCount > 0) return;
    g.binCount = 10;
    SetActorFrame(a, kDeleteFrame + kDeleteFrames[g.binStep]);
    if (g.binStep == 0 || g.binStep == 5) PlaySound(41);
    // After the seventh frame the animation detaches itself and gives back the BusyOn made when
    // the bin was clicked.
    if (++g.binStep == 7) {
        BusyOff();
        a->behaviour = nullptr;
        g.binStep = -1;
    }
}

void setup() {
    LoadMusicBank(9);
    PlaySound(kForcedTune);
    g = Album{};
    g.picture = static_cast<uint8_t*>(mycalloc(1, kAlbumRecordSize));
    if (!g.picture) FatalBox("  Sorry, out of memory.", 8);
    g.cellCount = LoadRects(kCellData, g.cells, kCells);
    CurrentPage() = 0;
    g.stamps = NewFrameSetHandle(kStampSet);
    for (int p = 0; p < kStampPages; ++p) {
        FrameRecord* f = FrameAt(g.stamps, p * kFramesPerPage + kFramesPerPage);
        g.trayImages[p] = f ? *f : FrameRecord{};
    }
    MakeMask(g.trayImages[0], g.trayMask);
    // All seven tray pages share the mask made from the first image, so leave frees g.trayMask
    // alone; freeing the copies too would release the same bitmap repeatedly.
    for (FrameRecord& m : g.trayMasks) m = g.trayMask;
    g.parts = NewFrameSetHandle(kPartsSet);
    for (int i = kNextPageFrame; i < g.parts->count && i < 22; ++i) MakeMask(g.parts->frames[i], g.partMasks[i]);
    showPage();
}

void stepA() {
    setup();
    SetJobMode(1, 2);
    SetJobPeriod(1, 1);
}

void stepB() {
    if (g.deletePending) {
        g.deletePending = false;
        // Must come before the deletion: unsaved stamps are then written to the page that goes
        // away. Afterwards the same page number may name the next picture, which they would
        // overwrite.
        savePage();
        DeleteCurrentPicture();
        showPage();
        // The animation plays on the bin of the page now shown. The cover has no bin, so there the
        // busy state ends at once.
        if (CurrentPage() != 0 && g.bin) {
            g.binStep = -1;
            g.bin->behaviour = binAnimation;
        } else {
            BusyOff();
        }
    }
    PlaySoundIfIdle(kForcedTune);
    UpdateActors(MainList(), nullptr, true, true);
}

void leave() {
    SilenceSounds();
    PlaySound(12);
    // An animation cut short would otherwise never reach its BusyOff.
    if (g.binStep >= 0) BusyOff();
    // Needs g.picture for encoding and removes the actors that use the stamps, parts and masks, so
    // it precedes all the freeing below.
    savePage();
    FreeBitmap(g.trayMask);
    for (FrameRecord& m : g.partMasks) FreeBitmap(m);
    FreeFrameSet(g.stamps);
    FreeFrameSet(g.parts);
    myfree(g.picture);
    g = Album{};
    SelectScreen(2);
    GoToSelectedScreen();
}

}  // namespace

// Paints objects first, then stamps, then the border's corners, so later ones cover earlier ones.
// The picture may name at most kAlbumObjects different sets, the size of used; decoded pictures
// keep to that.
void ComposeAlbumPage(FrameRecord& page, const AlbumPicture& picture, FrameSet* stamps, FrameSet* parts) {
    // Each frame set the objects name is loaded once for the page, and
    // released after unless someone else holds it.
    struct Used {
        int16_t id;
        FrameSet* set;
        bool held;
    };
    Used used[kAlbumObjects];
    int count = 0;
    for (const AlbumObject& o : picture.objects) {
        if (o.frameSet <= 0) continue;
        // A set the resources lack is remembered as such, and looked up once.
        Used* u = std::find_if(used, used + count, [&](const Used& x) { return x.id == o.frameSet; });
        if (u == used + count) {
            const uint16_t id = static_cast<uint16_t>(o.frameSet);
            const bool exists = ResourceExists(kBTMP, id);
            // Asked before the handle is made, since loading the set here would make the answer
            // true. The new entry lands exactly where u points, so u is valid below.
            const bool held = exists && FrameSetLoaded(id);
            used[count++] = Used{o.frameSet, exists ? NewFrameSetHandle(id) : nullptr, held};
        }
        if (!u->set) continue;
        if (FrameRecord* f = FrameAt(u->set, o.frame)) drawIntoPage(page, *f, o.y, o.x, o.mode == -1);
    }
    for (int i = 0; i < count; ++i) {
        if (!used[i].set) continue;
        // For a set that was already loaded only the handle is released, leaving the frames to
        // their other user.
        if (used[i].held) myfree(used[i].set);
        else FreeFrameSet(used[i].set);
    }
    for (const AlbumStamp& s : picture.stamps)
        if (FrameRecord* f = stampFrame(stamps, s.id)) drawIntoPage(page, *f, s.y, s.x, true);
    // Styles 0 to 3 take four part frames each, in the order top left, top right, bottom left,
    // bottom right: style 2 uses frames 8 to 11. Any other value means no corners.
    if (picture.borderStyle < 0 || picture.borderStyle > 3) return;
    for (int k = 0; k < 4; ++k)
        if (FrameRecord* f = FrameAt(parts, 4 * picture.borderStyle + k)) drawIntoPage(page, *f, kCornerV[k], kCornerH[k], true);
}

void AlbumEntry() { SetScreenCallbacks(stepA, stepB, leave, ClickHotSpot, HotSpotKey, RedrawScene); }

}  // namespace picture
