/*
 * Draws a dialog's items, follows presses on them and keeps the highlight. Item rectangles are
 * dialog-local and are converted through the current port, so the dialog's port has to be set
 * before these functions run. Painting goes into buffer B and the touched area is marked dirty;
 * RefreshScreen follows where the change must be seen. An item's state links the parts: 0 is
 * plain, 1 is highlighted and kItemDisabled takes no press, and UpdateHighlight moves the 1 from
 * item to item as the pointer moves.
 */
#include "story/engine/dialogitems.h"

#include "story/engine/appinit.h"
#include "story/engine/datafiles.h"
#include "story/engine/display.h"

namespace story {

namespace {

constexpr uint16_t kStartMenu = 130;

// Colours saved on entry and given back on leaving.
struct SavedColours {
    // The colours are read when the object is declared, so it must be declared before the first
    // colour change of its scope.
    uint32_t fore = GetForeColor(), back = GetBackColor();
    ~SavedColours() {
        ForeColor(fore);
        BackColor(back);
    }
};

Rect global(const Rect& local) {
    Rect g;
    LocalToGlobalR(g, local);
    return g;
}

void fill(const Rect& local, uint8_t colour) {
    const Rect g = global(local);
    FillRectR(kToBufferB, g, colour);
    MarkDirtyR(g);
}

void buttonText(const DialogItem& item, int colour);

// The thin side of the rectangle is one unit: a button with bottom 24 gets its lower shade from 22
// to 23.
void line(int top, int left, int bottom, int right, uint8_t colour) {
    fill(Rect{static_cast<int16_t>(top), static_cast<int16_t>(left), static_cast<int16_t>(bottom),
              static_cast<int16_t>(right)},
         colour);
}

// A raised button has light edges (15) at the top and left and dark ones (8) at the bottom and
// right, just inside the frame; a pressed one is flat. The fill covers the whole rectangle, so the
// frame and the text have to come after it.
void drawButton(DialogItem& item, bool pressed) {
    const Rect& r = item.rect;
    if (pressed) {
        fill(r, 8);
        FrameRect(r);
        buttonText(item, 10);
        return;
    }
    fill(r, 7);
    line(r.bottom - 2, r.left + 2, r.bottom - 1, r.right - 2, 8);
    line(r.top + 2, r.right - 2, r.bottom - 2, r.right - 1, 8);
    line(r.top + 1, r.left + 1, r.top + 2, r.right, 15);
    line(r.top + 1, r.left + 1, r.bottom, r.left + 2, 15);
    FrameRect(r);
    buttonText(item, 12);
}

// The partner of an item in the start menu: a button's picture, a
// picture's button.
DialogItem* partner(const DialogItem& item, DialogRecord& d) {
    // Button n and picture n + 5 belong together: button 2 finds picture 7, and picture 7 finds
    // button 2. In other dialogs there is no partner, and callers must expect null.
    if (d.id != kStartMenu) return nullptr;
    return GetDialogItem(d, item.kind == kButtonItem ? item.number + 5 : item.number - 5);
}

// Asks for the pointer's present place, not that of the event, so a call after the release tells
// where the button was let go.
bool inside(DialogItem& item) {
    Point p;
    GetMouse(p);
    GlobalToLocal(p);
    return PtInRect(p, item.rect);
}

// Follows the pointer while the button is held; false as soon as it
// leaves the item when `stopOutside`.
void follow(DialogItem& item, bool stopOutside) {
    // Nothing is returned, so the caller has to ask inside() afterwards to learn how the press
    // ended.
    while (MouseButtonDown()) {
        IdlePass();
        Point p;
        GetMouse(p);
        SetMouseLoc(p);
        RefreshScreen();
        if (stopOutside && !inside(item)) return;
    }
}

}  // namespace

void DrawTextIn(std::string_view text, const Rect& local, int colour, int justification) {
    // The text is copied because the line breaks are put in place of "|" and the caller's
    // characters must stay as they are.
    std::string t(text);
    for (char& c : t)
        if (c == '|') c = 10;
    const uint32_t fore = GetForeColor();
    ForeColor(static_cast<uint32_t>(colour));
    const Rect g = global(local);
    DrawTextBox(t, g, justification);
    MarkDirtyR(g);
    ForeColor(fore);
}

namespace {
// A button's text: one line, centred both ways.
void buttonText(const DialogItem& item, int colour) {
    const int h = MaxCharHeight(reinterpret_cast<const uint8_t*>(item.text.data()),
                                static_cast<int>(item.text.size()), 0);
    Rect r = item.rect;
    // With a button 20 high and text 8 high, 12 are free and the top moves down by 6. Text taller
    // than the button starts at its top. The justification 1 does the centring across.
    const int free = (r.bottom - r.top) - h;
    if (free > 0) r.top = static_cast<int16_t>(r.top + free / 2);
    DrawTextIn(item.text, r, colour, 1);
}
}  // namespace

void DrawItems(DialogRecord& d) {
    for (DialogItem& item : d.items)
        if (item.visible) DrawItem(item, d);
}

// The visible flag is not looked at here: DrawItems tests it, and ShowItem sets it before calling.
// Any other caller draws the item even when it is hidden.
void DrawItem(DialogItem& item, DialogRecord& d) {
    SavedColours saved;
    // A "|" in the text is a line break, from now on.
    for (char& c : item.text)
        if (c == '|') c = 10;
    const Rect& r = item.rect;
    switch (item.kind) {
        case kButtonItem:
            // The highlight frame lies one pixel outside the rectangle, so the button drawn next
            // does not paint over it.
            if (item.state == 1) FrameItem(item, true);
            drawButton(item, false);
            break;
        case kCheckBoxItem: {
            // For an item at left 20 the box runs from 20 to 29, the "X" is centred between 19 and
            // 31, and the label starts at 30.
            const Rect box{r.top, r.left, static_cast<int16_t>(r.top + 9), static_cast<int16_t>(r.left + 9)};
            EraseRect(box);
            FrameRect(box);
            if (item.value == 1)
                DrawTextIn("X",
                           Rect{static_cast<int16_t>(r.top - 1), static_cast<int16_t>(r.left - 1),
                                static_cast<int16_t>(r.top + 11), static_cast<int16_t>(r.left + 11)},
                           8, 1);
            DrawTextIn(item.text, Rect{r.top, static_cast<int16_t>(r.left + 10), r.bottom, r.right}, 12, 0);
            break;
        }
        case kRadioItem: {
            const Rect g = global(r);
            DrawSprite(item.value == 1 ? 3 : 4, kToBufferB, g.left, g.top + 1, false);
            DrawTextIn(item.text, Rect{r.top, static_cast<int16_t>(r.left + 8), r.bottom, r.right}, 12, 0);
            break;
        }
        case kStaticTextItem:
            // A static text keeps its justification in `value`, the field that holds the on/off
            // mark of check boxes and radio buttons.
            DrawTextIn(item.text, r, 12, item.value);
            break;
        case kEditTextItem:
            fill(r, 51);
            FrameRect(r);
            // Drawing an edit item builds its record anew from item.text. Typed text that was not
            // copied to item.text is lost by a redraw, and pointers to the old record become
            // invalid. A dialog has one record, so it can serve one edit item.
            FreeEditText(d);
            d.edit = NewEditText(r);
            SetEditText(*d.edit, item.text);
            break;
        case kPictureItem: {
            const Rect g = global(r);
            // `value` counts from the first icon: 3 draws sprite firstIcon + 3.
            DrawSprite(Data().firstIcon + item.value, kToBufferB, g.left, g.top, false);
            break;
        }
        default:
            break;
    }
    MarkDirtyR(global(r));
}

void DrawPressedButton(DialogItem& item, DialogRecord& d) {
    (void)d;
    SavedColours saved;
    drawButton(item, true);
}

void FrameItem(const DialogItem& item, bool on) {
    // An item without text gets no frame, pictures included.
    if (item.text.empty()) return;
    Rect r = global(item.rect);
    InsetRect(r, -1, -1);
    // Switching off paints the same outline in 15, the back colour NewDialog gives the port, so
    // the frame vanishes into the dialog's ground.
    FrameRectIn(kToBufferB, r, on ? 158 : 15);
}

int TrackItem(DialogItem& item, Point local, DialogRecord& d, bool shift) {
    if (item.state == kItemDisabled) return 0;
    switch (item.kind) {
        case kButtonItem: {
            // The pressed look is shown and held for a moment before the button is polled, so even
            // a very short click can be seen.
            DrawPressedButton(item, d);
            HideCursor();
            RefreshScreen();
            Delay(3);
            bool in = true;
            while (MouseButtonDown()) {
                IdlePass();
                Point p;
                GetMouse(p);
                SetMouseLoc(p);
                const bool now = inside(item);
                // The button is redrawn when the pointer crosses its edge, not on each turn; `in`
                // remembers the side it was on.
                if (now && !in) {
                    DrawPressedButton(item, d);
                    HideCursor();
                } else if (!now && in) {
                    DrawItem(item, d);
                    ShowCursor();
                }
                in = now;
                RefreshScreen();
            }
            DrawItem(item, d);
            ShowCursor();
            RefreshScreen();
            // Letting go outside cancels the press, so a user can slide off a button to change
            // their mind.
            return inside(item) ? item.number : 0;
        }
        case kEditTextItem:
            if (d.edit) EditTextClick(*d.edit, local, shift);
            // The field answers at once with its number, and DialogEvent then leaves it active.
            return item.number;
        case kPictureItem:
            return TrackButton(-1, item.rect, 158) ? item.number : 0;
        default:
            // Check boxes and radio buttons are followed here but not changed; ClickItem does that
            // once the number has come back from RunModalDialog.
            follow(item, true);
            return inside(item) ? item.number : 0;
    }
}

DialogItem* FindItemAt(Point local, DialogRecord& d) {
    // Edit fields are passed over, so the highlight falls back to the default item while the
    // pointer is on one. ItemUnderPointer does count them.
    for (DialogItem& item : d.items)
        if (item.visible && item.state != kItemDisabled && item.kind != kEditTextItem &&
            PtInRect(local, item.rect))
            return &item;
    return nullptr;
}

DialogItem* FindHighlightedItem(DialogRecord& d) {
    for (DialogItem& item : d.items)
        if (item.state == 1) return &item;
    return nullptr;
}

int ItemUnderPointer(DialogRecord& d) {
    Point p;
    GetMouse(p);
    GlobalToLocal(p);
    if (!PtInRect(p, d.window.port.portRect)) return d.defaultItem;
    for (const DialogItem& item : d.items)
        if (item.state != kItemDisabled && item.visible && PtInRect(p, item.rect)) return item.number;
    return d.defaultItem;
}

void UpdateHighlight(DialogRecord& d) {
    Point p;
    GetMouse(p);
    GlobalToLocal(p);
    DialogItem* item = FindItemAt(p, d);
    if (!item) item = GetDialogItem(d, d.defaultItem);
    // State 1 means the highlight is already here, and a disabled default item must keep its
    // state. In both cases nothing is redrawn.
    if (item && item->state != 0) return;
    // The old mark goes before the new one is set, which keeps a single item at state 1, as
    // FindHighlightedItem expects. The partner is framed or cleared along with it, but its own
    // state is not touched.
    if (DialogItem* old = FindHighlightedItem(d)) {
        old->state = 0;
        FrameItem(*old, false);
        if (DialogItem* other = partner(*old, d)) FrameItem(*other, false);
    }
    if (!item || !item->visible) return;
    // Over a check box, radio button or text the old highlight is gone and no new one appears. In
    // the start menu a pointer on picture 7 gives it state 1 and asks for a frame on button 2 as
    // well.
    if (item->kind == kButtonItem || (d.id == kStartMenu && item->kind == kPictureItem)) {
        item->state = 1;
        FrameItem(*item, true);
        if (DialogItem* other = partner(*item, d)) FrameItem(*other, true);
    }
}

void ClickItem(int number, DialogRecord& d) {
    if (number < 1) return;
    DialogItem* item = GetDialogItem(d, number);
    if (!item) return;
    if (item->kind != kEditTextItem && d.edit) DeactivateEditText(*d.edit);
    if (item->kind == kCheckBoxItem) ToggleCheckBox(number, d);
    if (item->kind == kRadioItem) SetRadio(number, d, true);
    RefreshScreen();
}

// Changes this one item; the other buttons of a group keep their values, so a caller that wants a
// single choice switches them off itself.
void SetRadio(int number, DialogRecord& d, bool on) {
    if (DialogItem* item = GetDialogItem(d, number)) {
        item->value = on ? 1 : 0;
        DrawItem(*item, d);
    }
}

void ToggleCheckBox(int number, DialogRecord& d) {
    if (DialogItem* item = GetDialogItem(d, number)) {
        item->value = static_cast<int16_t>(1 - item->value);
        DrawItem(*item, d);
    }
}

void HideItem(DialogItem& item) {
    // An item already hidden is left alone, so whatever has since been drawn in its place is not
    // erased.
    if (!item.visible) return;
    item.visible = 0;
    EraseRect(item.rect);
}

void ShowItem(DialogItem& item, DialogRecord& d) {
    if (item.visible) return;
    item.visible = 1;
    DrawItem(item, d);
}

void SetItemState(DialogItem& item, uint8_t state, DialogRecord& d) {
    item.state = state;
    DrawItem(item, d);
}

void DrawArrowButton(DialogItem& item, DialogRecord& d, bool up, int count, bool enabled) {
    // This draws the whole button, so it must come before the arrows. Enabling sets the state to
    // 0, which also drops a highlight until the next UpdateHighlight.
    SetItemState(item, enabled ? 0 : kItemDisabled, d);
    Rect g;
    LocalToGlobalR(g, item.rect);
    if (!enabled) {
        FillRectR(kToBufferB, g, 15);
        MarkDirtyR(g);
    }
    const int sprite = up ? kUpArrowSprite : kDownArrowSprite;
    // Without the arrow sprites in the table the button stays plain.
    if (sprite >= Sprites().spriteCount()) return;
    const int w = Sprites()[sprite].width, h = Sprites()[sprite].height, gap = 1;
    const int x = g.left + (g.right - g.left - w) / 2;
    // Two arrows 7 high with a gap of 1 make a stack of 15; in a button 40 high it starts 12 down,
    // and the second arrow at 20.
    const int y = g.top + (g.bottom - g.top - (count * h + (count - 1) * gap)) / 2;
    for (int k = 0; k < count; ++k) DrawSprite(sprite, kToBufferB, x, y + k * (h + gap), false);
}

void DrawItemText(int number, const std::string& text, int colour, int justification, DialogRecord& d) {
    DialogItem* item = GetDialogItem(d, number);
    if (!item) return;
    // The old text is erased first, since a shorter new one would not cover it. The new text is
    // not stored in the item: a later DrawItem shows item.text again.
    EraseRect(item->rect);
    DrawTextIn(text, item->rect, colour, justification);
}

DialogItem* NextItem(int number, DialogRecord& d) {
    DialogItem* next = nullptr;
    // Takes the first match in list order, not the lowest number, so Tab follows the numbers when
    // the list is sorted by them.
    for (DialogItem& item : d.items)
        if (item.number > number && item.state != kItemDisabled && item.visible) {
            next = &item;
            break;
        }
    // At the end the search wraps to the first usable item. In the start menu numbers above 5
    // count as the end, so Tab goes round the buttons and skips their pictures. Null is left for a
    // dialog with no usable item.
    if (!next || (d.id == kStartMenu && next->number > 5)) {
        next = nullptr;
        for (DialogItem& item : d.items)
            if (item.state != kItemDisabled && item.visible) return &item;
    }
    return next;
}

}  // namespace story
