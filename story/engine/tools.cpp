// The tool palette's layout, and the least of its actions the editor
// needs: the mode changes of page and objects modes, the title boxes, the
// object sets, Clear and the start menu. The sub-palettes, the swatch and
// the title border are drawn by the background pictures alone.
#include "story/engine/tools.h"

#include "story/engine/appinit.h"
#include "story/engine/display.h"
#include "story/engine/document.h"
#include "story/engine/editmodes.h"
#include "story/engine/editorlink.h"
#include "story/engine/events.h"
#include "story/engine/objects.h"
#include "story/engine/pageview.h"
#include "story/engine/textedit.h"
#include "story/engine/undo.h"

namespace story {

namespace {
Rect R(int left, int top, int right, int bottom) {
    Rect r;
    SetRect(r, left, top, right, bottom);
    return r;
}
}  // namespace

int& PaletteState() {
    static int state = kToolsNormal;
    return state;
}

std::array<Rect, 17>& ToolButtons() {
    static std::array<Rect, 17> buttons{};
    return buttons;
}

int& CurrentSoundEffect() {
    static int effect = 0;
    return effect;
}

void ResetSoundGroup() {}

void LayOutTools() {
    auto& b = ToolButtons();
    b.fill(Rect{});
    int& state = PaletteState();
    switch (Story().editMode) {
    case kPageMode:
        if (state != kToolsColours && state != kToolsSounds) state = kToolsNormal;
        if (state == kToolsColours) {
            MakeGrid(b.data(), 19, 0, 2, 8, 31, 19);
            b[16] = R(0, 163, 63, 186);
        } else if (state == kToolsSounds) {
            MakeGrid(b.data(), 19, 0, 2, 7, 31, 21);
            b[14] = R(0, 159, 63, 166);
            b[15] = R(0, 166, 63, 186);
        } else {
            MakeGrid(b.data(), 0, 0, 2, 5, 33, 37);
        }
        break;
    case kTitleMode:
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

void PageTool(int button) {
    const StoryState& s = Story();
    if (s.readingMode && button != 9) {
        Beep(3);
        return;
    }
    switch (button) {
    case 0:
        DeactivateText();
        EnterSceneryMode();
        break;
    case 1:
        DeactivateText();
        EnterObjectsMode();
        break;
    case 8:
        ClearSelection();
        RefreshScreen();
        break;
    default: DeactivateText(); break;
    }
}

void TitleTool(int button) {
    StoryState& s = Story();
    if (s.readingMode) {
        Beep(3);
        return;
    }
    if (button >= 0 && button <= 2 && s.titleText[static_cast<size_t>(button)]) {
        ActivateText(*s.titleText[static_cast<size_t>(button)]);
    } else if (button == 5) {
        ClearSelection();
        RefreshScreen();
    } else {
        DeactivateText();
    }
}

void ObjectsTool(int button) {
    if (button == 8)
        ShowPage(true);
    else
        ChooseObjectSet(button);
}

void DrawSwatch(int) {}

void DrawTitleBorder(int) {}

void DrawTitleBorderIn(int, uint8_t*, const Rect&) {}

}  // namespace story
