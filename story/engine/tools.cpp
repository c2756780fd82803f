// The tool palette: its layout by mode and state, the buttons of page,
// title-page and objects modes, the colour, sound-effect and border
// palettes with their swatch, and the title page's border.
#include "story/engine/tools.h"

#include "story/engine/app.h"
#include "story/engine/appinit.h"
#include "story/engine/datafiles.h"
#include "story/engine/dialogs.h"
#include "story/engine/display.h"
#include "story/engine/document.h"
#include "story/engine/editmodes.h"
#include "story/engine/editorlink.h"
#include "story/engine/events.h"
#include "story/engine/music.h"
#include "story/engine/objects.h"
#include "story/engine/pageview.h"
#include "story/engine/sprites.h"
#include "story/engine/startscreen.h"
#include "story/engine/storycmds.h"
#include "story/engine/textedit.h"
#include "story/engine/undo.h"

namespace story {

namespace {
// Takes left first, whereas brace-initialising a Rect would take top first.
Rect R(int left, int top, int right, int bottom) {
    Rect r;
    SetRect(r, left, top, right, bottom);
    return r;
}

// Page coordinates start this many rows down the screen; drawing into buffer B adds it to every y,
// while button and border rectangles are kept without it.
constexpr int kPageTop = 14;
// The first sprite of each border style in the border set.
constexpr int kBorderOffsets[12] = {0, 0, 1, 4, 6, 8, 9, 11, 14, 18, 24, 32};
// The step in pixels from one border tile to the next, across and down.
constexpr int kTile = 23;

// Which group of fourteen effects the sound palette shows, 0 to 2. The icons drawn and the effect
// a button chooses both derive from it, so redraw the icons whenever it changes.
int soundGroup = 0;

bool picturePage() { return Story().currentPageHeader.layout == 0; }
bool objectsSelected() { return CountSelected(Story().pageObjects) > 0; }

// Where the border's tiles go: the screen (buffer B) or a page picture.
struct BorderTarget {
    // Null sends the tiles to the screen; otherwise they go into this picture, and page is passed
    // along with it.
    uint8_t* picture = nullptr;
    Rect page;
    // Takes x and y in page coordinates; only the screen path adds kPageTop. A sprite number
    // outside the loaded set is skipped, so an incomplete set leaves gaps in the border instead of
    // reading past the end.
    void tile(int sprite, int x, int y, bool mirrored) const {
        const int n = Data().firstBorder + sprite;
        if (n < 0 || n >= Sprites().spriteCount()) return;
        if (picture)
            DrawSpriteIn(Sprites()[n], picture, page, x, y, mirrored);
        else
            DrawSprite(n, kToBufferB, x, y + kPageTop, mirrored);
    }
};

void drawBorder(int style, const BorderTarget& to) {
    // Style 0 means no border. The test also keeps the index within kBorderOffsets and leaves 10
    // as the only style that reaches the default case below.
    if (style < 1 || style > 11) return;
    // The next style's offset bounds the sprites a style may use: style 4 starts at 6 and style 5
    // at 8, so style 4 has sprites 6 and 7, its corner and its run.
    const int b = kBorderOffsets[style];
    const Rect& r = ScreenLayout().borderRect;
    // Corners: top left, top right, bottom left, bottom right.
    const int cx[4] = {r.left, r.right, r.left, r.right}, cy[4] = {r.top, r.top, r.bottom, r.bottom};
    // The corner lambda reads these flags by reference when called, so a flag must be set before
    // its corner is drawn.
    bool mirror[4] = {false, false, false, false};
    auto corner = [&](int c, int sprite) { to.tile(sprite, cx[c], cy[c], mirror[c]); };
    // Starts one tile in from corner c, leaving the corner itself free: the eight tiles lie 23 to
    // 184 pixels to its right.
    auto across = [&](int c, int sprite) {
        for (int k = 1; k <= 8; ++k) to.tile(sprite, cx[c] + k * kTile, cy[c], false);
    };
    auto down = [&](int c, int sprite) {
        for (int k = 1; k <= 5; ++k) to.tile(sprite, cx[c], cy[c] + k * kTile, false);
    };
    auto corners = [&](int sprite) {
        for (int c = 0; c < 4; ++c) corner(c, sprite);
    };
    // Top and bottom share one sprite, and left and right share another; styles whose sides differ
    // call across and down themselves.
    auto runs = [&](int top, int sides) {
        across(0, top);
        across(2, top);
        down(0, sides);
        down(1, sides);
    };
    switch (style) {
        // A single sprite makes the whole border.
        case 1: case 5: case 11:
            runs(b, b);
            corners(b);
            break;
        case 2: case 7:
            corners(b);
            runs(b + 1, b + 2);
            break;
        case 3:
            // One corner sprite serves all four places, with the top right and bottom left
            // mirrored.
            mirror[1] = mirror[2] = true;
            corners(b);
            runs(b + 1, b + 1);
            break;
        case 4:
            corners(b);
            runs(b + 1, b + 1);
            break;
        case 6:
            mirror[3] = mirror[1] = true;
            corners(b);
            runs(b + 1, b + 1);
            break;
        case 8:
            corner(0, b);
            corner(1, b);
            down(0, b + 1);
            down(1, b + 1);
            // Set after the top corners, though only the bottom right reads it: both bottom
            // corners use one sprite, mirrored on the right.
            mirror[3] = true;
            corner(2, b + 2);
            corner(3, b + 2);
            across(0, b + 3);
            across(2, b + 3);
            break;
        case 9:
            corner(0, b);
            across(0, b + 1);
            down(0, b + 2);
            down(1, b + 2);
            mirror[3] = true;
            corner(2, b + 3);
            corner(3, b + 3);
            across(2, b + 4);
            // The top right corner has a sprite of its own, the last of this style's six: 18 + 5 =
            // 23, just before style 10 starts at 24.
            corner(1, b + 5);
            break;
        // Nothing is mirrored or shared here: the eight sprites are the four corners and the four
        // sides.
        default:  // 10
            corner(0, b);
            across(0, b + 1);
            corner(1, b + 2);
            down(0, b + 3);
            down(1, b + 4);
            corner(2, b + 5);
            across(2, b + 6);
            corner(3, b + 7);
            break;
    }
}

void fillScreen(Rect r, uint8_t colour) {
    OffsetRect(r, 0, kPageTop);
    FillRectR(kToBufferB, r, colour);
    MarkDirtyR(r);
}

void soundMessage(const char* text) {
    ShowAlert(text);
    RedrawScreen();
}
}  // namespace

// Which palette the tool area shows. The button handlers change it and then show the page again;
// LayOutTools resets it when the current mode has no such palette.
int& PaletteState() {
    static int state = kToolsNormal;
    return state;
}

// The index is the button number the tool handlers receive, and its meaning changes with mode and
// palette state. The rectangles are in page coordinates.
std::array<Rect, 17>& ToolButtons() {
    static std::array<Rect, 17> buttons{};
    return buttons;
}

int& CurrentSoundEffect() {
    static int effect = 0;
    return effect;
}

void ResetSoundGroup() { soundGroup = 0; }

void LayOutTools() {
    auto& b = ToolButtons();
    // Modes use different numbers of buttons, so rectangles left from the last layout must go
    // first.
    b.fill(Rect{});
    int& state = PaletteState();
    switch (Story().editMode) {
    case kPageMode:
        // The border palette belongs to the title page alone; coming here with it open falls back
        // to the normal tools.
        if (state != kToolsColours && state != kToolsSounds) state = kToolsNormal;
        if (state == kToolsColours) {
            MakeGrid(b.data(), 19, 0, 2, 8, 31, 19);
            // The grid's 2 x 8 cells take buttons 0 to 15, so the button that leaves the palette
            // is 16.
            b[16] = R(0, 163, 63, 186);
        } else if (state == kToolsSounds) {
            MakeGrid(b.data(), 19, 0, 2, 7, 31, 21);
            // After the grid's fourteen effects, 14 steps to the next group and 15 leaves the
            // palette.
            b[14] = R(0, 159, 63, 166);
            b[15] = R(0, 166, 63, 186);
        } else {
            MakeGrid(b.data(), 0, 0, 2, 5, 33, 37);
        }
        break;
    case kTitleMode:
        // Likewise, the sound palette does not exist on the title page.
        if (state != kToolsColours && state != kToolsBorders) state = kToolsNormal;
        if (state == kToolsColours) {
            MakeGrid(b.data(), 19, 0, 2, 8, 31, 19);
            b[16] = R(0, 163, 63, 186);
        } else if (state == kToolsBorders) {
            MakeGrid(b.data(), 19, 0, 2, 6, 31, 25);
            b[12] = R(0, 163, 63, 186);
        } else {
            b[0] = R(11, 15, 52, 28);
            b[1] = R(11, 39, 52, 53);
            b[2] = R(11, 63, 52, 77);
            b[3] = R(11, 87, 52, 101);
            b[4] = R(11, 111, 52, 125);
            b[5] = R(0, 144, 33, 181);
            b[6] = R(32, 144, 65, 181);
        }
        break;
    case kObjectsMode:
        MakeGrid(b.data(), 0, 0, 2, 4, 32, 27);
        b[8] = R(0, 103, 63, 128);
        break;
    case kSceneryMode:
        MakeGrid(b.data(), 0, 0, 2, 3, 32, 35);
        b[6] = R(0, 101, 63, 128);
        break;
    default: break;
    }
}

void StartMenuButton() {
    // An open story must close first; if CloseStory returns false, the user stays where they are.
    if (StoryOpen() && !CloseStory(!ReadingMode())) return;
    FadePalette();
    StartMenu();
}

void PageTool(int button) {
    const StoryState& s = Story();
    int& state = PaletteState();
    if (s.readingMode) {
        // While reading, the start menu button is the one tool that works, and everything else
        // beeps.
        if (state == kToolsNormal && button == 9)
            StartMenuButton();
        else
            Beep(3);
        return;
    }
    // An open palette gives the button numbers another meaning, so each palette branch returns
    // before the normal tools' switch.
    if (state == kToolsColours) {
        if (button == 16) {
            state = kToolsNormal;
            ShowPage(true);
        } else if (button >= 0 && button < 16) {
            ChooseColour(button);
        }
        return;
    }
    if (state == kToolsSounds) {
        if (button == 15) {
            state = kToolsNormal;
            ShowPage(true);
        } else if (button == 14) {
            // Goes 0, 1, 2 and back to 0. The button rectangles stay the same, so redrawing the
            // icons is enough.
            soundGroup = (soundGroup + 1) % 3;
            DrawSoundIcons();
            RefreshScreen();
        } else if (button >= 0 && button < 14) {
            ChooseSound(button);
        }
        return;
    }
    switch (button) {
        case 0:
        case 1:
            DeactivateText();
            if (!picturePage())
                Beep(3);
            else if (button == 0)
                EnterSceneryMode();
            else
                EnterObjectsMode();
            break;
        case 2:
            // Unlike the sound palette, this leaves the text active, because ChooseColour applies
            // to its selection.
            state = kToolsColours;
            ShowPage(false);
            break;
        case 3:
            if (!picturePage()) {
                Beep(3);
            } else if (app().quiet) {
                soundMessage("All music and sound has been disabled. Restart Fablorn without the \"quiet\" command for sound.");
            } else if (app().musicOff) {
                soundMessage("Sound has been turned off. To turn it on, select 'Program Sound' from the File Menu.");
            } else {
                DeactivateText();
                state = kToolsSounds;
                ShowPage(false);
            }
            break;
        case 4:
        case 5:
        case 6:
            if (!picturePage() || !objectsSelected()) {
                Beep(3);
                break;
            }
            DeactivateText();
            // Undo is recorded and the objects saved before they change, so that the saved copy
            // holds their former state.
            RecordUndo(button == 6 ? kUndoFlip : kUndoSize);
            SaveObjectsForUndo();
            if (button == 4)
                EnlargeObjects();
            else if (button == 5)
                ShrinkObjects();
            else
                FlipObjects();
            break;
        case 7:
            if (!picturePage() || !objectsSelected()) {
                Beep(3);
                break;
            }
            RecordUndo(kUndoNames);
            NamesToText();
            break;
        case 8:
            ClearSelection();
            RefreshScreen();
            break;
        case 9:
            StartMenuButton();
            break;
        default:
            DeactivateText();
            break;
    }
}

void TitleTool(int button) {
    StoryState& s = Story();
    int& state = PaletteState();
    if (s.readingMode) {
        if (state == kToolsNormal && button == 6)
            StartMenuButton();
        else
            Beep(3);
        return;
    }
    if (state == kToolsBorders) {
        if (button == 12) {
            state = kToolsNormal;
            // Choosing the border already in place does nothing, which keeps the previous undo.
            // The old style is stored before SetTitleBorder overwrites it.
            ShowTitlePage();
        } else if (button >= 0 && button < 12 && button != s.header.titleBorder) {
            RecordUndo(kUndoBorder);
            Undo().oldBorder = s.header.titleBorder;
            SetTitleBorder(button);
        }
        return;
    }
    if (state == kToolsColours) {
        if (button == 16) {
            state = kToolsNormal;
            ShowTitlePage();
        } else if (button >= 0 && button < 16) {
            ChooseColour(button);
        }
        return;
    }
    switch (button) {
        case 0: case 1: case 2:
            if (s.titleText[static_cast<size_t>(button)]) ActivateText(*s.titleText[static_cast<size_t>(button)]);
            break;
        case 3:
            DeactivateText();
            state = kToolsBorders;
            ShowTitlePage();
            break;
        case 4:
            state = kToolsColours;
            ShowTitlePage();
            break;
        case 5:
            ClearSelection();
            RefreshScreen();
            break;
        case 6:
            StartMenuButton();
            break;
        default:
            DeactivateText();
            break;
    }
}

// Button 8 goes back to the page; any other number is handed on as the object set.
void ObjectsTool(int button) {
    if (button == 8)
        ShowPage(true);
    else
        ChooseObjectSet(button);
}

void ChooseColour(int colour) {
    DrawSwatch(colour);
    // Selected objects take precedence over text. Without them the colour becomes the one for
    // typing, and a selected range is recoloured too; a bare caret records no undo.
    if (objectsSelected()) {
        RecordUndo(kUndoColour);
        SaveObjectsForUndo();
        // Each colour's tint value lies six above the last: colour 0 gives 159 and colour 15 gives
        // 249.
        TintObjects(colour * 6 + 159);
    } else {
        CurrentTextColour() = colour;
        TextRecord* t = ActiveText();
        if (t && t->selStart != t->selEnd) {
            RecordUndo(kUndoColour);
            SaveTextForUndo();
            SetRangeColour(*t, colour);
        }
    }
    RefreshScreen();
}

void ChooseSound(int button) {
    // Button 3 in group 2 is effect 3 + 28 = 31. Effect 0, the first button of group 0, plays
    // nothing but is still assigned to selected objects.
    const int effect = button + 14 * soundGroup;
    CurrentSoundEffect() = effect;
    if (effect != 0 && !app().quiet && !app().musicOff) PlayEffect(effect);
    DrawSwatch(effect);
    if (objectsSelected()) {
        RecordUndo(kUndoSound);
        SaveObjectsForUndo();
        SetObjectSound(effect);
    }
    RefreshScreen();
}

// Records no undo itself; TitleTool does so before calling.
void SetTitleBorder(int style) {
    Story().header.titleBorder = static_cast<int16_t>(style);
    DrawSwatch(style);
    DrawPageContents();
    RefreshScreen();
}

// The value is a colour, an effect or a border style according to PaletteState, so the state must
// be set before the call.
void DrawSwatch(int value) {
    const Rect& swatch = ScreenLayout().swatchRect;
    const int state = PaletteState();
    if (state == kToolsColours) {
        fillScreen(swatch, TextColour(value));
        Rect cell = ToolButtons()[12];
        InsetRect(cell, 2, 2);
        // Cell 12 depends on what a colour would apply to: with no active text it shows 231, which
        // is 12 * 6 + 159, the value ChooseColour passes for tinting objects.
        fillScreen(cell, ActiveText() ? 158 : 231);
        return;
    }
    Rect area = swatch;
    InsetRect(area, 4, 0);
    fillScreen(area, 108);
    Rect clip = area;
    OffsetRect(clip, 0, kPageTop);
    --clip.bottom;
    // The clip rectangle is shared by all drawing, so it is narrowed to the swatch for one sprite
    // and then put back.
    const Rect keep = ClipRectangle();
    ClipRectangle() = clip;
    // Border style 0 has no sprite, so the swatch stays a plain field; other styles show their
    // first sprite.
    if (state == kToolsBorders && value > 0 && value < 12)
        DrawSprite(Data().firstBorder + kBorderOffsets[value], kToBufferB, area.left, area.top + kPageTop, false);
    else if (state == kToolsSounds)
        DrawSprite(Data().firstIcon + 12 + value, kToBufferB, area.left - 3, area.top - 2 + kPageTop, false);
    ClipRectangle() = keep;
}

void DrawSoundIcons() {
    for (int i = 0; i < 14; ++i) {
        const Rect& b = ToolButtons()[static_cast<size_t>(i)];
        const int effect = i + 14 * soundGroup;
        // Effect icons start at firstIcon + 12, as in DrawSwatch. Even-numbered buttons are inset
        // by 1 pixel and odd ones by 3.
        DrawSprite(Data().firstIcon + 12 + effect, kToBufferB, b.left + (i % 2 == 0 ? 1 : 3), b.top + 2 + kPageTop, false);
        Rect r = b;
        OffsetRect(r, 0, kPageTop);
        MarkDirtyR(r);
    }
}

void DrawTitleBorder(int style) {
    // A default target has no picture, which selects the screen.
    drawBorder(style, BorderTarget{});
    MarkDirtyRect(0, 0, 320, 200);
}

// Marks nothing dirty, since the tiles go into the caller's picture and not the screen.
void DrawTitleBorderIn(int style, uint8_t* target, const Rect& page) { drawBorder(style, BorderTarget{target, page}); }

}  // namespace story
