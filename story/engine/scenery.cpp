// The least of the scenery picker the page view needs: the sky and the
// ground in their plain colours, the way back to page mode.
#include "story/engine/scenery.h"

#include <algorithm>

#include "story/engine/appinit.h"
#include "story/engine/display.h"
#include "story/engine/document.h"
#include "story/engine/pageview.h"

namespace story {

namespace {
void fillPart(Rect local, int colour) {
    OffsetRect(local, 0, 14);
    Rect part;
    if (!SectRect(local, ClipRectangle(), part)) return;
    FillRectR(kToBufferB, part, static_cast<uint8_t>(colour));
    MarkDirtyR(part);
}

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
}  // namespace

void SceneryChoice(Point) {}

void SceneryTool(int button) {
    if (button == 6) ShowPage(true);
}

void DrawSceneryChoices(bool) {}
void DrawSceneryButtons() {}

void DrawSky() {
    const PageHeader& h = Story().currentPageHeader;
    fillPart(ScreenLayout().skyRect, h.skyIsPicture ? 51 : h.sky);
}

void DrawGround() {
    const PageHeader& h = Story().currentPageHeader;
    Rect g = ScreenLayout().groundRect;
    ++g.bottom;
    fillPart(g, h.groundIsPicture ? 51 : h.ground);
}

void DrawSkyIn(uint8_t* target, const Rect& page) {
    const PageHeader& h = Story().currentPageHeader;
    fillIn(target, page, ScreenLayout().skyRect, h.skyIsPicture ? 51 : h.sky);
}

void DrawGroundIn(uint8_t* target, const Rect& page) {
    const PageHeader& h = Story().currentPageHeader;
    fillIn(target, page, ScreenLayout().groundRect, h.groundIsPicture ? 51 : h.ground);
}

}  // namespace story
