// The scenery picker: a picture page's sky and ground, each a picture of
// SCENES.ACT (set s, column c: ground 6s + c, sky 24 + 6s + c) or a plain
// colour, chosen from the twelve buttons of the lower panel in the
// pictures or the colours tab, from one of four sets.
#include "story/engine/scenery.h"

#include <algorithm>
#include <map>
#include <string>

#include "story/engine/app.h"
#include "story/engine/appinit.h"
#include "story/engine/datafiles.h"
#include "story/engine/dialogitems.h"
#include "story/engine/display.h"
#include "story/engine/document.h"
#include "story/engine/events.h"
#include "story/engine/pageview.h"
#include "story/engine/sprites.h"
#include "story/engine/undo.h"
#include "story/engine/vmem.h"

namespace story {

namespace {

// The layout's rectangles count from the top of the page area, which lies 14 rows down the screen.
// Drawing into buffer B must add this; drawing into a caller's buffer must not.
constexpr int kPageTop = 14;
// The page stores the colour number itself, not the column, so changing a number here leaves pages
// that already use the old one with no lit button. Sky and ground differ in the fifth column
// alone, 7 against 2.
constexpr int kSkyColours[6] = {15, 130, 9, 6, 7, 158};
constexpr int kGroundColours[6] = {15, 130, 9, 6, 2, 158};
const char* const kSkyColourLabels[6] = {"White", "Aqua", "Blue", "Brown", "Grey", "Black"};
const char* const kGroundColourLabels[6] = {"White", "Aqua", "Blue", "Brown", "Green", "Black"};
// The labels follow the column order of the pictures in each set, and the same six serve all four
// sets.
const char* const kSkyLabels[6] = {"Sky", "Woods", "Forest", "Hills", "Peaks", "Canyon"};
const char* const kGroundLabels[6] = {"Brook", "Path", "Ravine", "Plains", "Shore", "Sand"};

Rect onScreen(Rect local) {
    OffsetRect(local, 0, kPageTop);
    return local;
}

// Fills and marks dirty just the part inside the clip rectangle; with no overlap nothing happens.
void fillPart(const Rect& local, int colour) {
    Rect part;
    if (!SectRect(onScreen(local), ClipRectangle(), part)) return;
    FillRectR(kToBufferB, part, static_cast<uint8_t>(colour));
    MarkDirtyR(part);
}

// The counterpart of fillPart for a caller's buffer. It clips to the page itself, ignores the clip
// rectangle and marks nothing dirty. Rows are as long as the page is wide: on a page 100 wide from
// (10, 20), the pixel (15, 22) is byte 2 * 100 + 5 = 205.
void fillIn(uint8_t* target, const Rect& page, Rect part, int colour) {
    const int width = page.right - page.left;
    part.top = static_cast<int16_t>(std::max(part.top, page.top));
    part.bottom = static_cast<int16_t>(std::min(part.bottom, page.bottom));
    part.left = static_cast<int16_t>(std::max(part.left, page.left));
    part.right = static_cast<int16_t>(std::min(part.right, page.right));
    for (int y = part.top; y < part.bottom; ++y)
        std::fill_n(target + static_cast<size_t>(y - page.top) * static_cast<size_t>(width) + (part.left - page.left),
                    std::max(part.right - part.left, 0), static_cast<uint8_t>(colour));
}

void frame(const Rect& local, uint8_t colour) { FrameRectIn(kToBufferB, onScreen(local), colour); }

// The scenery picture of an entry, read through the file's index; its
// block is the caller's to free.
bool loadEntry(int entry, SpriteRecord& sprite) {
    const std::vector<uint32_t>& index = Data().sceneryIndex;
    // The sign is tested first, because a negative entry turned into size_t would be a huge
    // number.
    if (entry < 0 || static_cast<size_t>(entry) >= index.size()) return false;
    SprFromFile(ProgramDirectory() + "SCENES.ACT", index[static_cast<size_t>(entry)], sprite);
    return true;
}

// The scenery pictures drawn so far, decoded into spans once a run (a
// start of the memory manager), as the objects' images are: a redraw of
// the page blits them without reading the file again. Null for an entry
// past the index.
const SpriteSpans* sceneryImage(int entry) {
    // The images belong to one generation of the memory manager; a new generation drops them all.
    struct Kept {
        uint32_t generation = 0;
        std::map<int, SpriteSpans> images;
    };
    static Kept kept;
    if (kept.generation != VmGeneration()) kept = Kept{VmGeneration(), {}};
    // The pointer stays good while other images are added, since a map does not move its elements,
    // but not past a change of generation. Callers use it at once and do not keep it.
    if (const auto it = kept.images.find(entry); it != kept.images.end()) return &it->second;
    SpriteRecord sprite;
    if (!loadEntry(entry, sprite)) return nullptr;
    const uint8_t* p = LockHandle(sprite.handle);
    SpriteRecord own = sprite;
    // The stream is copied out of the handle while it is locked, and the handle is then freed, so
    // a kept image holds none of the manager's memory.
    own.block.assign(p, p + sprite.streamBytes());
    own.handle = 0;
    UnlockHandle(sprite.handle);
    FreeHandle(sprite.handle);
    return &kept.images.emplace(entry, DecodeSpans(own)).first->second;
}

void drawPicture(int entry, const Rect& at) {
    const SpriteSpans* image = sceneryImage(entry);
    // An entry outside the index leaves what was there before.
    if (!image) return;
    DrawSpans(*image, kToBufferB, at.left, at.top + kPageTop, false);
    MarkDirtyR(onScreen(at));
}

// The position is not moved down by kPageTop, as the target's rows are counted from the page
// rectangle.
void drawPictureIn(int entry, const Rect& at, uint8_t* target, const Rect& page) {
    if (const SpriteSpans* image = sceneryImage(entry)) DrawSpansIn(*image, target, page, at.left, at.top, false);
}

// A reference to the open page's own header, so a write through it changes the page at once; code
// that needs the old values must copy it first.
PageHeader& header() { return Story().currentPageHeader; }

}  // namespace

// 1 is the pictures tab and 0 the colours tab, the same values as the page's skyIsPicture and
// groundIsPicture, which lets them be compared and assigned directly.
int& SceneryTab() {
    static int tab = 1;
    return tab;
}

// Stores a column (0-5) as a picture or a colour according to the part's flag, so the flag and the
// set must be right before the call. In set 2, column 3 is ground picture 15 or sky picture 39. A
// picture answers true even when it is the same one; a colour answers true just when it differs.
bool SetSceneryPart(int column, bool ground) {
    PageHeader& h = header();
    if (ground) {
        if (h.groundIsPicture) {
            h.ground = static_cast<int16_t>(6 * h.scenerySet + column);
            return true;
        }
        const int16_t before = h.ground;
        h.ground = static_cast<int16_t>(kGroundColours[column]);
        return h.ground != before;
    }
    if (h.skyIsPicture) {
        h.sky = static_cast<int16_t>(24 + 6 * h.scenerySet + column);
        return true;
    }
    const int16_t before = h.sky;
    h.sky = static_cast<int16_t>(kSkyColours[column]);
    return h.sky != before;
}

void SceneryChoice(Point p) {
    const int cursor = GetCursor();
    SetCursor(2);
    // Runs before the buttons are tested, so a click between them also drops the last undo.
    ClearUndo();
    // A copy, taken before the header is touched, for the undo below.
    const PageHeader old = header();
    const auto& cells = ScreenLayout().sceneryButtonRects;
    int cell = -1;
    for (int i = 0; i < 12 && cell < 0; ++i)
        if (PtInRect(p, cells[static_cast<size_t>(i)])) cell = i;
    if (cell >= 0) {
        // Buttons 0-5 are the sky's and 6-11 the ground's; the column is the rest after dividing
        // by 6.
        const bool ground = cell >= 6;
        int16_t& flag = ground ? header().groundIsPicture : header().skyIsPicture;
        // Compared before the flag is overwritten, so going from a picture to a plain colour
        // counts as a change even if the stored number happens to match.
        bool changed = flag != SceneryTab();
        flag = static_cast<int16_t>(SceneryTab());
        // The call stands first in the or: with changed first, a true value would skip it and the
        // new column would not be stored.
        changed = SetSceneryPart(cell % 6, ground) || changed;
        // A second click on the same plain colour ends here, with no undo record and no redraw.
        if (changed) {
            RecordUndo(kUndoScenery);
            Undo().oldScenery = old;
            DrawSceneryButtons();
            DrawPageContents();
            RefreshScreen();
        }
    }
    // The pointer back on the screen at once, not at the next move.
    SetCursor(cursor);
    RefreshScreen();
}

void SceneryTool(int button) {
    PageHeader& h = header();
    if (button == 0) {
        if (SceneryTab() != 1) {
            SceneryTab() = 1;
            // Going back to the pictures needs the background repainted, since the colour samples
            // were drawn over it; the other way the samples simply cover it.
            DrawSceneryChoices(true);
            DrawPageContents();
            RefreshScreen();
        }
    } else if (button == 1) {
        if (SceneryTab() == 1) {
            SceneryTab() = 0;
            DrawSceneryChoices(false);
            RefreshScreen();
        }
    } else if (button >= 2 && button <= 5) {
        const int set = button - 2;
        if (set == h.scenerySet) return;
        const PageHeader old = h;
        // Must come before the calls below, because SetSceneryPart works out the picture from the
        // new set while the columns come from the old copy.
        h.scenerySet = static_cast<int16_t>(set);
        // With both parts in plain colours the set is remembered for the next picture, but the
        // page looks the same, so there is nothing to redraw or undo.
        if (!h.skyIsPicture && !h.groundIsPicture) return;
        // The same columns, shown from the new set.
        if (h.groundIsPicture) SetSceneryPart(old.ground - 6 * old.scenerySet, true);
        // From set 1 to set 3, sky 32 is column 32 - 6 - 24 = 2 and becomes 24 + 18 + 2 = 44.
        if (h.skyIsPicture) SetSceneryPart(old.sky - 6 * old.scenerySet - 24, false);
        RecordUndo(kUndoScenery);
        Undo().oldScenery = old;
        DrawSceneryButtons();
        DrawPageContents();
        RefreshScreen();
    } else if (button == 6) {
        ShowPage(true);
    }
}

void DrawSceneryChoices(bool redrawBackground) {
    if (SceneryTab() == 1) {
        if (redrawBackground) DrawBackground();
    } else {
        const auto& cells = ScreenLayout().sceneryButtonRects;
        for (int i = 0; i < 12; ++i) {
            Rect sample = cells[static_cast<size_t>(i)];
            // The sample begins 10 rows down, while the label strip is 12 high, so the two
            // overlap. The strips are drawn last, at the end of this method, and so lie on top.
            sample.top = static_cast<int16_t>(sample.top + 10);
            fillPart(sample, i < 6 ? kSkyColours[i] : kGroundColours[i - 6]);
            frame(sample, 158);
        }
    }
    DrawSceneryButtons();
}

void DrawSceneryButtons() {
    const PageHeader& h = header();
    const bool pictures = SceneryTab() == 1;
    const auto& cells = ScreenLayout().sceneryButtonRects;
    for (int i = 0; i < 12; ++i) {
        const bool ground = i >= 6;
        const int column = i % 6;
        const int value = pictures ? column : ground ? kGroundColours[column] : kSkyColours[column];
        // On the pictures tab the stored number is brought back to its column to match value; on
        // the colours tab it is compared as it stands.
        const int current = pictures ? (ground ? h.ground - 6 * h.scenerySet : h.sky - 6 * h.scenerySet - 24) : ground ? h.ground : h.sky;
        const int flag = ground ? h.groundIsPicture : h.skyIsPicture;
        // The numbers alone can mislead: ground picture 15 (set 2, column 3) equals the colour
        // number of White. The flag must match the tab too, so White stays unlit on the colours
        // tab.
        const bool lit = value == current && SceneryTab() == flag;
        Rect strip = cells[static_cast<size_t>(i)];
        strip.bottom = static_cast<int16_t>(strip.top + 12);
        FillRectR(kToBufferB, onScreen(strip), lit ? 158 : 51);
        frame(strip, 158);
        MarkDirtyR(onScreen(strip));
        const char* label = pictures ? (ground ? kGroundLabels : kSkyLabels)[column]
                                     : (ground ? kGroundColourLabels : kSkyColourLabels)[column];
        Rect text = strip;
        InsetRect(text, 1, 1);
        Rect g = onScreen(text);
        // The clip is narrowed so that a long label cannot run over its frame, then put back for
        // the drawing that follows.
        const Rect keep = ClipRectangle();
        ClipRectangle() = g;
        const int w = TextWidth(reinterpret_cast<const uint8_t*>(label), static_cast<int>(std::string(label).size()), 0);
        // One style byte for each character of the label.
        const std::string styles(std::string(label).size(), static_cast<char>(lit ? 10 : 12));
        DrawStyledText(reinterpret_cast<const uint8_t*>(label), reinterpret_cast<const uint8_t*>(styles.data()),
                       static_cast<int>(styles.size()), strip.left + (strip.right - strip.left - w) / 2, strip.top + kPageTop + 2,
                       kToBufferB);
        ClipRectangle() = keep;
    }
}

// Draws into buffer B and does not refresh the screen; the caller does that.
void DrawSky() {
    const PageHeader& h = Story().currentPageHeader;
    const Rect& sky = ScreenLayout().skyRect;
    if (h.skyIsPicture)
        drawPicture(h.sky, sky);
    else
        fillPart(sky, h.sky);
}

void DrawGround() {
    const PageHeader& h = Story().currentPageHeader;
    // A copy, since the plain colour below changes it and the layout is shared.
    Rect ground = ScreenLayout().groundRect;
    if (h.groundIsPicture) {
        drawPicture(h.ground, ground);
    } else {
        // A plain ground is filled one row further down than the rectangle; a picture keeps its
        // own height.
        ++ground.bottom;
        fillPart(ground, h.ground);
    }
}

// Draws the same sky into a buffer of the caller's, laid out as the page rectangle, and leaves the
// screen's buffers and dirty marks alone.
void DrawSkyIn(uint8_t* target, const Rect& page) {
    const PageHeader& h = Story().currentPageHeader;
    if (h.skyIsPicture)
        drawPictureIn(h.sky, ScreenLayout().skyRect, target, page);
    else
        fillIn(target, page, ScreenLayout().skyRect, h.sky);
}

void DrawGroundIn(uint8_t* target, const Rect& page) {
    const PageHeader& h = Story().currentPageHeader;
    if (h.groundIsPicture)
        drawPictureIn(h.ground, ScreenLayout().groundRect, target, page);
    else
        fillIn(target, page, ScreenLayout().groundRect, h.ground);
}

}  // namespace story
