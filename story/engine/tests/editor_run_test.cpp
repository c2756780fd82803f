// The page editor run as a user runs it: headless on the demo data, keys
// and the mouse from a script, the screen against stored pictures.
#include <gtest/gtest.h>

#include <string>

#include "story/engine/tests/run_fablor.h"

namespace story {
namespace {

// Script lines that put the pointer on a screen point. The script's mouse
// moves are relative: a move across the whole window pins the pointer in
// the top left corner, and it moves from there by the point's distance.
class Pointer {
  public:
    std::string at(int x, int y) {
        x_ = x;
        y_ = y;
        return "move 319 199\nwait 20\nmove 0 0\nwait 20\nmove " + here() + "wait 20\n";
    }
    std::string click(int x, int y) {
        const std::string s = at(x, y);
        return s + "down " + here() + "wait 50\nup " + here() + "wait 300\n";
    }
    // A press here, a walk to (x, y) in four steps, a release there.
    std::string drag(int fromX, int fromY, int x, int y) {
        std::string s = at(fromX, fromY);
        s += "down " + here() + "wait 100\n";
        for (int k = 1; k <= 4; ++k) {
            x_ = fromX + (x - fromX) * k / 4;
            y_ = fromY + (y - fromY) * k / 4;
            s += "move " + here() + "wait 50\n";
        }
        return s + "up " + here() + "wait 300\n";
    }

  private:
    std::string here() const { return std::to_string(x_) + " " + std::to_string(y_) + "\n"; }
    int x_ = 0, y_ = 0;
};

// From the start screen a new story: a title typed into the top title box,
// a picture page with a line of text, objects mode and an object dragged
// from the preview onto the scene, undone and redone; back to the title
// page and forward again, where the text and the object were kept; a
// text-only page after it.
TEST_F(Fablor, NewStoryTitleTextObjectsUndoAndPageTurns) {
    Pointer p;
    std::string s = std::string(kToStartScreen) + "key Enter\nwait 3000\n" + p.at(0, 0) + "wait 100\n";
    s += shot("story_title");
    s += p.click(190, 60) + "type The Fox\nwait 300\n" + shot("story_title_typed") + "key Esc\nwait 200\n";
    // The next page: a picture page, chosen in the kind dialog.
    s += "key PageDown\nwait 1000\n" + p.at(90, 106) + "key Enter\nwait 1500\n";
    s += p.click(190, 158) + "type A fox ran.\nwait 300\nkey Esc\nwait 200\n" + shot("story_page");
    // Objects mode from tool button 1; an object from the preview.
    s += p.click(48, 32) + "wait 500\n" + shot("story_objects");
    s += p.drag(279, 171, 179, 71) + "wait 300\n" + shot("story_dropped");
    s += "key Alt+z\nwait 300\n" + shot("story_undone") + "key Alt+z\nwait 300\n";
    // Back to page mode; to the title page and forward again.
    s += p.click(31, 129) + "wait 500\n" + "key PageUp\nwait 1500\n" + shot("story_title_again") +
         "key PageDown\nwait 1500\n" + shot("story_page_again");
    // A text-only page after it.
    s += "key PageDown\nwait 1000\n" + p.at(218, 106) + "key Enter\nwait 1500\ntype The end.\nwait 300\n" +
         shot("story_text_only");
    // Quitting asks whether to save the changes: Don't Save.
    s += "key Alt+q\nwait 500\n" + p.click(160, 124);
    std::string out;
    EXPECT_EQ(Run(s, "", out), 0) << out;
    EXPECT_NE(out.find("We hope you enjoyed QVR!"), std::string::npos) << out;
    for (const char* name : {"story_title", "story_title_typed", "story_page", "story_objects", "story_dropped",
                             "story_undone", "story_title_again", "story_page_again", "story_text_only"})
        EXPECT_TRUE(Shot(name)) << name;
}

}  // namespace
}  // namespace story
