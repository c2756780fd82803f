/*
 * Keeps one level of undo by exchange and carries out the Edit menu. An action calls RecordUndo
 * and then SaveTextForUndo or SaveObjectsForUndo before it changes anything, which leaves the
 * earlier state in the shared undo record or in the story's undoObjects list. UndoRedo trades that
 * state with the live one, so a first call undoes and the next one redoes. Border, scenery and
 * music trade fields of the record instead, and a flip is simply run again.
 */
#include "story/engine/undo.h"

#include <algorithm>

#include "story/engine/display.h"
#include "story/engine/editmodes.h"
#include "story/engine/events.h"
#include "story/engine/menubar.h"
#include "story/engine/objects.h"
#include "story/engine/pageview.h"
#include "story/engine/scenery.h"
#include "story/engine/textedit.h"
#include "story/engine/tools.h"

namespace story {

namespace {

// The first four kinds can apply to text or to objects, so their class depends on whether a text
// box is active at the moment of recording.
int classOf(int kind, bool textActive) {
    switch (kind) {
    case kUndoClear:
    case kUndoCut:
    case kUndoPaste:
    case kUndoColour: return textActive ? kUndoText : kUndoObjects;
    case kUndoSound:
    case kUndoNewObject:
    case kUndoMove:
    case kUndoOrder:
    case kUndoSize: return kUndoObjects;
    case kUndoFont:
    case kUndoTyping:
    case kUndoNames: return kUndoText;
    default: return kUndoOther;
    }
}

// Saves the update rectangle and puts it back when it goes.
struct KeepClip {
    Rect saved = ClipRectangle();
    ~KeepClip() { ClipRectangle() = saved; }
};

// Trades the live text, its styles and the caret with the snapshot. The live arrays are copied out
// first because the assignments below overwrite them.
void exchangeText() {
    UndoRecord& u = Undo();
    TextRecord* r = ActiveText();
    if (!r) return;
    // The snapshot keeps no length: its text ends at the first zero byte. The copies into it leave
    // the last byte zero, so it holds at most 2269 characters.
    const int n = static_cast<int>(std::find(u.text.begin(), u.text.end(), uint8_t{0}) - u.text.begin());
    std::vector<uint8_t> oldText(r->text.begin(), r->text.end()), oldStyles(r->styles.begin(), r->styles.end());
    // Gives one style per character, 12 where a character had none, so that copying `keep` styles
    // below cannot run past the end.
    oldStyles.resize(oldText.size(), static_cast<uint8_t>(12));
    const int oldCaret = r->selStart;
    r->text.assign(u.text.begin(), u.text.begin() + n);
    r->styles.assign(u.styles.begin(), u.styles.begin() + n);
    u.text.fill(0);
    u.styles.fill(0);
    const size_t keep = std::min(oldText.size(), u.text.size() - 1);
    std::copy_n(oldText.begin(), keep, u.text.begin());
    std::copy_n(oldStyles.begin(), keep, u.styles.begin());
    // The saved caret is held within the text just put back, and the selection collapses to that
    // point.
    r->selStart = r->selEnd = static_cast<int16_t>(std::min(u.caret, r->length()));
    u.caret = oldCaret;
    DrawText(*r);
    RefreshScreen();
}

// Both lists are read out before either is cleared, because each is the source of the other. With
// 5 objects on the page and 4 saved, the exchange leaves 4 on the page and 5 saved, and the next
// one brings the 5 back.
void exchangeObjects() {
    StoryState& s = Story();
    Rect area = SelectionArea(s.pageObjects);
    std::vector<ObjectRecord> page, saved;
    for (int i = 0; i < s.pageObjects.count; ++i) page.push_back(GetObject(s.pageObjects, i));
    for (int i = 0; i < s.undoObjects.count; ++i) saved.push_back(GetObject(s.undoObjects, i));
    ClearObjectList(s.pageObjects, kListCapacity);
    ClearObjectList(s.undoObjects, kListCapacity);
    for (const ObjectRecord& r : saved) AppendObject(s.pageObjects, r);
    for (const ObjectRecord& r : page) AppendObject(s.undoObjects, r);
    // Measured again after the trade, so that the redraw covers both where the selected objects
    // were and where they are now.
    const Rect after = SelectionArea(s.pageObjects);
    if (EmptyRect(area))
        area = after;
    else if (!EmptyRect(after))
        UnionRect(area, after, area);
    // Objects that were not selected move too: the whole page is redrawn
    // when the selections cannot tell where.
    if (EmptyRect(area)) area = ObjectArea();
    RedrawArea(area);
}

}  // namespace

UndoRecord& Undo() {
    static UndoRecord u;
    return u;
}

// Settles the class from the text box active now, so it has to run before the action changes that.
// It takes no snapshot itself.
void RecordUndo(int kind) {
    UndoRecord& u = Undo();
    u.kind = kind;
    u.undone = 0;
    u.klass = classOf(kind, ActiveText() != nullptr);
    Story().storyModified = true;
}

// The snapshots keep their bytes; a kind of 0 is what makes UndoRedo and UndoHoldsText ignore
// them.
void ClearUndo() {
    Undo().kind = 0;
    Undo().undone = 0;
    Undo().klass = 0;
}

void SaveTextForUndo() {
    UndoRecord& u = Undo();
    const TextRecord* r = ActiveText();
    if (!r) return;
    u.text.fill(0);
    u.styles.fill(0);
    const size_t n = std::min(r->text.size(), u.text.size() - 1);
    std::copy_n(r->text.begin(), n, u.text.begin());
    for (size_t i = 0; i < n; ++i) u.styles[i] = i < r->styles.size() ? r->styles[i] : uint8_t{12};
    u.caret = r->selStart;
}

void SaveObjectsForUndo() {
    StoryState& s = Story();
    ClearObjectList(s.undoObjects, kListCapacity);
    CopyObjectList(s.pageObjects, s.undoObjects);
}

int UndoClass() { return Undo().kind == 0 ? kUndoOther : Undo().klass; }

bool UndoHoldsText() { return Undo().kind != 0 && Undo().klass == kUndoText; }

void UndoRedo() {
    UndoRecord& u = Undo();
    if (u.kind == 0) return;
    const KeepClip keep;
    StoryState& s = Story();
    switch (UndoClass()) {
    case kUndoText: exchangeText(); break;
    case kUndoObjects: exchangeObjects(); break;
    default:
        switch (u.kind) {
        case kUndoBorder:
            std::swap(s.header.titleBorder, u.oldBorder);
            if (PaletteState() == kToolsBorders) DrawSwatch(s.header.titleBorder);
            DrawPageContents();
            break;
        // No saved state is used: undo and redo both flip, which relies on a second flip reversing
        // the first.
        case kUndoFlip: FlipObjects(); break;
        case kUndoScenery: {
            PageHeader& h = s.currentPageHeader;
            PageHeader old = u.oldScenery;
            u.oldScenery = h;
            u.oldScenery.layout = h.layout;
            // The layout is left out of the exchange, so undoing a scenery change keeps the page's
            // present layout.
            old.layout = h.layout;
            h = old;
            if (s.editMode == kSceneryMode) DrawSceneryButtons();
            DrawPageContents();
            break;
        }
        case kUndoMusic:
            std::swap(s.header.titleMusic, u.oldTitleMusic);
            std::swap(s.header.endingMusic, u.oldEndingMusic);
            break;
        default: break;
        }
        break;
    }
    u.undone = 1 - u.undone;
    s.storyModified = true;
}

void EditMenuState() {
    const StoryState& s = Story();
    if (!s.storyOpen || s.readingMode) {
        DisableItem(kEditMenu, 0);
        return;
    }
    EnableItem(kEditMenu, 0);
    const auto set = [](int item, bool on) {
        if (on)
            EnableItem(kEditMenu, item);
        else
            DisableItem(kEditMenu, item);
    };
    set(1, Undo().kind != 0);
    const bool selected = SelectionKind() != 0;
    for (int i : {3, 4, 6}) set(i, selected);
    // The same test as in EditCommand: objects can be pasted on the title page or on a page of
    // layout 0. The two must agree, or the menu would offer a command that does nothing.
    const bool objectsPage = s.editMode == kTitleMode || s.currentPageHeader.layout == 0;
    if (ActiveText())
        set(5, TextClipboard() != nullptr);
    else
        set(5, s.objectClipboard.count > 0 && objectsPage);
    set(8, (ActiveText() && ActiveText()->length() > 0) || s.pageObjects.count > 0);
}

void ClearSelection() {
    const KeepClip keep;
    StoryState& s = Story();
    switch (SelectionKind()) {
    case 2: {
        TextRecord* r = ActiveText();
        RecordUndo(kUndoClear);
        SaveTextForUndo();
        DeleteSelection(*r);
        DrawText(*r);
        RefreshScreen();
        break;
    }
    case 1: {
        const int cursor = GetCursor();
        SetCursor(2);
        RecordUndo(kUndoClear);
        SaveObjectsForUndo();
        // Taken before the removal, while the selected objects are still in the list to be
        // measured.
        const Rect area = SelectionArea(s.pageObjects);
        RemoveSelectedObjects(s.pageObjects);
        RedrawArea(area);
        SetCursor(cursor);
        break;
    }
    default: Beep(3); break;
    }
}

void EditCommand(int item) {
    StoryState& s = Story();
    TextRecord* text = ActiveText();
    const bool objectsPage = s.editMode == kTitleMode || s.currentPageHeader.layout == 0;
    switch (item) {
    case 1: UndoRedo(); break;
    case 3:
        // Tested before RecordUndo, so that a cut with nothing selected does not replace the
        // action on record.
        if (SelectionKind() == 0) break;
        RecordUndo(kUndoCut);
        if (text) {
            SaveTextForUndo();
            CutText(*text);
        } else {
            SaveObjectsForUndo();
            const Rect area = SelectionArea(s.pageObjects);
            MoveSelectedObjects(s.pageObjects, s.objectClipboard);
            RedrawArea(area);
        }
        break;
    case 4:
        if (SelectionKind() == 0) break;
        if (text)
            CopyText(*text);
        else
            CopySelectedObjects(s.pageObjects, s.objectClipboard);
        break;
    case 5:
        if (text) {
            RecordUndo(kUndoPaste);
            SaveTextForUndo();
            PasteText(*text);
        } else if (objectsPage) {
            RecordUndo(kUndoPaste);
            // Saved before the deselecting and appending, so the snapshot is the list as it stood
            // before the paste.
            SaveObjectsForUndo();
            DeselectAllObjects();
            AppendAllSelected(s.objectClipboard, s.pageObjects);
            DrawPageContents();
        }
        break;
    case 6:
        if (SelectionKind() != 0) ClearSelection();
        break;
    case 8:
        if (text)
            SelectAllText(*text);
        else if (objectsPage)
            SelectAllObjects();
        break;
    default: break;
    }
    RefreshScreen();
}

}  // namespace story
