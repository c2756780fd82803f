/*
 * Turns mouse presses and keys into editor actions for four modes. A press goes from EditorClick
 * to the current mode's click function, which reads the pointer from LocalMouse, not from the
 * event, finds the region under it and hands over to a tool, a page turn, text or objects. Keys
 * come in through EditorModeKey, and Enter runs the same click function, so a pointer moved by Tab
 * or the arrows can work the buttons too. Tool presses pass through ButtonAtPoint and TrackButton
 * and act only when released inside. Mode, page and reading flag are shared through Story().
 */
#include "story/engine/editmodes.h"

#include "story/engine/appinit.h"
#include "story/engine/display.h"
#include "story/engine/document.h"
#include "story/engine/drawport.h"
#include "story/engine/objects.h"
#include "story/engine/pageview.h"
#include "story/engine/scenery.h"
#include "story/engine/textedit.h"
#include "story/engine/tools.h"
#include "story/engine/undo.h"

namespace story {

namespace {

constexpr uint8_t kButtonFrame = 110;
constexpr uint8_t kBandColour = 108;

enum Keys : uint16_t {
    kBackspace = 8,
    kTab = 9,
    kEnter = 13,
    kEsc = 27,
};

// The key code of an event: the character, or the whole key word for a
// key without one.
uint16_t keyCode(const EventRecord& e) {
    // Only the low byte is kept when it holds a character, so 0x1C0D becomes 13, kEnter. A word
    // such as 0x4800 has a zero low byte and is returned whole, which keeps such keys apart from
    // the characters.
    const uint16_t word = static_cast<uint16_t>(e.message);
    return (word & 0xFF) ? static_cast<uint16_t>(word & 0xFF) : word;
}

bool shiftOf(const EventRecord& e) { return (e.modifiers & kShiftKey) != 0; }

bool isArrow(uint16_t k) { return k == kArrowUp || k == kArrowDown || k == kArrowLeft || k == kArrowRight; }

bool picturePage() { return Story().currentPageHeader.layout == 0; }

Rect pageTextBox() {
    const Layout& l = ScreenLayout();
    return picturePage() ? l.textStripRect : l.fullPageRect;
}

// A click on a page's or a title box's text record.
void clickText(TextRecord& t, Point p, bool shift) {
    if (CountSelected(Story().pageObjects) > 0) DeselectAllObjects();
    // The first click on a record only activates it; tracking a click inside the text needs a
    // record that is already active.
    if (ActiveText() == &t && t.active)
        TrackTextClick(p, shift, t);
    else
        ActivateText(t);
    if (PaletteState() == kToolsColours) DrawSwatch(CurrentTextColour());
}

// Nothing changes unless the press is released inside r. The text is deactivated only if the page
// number did move, so a refused step back from page 0 leaves it active.
void pageTurnButton(const Rect& r, bool next) {
    if (!TrackButton(-1, r, kButtonFrame)) return;
    ClearUndo();
    if (next ? NextPage() : PreviousPage()) DeactivateText();
}

// The pressed look of tool button a, drawn on the screen: true when the
// button has one.
bool pressedSprite(int a, int& sprite) {
    // In page mode buttons 0 to 9 map to sprites 7 to 16, so button 3 gives 10; in title mode only
    // 5 and 6 have one, 15 and 16. The value in sprite counts only when the result is true, since
    // the reading branches fill it in either way.
    const StoryState& s = Story();
    const int state = PaletteState();
    if (s.editMode == kPageMode && state == kToolsNormal) {
        if (s.readingMode) {
            sprite = 16;
            return a == 9;
        }
        if (a < 0 || a > 9) return false;
        if (s.currentPageHeader.layout == 1 && a != 2 && a != 8 && a != 9) return false;
        sprite = 7 + a;
        return true;
    }
    if (s.editMode == kTitleMode && state == kToolsNormal) {
        if (s.readingMode) {
            sprite = 16;
            return a == 6;
        }
        if (a == 5 || a == 6) {
            sprite = 10 + a;
            return true;
        }
        return false;
    }
    return false;
}

// Draws the pressed look; false when the button has none.
bool drawPressed(int number, const Rect& global, uint8_t colour) {
    const StoryState& s = Story();
    // Sprites serve only the normal palette of page and title mode. There a tool button without
    // one draws nothing; it does not fall back to the frame. Number -1 and the other palettes and
    // modes get the frame.
    const bool toolLook = number >= 0 && (s.editMode == kPageMode || s.editMode == kTitleMode) && PaletteState() == kToolsNormal;
    if (toolLook) {
        int sprite = 0;
        if (!pressedSprite(number, sprite)) return false;
        DrawSprite(sprite, kToScreen, global.left, global.top, false);
        MarkDirtyR(global);
        return true;
    }
    FrameRectIn(kToScreen, global, colour);
    // The next refresh brings the normal look back.
    Rect around = global;
    InsetRect(around, -1, -1);
    MarkDirtyR(around);
    return true;
}

Rect firstPageTarget() {
    const bool textOnly = !picturePage() && PaletteState() == kToolsNormal;
    return ToolButtons()[textOnly ? 2 : 0];
}

void moveToCentre(const Rect& r) {
    SetLocalMouse(CentreOf(r));
    RefreshScreen();
}

int buttonUnder(Point p) { return ButtonAtPoint(p); }

int cellAt(const Rect* cells, int count, Point p) {
    for (int i = 0; i < count; ++i)
        if (PtInRect(p, cells[i])) return i;
    return -1;
}

}  // namespace

Point CentreOf(const Rect& r) {
    return Point{static_cast<int16_t>(r.top + (r.bottom - r.top) / 2), static_cast<int16_t>(r.left + (r.right - r.left) / 2)};
}

Point LocalMouse() {
    Point p;
    GetMouse(p);
    // Window row 0 is screen row 14, so screen row 100 becomes 86 and rows above the window come
    // out negative.
    p.v = static_cast<int16_t>(p.v - 14);
    return p;
}

void SetLocalMouse(Point p) {
    p.v = static_cast<int16_t>(p.v + 14);
    SetMouseLoc(p);
}

// --- routing ------------------------------------------------------------------------------

void EditorClick(const EventRecord& e) {
    const bool shift = shiftOf(e);
    switch (Story().editMode) {
    case kPageMode: PageClick(shift); break;
    case kObjectsMode: ObjectsClick(shift); break;
    case kTitleMode: TitleClick(shift); break;
    case kSceneryMode: SceneryClick(shift); break;
    default: break;
    }
}

void EditorModeKey(const EventRecord& e) {
    switch (Story().editMode) {
    case kObjectsMode: ObjectsKey(e); break;
    case kSceneryMode: SceneryKey(e); break;
    default: EditorKey(e); break;
    }
}

// The regions are tested in a fixed order and the first match takes the click, so the text box
// wins over anything it overlaps. In reading mode a click on the text only drops the active text.
void PageClick(bool shift) {
    StoryState& s = Story();
    const Layout& l = ScreenLayout();
    const Point p = LocalMouse();
    if (PtInRect(p, pageTextBox())) {
        if (s.readingMode) {
            ClearUndo();
            DeactivateText();
        } else if (TextRecord* t = PageText()) {
            clickText(*t, p, shift);
        }
    } else if (PtInRect(p, l.toolColumnRect)) {
        const int b = ToolButtonClick(p);
        // Undo is cleared even if the press was released outside, but before the tool runs, so an
        // undo state the tool sets up is not wiped here.
        ClearUndo();
        if (b >= 0) PageTool(b);
    } else if (PtInRect(p, l.prevPageRect)) {
        pageTurnButton(l.prevPageRect, false);
    } else if (PtInRect(p, l.nextPageRect)) {
        pageTurnButton(l.nextPageRect, true);
    } else if (PtInRect(p, l.sceneRect) && picturePage() && !s.readingMode) {
        PlaceObject(p, shift);
    } else {
        ClearUndo();
        DeactivateText();
    }
}

void TitleClick(bool shift) {
    StoryState& s = Story();
    const Layout& l = ScreenLayout();
    const Point p = LocalMouse();
    const TextRecord* active = ActiveText();
    // An object may lie over the active text. Inside that text's frame the object test is skipped,
    // while elsewhere on the page an object wins over the title boxes.
    const bool inActiveFrame = active && PtInRect(p, active->frameRect);
    int box = -1;
    for (int i = 0; i < 3; ++i)
        if (s.titleText[static_cast<size_t>(i)] && PtInRect(p, s.titleText[static_cast<size_t>(i)]->frameRect)) {
            box = i;
            break;
        }
    if (PtInRect(p, l.fullPageRect) && ObjectAtPoint(p) >= 0 && !inActiveFrame) {
        if (!s.readingMode) PlaceObject(p, shift);
    } else if (box >= 0) {
        if (!s.readingMode) clickText(*s.titleText[static_cast<size_t>(box)], p, shift);
    } else if (PtInRect(p, l.toolColumnRect)) {
        const int b = ToolButtonClick(p);
        ClearUndo();
        if (b >= 0) TitleTool(b);
    } else if (PtInRect(p, l.prevPageRect)) {
        // No page comes before the title page, so the button is refused with a beep and is not
        // tracked.
        DeactivateText();
        Beep(3);
    } else if (PtInRect(p, l.nextPageRect)) {
        pageTurnButton(l.nextPageRect, true);
    } else {
        ClearUndo();
        DeselectAllObjects();
        if (ActiveText()) {
            DeactivateText();
            DrawPageContents();
        }
    }
}

void ObjectsClick(bool shift) {
    const Layout& l = ScreenLayout();
    const Point p = LocalMouse();
    if (PtInRect(p, l.toolPaletteRect)) {
        const int b = ToolButtonClick(p);
        ClearUndo();
        if (b >= 0) ObjectsTool(b);
    } else if (PtInRect(p, l.pickerRect)) {
        PickerClick(p);
    } else if (PtInRect(p, l.previewRect)) {
        if (PtInRect(p, Picker().preview.bounds)) DropNewObject(p);
    } else if (PtInRect(p, l.sceneRect) && picturePage()) {
        PlaceObject(p, shift);
    }
}

void SceneryClick(bool shift) {
    const Layout& l = ScreenLayout();
    const Point p = LocalMouse();
    if (PtInRect(p, l.toolPaletteRect)) {
        const int b = ToolButtonClick(p);
        ClearUndo();
        if (b >= 0 && b <= 6) SceneryTool(b);
    } else if (PtInRect(p, l.bottomPanelRect)) {
        SceneryChoice(p);
    } else if (PtInRect(p, l.sceneRect) && picturePage()) {
        PlaceObject(p, shift);
    }
}

// --- keys ------------------------------------------------------------------------------------

void EditorKey(const EventRecord& e) {
    StoryState& s = Story();
    const uint16_t k = keyCode(e);
    const bool shift = shiftOf(e);
    const auto click = [&] {
        if (s.editMode == kTitleMode)
            TitleClick(shift);
        else
            PageClick(shift);
    };
    // An active text has first claim on keys. Esc is held back, and while SelectionKind() is 2
    // also Tab, and Enter with the pointer in the tool column; the rest, arrows and Page Up
    // included, goes to TextKey instead of the cases below.
    if (TextRecord* t = ActiveText()) {
        if (k == kEsc) {
            DeactivateText();
        } else if (SelectionKind() == 2 && k == kTab) {
            NextHotSpot();
        } else if (SelectionKind() == 2 && k == kEnter && PtInRect(LocalMouse(), ScreenLayout().toolColumnRect)) {
            click();
        } else {
            TextKey(static_cast<uint16_t>(e.message), *t, shift);
        }
        RefreshScreen();
        return;
    }
    switch (k) {
    case kBackspace:
    case kKeyDelete:
        if (!s.readingMode) ClearSelection();
        break;
    case kTab: NextHotSpot(); break;
    case kEnter: click(); break;
    case kKeyPageUp:
        if (s.editMode == kTitleMode) {
            DeactivateText();
            Beep(3);
        } else {
            ClearUndo();
            if (PreviousPage()) DeactivateText();
        }
        break;
    case kKeyPageDown:
        ClearUndo();
        NextPage();
        DeactivateText();
        break;
    default:
        if (isArrow(k)) MovePointer(k);
        break;
    }
    RefreshScreen();
}

void ObjectsKey(const EventRecord& e) {
    const uint16_t k = keyCode(e);
    switch (k) {
    case kBackspace:
    case kKeyDelete: ClearSelection(); break;
    case kTab: NextHotSpot(); break;
    case kEnter: ObjectsClick(shiftOf(e)); break;
    case kKeyHome: PickerHomeEnd(false); break;
    case kKeyEnd: PickerHomeEnd(true); break;
    case kKeyPageUp: TurnNamesPage(true); break;
    case kKeyPageDown: TurnNamesPage(false); break;
    default:
        if (isArrow(k))
            MovePointer(k);
        else if ((k >= 'a' && k <= 'z') || (k >= 'A' && k <= 'Z'))
            PickerLetter(k);
        else
            DrawPicker();
        break;
    }
    RefreshScreen();
}

void SceneryKey(const EventRecord& e) {
    const uint16_t k = keyCode(e);
    switch (k) {
    case kBackspace:
    case kKeyDelete: ClearSelection(); break;
    case kTab: NextHotSpot(); break;
    case kEnter: SceneryClick(shiftOf(e)); break;
    default:
        if (isArrow(k)) MovePointer(k);
        break;
    }
    RefreshScreen();
}

// Works in screen coordinates, two units per key. The tests only stop a pointer already at a
// limit; SetMouseLoc cuts back an overshoot, as when row 1 becomes -1 and is set to a minV of 0.
void MovePointer(uint16_t key) {
    Point p;
    GetMouse(p);
    const CursorState& c = Cursor();
    if (key == kArrowUp && p.v > c.minV) p.v = static_cast<int16_t>(p.v - 2);
    if (key == kArrowDown && p.v < c.maxV) p.v = static_cast<int16_t>(p.v + 2);
    if (key == kArrowLeft && p.h > c.minH) p.h = static_cast<int16_t>(p.h - 2);
    if (key == kArrowRight && p.h < c.maxH) p.h = static_cast<int16_t>(p.h + 2);
    SetMouseLoc(p);
}

// --- hot spots and buttons ---------------------------------------------------------------------

int HotSpotCount() {
    // The count also bounds the index into ToolButtons, so the last button is count - 1: 16 with
    // the colour palette, from which Tab leaves the column.
    const int state = PaletteState();
    switch (Story().editMode) {
    case kPageMode: return state == kToolsColours ? 17 : state == kToolsSounds ? 16 : 10;
    case kObjectsMode: return 9;
    case kTitleMode: return state == kToolsColours ? 17 : state == kToolsBorders ? 13 : 7;
    case kSceneryMode: return 12;
    default: return 0;
    }
}

int ButtonAtPoint(Point p) {
    // Scenery mode lays out only its first seven.
    const int n = Story().editMode == kSceneryMode ? 7 : HotSpotCount();
    for (int i = 0; i < n; ++i)
        if (PtInRect(p, ToolButtons()[static_cast<size_t>(i)])) return i;
    return -1;
}

int ToolButtonClick(Point p) {
    const int b = ButtonAtPoint(p);
    if (b < 0) return -1;
    return TrackButton(b, ToolButtons()[static_cast<size_t>(b)], kButtonFrame) ? b : -1;
}

// Follows the pointer while the mouse button is down and decides by where it is at the end. When
// Enter is the cause, no button is down and the loop is skipped: the look shows for the delay and
// the result is true because the pointer still lies on r.
bool TrackButton(int number, const Rect& r, uint8_t colour) {
    Rect g;
    LocalToGlobalR(g, r);
    HideCursor();
    // The refresh has to come before the pressed look is drawn, because a refresh restores the
    // normal look.
    RefreshScreen();
    drawPressed(number, g, colour);
    Delay(3);
    Point last;
    GetMouse(last);
    bool out = false;
    while (MouseButtonDown()) {
        IdlePass();
        Point p;
        GetMouse(p);
        SetMouseLoc(p);
        const bool in = PtInRect(p, g);
        if (in && out) {
            HideCursor();
            RefreshScreen();
            drawPressed(number, g, colour);
            out = false;
        } else if (!in && !EqualPt(p, last)) {
            ShowCursor();
            RefreshScreen();
            out = true;
        }
        last = p;
    }
    ShowCursor();
    RefreshScreen();
    Point p;
    GetMouse(p);
    return PtInRect(p, g);
}

// Tab visits a mode's hot spots in a ring. The next stop depends only on where the pointer is now,
// so nothing is remembered between keys, and a pointer on no known spot starts at the first button
// in use.
void NextHotSpot() {
    const StoryState& s = Story();
    const Layout& l = ScreenLayout();
    const Point p = LocalMouse();
    const auto& buttons = ToolButtons();
    switch (s.editMode) {
    case kPageMode: {
        const int n = HotSpotCount();
        const int b = PtInRect(p, l.toolColumnRect) ? buttonUnder(p) : -1;
        if (b >= 0) {
            // The last button leads to the previous-page button, that one to the next-page button,
            // and from there the final branch returns to the first button in use.
            if (b == n - 1) {
                moveToCentre(l.prevPageRect);
            } else {
                int next = b + 1;
                if (!picturePage() && PaletteState() == kToolsNormal) {
                    // On a text-only page just 2, 8 and 9 are stops: 0 and 1 lead to 2, 2 to 7
                    // lead to 8, and 8 leads to 9.
                    next = b < 2 ? 2 : b < 8 ? 8 : 9;
                }
                moveToCentre(buttons[static_cast<size_t>(next)]);
            }
        } else if (PtInRect(p, l.prevPageRect) || PtInRect(p, l.pageLabelRect)) {
            moveToCentre(l.nextPageRect);
        } else {
            moveToCentre(firstPageTarget());
        }
        break;
    }
    case kTitleMode: {
        const int n = HotSpotCount();
        const int b = PtInRect(p, l.toolColumnRect) ? buttonUnder(p) : -1;
        if (b >= 0)
            moveToCentre(b == n - 1 ? l.nextPageRect : buttons[static_cast<size_t>(b + 1)]);
        else if (PtInRect(p, l.prevPageRect) || PtInRect(p, l.pageLabelRect))
            moveToCentre(l.nextPageRect);
        else
            moveToCentre(buttons[0]);
        break;
    }
    case kObjectsMode: {
        const int b = PtInRect(p, l.toolPaletteRect) ? buttonUnder(p) : -1;
        const int cell = PtInRect(p, l.pickerRect) ? cellAt(l.pickerButtonRects.data(), 12, p) : -1;
        // Button 8 leads to picker cell 0. Cell 9 jumps to 11, so Tab does not stop at 10, and 11
        // leads to the preview, from which the last branch starts over at button 0.
        if (b >= 0)
            moveToCentre(b == 8 ? l.pickerButtonRects[0] : buttons[static_cast<size_t>(b + 1)]);
        else if (cell >= 0)
            moveToCentre(cell == 11  ? Picker().preview.bounds
                         : cell == 9 ? l.pickerButtonRects[11]
                                     : l.pickerButtonRects[static_cast<size_t>(cell + 1)]);
        else
            moveToCentre(buttons[0]);
        break;
    }
    case kSceneryMode: {
        const int b = PtInRect(p, l.toolPaletteRect) ? buttonUnder(p) : -1;
        const int cell = PtInRect(p, l.bottomPanelRect) ? cellAt(l.sceneryButtonRects.data(), 12, p) : -1;
        if (b >= 0 && b < 7)
            moveToCentre(b == 6 ? l.sceneryButtonRects[0] : buttons[static_cast<size_t>(b + 1)]);
        else if (cell >= 0)
            moveToCentre(cell == 11 ? buttons[0] : l.sceneryButtonRects[static_cast<size_t>(cell + 1)]);
        else
            moveToCentre(buttons[0]);
        break;
    }
    default: break;
    }
}

// --- drags, bands, the pointer ----------------------------------------------------------------------

bool DragStep() {
    EventRecord e;
    if (!PollEvent(0xFFFF, e)) {
        IdlePass();
        return false;
    }
    if (e.type == kMouseUp) return true;
    if (e.type == kKeyDown || e.type == kAutoKey) {
        const uint16_t k = keyCode(e);
        // Enter ends a drag as a release does, and the arrows steer it, so a drag can be finished
        // without a mouse.
        if (k == kEnter) return true;
        if (isArrow(k)) MovePointer(k);
    }
    return false;
}

// Works in screen coordinates until the end. Taking the smaller and larger of each coordinate lets
// the drag go any way: a start at local row 50, column 100 and a pointer at screen row 40, column
// 80 give screen rows 40 to 64 and columns 80 to 100, returned as rows 26 to 50.
void RubberBand(Point start, Rect& band) {
    const Layout& l = ScreenLayout();
    Point s = start;
    s.v = static_cast<int16_t>(s.v + 14);
    Rect drawn{s.v, s.h, s.v, s.h};
    // SetMouseHRange takes driver units, two for each column, so the scene's columns are doubled;
    // rows only need shifting to the screen.
    SetMouseHRange(2 * l.sceneRect.left, 2 * l.sceneRect.right);
    SetMouseVRange(l.sceneRect.top + 14, l.sceneRect.bottom + 15);
    while (!DragStep()) {
        Point p;
        GetMouse(p);
        Rect r;
        SetRect(r, std::min(s.h, p.h), std::min(s.v, p.v), std::max(s.h, p.h), std::max(s.v, p.v));
        if (r == drawn) continue;
        // The refresh takes away the previous band, which was marked dirty when drawn, so it must
        // come before the new one.
        RefreshScreen();
        FrameRectIn(kToScreen, r, kBandColour);
        MarkDirtyR(r);
        drawn = r;
    }
    SetMouseHRange(0, 639);
    SetMouseVRange(0, 199);
    band = drawn;
    OffsetRect(band, 0, -14);
    RefreshScreen();
}

void PointerShape(const TextRecord* r) {
    // Cursor 2 is not replaced here; whoever set it has to change it back.
    if (GetCursor() == 2) return;
    const Point p = LocalMouse();
    int shape = 0;
    if (r && r->active && PtInRect(p, r->textRect)) shape = 1;
    if (GetCursor() != shape) SetCursor(shape);
}

bool PreviousPage() {
    StoryState& s = Story();
    if (s.currentPage > 0) {
        --s.currentPage;
        return true;
    }
    Beep(3);
    return false;
}

bool NextPage() {
    ++Story().currentPage;
    return true;
}

}  // namespace story
