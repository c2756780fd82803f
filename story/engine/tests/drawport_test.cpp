// The drawing port and the text: rectangles through a port's origin,
// glyphs in their own ink or recoloured, widths, line breaking and
// alignment.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "story/engine/app.h"
#include "story/engine/datafiles.h"
#include "story/engine/display.h"
#include "story/engine/drawport.h"
#include "story/engine/tests/block_fonts.h"
#include "story/engine/tests/own_machine.h"

namespace story {
namespace {

namespace fs = std::filesystem;

// Two fonts of block glyphs (block_fonts.h).
class Text : public ::testing::Test {
protected:
    Text() : m(fs::temp_directory_path() / ("fablor-text-" + std::to_string(::getpid()))) {
        app() = AppState{};
        m.startHeap();
        Sprites().flush(0);
        std::ranges::fill(BufferB().pixels, uint8_t{0});
        BufferDirty().fill(0);
        ScreenDirty().fill(0);
        ResetClip();
        SetPort(nullptr);
        ForeColor(kGlyphInk);
        TextFieldActive() = false;
        LoadBlockFonts();
    }
    ~Text() override {
        ForgetBlockFonts();
        SetPort(nullptr);
    }
    uint8_t B(int x, int y) { return BufferB().pixels[static_cast<size_t>(y) * 320 + x]; }
    OwnMachine m;
};

const uint8_t* U(const char* s) { return reinterpret_cast<const uint8_t*>(s); }

TEST_F(Text, RectanglesGoThroughThePortsOrigin) {
    DrawPort window = MakePort(Rect{14, 0, 200, 320});  // below the menu bar
    SetPort(&window);
    ForeColor(5);
    PaintRect(Rect{0, 0, 2, 3});
    EXPECT_EQ(B(0, 14), 5);
    EXPECT_EQ(B(2, 15), 5);
    EXPECT_EQ(B(3, 15), 0);
    EXPECT_EQ(B(0, 13), 0);
    Point p{0, 10};
    LocalToGlobal(p);
    EXPECT_EQ(p.v, 14);
    GlobalToLocal(p);
    EXPECT_EQ(p.v, 0);
    SetPort(nullptr);
    // A frame of a one-pixel rectangle is one pixel; an empty one nothing.
    ForeColor(9);
    FrameRect(Rect{10, 10, 11, 11});
    FrameRect(Rect{30, 30, 30, 40});
    int set = 0;
    for (uint8_t v : BufferB().pixels) set += v == 9;
    EXPECT_EQ(set, 1);
    EXPECT_EQ(B(10, 10), 9);
    EXPECT_NE(BufferDirty()[0], 0);
}

TEST_F(Text, GlyphsInTheirOwnInkOrRecoloured) {
    const uint8_t text[2] = {'A', 'B'};
    const uint8_t own[2] = {0x1C, 0x1C}, three[2] = {0x13, 0x13};
    DrawStyledText(text, own, 2, 10, 10, kToBufferB);
    EXPECT_EQ(B(10, 10), kGlyphInk);
    EXPECT_EQ(B(15, 10), 0);       // the glyph's transparent column
    EXPECT_EQ(B(17, 18), kGlyphInk);  // 'B' follows at 10 + 6 + 1
    DrawStyledText(text, three, 2, 10, 40, kToBufferB);
    EXPECT_EQ(B(10, 40), 178);
    // Without styles: font 0 in its own ink; characters above 127 and line
    // ends take no room.
    DrawStyledText(U("a\r\xC8" "b"), nullptr, 4, 100, 100, kToBufferB);
    EXPECT_EQ(B(105, 100), kGlyphInk);
    EXPECT_EQ(B(109, 100), 0);
    struct Case {
        const char* text;
        int font, width;
    } cases[] = {{"ab", 0, 10}, {"ab\r", 0, 10}, {"ab\n", 0, 10}, {"ii", 0, 6}, {"ab", 1, 14}};
    for (const Case& c : cases)
        EXPECT_EQ(TextWidth(U(c.text), static_cast<int>(std::string(c.text).size()), c.font), c.width) << c.text;
    EXPECT_EQ(CharHeight('\n', 1), 9);
    EXPECT_EQ(MaxCharHeight(U("ab"), 2, 1), 10);
    TextFieldActive() = true;
    EXPECT_EQ(TextColour(12), kGlyphInk);
    TextFieldActive() = false;
    EXPECT_EQ(TextColour(12), 231);
    EXPECT_EQ(TextColour(16), kGlyphInk);
}

TEST_F(Text, LinesBreakAtSpacesAndLineFeeds) {
    struct Case {
        const char* text;
        int width;  // of the text rectangle
        int alignment;
        std::vector<int> starts;
        int firstX;  // LineStartX of line 0, rectangle from 100
    } cases[] = {
        {"aa bb cc", 100, 0, {0}, 100},
        {"aa bb cc", 30, 0, {0, 6}, 100},           // "aa bb " is 30 wide
        {"aa\nbb", 100, 2, {0, 3}, 200 - 10},       // right: the line feed takes no room
        {"aa bb", 100, 1, {0}, 150 - 25 / 2},
        {"aaaaaaaaaa", 20, 0, {0, 4, 8}, 100},      // a long word breaks where it does not fit
    };
    for (const Case& c : cases) {
        TextRecord r;
        r.text.assign(c.text, c.text + std::string(c.text).size());
        r.textRect = Rect{10, 100, 100, static_cast<int16_t>(100 + c.width)};
        r.alignment = c.alignment;
        const int n = BreakLines(r);
        std::vector<int> starts(r.lineStarts.begin(), r.lineStarts.begin() + n);
        EXPECT_EQ(starts, c.starts) << c.text;
        EXPECT_EQ(LineStartX(0, r), c.firstX) << c.text;
    }
    TextRecord r;
    r.text.assign(30, 'a');
    r.textRect = Rect{10, 100, 28, 120};
    EXPECT_EQ(LinesThatFit(BreakLines(r), r), 2);  // a line is at least 9 high: 18 of 18 rows
}

TEST_F(Text, TextBoxesAndLabels) {
    DrawTextBox("aa bb", Rect{20, 100, 40, 200}, 1);
    // Centred: 25 wide in 96 from 102.
    EXPECT_EQ(B(102 + 48 - 12, 20), kGlyphInk);
    EXPECT_EQ(B(102 + 48 - 13, 20), 0);
    DrawLabelBox(Rect{50, 10, 70, 60}, "ab", 3, 4);
    EXPECT_EQ(B(10, 50), 3);
    EXPECT_EQ(B(11, 51), 4);
    EXPECT_EQ(B(13, 53), kGlyphInk);  // font 0 in its own ink
}

}  // namespace
}  // namespace story
