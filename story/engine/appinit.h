// The application's start-up: the fonts, the title card, the layout of the
// screen, the icon and border sets, the drives, the object sets and the
// scenery, and InitApplication, which ends in the start screen.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "story/engine/toolbox.h"

namespace story {

struct Layout {
    Rect sceneRect, fullPageRect, textStripRect, pageLabelRect, prevPageRect, nextPageRect, swatchRect, toolColumnRect,
        toolPaletteRect, pickerRect, previewRect, bottomPanelRect, skyRect, groundRect, borderRect;
    std::array<Rect, 3> titleTextRects{};
    std::array<Rect, 12> pickerButtonRects{};
    std::array<Rect, 12> sceneryButtonRects{};
};
Layout& ScreenLayout();
void MakeLayout();
// Rectangle i of a grid: neighbours share one pixel.
void MakeGrid(Rect* first, int top, int left, int columns, int rows, int width, int height);

// What the start-up keeps for the rest of the program.
struct AppData {
    int firstIcon = 0, firstBorder = 0;
    std::array<int, 8> objectCounts{};
    std::array<std::vector<uint32_t>, 8> objectIndex;
    std::vector<uint32_t> sceneryIndex;
    std::string drives;  // the letters of the drives there are
};
AppData& Data();

extern const char* const kFontFiles[9];
extern const char* const kObjectSetNames[8];

void LoadFont(int n);
void LoadFonts();
void LoadIconSets();
void ListDrives();
void ReadSceneryFile();
void ShowTitleCard();
// The story's five text records: the three title boxes (centred) and the
// boxes of the picture page's strip and the text-only page.
void InitTextRecords();
void FreeTextRecords();
void InitApplication();

}  // namespace story
