// The page editor's mouse loops driven by scripted input: a rubber band
// selecting the objects wholly inside it, a group dragged against the
// page's edges, a new object dropped beside the page.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "story/engine/appinit.h"
#include "story/engine/editmodes.h"
#include "story/engine/editorlink.h"
#include "story/engine/objects.h"
#include "story/engine/pageview.h"
#include "story/engine/storycmds.h"
#include "story/engine/tests/toolbox_fixture.h"
#include "story/engine/undo.h"

namespace story {
namespace {

// A new story on its first page (a picture page); the script's events
// start at 5 s of the machine's clock, where Start() leaves it.
class MouseEditor {
  public:
    explicit MouseEditor(const std::string& script) : t("mouse", "wait 5000\n" + script) {
        ReadSceneryFile();
        InitTextRecords();
        InitObjectLists();
        Prefs().newPageLayout = 1;
        StoryAlert() = [](const std::string&, bool) { return true; };
        NewStory();
        TurnPage();
        Story().currentPage = 1;
        TurnPage();
    }
    ~MouseEditor() {
        CloseStory(false);
        FreeTextRecords();
        Story() = StoryState{};
        ClearUndo();
    }
    // Objects of set 0 about the given centres, drawn so that their bounds
    // fit their sprites; answers their bounds.
    std::vector<Rect> Place(const std::vector<Point>& centres) {
        for (const Point& c : centres) {
            ObjectRecord r;
            r.entry = 1;
            r.size = 100;
            r.bounds = Rect{static_cast<int16_t>(c.v - 5), static_cast<int16_t>(c.h - 5), static_cast<int16_t>(c.v + 5),
                            static_cast<int16_t>(c.h + 5)};
            AppendObject(Story().pageObjects, r);
        }
        RedrawScreen();
        std::vector<Rect> bounds;
        for (int i = 0; i < Story().pageObjects.count; ++i) bounds.push_back(GetObject(Story().pageObjects, i).bounds);
        return bounds;
    }
    void Start() { t.m.run(4990 - t.m.machine().nowUs() / 1000); }
    static std::vector<int> Selected() {
        std::vector<int> out;
        for (int i = 0; i < Story().pageObjects.count; ++i)
            if (GetObject(Story().pageObjects, i).selected) out.push_back(i);
        return out;
    }
    Toolbox t;
};

// The pointer moved by (dx, dy) from where the program put it, then let go.
// (The button goes down first: the click that began the loop.)
std::string MoveBy(int dx, int dy) {
    return "move 100 100\ndown 100 100\nwait 20\nmove " + std::to_string(100 + dx) + " " + std::to_string(100 + dy) + "\nwait 20\nup " +
           std::to_string(100 + dx) + " " + std::to_string(100 + dy) + "\n";
}

TEST(FablorEditorMouse, ARubberBandSelectsWhatLiesWhollyInside) {
    const std::vector<Point> centres = {{40, 110}, {40, 170}, {90, 240}};
    // The bounds are known once the objects are drawn: a probe first.
    std::vector<Rect> b;
    {
        MouseEditor probe("");
        b = probe.Place(centres);
    }
    struct Case {
        const char* what;
        int from, to;  // the band from beside the top left of object `from` to the bottom right of `to`
        int beyondH, beyondV;  // pixels the band's far corner lies beyond it (-1: short of it)
        bool shift;
        std::vector<int> before, after;
        bool modified;
    };
    const Case cases[] = {
        {"one, its edges included", 0, 0, 0, 0, false, {}, {0}, true},
        {"two, the one selected before let go", 0, 1, 0, 0, false, {2}, {0, 1}, true},
        {"the second cut by a pixel", 0, 1, -1, 0, false, {}, {0}, true},
        {"shift adds", 1, 1, 2, 2, true, {2}, {1, 2}, true},
        {"nothing wholly inside", 2, 2, 0, -1, false, {0}, {}, false},
    };
    for (const Case& c : cases) {
        const Rect& a = b[static_cast<size_t>(c.from)];
        const Rect& z = b[static_cast<size_t>(c.to)];
        const Point start{static_cast<int16_t>(a.top - 1), static_cast<int16_t>(a.left - 1)};
        MouseEditor e(MoveBy(z.right + c.beyondH - start.h, z.bottom + c.beyondV - start.v));
        ASSERT_EQ(e.Place(centres), b);
        for (int i : c.before) SelectObject(i);
        Story().storyModified = false;
        e.Start();
        SetLocalMouse(start);
        PlaceObject(LocalMouse(), c.shift);
        EXPECT_EQ(MouseEditor::Selected(), c.after) << c.what;
        EXPECT_EQ(Story().storyModified, c.modified) << c.what;
        EXPECT_EQ(GetCursor(), 0) << c.what;
    }
}

// Script lines that anchor the pointer in one corner and move it to the
// opposite one: the drag goes as far as the program lets it.
std::string ToCorner(int sx, int sy) {
    const int x0 = sx < 0 ? 319 : 0, y0 = sy < 0 ? 199 : 0;
    const std::string to = std::to_string(319 - x0) + " " + std::to_string(199 - y0) + "\n";
    const std::string from = std::to_string(x0) + " " + std::to_string(y0) + "\n";
    return "move " + from + "down " + from + "wait 20\nmove " + to + "wait 20\nup " + to;
}

TEST(FablorEditorMouse, AGroupDraggedAgainstAnEdgeKeepsNinePixelsOfEachObjectOnThePage) {
    const std::vector<Point> centres = {{40, 110}, {90, 170}};
    const Rect area = ScreenLayout().sceneRect;
    for (const int sx : {-1, 1})
        for (const int sy : {-1, 1}) {
            MouseEditor e(ToCorner(sx, sy));
            const std::vector<Rect> before = e.Place(centres);
            SelectObject(0);
            SelectObject(1);
            e.Start();
            const Point grab = CentreOf(before[0]);
            SetLocalMouse(grab);
            PlaceObject(grab, false);
            ASSERT_EQ(Story().pageObjects.count, 2);
            const Rect a = GetObject(Story().pageObjects, 0).bounds, b = GetObject(Story().pageObjects, 1).bounds;
            const std::string what = std::to_string(sx) + "," + std::to_string(sy);
            // The group keeps its shape and each object at least 9 pixels
            // on the page, the nearest exactly 9.
            EXPECT_EQ(b.left - a.left, before[1].left - before[0].left) << what;
            EXPECT_EQ(b.top - a.top, before[1].top - before[0].top) << what;
            if (sx < 0) {
                EXPECT_EQ(std::min(a.right, b.right), area.left + 9) << what;
            }
            if (sx > 0) {
                EXPECT_EQ(std::max(a.left, b.left), area.right - 9) << what;
            }
            if (sy < 0) {
                EXPECT_EQ(std::min(a.bottom, b.bottom), area.top + 9) << what;
            }
            if (sy > 0) {
                EXPECT_EQ(std::max(a.top, b.top), area.bottom - 9) << what;
            }
            EXPECT_EQ(MouseEditor::Selected(), (std::vector<int>{0, 1})) << what;
            EXPECT_EQ(Undo().kind, kUndoMove) << what;
        }
}

TEST(FablorEditorMouse, ANewObjectDroppedBesideThePageGoesBackToThePreview) {
    // From the preview up onto the scene; let go there, or first back down
    // below the page in the preview's column.
    struct Case {
        const char* what;
        std::string script;
        bool placed;
    };
    const Case cases[] = {
        {"on the scene", "move 100 100\ndown 100 100\nwait 20\nmove 100 40\nwait 20\nup 100 40\n", true},
        {"beside the page", "move 100 100\ndown 100 100\nwait 20\nmove 100 40\nwait 20\nmove 100 110\nwait 20\nup 100 110\n", false},
    };
    for (const Case& c : cases) {
        MouseEditor e(c.script);
        EnterObjectsMode();
        const ObjectRecord preview = Picker().preview;
        ASSERT_GE(preview.entry, 0);
        const std::vector<uint8_t> screen(BufferB().pixels.begin(), BufferB().pixels.end());
        e.Start();
        DropNewObject(CentreOf(preview.bounds));
        EXPECT_EQ(Picker().preview.bounds, preview.bounds) << c.what;
        if (c.placed) {
            ASSERT_EQ(Story().pageObjects.count, 1) << c.what;
            EXPECT_EQ(MouseEditor::Selected(), std::vector<int>{0}) << c.what;
            EXPECT_EQ(Undo().kind, kUndoNewObject) << c.what;
        } else {
            EXPECT_EQ(Story().pageObjects.count, 0) << c.what;
            EXPECT_EQ(Undo().kind, kUndoNone) << c.what;
            EXPECT_TRUE(std::ranges::equal(BufferB().pixels, screen)) << c.what << ": the screen is not as it was";
        }
        EXPECT_EQ(GetCursor(), 0) << c.what;
    }
}

}  // namespace
}  // namespace story
