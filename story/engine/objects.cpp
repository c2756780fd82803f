/*
 * Manages the pictures on a story page: choosing them in the picker, drawing, selecting and
 * dragging them, and the commands that change the selected ones. The records live in
 * Story().pageObjects and are changed as copies: GetObject, alter, SetObject. Drawing gets its
 * pixels from objectImage, which reads, scales and tints a sprite once and keeps the result. Page
 * drawing goes to buffer B and marks the area dirty for RefreshScreen, while a drag draws on the
 * screen itself. Bounds are kept in local coordinates and shifted down by onScreen before they are
 * used for the screen or the clip.
 */
#include "story/engine/objects.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "story/engine/app.h"
#include "story/engine/appinit.h"
#include "story/engine/datafiles.h"
#include "story/engine/dialogitems.h"
#include "story/engine/dialogs.h"
#include "story/engine/display.h"
#include "story/engine/drawport.h"
#include "story/engine/editmodes.h"
#include "story/engine/fileutil.h"
#include "story/engine/music.h"
#include "story/engine/pageview.h"
#include "story/engine/prefs.h"
#include "story/engine/sprites.h"
#include "story/engine/textedit.h"
#include "story/engine/tools.h"
#include "story/engine/undo.h"

namespace story {

namespace {

constexpr size_t kScaleLimit = 64000;
constexpr uint8_t kPickerPaper = 51;
constexpr uint8_t kPickerInk = 158;
constexpr int kNameLength = 19;
constexpr int kPageInset = 9;

// Local row 0 is screen row 14, below the menu bar, so local row 10 becomes 24; columns stay the
// same. The clip rectangle holds screen coordinates, so it needs this shift too.
Rect onScreen(const Rect& local) {
    Rect g = local;
    OffsetRect(g, 0, 14);
    return g;
}

// Restores the clip rectangle at the end of the scope, on early returns too. Holders may be
// nested, as each puts back what it found.
struct KeepClip {
    Rect saved = ClipRectangle();
    ~KeepClip() { ClipRectangle() = saved; }
};

// The set is tested first because the later tests use it as an index. The entry must lie within
// both the count and the index table, which are separate data.
bool validObject(const ObjectRecord& r) {
    return r.set >= 0 && r.set < kObjectSets && r.entry >= 0 && r.entry < ObjectCount(r.set) &&
           static_cast<size_t>(r.entry) < Data().objectIndex[static_cast<size_t>(r.set)].size();
}

std::string setPath(int set, const char* extension) { return ProgramDirectory() + kObjectSetNames[set] + extension; }

// The object's own sprite, unscaled and untinted, in its own bytes; false
// for a record that names no sprite.
bool readSprite(const ObjectRecord& r, SpriteRecord& out) {
    if (!validObject(r)) return false;
    // The set files are read once a run (a start of the memory manager).
    struct SetFiles {
        uint32_t generation = 0;
        std::array<std::vector<uint8_t>, kObjectSets> bytes;
    };
    static SetFiles files;
    // A new generation drops the bytes of all sets at once. An empty vector then means not yet
    // read, so each file is loaded when one of its sprites is first needed.
    if (files.generation != VmGeneration()) files = SetFiles{VmGeneration(), {}};
    std::vector<uint8_t>& file = files.bytes[static_cast<size_t>(r.set)];
    const std::string path = setPath(r.set, ".act");
    if (file.empty()) file = ReadDataFile(path);
    out = SpriteRecord{};
    // The index table tells where the sprite lies in the .act file. A sprite that cannot be taken
    // from there is fatal, so callers get false only for a record that names no sprite.
    if (!SpriteAt(file, Data().objectIndex[static_cast<size_t>(r.set)][static_cast<size_t>(r.entry)], out))
        ExitWithMessage(ProblemReading(path).c_str(), 1);
    return true;
}

// Moves two runs of six colours: 16 to 21 go to tint1 and up, 22 to 27 to tint2 and up. With tint1
// 40, a pixel of 18 becomes 42. A tint of 0 leaves its run alone, and the else keeps a pixel just
// moved by tint1 from being moved again by tint2.
void tint(SpriteRecord& s, uint8_t tint1, uint8_t tint2) {
    if (!tint1 && !tint2) return;
    // The block holds codeLength bytes ahead of the pixels; they must stay untouched.
    uint8_t* p = s.block.data() + s.codeLength;
    for (size_t i = 0; i < s.pixelLength; ++i) {
        if (tint1 && p[i] >= 16 && p[i] <= 21)
            p[i] = static_cast<uint8_t>(tint1 + (p[i] - 16));
        else if (tint2 && p[i] >= 22 && p[i] <= 27)
            p[i] = static_cast<uint8_t>(tint2 + (p[i] - 22));
    }
}

// The objects' scaled and tinted images, kept by what makes them (set,
// entry, size and tints) so that a redraw blits them as they are: a new
// size or tint is another image, and mirroring is the blitter's. The
// oldest give way past 64 images (4 MB at the largest size); all go with a
// new start of the memory manager, as the set files do.
struct ObjectImage {
    int16_t set = 0, entry = 0, size = 0;
    uint8_t tint1 = 0, tint2 = 0;
    int16_t madeSize = 0;  // the size it could be made at
    // 0 at natural size, 1 when scaled, -1 when no size worked. A failure is kept as well, so that
    // it is not tried again at each redraw.
    int made = 0;          // as LoadObjectSprite answers
    uint64_t used = 0;
    SpriteRecord sprite;
    SpriteSpans spans;  // the sprite decoded, as it is drawn
    // Compares the size that was asked for, not madeSize. A record asking again for a size that
    // could not be made thus finds the same image and is lowered at once.
    bool makes(const ObjectRecord& r) const {
        return set == r.set && entry == r.entry && size == r.size && tint1 == r.tint1 && tint2 == r.tint2;
    }
};

constexpr size_t kImagesKept = 64;

// The object's image; its size is lowered in the record when it could not
// be made at the record's. Null when it cannot be made at any size. The
// image stays valid until the next call.
const ObjectImage* objectImage(ObjectRecord& r) {
    struct Images {
        uint32_t generation = 0;
        uint64_t clock = 0;
        std::vector<std::unique_ptr<ObjectImage>> kept;
    };
    static Images images;
    if (images.generation != VmGeneration()) images = Images{VmGeneration(), 0, {}};
    // A counter rather than a time: every call gets a higher value, so the image with the smallest
    // `used` is the one unused for longest.
    ++images.clock;
    for (const auto& image : images.kept)
        if (image->makes(r)) {
            image->used = images.clock;
            r.size = image->madeSize;
            return image->made < 0 ? nullptr : image.get();
        }
    auto image = std::make_unique<ObjectImage>();
    image->set = r.set;
    image->entry = r.entry;
    image->size = r.size;
    image->tint1 = r.tint1;
    image->tint2 = r.tint2;
    image->used = images.clock;
    SpriteRecord& work = image->sprite;
    // A record without a sprite leaves here before anything is stored, so it takes no place among
    // the kept images.
    if (!readSprite(r, work)) return nullptr;
    if (r.size != 100) {
        const SpriteRecord natural = work;
        // Each failed try takes 20 off the size and starts again from the natural sprite, since
        // `work` is scaled in place. From 150 the tries are 150, 130, 110 and so on; a failure at
        // 20 or less ends them.
        while (!ScaleSprite(work, r.size, kScaleLimit)) {
            if (r.size <= 20) {
                image->made = -1;
                break;
            }
            r.size = static_cast<int16_t>(r.size - 20);
            work = natural;
        }
        if (image->made == 0) image->made = 1;
    }
    if (image->made >= 0) {
        tint(work, r.tint1, r.tint2);
        // The spans are decoded last because they must hold the scaled and tinted pixels.
        image->spans = DecodeSpans(work);
    }
    image->madeSize = r.size;
    // The pointers in the vector may shift, but the images behind them do not move. Only the image
    // erased here becomes invalid, which is why a result must not be held over another call.
    if (images.kept.size() >= kImagesKept)
        images.kept.erase(std::ranges::min_element(images.kept, {}, [](const auto& i) { return i->used; }));
    images.kept.push_back(std::move(image));
    return images.kept.back()->made < 0 ? nullptr : images.kept.back().get();
}

// The corners of an object's selection marks.
void invertMarks(const ObjectRecord& r) {
    // The same inversion shows the marks and takes them away, so the bounds must not change
    // between the two calls without a redraw.
    Rect m = r.bounds;
    // The marks sit 3 pixels outside the bounds: with left 50 and right 90 they start at columns
    // 47 and 89. A square not wholly inside the object area is left out rather than cut.
    InsetRect(m, -3, -3);
    const Rect clip = ObjectArea();
    const Point corners[4] = {{m.top, m.left},
                              {m.top, static_cast<int16_t>(m.right - 4)},
                              {static_cast<int16_t>(m.bottom - 4), m.left},
                              {static_cast<int16_t>(m.bottom - 4), static_cast<int16_t>(m.right - 4)}};
    for (const Point& c : corners) {
        const Rect square{c.v, c.h, static_cast<int16_t>(c.v + 4), static_cast<int16_t>(c.h + 4)};
        if (!RectInRect(square, clip)) continue;
        const Rect g = onScreen(square);
        InvertRect(BufferB(), g.left, g.top, 4, 4);
        MarkDirtyR(g);
    }
}

// An object's sprite drawn on the screen itself (a drag); its area is
// marked so that the next refresh takes it away again.
void drawDragged(ObjectRecord& r) {
    const ObjectImage* image = objectImage(r);
    if (!image) return;
    const SpriteRecord& work = image->sprite;
    const Rect g = onScreen(r.bounds);
    DrawSpans(image->spans, kToScreen, g.left, g.top, r.flipped != 0);
    MarkDirtyRect(g.left, g.top, work.width, work.height);
}

void moveTo(ObjectRecord& r, Point localTopLeft) {
    const int w = r.bounds.right - r.bounds.left, h = r.bounds.bottom - r.bounds.top;
    r.bounds = Rect{localTopLeft.v, localTopLeft.h, static_cast<int16_t>(localTopLeft.v + h), static_cast<int16_t>(localTopLeft.h + w)};
}

// Redraws the old and the new area of the selection together, so that what a shrunken object
// uncovers is painted again. Either area may be empty, and then the other is used alone.
void redrawAfter(const Rect& before, bool messageShown) {
    if (messageShown) {
        RedrawScreen();
        return;
    }
    Rect area = before;
    const Rect after = SelectionArea(Story().pageObjects);
    if (EmptyRect(area))
        area = after;
    else if (!EmptyRect(after))
        UnionRect(area, after, area);
    if (!EmptyRect(area)) RedrawArea(area);
}

// The bounds of every selected object refitted to its size.
void refitSelected() {
    ObjectList& list = Story().pageObjects;
    for (int i = 0; i < list.count; ++i) {
        ObjectRecord r = GetObject(list, i);
        if (!r.selected) continue;
        SpriteRecord work;
        // Loading can lower r.size to one that could be made, so the size given to FitBounds must
        // be read after this call.
        if (LoadObjectSprite(r, work) < 0) continue;
        FitBounds(r, r.size, work.width, work.height, false);
        SetObject(list, i, r);
    }
}

// Horizontal limits count two mouse units to a screen column, 0 to 639 for 320 columns; vertical
// ones are rows. The upper limit is raised to the lower one when an object leaves no room between
// them.
void pointerLimits(int hMin, int hMax, int vMin, int vMax) {
    SetMouseHRange(hMin, std::max(hMin, hMax));
    SetMouseVRange(vMin, std::max(vMin, vMax));
}

}  // namespace

PickerState& Picker() {
    static PickerState p;
    return p;
}

// Holds the names of one set at a time. ObjectName loads its own set into this same table, so
// DrawPicker loads the picker's set again before it draws.
std::array<std::string, kNameSlots>& ObjectNames() {
    static std::array<std::string, kNameSlots> names;
    return names;
}

int ObjectCount(int set) {
    if (set < 0 || set >= kObjectSets) return 0;
    // The cap at kNameSlots lets an entry below this count index the names table directly.
    return std::min(Data().objectCounts[static_cast<size_t>(set)], kNameSlots);
}

Rect ObjectArea() {
    const Layout& l = ScreenLayout();
    // In title mode objects may use the whole page, otherwise only the scene. Selection marks,
    // drag limits and the test for a drop all follow from this.
    return Story().editMode == kTitleMode ? l.fullPageRect : l.sceneRect;
}

// --- names and the picker ---------------------------------------------------------------

void ParseObjectNames(const std::vector<uint8_t>& file, int count, std::array<std::string, kNameSlots>& names) {
    names.fill({});
    size_t at = 0;
    for (int i = 0; i < std::min(count, kNameSlots) && at < file.size(); ++i) {
        // A line of up to 79 characters; the name ends at its first CR or LF.
        const size_t end = std::min(file.size(), at + 79);
        size_t stop = at;
        while (stop < end && file[stop] != '\n') ++stop;
        std::string line(file.begin() + static_cast<std::ptrdiff_t>(at), file.begin() + static_cast<std::ptrdiff_t>(stop));
        // When the 79 character limit stops the scan, `at` stays there and the rest of the line is
        // read as the next name. A line feed exactly at the stop is skipped.
        at = stop < file.size() && file[stop] == '\n' ? stop + 1 : stop;
        line = line.substr(0, line.find_first_of("\r\n"));
        names[static_cast<size_t>(i)] = line.substr(0, kNameLength);
    }
}

void LoadObjectNames(int set) {
    if (set < 0 || set >= kObjectSets) {
        ObjectNames().fill({});
        return;
    }
    ParseObjectNames(ReadDataFile(setPath(set, ".LST")), ObjectCount(set), ObjectNames());
}

std::string ObjectName(int set, int entry) {
    LoadObjectNames(set);
    if (entry < 0 || entry >= kNameSlots) return {};
    return ObjectNames()[static_cast<size_t>(entry)];
}

void MarkSetButton(int set) {
    if (set < 0 || set >= kObjectSets) return;
    Rect r = ToolButtons()[static_cast<size_t>(set)];
    --r.bottom;
    const Rect g = onScreen(r);
    FrameRectIn(kToBufferB, g, kPickerInk);
    Rect inner = g;
    InsetRect(inner, 1, 1);
    FrameRectIn(kToBufferB, inner, kPickerInk);
    MarkDirtyR(g);
}

namespace {
void drawCell(int cell, bool highlighted) {
    const Layout& l = ScreenLayout();
    const PickerState& p = Picker();
    const Rect& r = l.pickerButtonRects[static_cast<size_t>(cell)];
    const Rect g = onScreen(r);
    FillRectR(kToBufferB, g, highlighted ? kPickerInk : kPickerPaper);
    FrameRectIn(kToBufferB, g, kPickerInk);
    // Nine names to a page: cell 4 of page 2 is entry 22. Cells behind the set's last entry are
    // drawn without text.
    const int entry = p.namesPage * 9 + cell;
    if (entry < ObjectCount(p.set)) DrawTextIn(ObjectNames()[static_cast<size_t>(entry)], r, highlighted ? 10 : 12, 0);
    MarkDirtyR(g);
}
}  // namespace

void DrawPicker() {
    const Layout& l = ScreenLayout();
    LoadObjectNames(Picker().set);
    for (int cell = 0; cell < 9; ++cell) drawCell(cell, cell == Picker().cell);
    // Rectangles 0 to 8 hold the names, 9 and 11 turn the page back and forward, and 10 carries
    // only this text.
    DrawTextIn("More Objects", l.pickerButtonRects[10], 12, 1);
    ShowPreview();
    MarkDirtyR(onScreen(l.pickerRect));
}

void PickerClick(Point p) {
    const Layout& l = ScreenLayout();
    PickerState& s = Picker();
    int cell = -1;
    for (int i = 0; i < 12; ++i)
        if (PtInRect(p, l.pickerButtonRects[static_cast<size_t>(i)])) {
            cell = i;
            break;
        }
    if (cell >= 0 && cell <= 8) {
        // Only names of the set can be picked.
        if (s.namesPage * 9 + cell < ObjectCount(s.set)) {
            // The old cell must be drawn plain before s.cell changes, as its number is lost
            // afterwards.
            drawCell(s.cell, false);
            s.cell = cell;
            drawCell(cell, true);
            ShowPreview();
        }
    } else if (cell == 9 || cell == 11) {
        if (TrackButton(-1, l.pickerButtonRects[static_cast<size_t>(cell)], 110)) TurnNamesPage(cell == 11);
    }
    ClearUndo();
    DrawPicker();
}

void TurnNamesPage(bool next) {
    PickerState& p = Picker();
    // Counts full pages of nine, and at least one. With 45 names there are five, and going forward
    // from page 4 leads to page 0.
    const int full = std::max(ObjectCount(p.set) / 9, 1);
    if (next)
        p.namesPage = p.namesPage >= full - 1 ? 0 : p.namesPage + 1;
    else
        p.namesPage = p.namesPage == 0 ? full - 1 : p.namesPage - 1;
    p.cell = 0;
    DrawPicker();
}

void PickerLetter(int letter) {
    PickerState& p = Picker();
    LoadObjectNames(p.set);
    const int count = ObjectCount(p.set);
    int entry = -1;
    // When no name starts with the letter, the one before it in the alphabet is tried: Q, then P,
    // then O, down to A. The first name found is picked, or entry 0 when there is none.
    for (int c = std::tolower(letter); c >= 'a' && entry < 0; --c) {
        for (int i = 0; i < count; ++i) {
            const std::string& name = ObjectNames()[static_cast<size_t>(i)];
            const int first = name.empty() ? 0 : std::tolower(static_cast<unsigned char>(name[0]));
            if (first == c) {
                entry = i;
                break;
            }
            if (first > c) break;  // the lists are in alphabetical order
        }
    }
    if (entry < 0) entry = 0;
    p.namesPage = entry / 9;
    p.cell = entry % 9;
    if (p.namesPage > count / 9) {
        p.namesPage = count / 9;
        p.cell = 8;
    }
    DrawPicker();
}

void PickerHomeEnd(bool end) {
    Picker().cell = end ? 8 : 0;
    DrawPicker();
}

void ChooseObjectSet(int set) {
    PickerState& p = Picker();
    if (set == p.set || set < 0 || set >= kObjectSets) return;
    const int cursor = GetCursor();
    SetCursor(2);
    // The background is drawn first, since the button's mark, the picker and the page contents go
    // on top of it.
    DrawBackground();
    MarkSetButton(set);
    p.set = set;
    p.namesPage = 0;
    p.cell = 0;
    DrawPicker();
    DrawPageContents();
    SetCursor(cursor);
    RefreshScreen();
}

void ShowPreview() {
    const Layout& l = ScreenLayout();
    PickerState& p = Picker();
    ObjectRecord& o = p.preview;
    o = EmptyObject();
    o.set = static_cast<int16_t>(p.set);
    o.entry = static_cast<int16_t>(p.namesPage * 9 + p.cell);
    SpriteRecord natural;
    FillRectR(kToBufferB, onScreen(l.previewRect), kPickerPaper);
    MarkDirtyR(onScreen(l.previewRect));
    if (!readSprite(o, natural)) {
        // An entry of -1 tells DropNewObject that there is nothing to take from the preview.
        o.entry = -1;
        return;
    }
    o.tint1 = natural.tint1;
    o.tint2 = natural.tint2;
    o.sound = 0;
    const int pw = l.previewRect.right - l.previewRect.left, ph = l.previewRect.bottom - l.previewRect.top;
    // The size falls in steps of 10 until the sprite fits both ways, but not below 10. A sprite
    // 120 wide in a preview 80 wide is still 84 at 70 percent and fits with 72 at 60.
    int size = 100;
    while (size > 10 && (natural.width * size / 100 > pw || natural.height * size / 100 > ph)) size -= 10;
    o.size = static_cast<int16_t>(size);
    const int w = natural.width * size / 100, h = natural.height * size / 100;
    const Point c = CentreOf(l.previewRect);
    o.bounds = Rect{static_cast<int16_t>(c.v - h / 2), static_cast<int16_t>(c.h - w / 2), static_cast<int16_t>(c.v - h / 2 + h),
                    static_cast<int16_t>(c.h - w / 2 + w)};
    const KeepClip keep;
    ClipRectangle() = onScreen(l.previewRect);
    // Drawn as a preview, the object keeps its place here; otherwise FitBounds would pull it
    // towards the page's object area.
    DrawObject(o, true);
}

// --- sprites and drawing ------------------------------------------------------------------

int LoadObjectSprite(ObjectRecord& r, SpriteRecord& work) {
    const ObjectImage* image = objectImage(r);
    if (!image) return -1;
    // The caller gets its own copy, which stays valid when the kept image is later dropped.
    work = image->sprite;
    return image->made;
}

void FitBounds(ObjectRecord& r, int size, int width, int height, bool preview) {
    if (size >= 10 && size <= 999) {
        // The object grows or shrinks around its centre: with the centre at column 100 and a width
        // of 31, left is 85 and right 116. A size outside 10 to 999 leaves the bounds as they are.
        const Point c = CentreOf(r.bounds);
        r.bounds.left = static_cast<int16_t>(c.h - width / 2);
        r.bounds.top = static_cast<int16_t>(c.v - height / 2);
        r.bounds.right = static_cast<int16_t>(r.bounds.left + width);
        r.bounds.bottom = static_cast<int16_t>(r.bounds.top + height);
    }
    if (!preview) {
        Rect area = ObjectArea();
        // The area is made smaller by up to 9 pixels on each side, less for a smaller object.
        // Bounds that meet this inner area leave a strip on the page that can still be clicked.
        InsetRect(area, std::min(width, kPageInset), std::min(height, kPageInset));
        Rect meet;
        // A step a pixel each way until they meet (at most across the plane).
        for (int guard = 0; guard < 70000 && !SectRect(r.bounds, area, meet); ++guard) {
            if (r.bounds.left < area.left)
                OffsetRect(r.bounds, 1, 0);
            else if (r.bounds.right > area.right)
                OffsetRect(r.bounds, -1, 0);
            if (r.bounds.top < area.top)
                OffsetRect(r.bounds, 0, 1);
            else if (r.bounds.bottom > area.bottom)
                OffsetRect(r.bounds, 0, -1);
        }
    }
    r.size = static_cast<int16_t>(size);
}

void DrawObject(ObjectRecord& r, bool preview) {
    const ObjectImage* image = objectImage(r);
    if (!image) {
        // Only a record that names a real sprite brings the message; an empty one is passed over
        // silently.
        if (validObject(r)) AskStoryAlert(kDrawMemoryMessage, false);
        return;
    }
    const SpriteRecord& work = image->sprite;
    FitBounds(r, r.size, work.width, work.height, preview);
    const Rect g = onScreen(r.bounds);
    DrawSpans(image->spans, kToBufferB, g.left, g.top, r.flipped != 0);
    MarkDirtyRect(g.left, g.top, work.width, work.height);
}

void DrawObjectIn(ObjectRecord& r, uint8_t* target, const Rect& page) {
    const ObjectImage* image = objectImage(r);
    if (!image) return;
    const SpriteRecord& work = image->sprite;
    FitBounds(r, r.size, work.width, work.height, false);
    // Unlike DrawObject this draws at local coordinates, without the shift of 14 rows, and marks
    // nothing dirty, as the target is the caller's own memory.
    DrawSpansIn(image->spans, target, page, r.bounds.left, r.bounds.top, r.flipped != 0);
}

void DrawObjects(ObjectList& list) {
    const Rect clip = ClipRectangle();
    std::vector<ObjectRecord> records = GetObjects(list);
    for (size_t i = 0; i < records.size(); ++i) {
        ObjectRecord& r = records[i];
        if (r.entry < 0) continue;
        Rect meet;
        // Objects that do not touch the clip are skipped, so redrawing a small area draws few
        // sprites.
        if (!SectRect(onScreen(r.bounds), clip, meet)) continue;
        const ObjectRecord drawn = r;
        DrawObject(r);
        // Drawing fits the bounds (and a size that memory cannot have).
        if (!(r == drawn)) SetObject(list, static_cast<int>(i), r);
    }
    // The marks come after all the objects, so that an object further in front does not cover
    // them.
    for (const ObjectRecord& r : records)
        if (r.selected) invertMarks(r);
}

void DrawSelectionMarks(const ObjectRecord& r) { invertMarks(r); }

void RedrawArea(const Rect& area) {
    const KeepClip keep;
    ClipRectangle() = onScreen(area);
    DrawPageContents();
}

// --- selection ----------------------------------------------------------------------------

void SelectObject(int index) {
    ObjectList& list = Story().pageObjects;
    ObjectRecord r = GetObject(list, index);
    // An object already selected must be left alone: a second inversion would remove its marks
    // while the record still says selected.
    if (index < 0 || index >= list.count || r.selected) return;
    r.selected = 1;
    SetObject(list, index, r);
    invertMarks(r);
}

void DeselectObject(int index) {
    ObjectList& list = Story().pageObjects;
    ObjectRecord r = GetObject(list, index);
    if (index < 0 || index >= list.count || !r.selected) return;
    r.selected = 0;
    SetObject(list, index, r);
    invertMarks(r);
}

void SelectAllObjects() {
    for (int i = 0; i < Story().pageObjects.count; ++i) SelectObject(i);
}

void DeselectAllObjects() {
    for (int i = 0; i < Story().pageObjects.count; ++i) DeselectObject(i);
}

int SelectionKind() {
    // Selected objects win over selected text: 1 for objects, 2 for text, 0 for neither. A caret
    // without a range counts as no selection.
    if (CountSelected(Story().pageObjects) > 0) return 1;
    const TextRecord* t = ActiveText();
    return t && t->selStart != t->selEnd ? 2 : 0;
}

int CountSelected(const ObjectList& list) {
    int n = 0;
    for (int i = 0; i < list.count; ++i) n += GetObject(list, i).selected ? 1 : 0;
    return n;
}

Rect SelectionArea(const ObjectList& list) {
    Rect area{};
    bool any = false;
    for (int i = 0; i < list.count; ++i) {
        const ObjectRecord r = GetObject(list, i);
        if (!r.selected) continue;
        Rect b = r.bounds;
        // The 3 extra pixels take in the selection marks and must match the inset in invertMarks,
        // or redrawing this area would leave parts of marks behind.
        InsetRect(b, -3, -3);
        if (any)
            UnionRect(area, b, area);
        else
            area = b;
        any = true;
    }
    Rect out{};
    if (any) SectRect(area, ObjectArea(), out);
    return out;
}

bool CanDrawAtSize(const ObjectRecord& r, int size) {
    // Sizes up to 100 are taken as possible without a try. Larger ones are tested by scaling a
    // scratch copy under the limit that objectImage uses; a record without a sprite passes, having
    // nothing to scale.
    if (size <= 100) return true;
    SpriteRecord work;
    if (!readSprite(r, work)) return true;
    return ScaleSprite(work, size, kScaleLimit);
}

bool CheckObjectSizes(ObjectList& list) {
    for (int i = 0; i < list.count; ++i) {
        const ObjectRecord r = GetObject(list, i);
        if (!CanDrawAtSize(r, r.size)) return false;
    }
    return true;
}

// --- placing and dragging ----------------------------------------------------------------------

void PlaceObject(Point p, bool shift) {
    StoryState& s = Story();
    ClearUndo();
    if (ActiveText()) {
        DeactivateText();
        if (s.editMode == kTitleMode) DrawPageContents();
    }
    if (s.pageObjects.count == 0) return;
    const int i = ObjectAtPoint(p);
    if (i >= 0) {
        const ObjectRecord r = GetObject(s.pageObjects, i);
        if (!app().musicOff && !app().quiet && r.sound > 0) PlayEffect(r.sound);
        // On a selected object a plain press drags the whole selection and shift takes the object
        // out of it. On an unselected one a plain press makes it the only selection and shift adds
        // it.
        if (r.selected) {
            SetCursor(2);
            RefreshScreen();
            if (shift)
                DeselectObject(i);
            else
                DragSelection(p);
        } else {
            Click();
            if (!shift) DeselectAllObjects();
            SelectObject(i);
        }
    } else {
        if (!shift) DeselectAllObjects();
        Rect band;
        RubberBand(p, band);
        if (!EmptyRect(band)) {
            bool inside = false;
            for (int k = 0; k < s.pageObjects.count; ++k) {
                const ObjectRecord r = GetObject(s.pageObjects, k);
                // Only objects wholly inside the band are selected; with shift they join those
                // selected before.
                if (!RectInRect(r.bounds, band)) continue;
                inside = true;
                if (!r.selected) SelectObject(k);
            }
            if (inside) s.storyModified = true;
        }
    }
    SetCursor(0);
    RefreshScreen();
}

void DragSelection(Point p) {
    StoryState& s = Story();
    const int cursor = GetCursor();
    const KeepClip keep;
    SetCursor(2);
    RecordUndo(kUndoMove);
    // The undo copy must be made while the selected objects are still in the list, before they
    // move to `group`.
    SaveObjectsForUndo();
    const int n = CountSelected(s.pageObjects);
    if (n == 0) {
        SetCursor(cursor);
        return;
    }
    // Old positions in rising order. With objects 1 and 3 of five taken out, inserting them again
    // at 1 and then at 3 gives each its former place.
    std::vector<int> places;
    for (int i = 0; i < s.pageObjects.count; ++i)
        if (GetObject(s.pageObjects, i).selected) places.push_back(i);
    const bool toFront = Prefs().objectToFront != 0;
    const Rect area = ObjectArea(), screenArea = onScreen(area);
    ObjectList group;
    InitObjectList(group, n);
    {
        const KeepClip inner;
        // The clip is taken before the move, because afterwards the list has no selected object to
        // measure. Buffer B then shows the page without the dragged objects, ready to be refreshed
        // between steps.
        ClipRectangle() = onScreen(SelectionArea(s.pageObjects));
        MoveSelectedObjects(s.pageObjects, group);
        DrawPageContents();
    }
    Rect box = GetObject(group, 0).bounds;
    // The nearest right and bottom edges and the furthest left and top ones belong to the members
    // that would leave the page first; they set the limits for a group.
    int smallestRight = box.right, smallestBottom = box.bottom, largestLeft = box.left, largestTop = box.top;
    for (int i = 0; i < group.count; ++i) {
        const Rect b = GetObject(group, i).bounds;
        box.left = std::min(box.left, b.left);
        box.top = std::min(box.top, b.top);
        smallestRight = std::min<int>(smallestRight, b.right);
        smallestBottom = std::min<int>(smallestBottom, b.bottom);
        largestLeft = std::max<int>(largestLeft, b.left);
        largestTop = std::max<int>(largestTop, b.top);
    }
    if (n == 1) {
        const Rect b = GetObject(group, 0).bounds;
        const int w = b.right - b.left, h = b.bottom - b.top, e = std::min(w, kPageInset), e2 = std::min(h, kPageInset);
        pointerLimits(2 * (screenArea.left - w + e), 639 - 2 * e, screenArea.top - h + e2, screenArea.bottom - e2);
    } else {
        const int gl = box.left, gt = box.top;
        // Each member keeps 9 pixels on the page. With area.left 0, the group's left at 50 and the
        // nearest right edge at 80, the corner may go to column -21, where that edge stands at 9.
        pointerLimits(2 * (area.left - (smallestRight - gl) + kPageInset), 2 * (gl + (area.right - largestLeft) - kPageInset),
                      area.top - (smallestBottom - gt) + kPageInset + 14, gt + (area.bottom - largestTop) - kPageInset + 14);
    }
    ClipRectangle() = screenArea;
    Point corner{box.top, box.left};
    SetLocalMouse(corner);
    // The position is read back because the limits may have changed it; movement is measured from
    // the place the pointer really has.
    corner = LocalMouse();
    // During the drag the pointer stands at the group's corner. This offset, 10 columns for a
    // press at 70 and a corner at 60, later returns it to the same spot on the object.
    const Point offset{static_cast<int16_t>(p.v - corner.v), static_cast<int16_t>(p.h - corner.h)};
    const auto drawGroup = [&] {
        for (int i = 0; i < group.count; ++i) {
            ObjectRecord r = GetObject(group, i);
            drawDragged(r);
        }
    };
    drawGroup();
    Point last = corner;
    while (!DragStep()) {
        const Point now = LocalMouse();
        if (EqualPt(now, last)) continue;
        for (int i = 0; i < group.count; ++i) {
            ObjectRecord r = GetObject(group, i);
            OffsetRect(r.bounds, now.h - last.h, now.v - last.v);
            SetObject(group, i, r);
        }
        last = now;
        // Refreshing first removes the images of the last step; the group is then drawn at its new
        // place.
        RefreshScreen();
        drawGroup();
    }
    // The pointer may have moved between the last step and the release, so the remaining distance
    // is added once more.
    const Point now = LocalMouse();
    for (int i = 0; i < group.count; ++i) {
        ObjectRecord r = GetObject(group, i);
        OffsetRect(r.bounds, now.h - last.h, now.v - last.v);
        SetObject(group, i, r);
    }
    if (toFront) {
        AppendAllSelected(group, s.pageObjects);
    } else {
        for (int i = 0; i < group.count; ++i) InsertObject(s.pageObjects, GetObject(group, i), places[static_cast<size_t>(i)]);
    }
    FreeObjectList(group);
    // The full pointer range must be back before the pointer is set below, as its target may lie
    // outside the drag's limits.
    SetMouseHRange(0, 639);
    SetMouseVRange(0, 199);
    ClipRectangle() = keep.saved;
    RedrawArea(SelectionArea(s.pageObjects));
    SetLocalMouse(Point{static_cast<int16_t>(now.v + offset.v), static_cast<int16_t>(now.h + offset.h)});
    // PlaceObject has already set cursor 2 when it calls this, so that one is not brought back.
    SetCursor(cursor == 2 ? 0 : cursor);
    RefreshScreen();
}

void DropNewObject(Point p) {
    StoryState& s = Story();
    const Layout& l = ScreenLayout();
    PickerState& picker = Picker();
    ObjectRecord o = picker.preview;
    if (o.entry < 0) return;
    const KeepClip keep;
    SetCursor(2);
    // The list is saved before anything changes, but the undo is recorded only when the object
    // lands on the page; a drop elsewhere clears it.
    SaveObjectsForUndo();
    DeselectAllObjects();
    const int w = o.bounds.right - o.bounds.left, h = o.bounds.bottom - o.bounds.top;
    const Point offset{static_cast<int16_t>(p.v - o.bounds.top), static_cast<int16_t>(p.h - o.bounds.left)};
    const Rect area = ObjectArea(), screenArea = onScreen(area);
    const auto confine = [&](Point at) {
        const Rect screen{0, 0, 200, 320};
        if (PtInRect(at, l.previewRect)) {
            // Over the preview the whole object must stay on the screen, and it is drawn without
            // regard to the page's edges.
            pointerLimits(2 * l.previewRect.left, 639 - 2 * w, 14, 199 - h);
            ClipRectangle() = screen;
        } else {
            const int e = std::min(w, kPageInset), e2 = std::min(h, kPageInset);
            // To the right of the preview's left edge the object may go down to the last row, so
            // the clip is opened there as well.
            const bool right = at.h > l.previewRect.left;
            pointerLimits(2 * (screenArea.left - w + e), 639 - 2 * e, screenArea.top - h + e2, right ? 199 : screenArea.bottom - e2);
            ClipRectangle() = screenArea;
            if (right) ClipRectangle().bottom = 200;
        }
    };
    confine(Point{o.bounds.top, o.bounds.left});
    SetLocalMouse(Point{o.bounds.top, o.bounds.left});
    Point last = LocalMouse();
    moveTo(o, last);
    drawDragged(o);
    while (!DragStep()) {
        const Point now = LocalMouse();
        if (EqualPt(now, last)) continue;
        last = now;
        moveTo(o, now);
        // Limits and clip depend on where the object is, so they are set again after every
        // movement and before it is drawn.
        confine(now);
        RefreshScreen();
        drawDragged(o);
    }
    moveTo(o, LocalMouse());
    SetMouseHRange(0, 639);
    SetMouseVRange(0, 199);
    ClipRectangle() = keep.saved;
    Rect meet;
    if (SectRect(o.bounds, area, meet)) {
        if (Prefs().dropResetsSize) {
            // The object keeps its centre at its full size.
            SpriteRecord natural;
            o.size = 100;
            if (readSprite(o, natural)) FitBounds(o, 100, natural.width, natural.height, false);
        }
        RecordUndo(kUndoNewObject);
        if (!AppendObject(s.pageObjects, o)) {
            AskStoryAlert(kNoRoomMessage, false);
            RedrawScreen();
        } else {
            ShowPreview();
            RedrawArea(area);
            // Selecting comes after the redraw, because drawing may refit the bounds that place
            // the marks. The new object is the last in the list.
            SelectObject(s.pageObjects.count - 1);
        }
    } else {
        ClearUndo();
        ShowPreview();
        RefreshScreen();
    }
    const Point end = LocalMouse();
    SetLocalMouse(Point{static_cast<int16_t>(end.v + offset.v), static_cast<int16_t>(end.h + offset.h)});
    SetCursor(0);
    RefreshScreen();
}

// --- commands ------------------------------------------------------------------------------------

namespace {
// Enlarge (+5) or shrink (-5) of every selected object; a size that cannot
// be had is told by name (the word "maximum" or "minimum") and the whole
// screen is then redrawn.
void resizeSelected(int step) {
    ObjectList& list = Story().pageObjects;
    const Rect before = SelectionArea(list);
    bool message = false;
    for (int i = 0; i < list.count; ++i) {
        ObjectRecord r = GetObject(list, i);
        if (!r.selected) continue;
        const int size = r.size + step;
        bool fits = true;
        if (step > 0) {
            // 999 is the largest size a record can take; beyond it there is a beep and the object
            // stays as it was.
            if (size >= 1000) {
                Beep(3);
                continue;
            }
            fits = CanDrawAtSize(r, size);
        } else {
            SpriteRecord natural;
            if (!readSprite(r, natural)) continue;
            // Neither side may fall below 10 pixels: a sprite 40 wide can go down to 25 percent,
            // which gives 10, but not to 20, which gives 8.
            fits = natural.width * size / 100 >= 10 && natural.height * size / 100 >= 10;
        }
        if (!fits) {
            AskStoryAlert(std::string("You have reached the ") + (step > 0 ? "maximum" : "minimum") + " size for the " +
                              ObjectName(r.set, r.entry) + ".",
                          false);
            message = true;
            continue;
        }
        r.size = static_cast<int16_t>(size);
        SetObject(list, i, r);
    }
    // The loop changes only the sizes; the bounds follow here, before the new area is measured for
    // the redraw.
    refitSelected();
    redrawAfter(before, message);
}
}  // namespace

void EnlargeObjects() { resizeSelected(5); }

void ShrinkObjects() { resizeSelected(-5); }

bool FullSizeObjects() {
    ObjectList& list = Story().pageObjects;
    bool changed = false;
    for (int i = 0; i < list.count; ++i) {
        ObjectRecord r = GetObject(list, i);
        if (!r.selected || r.size == 100) continue;
        r.size = 100;
        SetObject(list, i, r);
        changed = true;
    }
    // When no selected object had another size, nothing is drawn and the caller gets false.
    if (changed) {
        refitSelected();
        DrawPageContents();
    }
    return changed;
}

void FlipObjects() {
    ObjectList& list = Story().pageObjects;
    if (CountSelected(list) == 0) return;
    for (int i = 0; i < list.count; ++i) {
        ObjectRecord r = GetObject(list, i);
        if (!r.selected) continue;
        // Swaps 0 and 1. Mirroring leaves the bounds alone, so redrawing the selection's area is
        // enough.
        r.flipped = static_cast<uint8_t>(1 - r.flipped);
        SetObject(list, i, r);
    }
    RedrawArea(SelectionArea(list));
}

void TintObjects(int value) {
    ObjectList& list = Story().pageObjects;
    const int cursor = GetCursor();
    SetCursor(2);
    for (int i = 0; i < list.count; ++i) {
        ObjectRecord r = GetObject(list, i);
        if (!r.selected) continue;
        SpriteRecord natural;
        if (!readSprite(r, natural)) continue;
        // The second tint is set only when the sprite itself has one and the preference does not
        // ask for region 1; otherwise the colour goes to the first.
        if (Prefs().colourRegion == 1 || natural.tint2 == 0)
            r.tint1 = static_cast<uint8_t>(value);
        else
            r.tint2 = static_cast<uint8_t>(value);
        SetObject(list, i, r);
    }
    RedrawArea(SelectionArea(list));
    SetCursor(cursor);
}

void RestoreObjectColours() {
    ObjectList& list = Story().pageObjects;
    for (int i = 0; i < list.count; ++i) {
        ObjectRecord r = GetObject(list, i);
        if (!r.selected) continue;
        SpriteRecord natural;
        if (!readSprite(r, natural)) continue;
        // The colours come from the sprite in the set file, so they are restored however often the
        // object was tinted.
        r.tint1 = natural.tint1;
        r.tint2 = natural.tint2;
        SetObject(list, i, r);
    }
    RedrawArea(SelectionArea(list));
}

void SetObjectSound(int effect) {
    ObjectList& list = Story().pageObjects;
    for (int i = 0; i < list.count; ++i) {
        ObjectRecord r = GetObject(list, i);
        if (!r.selected) continue;
        // A sound changes nothing on the screen, so nothing is redrawn; PlaceObject plays it when
        // the object is clicked.
        r.sound = static_cast<int16_t>(effect);
        SetObject(list, i, r);
    }
}

void BringToFront() {
    ObjectList& list = Story().pageObjects;
    const int n = CountSelected(list);
    if (n == 0) return;
    ObjectList moved;
    InitObjectList(moved, n);
    MoveSelectedObjects(list, moved);
    // Objects are drawn from index 0 upwards, so the end of the list is the front. The moved ones
    // keep their order among themselves.
    AppendAllSelected(moved, list);
    FreeObjectList(moved);
    RedrawArea(SelectionArea(list));
}

void SendToBack() {
    ObjectList& list = Story().pageObjects;
    const int n = CountSelected(list);
    if (n == 0) return;
    ObjectList moved;
    InitObjectList(moved, n);
    MoveSelectedObjects(list, moved);
    // Inserting at 0, 1, 2 and so on puts the group behind all others without reversing it.
    for (int i = 0; i < moved.count; ++i) InsertObject(list, GetObject(moved, i), i);
    FreeObjectList(moved);
    RedrawArea(SelectionArea(list));
}

void NamesToText() {
    StoryState& s = Story();
    if (s.currentPageHeader.layout != 0 || !s.stripText) return;
    TextRecord& t = *s.stripText;
    // The strip's text must be the active one before it is saved for undo and receives the names.
    if (ActiveText() != &t) ActivateText(t);
    const int cursor = GetCursor();
    SetCursor(2);
    SaveTextForUndo();
    std::string names;
    for (int i = 0; i < s.pageObjects.count; ++i) {
        const ObjectRecord r = GetObject(s.pageObjects, i);
        if (!r.selected) continue;
        names += ObjectName(r.set, r.entry) + " ";
        // `r` is a copy, so taking the object out of the selection here does not disturb the loop.
        // Two objects named Tree and Cat give "Tree Cat ", with a space after each name.
        DeselectObject(i);
    }
    InsertText(reinterpret_cast<const uint8_t*>(names.data()), static_cast<int>(names.size()), t);
    DrawText(t);
    SetCursor(cursor);
    RefreshScreen();
}

}  // namespace story
