/*
 * Builds dialogs from the dialog file, runs them until an item answers, and shows alerts.
 * NewDialog makes its port current and draws everything; RunModalDialog then feeds events to
 * DialogEvent until one gives a number other than 0, and DisposeDialog makes the page window's
 * port current again. The mouse pointer doubles as the keyboard focus: Tab and the arrow keys move
 * it, and Enter acts on what lies under it. The current port and the current dialog id are shared
 * by all dialogs, so a nested alert changes both.
 */
#include "story/engine/dialogs.h"

#include <algorithm>

#include "platform/dos/files.h"
#include "story/engine/app.h"
#include "story/engine/dialogitems.h"
#include "story/engine/display.h"
#include "story/engine/editorlink.h"
#include "story/engine/pageview.h"
#include "story/engine/undo.h"
#include "story/engine/fileutil.h"
#include "story/engine/storyfile.h"
#include "story/engine/textedit.h"

namespace story {

namespace {

constexpr uint16_t kAlert = 141;
constexpr uint16_t kDiskErrorBox = 140;

std::string& lastAlert() {
    static std::string s;
    return s;
}

bool pageNumberDialog(uint16_t id) { return id >= 132 && id <= 134; }

// The name field of the save chooser keeps a valid file name: a character
// that would make it invalid beeps (the field may be empty while typed).
bool keepsFileName(const TextRecord& e, int key) {
    // Control codes and extended keys add no character to the name, so they pass unchecked.
    if (key < 32 || key > 255) return true;
    const std::string name = EditTextString(e);
    // The selection may run backwards, hence the min and max. The name is tested as it would be
    // after the key: "STORY" with 1 to 3 selected and "X" typed gives "SXRY".
    const size_t from = static_cast<size_t>(std::clamp<int>(std::min(e.selStart, e.selEnd), 0, static_cast<int>(name.size())));
    const size_t to = static_cast<size_t>(std::clamp<int>(std::max(e.selStart, e.selEnd), 0, static_cast<int>(name.size())));
    return IsValidFileName(name.substr(0, from) + static_cast<char>(key) + name.substr(to));
}

void movePointerTo(const DialogItem& item) {
    Point p{static_cast<int16_t>(item.rect.top + 5), static_cast<int16_t>(item.rect.left + 5)};
    LocalToGlobal(p);
    SetMouseLoc(p);
}

// The I-beam over the edit field, the arrow elsewhere.
void setPointerShape(DialogRecord& d) {
    Point p;
    GetMouse(p);
    GlobalToLocal(p);
    SetCursor(d.edit && PtInRect(p, d.edit->frameRect) ? 1 : 0);
}

void drawFrame(DialogRecord& d) {
    Rect r = d.window.port.portRect;
    EraseRect(r);
    FrameRect(r);
    // The insets add up, so the frames lie 0, 2 and 3 pixels inside the edge.
    InsetRect(r, 2, 2);
    FrameRect(r);
    InsetRect(r, 1, 1);
    FrameRect(r);
    Rect g;
    LocalToGlobalR(g, d.window.port.portRect);
    MarkDirtyR(g);
}

bool insidePort(Point local, const DialogRecord& d) { return PtInRect(local, d.window.port.portRect); }

int dialogKey(const EventRecord& e, DialogRecord& d) {
    int key = e.message & 0xFF;
    // An extended key has a low byte of 0 and is told by its whole word: the message 0x4800 stays
    // 0x4800, while a plain key is cut to its low byte.
    if (key == 0) key = e.message & 0xFFFF;
    // The edit field is a record of the story's text engine. The mark is put back at the end, so
    // typing in a dialog does not count as a change to the story.
    const bool modified = StoryModified();
    int answer = 0;
    Point pointer;
    GetMouse(pointer);
    if (key == 9) {
        // Tab moves the pointer itself, and UpdateHighlight then follows it as it would follow the
        // mouse.
        DialogItem* next = NextItem(ItemUnderPointer(d), d);
        if (next) movePointerTo(*next);
        UpdateHighlight(d);
        RefreshScreen();
    } else if (key == 13) {
        DialogItem* item = GetDialogItem(d, ItemUnderPointer(d));
        if (item) {
            Point local = pointer;
            GlobalToLocal(local);
            if (item->kind == kButtonItem) {
                DrawPressedButton(*item, d);
                RefreshScreen();
                Delay(3);
                DrawItem(*item, d);
                RefreshScreen();
            } else {
                TrackItem(*item, local, d, false);
            }
            // Enter answers with the item's number whatever TrackItem returned. With the pointer
            // on no usable item this is the default item.
            answer = item->number;
        }
    } else if (key == 0x4800 || key == 0x4B00 || key == 0x4D00 || key == 0x5000) {
        // The arrow keys push the pointer by 2 pixels. They are taken before the edit field is
        // asked, so they do not move its caret.
        Point p = pointer;
        if (key == 0x4800) p.v = static_cast<int16_t>(p.v - 2);
        if (key == 0x5000) p.v = static_cast<int16_t>(p.v + 2);
        if (key == 0x4B00) p.h = static_cast<int16_t>(p.h - 2);
        if (key == 0x4D00) p.h = static_cast<int16_t>(p.h + 2);
        SetMouseLoc(p);
        UpdateHighlight(d);
        RefreshScreen();
    } else if (d.edit && d.edit->active) {
        const bool wasActive = TextFieldActive();
        bool entered = false;
        // The flag is raised for this one key and then given back its earlier value, which may
        // belong to a field outside the dialog.
        TextFieldActive() = true;
        if (pageNumberDialog(d.id)) {
            if (key >= '0' && key <= '9') {
                EditTextKey(*d.edit, key);
                entered = true;
            } else if (key == 8 || key == 0x5300) {
                // In the page number dialogs Delete acts as Backspace; apart from these two and
                // the digits, the field takes no key.
                EditTextKey(*d.edit, 8);
                entered = true;
            } else {
                Beep(3);
            }
        } else if (d.id == kSaveAsDialog && !keepsFileName(*d.edit, key)) {
            Beep(3);
        } else {
            EditTextKey(*d.edit, key);
            entered = true;
        }
        TextFieldActive() = wasActive;
        // The dialog's own hook runs after keys that were passed to the field, not after a refused
        // one.
        if (entered && d.typed) d.typed();
        RefreshScreen();
    }
    SetStoryModified(modified);
    return answer;
}

}  // namespace

DialogRecord::~DialogRecord() { FreeEditText(*this); }

namespace {
HeapFile& dialogFile() {
    static HeapFile file;
    return file;
}
}  // namespace

const HeapFile& DialogFile() { return dialogFile(); }

void SetDialogFile(std::span<const uint8_t> bytes) {
    // The old file is freed before the copy, so `bytes` must not point into the file held now.
    FreeHeapFile(dialogFile());
    dialogFile() = CopyToHeap(bytes);
}

void FreeDialogFile() { FreeHeapFile(dialogFile()); }

uint16_t& CurrentDialogId() {
    static uint16_t id = 0;
    return id;
}

void LoadDialogFile() {
    const std::string path = ProgramDirectory() + "DIALOGS.RES";
    if (!dos::fileExists(path)) ExitWithMessage("Could not find DIALOGS.RES.\n", 1);
    FreeHeapFile(dialogFile());
    dialogFile() = ReadDataFileToHeap(path);
    // The text engine's questions and the story's messages are alerts.
    StoryAlert() = [](const std::string& text, bool withCancel) { return ShowAlert(text, withCancel) != 1; };
    // The disk-error box, drawn once and kept in the heap for the run; the
    // title card covers it.
    NewDialog(kDiskErrorBox).release();
    // NewDialog has just set the id of the box; 0 says that no dialog is open.
    CurrentDialogId() = 0;
}

WindowRecord& PageWindow() {
    static WindowRecord w;
    return w;
}

void NewWindow(WindowRecord& w, const Rect& screenRect, uint8_t creator) {
    w = WindowRecord{};
    w.port = MakePort(screenRect);
    w.port.savedRect = w.port.portRect;
    w.port.fgColor = 158;
    w.port.bkColor = 15;
    w.creator = creator;
}

void OpenPageWindow() {
    // The window spans the full 320 columns and the rows from 14 down to 200.
    NewWindow(PageWindow(), Rect{14, 0, 200, 320}, 1);
    SetPort(&PageWindow().port);
}

DialogPtr NewDialog(uint16_t id, int grow, int from) {
    DialogPtr d = NewInHeap<DialogRecord>();
    CurrentDialogId() = id;
    d->id = id;
    DialogDef def;
    // A missing dialog is not reported: it gets an empty rectangle and no items, and
    // RunModalDialog answers such a dialog at once.
    FindDialog(HeapFileView(dialogFile()).bytes(), id, def);
    d->items.reserve(def.items.size());
    for (const DialogItemDef& i : def.items) {
        DialogItem item;
        item.number = i.number;
        item.rect = i.rect;
        item.visible = i.visible;
        item.state = i.state;
        item.value = i.value;
        item.spare1 = i.spare1;
        item.spare2 = i.spare2;
        item.kind = i.kind;
        item.text = i.text;
        // Makes room inside a dialog: with `grow` 20 and `from` 60, an item at top 70 moves to 90,
        // one at 40 stays, and the window's bottom goes down by 20.
        if (grow > 0 && item.rect.top >= from) OffsetRect(item.rect, 0, grow);
        d->items.push_back(std::move(item));
    }
    if (grow > 0) def.rect.bottom = static_cast<int16_t>(def.rect.bottom + grow);
    d->defaultItem = static_cast<int16_t>(def.defaultItem);
    d->window.port = MakePort(def.rect);
    d->window.port.savedRect = def.rect;
    d->window.port.fgColor = 158;
    d->window.port.bkColor = 15;
    // The port must be current before the drawing, because the items' local rectangles are
    // converted through it.
    SetPort(&d->window.port);
    drawFrame(*d);
    DrawItems(*d);
    // The pointer is placed before UpdateHighlight runs, so the default item starts out
    // highlighted when it is a button.
    if (DialogItem* item = GetDialogItem(*d, d->defaultItem)) movePointerTo(*item);
    setPointerShape(*d);
    UpdateHighlight(*d);
    RefreshScreen();
    return d;
}

int RunModalDialog(DialogRecord& d) {
    // A dialog without items (its records missing from the file) could
    // never be answered: it answers its default item, or 1, at once.
    if (d.items.empty()) return d.defaultItem > 0 ? d.defaultItem : 1;
    for (;;) {
        // The port is set on each turn, so that text idling and event handling use this dialog's
        // coordinates whatever ran in between.
        SetPort(&d.window.port);
        if (d.edit) TextIdle();
        EventRecord e;
        if (!PollEvent(0xFFFF, e)) {
            IdlePass();
            continue;
        }
        const int hit = DialogEvent(e, d);
        if (hit != 0) return hit;
    }
}

int DialogEvent(const EventRecord& e, DialogRecord& d) {
    SetPort(&d.window.port);
    switch (e.type) {
        case kMouseDown: {
            Point local = e.where;
            GlobalToLocal(local);
            if (!insidePort(local, d)) {
                // A press outside does not close the dialog; it beeps and the dialog goes on
                // waiting.
                Beep(3);
                return 0;
            }
            int answer = 0;
            for (DialogItem& item : d.items) {
                // A hidden item is not there to be pressed.
                if (item.state == kItemDisabled || !item.visible || !PtInRect(local, item.rect)) continue;
                answer = TrackItem(item, local, d, (e.modifiers & kShiftKey) != 0);
                // The first usable item under the press takes it, even where rectangles overlap.
                break;
            }
            // A press that chose nothing takes the caret out of the edit field.
            if (answer == 0 && d.edit) DeactivateEditText(*d.edit);
            return answer;
        }
        case kKeyDown:
        case kAutoKey:
            return dialogKey(e, d);
        case kMouseMoved: {
            Point p;
            GetMouse(p);
            GlobalToLocal(p);
            // UpdateHighlight would fall back to the default item when the pointer is outside, so
            // it is not called there and the highlight stays where it was.
            if (insidePort(p, d)) UpdateHighlight(d);
            setPointerShape(d);
            RefreshScreen();
            return 0;
        }
        default:
            return 0;
    }
}

void DisposeDialog(DialogPtr& d) {
    if (!d) return;
    FreeEditText(*d);
    // The port being left is part of the dialog, so another one has to be current before the
    // dialog is destroyed.
    SetPort(&PageWindow().port);
    CurrentDialogId() = 0;
    ClearUndo();
    d.reset();
}

void RedrawDialog(DialogRecord& d) {
    SetPort(&d.window.port);
    drawFrame(d);
    DrawItems(d);
    RefreshScreen();
}

void ReselectDialog(DialogRecord& d) {
    // Closing a dialog sets the id to 0. A dialog that had another one open on top of it needs its
    // own id back.
    CurrentDialogId() = d.id;
    RedrawDialog(d);
}

DialogItem* GetDialogItem(DialogRecord& d, int number) {
    for (DialogItem& item : d.items)
        if (item.number == number) return &item;
    return nullptr;
}

Rect GetItemRect(DialogRecord& d, int number) {
    const DialogItem* item = GetDialogItem(d, number);
    return item ? item->rect : Rect{};
}

// Shows the message and waits for an answer: 1 for Cancel, another number for the rest. The
// cursor, port, fore colour and fading are noted first and put back at the end. The current dialog
// id is not: it is 0 afterwards, so a dialog that was open has to call ReselectDialog.
int ShowAlert(const std::string& message, bool withCancel) {
    lastAlert() = message;
    const int cursor = GetCursor();
    const bool cursorShown = Cursor().visible;
    DrawPort* before = GetPort();
    const uint32_t fore = GetForeColor();
    const bool faded = Faded();
    SetCursor(0);
    ShowCursor();
    DialogPtr d = NewDialog(kAlert);
    if (withCancel) {
        if (DialogItem* cancel = GetDialogItem(*d, 1)) {
            // Cancel is switched on after the box was drawn, so the box has to be drawn again to
            // show it.
            cancel->visible = 1;
            cancel->state = 0;
            RedrawDialog(*d);
        }
    }
    int hit = 0;
    // Without its records the box has nothing to press: the alert then counts as cancelled if that
    // was allowed, else as accepted.
    if (d->items.empty()) hit = withCancel ? 1 : 2;
    while (hit == 0) {
        // The message is not an item, so RedrawDialog would wipe it out; it is drawn last.
        DrawTextIn(message, Rect{10, 35, 75, 210}, 12, 0);
        RefreshScreen();
        // With the palette faded the alert could not be seen. It is faded in for the question and
        // out again after it.
        if (faded) FadeIn();
        hit = RunModalDialog(*d);
    }
    DisposeDialog(d);
    if (faded) FadePalette();
    SetPort(before == &PageWindow().port || before == nullptr ? &PageWindow().port : before);
    // Each port has its own fore colour, so the port must be back before the colour is set.
    ForeColor(fore);
    SetCursor(cursor);
    if (!cursorShown) HideCursor();
    return hit;
}

const std::string& LastAlert() { return lastAlert(); }

}  // namespace story
