/*
 * Measures, wraps and draws text in a bitmap font, reads item lists from resources, and runs
 * dialogs built from them. `LayoutText` turns a list into one tall picture and notes in the layout
 * record of the current level where each item lies. `RunDialog` uses that record to copy one text
 * item at a time into its box and waits for keys or the mouse. The font, spacings and colours are
 * globals read at the moment of layout or drawing, so they must be set beforehand. The level
 * decides which record a layout writes, so a nested dialog leaves the outer one's record intact.
 */
#include "exhibit/engine/text.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "exhibit/engine/actors.h"
#include "exhibit/engine/archive.h"
#include "exhibit/engine/bitmap.h"
#include "exhibit/engine/display.h"
#include "exhibit/engine/fatal.h"
#include "exhibit/engine/input.h"
#include "exhibit/engine/region.h"
#include "exhibit/engine/saverect.h"
#include "exhibit/engine/transition.h"

namespace exhibit {

// Extra pixels: `CharSpacing` comes once before a text and after each printable glyph,
// `LineSpacing` before each text item and after each of its lines.
int CharSpacing = 0, LineSpacing = 0;
// The fill holds the same colour in both bytes, while the edge colours are single bytes that
// `DrawFrame3D` doubles itself.
uint16_t BoxFill = 0x2E2E;
uint8_t BoxLight = 0x0B, BoxDark = 0x05;
uint16_t AltBoxFill = 0x4C4C;
uint8_t AltBoxLight = 0x4F, AltBoxDark = 0x48;
int AltFrameWidth = 4;

namespace {

uint16_t g_textColour = 0x010F;
Handle g_font = 0;
// The number of open dialogs, and with it the index of the record for the next layout.
int g_level = 0;
// One layout record per level; the one past the last open dialog is where
// the next layout goes.
std::array<std::array<LayoutEntry, kMaxItems>, kMaxDialogs + 1> g_layouts{};

// The texts of `items` point into `bytes`, so the two must stay together. Moving the list keeps
// those pointers good; a copy would still point into the original.
struct ItemList {
    std::vector<uint8_t> bytes;
    std::vector<Item> items;
};
std::map<Handle, ItemList> g_lists;

constexpr int kIconMinWidth = 44;

bool printable(int c) { return c >= 32 && c <= 126; }

// The width of glyph c in the current font (0 outside 32-126 or without a font).
int glyphWidth(const Bitmap* font, int c) {
    if (!font || !printable(c)) return 0;
    int i = c - 32;
    // The table holds the starting column of each glyph, and the width is the distance to the next
    // start. Character 126 therefore needs one entry past its own, index 95.
    return std::max(0, font->characters[static_cast<size_t>(i + 1)] - font->characters[static_cast<size_t>(i)]);
}

const Bitmap* fontRecord() { return g_font ? BitmapRecord(g_font) : nullptr; }

// The limit keeps the index inside the table at the deepest level, which has a spare record for a
// layout made there.
std::array<LayoutEntry, kMaxItems>& nextLayout() { return g_layouts[static_cast<size_t>(std::min(g_level, kMaxDialogs))]; }

// The icon of an item: frame 0 of sequence `parameter` of the module's set
// `code`; 0 when that set is not loaded.
Handle iconSet(const Item& item) {
    // The code of an icon item doubles as the slot of its sprite set, so a code past the table
    // counts as a set that is not loaded.
    if (item.code >= LoadedSpriteSets.size()) return 0;
    Handle set = LoadedSpriteSets[item.code];
    if (!set || item.parameter >= SequenceCount(set) || FrameCount(set, item.parameter) == 0) return 0;
    return set;
}

}  // namespace

// The old font is handed back so that the caller can restore or free it; nothing is freed here.
Handle SetFont(Handle font) {
    Handle old = g_font;
    g_font = font;
    return old;
}
Handle Font() { return g_font; }
uint16_t SetTextColour(uint16_t pair) {
    uint16_t old = g_textColour;
    g_textColour = pair;
    return old;
}
uint16_t TextColour() { return g_textColour; }
void SetFrameTicks(int n) { FrameTicks = n; }

// Returns the text globals to their starting values and frees the loaded item lists, so pointers
// from `LockItemList` end here. The font handle is forgotten but not freed, and open dialogs are
// dropped from the count without restoring the screen.
void ResetTextState() {
    FrameTicks = 2;
    g_font = 0;
    CharSpacing = LineSpacing = 0;
    g_textColour = 0x010F;
    BoxFill = 0x2E2E;
    BoxLight = 0x0B;
    BoxDark = 0x05;
    AltBoxFill = 0x4C4C;
    AltBoxLight = 0x4F;
    AltBoxDark = 0x48;
    AltFrameWidth = 4;
    g_level = 0;
    for (auto& [h, list] : g_lists) HandleFree(h);
    g_lists.clear();
}

int GlyphHeight() {
    const Bitmap* f = fontRecord();
    return f ? f->height() : 0;
}

int TextWidth(const char* text) {
    const Bitmap* f = fontRecord();
    int w = CharSpacing;
    for (const char* p = text; *p; ++p) {
        // Taken as unsigned so that bytes above 127 do not turn negative.
        int c = static_cast<uint8_t>(*p);
        if (printable(c)) w += glyphWidth(f, c) + CharSpacing;
    }
    return w;
}

// Copies one glyph out of the font, whose glyphs stand side by side in one bitmap, and returns how
// far to move right. Without a font, or for a character outside 32-126, it draws nothing and
// returns 0.
int DrawChar(Handle bitmap, int c, int x, int y) {
    const Bitmap* f = fontRecord();
    if (!f || !printable(c)) return 0;
    int i = c - 32;
    int left = f->characters[static_cast<size_t>(i)], w = glyphWidth(f, c);
    // The glyph is drawn in the pen colour, which is shared state, so the previous one is put back
    // after the copy.
    uint16_t pen = SetPenColour(g_textColour);
    ScreenRect src{static_cast<int16_t>(left), 0, static_cast<int16_t>(left + w), static_cast<int16_t>(f->height())};
    if (w > 0) Blit(bitmap, g_font, ScreenRect{static_cast<int16_t>(x), static_cast<int16_t>(y), 0, 0}, src, 0, 0x1200);
    SetPenColour(pen);
    return w + CharSpacing;
}

// A negative `n` draws up to the zero byte; otherwise the text ends at whichever comes first. A
// line feed within the count takes no room.
void DrawText(Handle bitmap, const char* text, int n, int x, int y) {
    for (int i = 0; (n < 0 || i < n) && text[i]; ++i) x += DrawChar(bitmap, static_cast<uint8_t>(text[i]), x, y);
}

// The light and dark lines do not meet at the top right and bottom left, so those two corner
// pixels keep what was there before.
void DrawFrame3D(Handle bitmap, const ScreenRect& r, uint8_t light, uint8_t dark) {
    auto line = [&](int l, int t, int rr, int b, uint8_t c) {
        FillRect(bitmap, ScreenRect{static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(rr),
                                    static_cast<int16_t>(b)},
                 static_cast<uint16_t>(c * 0x101));
    };
    line(r.left, r.top, r.right - 1, r.top + 1, light);            // top: left .. right - 2
    line(r.left, r.top, r.left + 1, r.bottom - 1, light);          // left: top .. bottom - 2
    line(r.right - 1, r.top + 1, r.right, r.bottom, dark);         // right: bottom - 1 .. top + 1
    line(r.left + 1, r.bottom - 1, r.right, r.bottom, dark);       // bottom: right - 1 .. left + 1
}

void DrawBox(Handle bitmap, const ScreenRect& rect) {
    FillRect(bitmap, rect, BoxFill);
    DrawFrame3D(bitmap, rect, BoxLight, BoxDark);
}

// Returns how many characters the first line of the text uses up, including the space or line feed
// it ends on. For a text that is not empty the result is at least 1, and `LayoutText` depends on
// that to get to the end.
int WrapCount(const char* text, int width) {
    const Bitmap* f = fontRecord();
    int used = CharSpacing, count = 0, lastSpace = 0;
    for (const char* p = text; *p; ++p) {
        int c = static_cast<uint8_t>(*p);
        ++count;
        if (c == '\n') return count;
        if (!printable(c)) continue;
        // Noted before the width test, so a space that itself reaches the width still serves as
        // the break.
        if (c == ' ') lastSpace = count;
        used += glyphWidth(f, c) + CharSpacing;
        if (used >= width) {
            if (lastSpace) return lastSpace;
            // A word wider than the line breaks before the character that
            // reached the width, keeping at least one character a line.
            return std::max(1, count - 1);
        }
    }
    return count;
}

// The end item is not counted. The limit also bounds the reading, so a list may go without an end
// item if it holds at least `limit` items.
int ItemCount(const Item* items, int limit) {
    int n = 0;
    while (n < limit && items[n].code != kItemEnd) ++n;
    return n;
}

// Returns the height of the laid-out text, or the handle of a new picture when `draw` is set.
// Drawing needs the height before the picture can be made, so the function first calls itself to
// measure; both passes write the same layout record.
int LayoutText(const Item* items, int width, bool draw) {
    Handle picture = 0;
    if (draw) {
        int height = LayoutText(items, width, false);
        // Lines past the largest picture are laid out but not drawn.
        picture = CreateBitmap(ScreenRect{0, 0, static_cast<int16_t>(std::clamp(width, 1, 0x7FFF)),
                                          static_cast<int16_t>(std::clamp(height, 1, 0x7FFF))});
    }
    auto& layout = nextLayout();
    int n = ItemCount(items, kMaxItems);
    int glyphHeight = GlyphHeight();
    int y = 0;
    for (int i = 0; i < n; ++i) {
        const Item& item = items[i];
        LayoutEntry& e = layout[static_cast<size_t>(i)];
        if (item.code != kItemButton) {
            y += LineSpacing;
            // The recorded top is rounded up to an even number, while `y` goes on unrounded: 11 is
            // recorded as 12.
            e.top = static_cast<int16_t>(y + (y & 1));
            e.width = static_cast<int16_t>(width);
            int indent = CharSpacing + 2;
            // Codes below 240 are items with an icon, whose text starts 8 pixels past the icon's
            // width. An icon 60 wide gives 68, and a narrower or missing one 44 + 8 = 52.
            if (item.code < 240) {
                int iconWidth = kIconMinWidth;
                if (Handle set = iconSet(item)) {
                    ScreenRect b;
                    FrameBounds(set, item.parameter, 0, 4, y + 4, b);
                    if (!EmptyRect(b)) iconWidth = std::max(iconWidth, b.right - b.left);
                }
                indent = iconWidth + 8;
            }
            e.indent = static_cast<int16_t>(indent);
            const char* t = item.text ? item.text : "";
            while (*t) {
                while (*t == ' ') ++t;
                if (!*t) break;
                // Should the indent leave no room at all, a line still takes one character, so the
                // loop goes on to the end.
                int count = WrapCount(t, width - indent);
                // The space a line breaks on is used up but not drawn. That is why the text moves
                // on by `count` and not by `shown`.
                int shown = t[count - 1] == ' ' ? count - 1 : count;
                if (picture) DrawText(picture, t, shown, indent, y);
                t += count;
                y += glyphHeight + LineSpacing;
            }
        } else if (i > 0) {
            // A button takes no height and borrows the indent of the item before it. Its top and
            // width are not written.
            e.indent = layout[static_cast<size_t>(i - 1)].indent;
        }
        e.bottom = static_cast<int16_t>(y);
    }
    return draw ? picture : y;
}

const std::array<LayoutEntry, kMaxItems>& LayoutRecord(int level) {
    return g_layouts[static_cast<size_t>(std::clamp(level, 0, kMaxDialogs))];
}
int DialogLevel() { return g_level; }

// ---- item lists ----

bool ParseItemList(const std::vector<uint8_t>& r, std::vector<Item>& out) {
    // Reads items of a code byte, a parameter byte and a zero-ended text until the end item, which
    // needs a text of its own as well. The results point into `r`, so `r` must outlive them
    // unchanged. On failure `out` may hold the items read so far.
    out.clear();
    size_t at = 0;
    for (;;) {
        if (at + 2 > r.size()) return false;
        Item item;
        item.code = r[at];
        item.parameter = r[at + 1];
        at += 2;
        // The search is limited to what is left of the data, so a missing zero byte is reported
        // and not read past.
        const void* end = std::memchr(r.data() + at, 0, r.size() - at);
        if (!end) return false;
        item.text = reinterpret_cast<const char*>(r.data() + at);
        at = static_cast<size_t>(static_cast<const uint8_t*>(end) - r.data()) + 1;
        out.push_back(item);
        if (item.code == kItemEnd) return true;
    }
}

Handle LoadItemList(uint16_t id) {
    ItemList list;
    uint32_t size = ResourceSize(id);
    if (size > 0x10000) FatalError("*** Bad text file ***\n");
    list.bytes.resize(size);
    if (size) LoadWholeResource(id, list.bytes.data());
    // A missing or empty list is a list without items.
    if (size == 0) list.items.push_back(Item{});
    else if (!ParseItemList(list.bytes, list.items)) FatalError("*** Bad text file ***\n");
    // The handle works as the key into `g_lists`; the items themselves are in the map entry.
    Handle h = HandleAlloc(0, 1);
    g_lists[h] = std::move(list);
    return h;
}

// The pointer stays good until the list is freed or the text state is reset. Loading other lists
// does not move it, since map entries keep their place.
const Item* LockItemList(Handle h) {
    auto it = g_lists.find(h);
    if (it == g_lists.end()) return nullptr;
    return it->second.items.data();
}
void UnlockItemList(Handle) {}
void FreeItemList(Handle h) {
    // A handle that is not in the table is left alone, not passed on to `HandleFree`.
    if (g_lists.erase(h)) HandleFree(h);
}

// ---- dialogs ----

void WaitButtonsUp() {
    int16_t mouse[3] = {0, 0, 0};
    for (;;) {
        DispEx(DisplayList().cmdPtr(READMOUSE, {}, mouse));
        if ((mouse[2] & 0x0007) == 0) return;
        WaitForTick();
    }
}

namespace {

// The rectangle is relative to the start of the button row and is moved to its place on the last
// page.
struct Button {
    ScreenRect rect;
    int result;
};

int16_t s16(int v) { return static_cast<int16_t>(v); }

// Looks at the first item alone and tells capitals from small letters, so "Help" does not count.
bool startsWithHelp(const Item* items) { return items[0].text && std::strncmp(items[0].text, "HELP", 4) == 0; }

}  // namespace

// Shows the text items one after another as pages, with the buttons on the last one, and returns
// the result of the chosen button. The answer is -1 for ESC, for a click on a last page without
// buttons, and when there is no text to show. The caller's text colour, window region and covered
// screen area are put back before it returns.
int RunDialog(const Item* items, bool bottomStrip, bool keepScreen) {
    // Checked before anything is changed, so the layout and screen of the open dialogs are
    // untouched at that point.
    if (g_level >= kMaxDialogs) FatalError("*** To Many Dialogs ***\n");
    // The list as shown: at most 16 items, the texts first, at most 8 buttons.
    std::vector<Item> list;
    std::vector<Button> buttons;
    int count = ItemCount(items, kMaxItems);
    for (int i = 0; i < count; ++i) {
        if (items[i].code == kItemButton) {
            // A button too many is left out of both lists, because later code matches the buttons
            // in `list` with `buttons` by their order.
            if (buttons.size() == kMaxButtons) continue;
            // Buttons stand 4 apart and are 4 wider than their text. With letters 6 wide, "Yes"
            // covers 0 to 22 and "No" covers 26 to 42, so the last right edge is the width of the
            // row.
            int left = buttons.empty() ? 0 : buttons.back().rect.right + 4;
            int result = items[i].parameter == 0xFF ? -1 : items[i].parameter;
            buttons.push_back(Button{ScreenRect{s16(left), 0, s16(left + TextWidth(items[i].text) + 4), 12}, result});
        }
        list.push_back(items[i]);
    }
    int pages = static_cast<int>(list.size() - buttons.size());
    // Without a page there is nothing to show.
    if (pages <= 0 || list[0].code == kItemButton) return -1;
    // The loop above copied no end item, and `LayoutText` needs one to stop at.
    list.push_back(Item{});

    ScreenRect box = bottomStrip ? ScreenRect{0, 144, 320, 200} : ScreenRect{16, 8, 304, 192};
    // The text is drawn into the picture during layout, so the colour has to be set before it.
    uint16_t oldColour = SetTextColour(startsWithHelp(list.data()) ? 0x1414 : 0x5F5F);
    int boxWidth = box.right - box.left;
    Handle picture = static_cast<Handle>(LayoutText(list.data(), boxWidth - 8, true));
    const auto& layout = nextLayout();
    if (!bottomStrip) {
        // The box is fitted to the first page; later pages use the same box. A page 10 high gives
        // a top of 8 + (184 - 10) / 2 = 95 and a bottom of 95 + 10 + 8 = 113, or 131 with a button
        // row.
        int h = layout[0].bottom - layout[0].top;
        int boxHeight = box.bottom - box.top;
        if (h < boxHeight - 8) {
            box.top = s16(box.top + (boxHeight - h) / 2);
            box.bottom = s16(box.top + h + 8);
            if (!buttons.empty()) box.bottom = s16(box.bottom + 18);
        }
    }
    int boxHeight = box.bottom - box.top;

    std::vector<uint16_t> savedWindow = RegionWords(WindowRegion());
    DispEx(DisplayList().cmd(CLRPATCH).cmd(SCRDESTIN));
    SetRectRegion(WindowRegion(), box);
    ZoomOpen(box, keepScreen);
    // Raised only after the layout is made, so this dialog's record is at `level` and one opened
    // from within writes to the next.
    int level = g_level++;
    // The flips swap the display and back pages: they are looked up each time.
    Handle stage = PageHandle(kSTG);
    // The stage is saved before the next line covers that area with the screen's contents;
    // `LoadRect` brings it back at the end.
    SaveRect(stage, box, true);
    Blit(stage, PageHandle(kSCR), box, box, 0, kBlitCopy);
    ScreenRect full = ScreenRectangle();
    Blit(PageHandle(kMEM), PageHandle(kSCR), full, full, 0, kBlitCopy);

    int result = -1;
    bool closed = false;
    for (int page = 0; page < pages && !closed; ++page) {
        // Fetched by `level`, since `nextLayout` now refers to the record after this one.
        const LayoutEntry& e = g_layouts[static_cast<size_t>(level)][static_cast<size_t>(page)];
        const Item& item = list[static_cast<size_t>(page)];
        bool last = page == pages - 1;
        DispEx(DisplayList().cmd(STGDESTIN));
        MarkDirty(box);
        ScreenRect area;
        area.left = s16(box.left + 4 + e.indent);
        area.right = box.right;
        int h = e.bottom - e.top;
        // A page too tall for the box fills it to within 2 pixels of the edges and loses its lower
        // part; a shorter one is centred.
        if (h > boxHeight - 4) {
            area.top = s16(box.top + 2);
            area.bottom = s16(box.bottom - 2);
        } else {
            area.top = s16(box.top + (boxHeight - h) / 2);
            area.bottom = s16(area.top + h);
        }
        std::vector<ScreenRect> placed;
        if (last && !buttons.empty()) {
            // Moves the text up so that the lowest 18 rows stay free for buttons. In a box from 85
            // to 141, text from 98 to 128 goes up by (128 - 141 + 2) / 2 = -5 to 93 and ends at
            // 123, keeping its height of 30.
            if (area.bottom > box.bottom - 18) {
                area.top = s16(area.top + (area.bottom - box.bottom + 2) / 2);
                area.bottom = s16(box.bottom - 18);
            }
            int rowWidth = buttons.back().rect.right;
            int x0 = area.left + ((area.right - area.left) - rowWidth) / 2;
            int top = box.bottom - 15;
            size_t b = 0;
            for (const Item& it : list) {
                if (it.code != kItemButton) continue;
                ScreenRect r = buttons[b++].rect;
                OffsetRect(r, x0, top);
                DrawBox(stage, r);
                DrawText(stage, it.text, -1, r.left + 2, r.top + 1);
                placed.push_back(r);
            }
            // Puts the cursor on the first button, so a press without moving the mouse chooses it.
            DispEx(DisplayList().cmd(MOVECURSOR, {(placed[0].left + placed[0].right) / 2,
                                                  (placed[0].top + placed[0].bottom) / 2}));
        }
        // The height is that of the area on screen, so a page that was cut down is copied from its
        // top.
        ScreenRect src{e.indent, e.top, s16(e.indent + e.width), s16(e.top + (area.bottom - area.top))};
        DispEx(DisplayList().cmd(KEEPPATCH, {0}).cmd(SHOWPAGE, {0}).cmd(KEEPPATCH, {0}).cmd(MEMDESTIN));
        Handle icon = item.code < 240 ? iconSet(item) : 0;
        int iconX = box.left + 26, iconY = 0;
        if (icon) {
            ScreenRect b;
            FrameBounds(icon, item.parameter, 0, 0, 0, b);
            // Half the icon's height below the middle of the box: for a box from 144 to 200 and an
            // icon 20 high, 182.
            iconY = (box.top + box.bottom + (b.bottom - b.top)) / 2;
            DrawFrame(icon, item.parameter, 0, iconX, iconY, 0);
            DispEx(DisplayList().cmd(SHOWPAGE, {0}).cmd(KEEPPATCH, {0}));
        }
        Blit(PageHandle(kSCR), picture, area, src, WindowRegion(), 0);
        // The back page gets the same text, because later flips bring that page to the screen.
        Blit(PageHandle(kMEM), PageHandle(kSCR), area, area, 0, kBlitCopy);

        int16_t mouse[3] = {0, 0, 0};
        // On the first page the dialog waits at least 10 ticks and until the left button is up,
        // then drops any key, so the click or key that led here cannot answer it.
        if (page == 0) {
            uint32_t start = Ticks();
            while (Ticks() - start < 10) WaitForTick();
            for (;;) {
                DispEx(DisplayList().cmdPtr(READMOUSE, {}, mouse));
                if ((mouse[2] & 1) == 0) break;
                WaitForTick();
            }
            LastKey = 0;
        }
        int c = 0, steps = 0;
        size_t focus = 0;
        int frames = icon ? FrameCount(icon, item.parameter) : 0;
        for (bool next = false; !next && !closed;) {
            if (FrameCountdown() == 0) {
                if (icon && frames > 0) {
                    // Each frame is drawn twice. With 3 frames `c` runs from 0 to 5 and shows 0,
                    // 0, 1, 1, 2, 2; after 12 draws, two full rounds, it stays on frame 0.
                    DrawFrame(icon, item.parameter, c / 2, iconX, iconY, 0);
                    ++steps;
                    if (steps >= 4 * frames) c = 0;
                    else if (++c / 2 >= frames) c = 0;
                }
                DispEx(DisplayList().cmd(SHOWPAGE, {0}).cmd(KEEPPATCH, {0}));
            }
            DispEx(DisplayList().cmdPtr(READMOUSE, {}, mouse));
            uint16_t key = LastKey;
            bool press = mouse[2] & 0x0100;
            if (key) {
                // Cleared at once so that one key press is handled once.
                LastKey = 0;
                if ((key & 0xFF) == 27) {
                    result = -1;
                    closed = true;
                    break;
                }
                if ((key & 0xFF) == 9 && last && !placed.empty()) {
                    focus = (focus + 1) % placed.size();
                    const ScreenRect& r = placed[focus];
                    // Tab moves the cursor itself, and a press is judged by the cursor's position,
                    // so no separate mark for the chosen button is needed. After the last button
                    // it returns to the first.
                    DispEx(DisplayList().cmd(MOVECURSOR, {(r.left + r.right) / 2, (r.top + r.bottom) / 2}));
                }
                if ((key & 0xFF) == '+') press = true;
            }
            // On an earlier page a press anywhere turns the page. On the last page it must hit a
            // button if there are any; a press beside them leaves the dialog open.
            if (press) {
                if (!last) {
                    WaitButtonsUp();
                    next = true;
                } else if (placed.empty()) {
                    result = -1;
                    closed = true;
                } else {
                    ScreenPoint p{mouse[0], mouse[1]};
                    for (size_t b = 0; b < placed.size(); ++b)
                        if (PointInRect(p, placed[b])) {
                            result = buttons[b].result;
                            closed = true;
                            break;
                        }
                }
            }
            // Skipped once the page is done, so the next page or the closing follows without
            // another tick.
            if (!next && !closed) WaitForTick();
        }
    }

    FreeBitmap(picture);
    --g_level;
    DispEx(DisplayList().cmd(SCRDESTIN));
    // The stage area was the last one saved, so it is restored before the screen. The page is
    // looked up again because the flips may have changed it.
    LoadRect(stage);
    LoadRect(PageHandle(kSCR));
    SetRegionWords(WindowRegion(), savedWindow);
    DispEx(DisplayList().cmd(FULLPATCH).cmd(MEMDESTIN).cmd(KEEPPATCH, {0}));
    SetTextColour(oldColour);
    return result;
}

// The items have to stay loaded for the whole dialog, since the buttons and pages use their texts,
// so the list is freed only afterwards. A missing resource loads as a list without items and gives
// -1.
int DialogFromResource(uint16_t id, bool bottomStrip, bool keepScreen) {
    Handle h = LoadItemList(id);
    int result = RunDialog(LockItemList(h), bottomStrip, keepScreen);
    UnlockItemList(h);
    FreeItemList(h);
    return result;
}

}  // namespace exhibit
