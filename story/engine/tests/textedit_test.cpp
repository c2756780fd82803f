// The text engine on bare text records: line breaking, positions, typing
// and deleting, the clipboard, the cut of a full title box, capacities, the
// Font menu, a double click and the drawn box.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/dos/crt.h"
#include "platform/dos/files.h"
#include "platform/host/testing/golden.h"
#include "story/engine/app.h"
#include "story/engine/appinit.h"
#include "story/engine/display.h"
#include "story/engine/document.h"
#include "story/engine/events.h"
#include "story/engine/tests/block_fonts.h"
#include "story/engine/tests/own_machine.h"
#include "story/engine/textedit.h"

namespace story {
namespace {

namespace fs = std::filesystem;

const uint8_t* U(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

class TextEngine : public ::testing::Test {
protected:
    explicit TextEngine(const std::string& script = "")
        : m(fs::temp_directory_path() / ("fablor-textedit-" + std::to_string(::getpid())), script) {
        app() = AppState{};
        app().configPath = "C:QVR.CFG";
        MakeDevices(true);
        m.startHeap();
        LoadBlockFonts();
        SetPort(nullptr);
        ResetClip();
        Story() = StoryState{};
        StoryAlert() = nullptr;
        CurrentTextColour() = 12;
        ActiveText() = nullptr;
    }
    ~TextEngine() override {
        FreeTextRecords();
        for (TextRecord* r : owned) FreeTextRecord(r);
        FreeTextRecord(TextClipboard());
        ForgetBlockFonts();
        ShutdownDisplay();
    }
    // A box whose text area is (left, top)-(right, bottom), framed 2 out.
    TextRecord& Box(int left, int top, int right, int bottom) {
        Rect text, frame;
        SetRect(text, left, top, right, bottom);
        SetRect(frame, left - 2, top - 2, right + 2, bottom + 2);
        owned.push_back(NewTextRecord(text, frame));
        return *owned.back();
    }
    static void Set(TextRecord& r, const std::string& text, uint8_t style = 12) {
        r.text.assign(text.begin(), text.end());
        r.styles.assign(text.size(), style);
    }
    static std::string Text(const TextRecord& r) { return std::string(r.text.begin(), r.text.end()); }
    static std::vector<int> Starts(const TextRecord& r, int n) { return std::vector<int>(r.lineStarts.begin(), r.lineStarts.begin() + n); }
    uint8_t B(int x, int y) { return BufferB().pixels[static_cast<size_t>(y) * 320 + x]; }
    OwnMachine m;
    std::vector<TextRecord*> owned;
};

TEST_F(TextEngine, LinesBreakAndTakeTheirHeights) {
    struct Case {
        std::string text;
        uint8_t style;
        std::vector<int> starts;
        std::vector<int> heights;
    } cases[] = {
        {std::string(40, 'w'), 0x1C, {0, 36}, {10, 10}},  // 36 letters of 7 fill 252 pixels
        {"ab\n\ncd", 0x0C, {0, 3, 4}, {9, 9, 9}},         // an empty line of height 9 between
        {"ab cd ef", 0x1C, {0}, {10}},
        {"", 0x0C, {0}, {9}},
    };
    for (const Case& c : cases) {
        TextRecord& r = Box(10, 10, 262, 100);
        Set(r, c.text, c.style);
        const int n = BreakLines(r);
        EXPECT_EQ(Starts(r, n), c.starts) << c.text;
        EXPECT_EQ(std::vector<int>(LineHeights().begin(), LineHeights().begin() + n), c.heights) << c.text;
    }
}

TEST_F(TextEngine, PointsIndexesAndLines) {
    TextRecord& r = Box(10, 20, 110, 60);  // frame (8, 18)-(112, 62)
    Set(r, "ab cd\nefg");
    Relayout(r);
    ASSERT_EQ(r.lineCount, 2);
    struct Index {
        int index, h, v;
    } indexes[] = {{0, 10, 20}, {2, 20, 20}, {5, 35, 20}, {6, 10, 29}, {8, 20, 29}, {9, 25, 29}, {40, 25, 29}};
    for (const Index& c : indexes) {
        const Point p = CharPoint(c.index, r);
        EXPECT_EQ(p.h, c.h) << c.index;
        EXPECT_EQ(p.v, c.v) << c.index;
    }
    struct Line {
        int y, line;
    } lines[] = {{19, -1}, {20, 0}, {28, 0}, {29, 1}, {37, 1}, {38, -1}, {61, -1}};
    for (const Line& c : lines) EXPECT_EQ(LineAtY(c.y, r), c.line) << c.y;
    struct Hit {
        int h, v, index;
    } hits[] = {
        {10, 20, 0}, {11, 20, 0}, {12, 20, 1}, {15, 24, 1},  // the halves of "a" and of "b"
        {100, 22, 5},                                          // right of a line: before its line feed
        {100, 30, 9},                                          // right of the last line: the end
        {9, 22, 0},                                            // in the margin left of a line: its start
        {22, 40, 9},                                           // below the lines
        {5, 22, 9},                                            // outside the frame
    };
    for (const Hit& c : hits)
        EXPECT_EQ(CharAtPoint(Point{static_cast<int16_t>(c.v), static_cast<int16_t>(c.h)}, r), c.index) << c.h << "," << c.v;
}

TEST_F(TextEngine, TypingDeletingAndTheCaret) {
    TextRecord& r = Box(10, 10, 262, 100);
    Set(r, "abcd", 0x15);
    r.font = 1;
    CurrentTextColour() = 3;
    struct Case {
        int selStart, selEnd;
        uint16_t key;
        std::string text;
        int caret;
        uint8_t style;  // of the character before the caret
    } cases[] = {
        {4, 4, 'x', "abcdx", 5, 0x13},               // at the end: the record's font, the current colour
        {2, 2, 'y', "abycdx", 3, 0x15},              // inside: the style of the character before
        {0, 0, 'z', "zabycdx", 1, 0x13},             // at the start: the record's font again
        {1, 4, 8, "zcdx", 1, 0x13},                  // Backspace on a range: the range only
        {1, 1, 8, "cdx", 0, 0},                      //   and on a caret the character before it
        {0, 0, kKeyDelete, "dx", 0, 0},
        {2, 2, kKeyDelete, "dx", 2, 0x13},           // at the end nothing
        {0, 2, 13, "\n", 1, 0x13},                   // Enter replaces the range with a line feed
        {1, 1, 9, "\n     ", 6, 0x13},
        {3, 3, kKeyHome, "\n     ", 0, 0},
        {0, 0, kKeyEnd, "\n     ", 6, 0x13},
        {6, 6, kArrowLeft, "\n     ", 5, 0x13},
        {6, 6, 0xC8, "\n     ", 6, 0x13},           // characters above 127 are not typed
    };
    for (const Case& c : cases) {
        r.selStart = static_cast<int16_t>(c.selStart);
        r.selEnd = static_cast<int16_t>(c.selEnd);
        TextKey(c.key, r, false);
        EXPECT_EQ(Text(r), c.text) << c.key;
        EXPECT_EQ(r.selStart, c.caret) << c.key;
        EXPECT_EQ(r.selEnd, c.caret) << c.key;
        if (c.caret > 0) {
            EXPECT_EQ(r.styles[static_cast<size_t>(c.caret - 1)], c.style) << c.key;
        }
    }
    // Shift and an arrow grow the selection from its anchor; up and down
    // keep the column.
    Set(r, "aaaa\nbbbb\ncc");
    r.selStart = r.selEnd = 7;
    MoveCaret(kArrowUp, r, false);
    EXPECT_EQ(r.selEnd, 2);
    MoveCaret(kArrowDown, r, true);
    MoveCaret(kArrowDown, r, true);
    EXPECT_EQ(r.selStart, 2);
    EXPECT_EQ(r.selEnd, 12);  // right of "cc": the end of the last line
    EXPECT_FALSE(Story().storyModified);  // not one of the story's boxes
}

TEST_F(TextEngine, TheClipboard) {
    TextRecord& r = Box(10, 10, 262, 100);
    Set(r, "one two three");
    struct Case {
        int selStart, selEnd, collapsed;
    } cases[] = {{4, 7, 4}, {7, 4, 7}};  // Copy leaves the caret at the selection's anchor
    for (const Case& c : cases) {
        r.selStart = static_cast<int16_t>(c.selStart);
        r.selEnd = static_cast<int16_t>(c.selEnd);
        CopyText(r);
        EXPECT_EQ(r.selStart, c.collapsed);
        EXPECT_EQ(r.selEnd, c.collapsed);
        ASSERT_NE(TextClipboard(), nullptr);
        EXPECT_EQ(Text(*TextClipboard()), "two");
    }
    r.selStart = 0;
    r.selEnd = 4;
    CutText(r);
    EXPECT_EQ(Text(r), "two three");
    EXPECT_EQ(Text(*TextClipboard()), "one ");
    r.selStart = r.selEnd = 9;
    PasteText(r);
    EXPECT_EQ(Text(r), "two threeone ");
    r.selStart = 0;
    r.selEnd = 13;
    SelectWord(Point{12, 17}, r);  // in "two"
    EXPECT_EQ(r.selStart, 0);
    EXPECT_EQ(r.selEnd, 3);
}

TEST_F(TextEngine, FullBoxesAreCutAndCapacitiesKept) {
    MakeLayout();
    InitTextRecords();
    StoryState& s = Story();
    TextRecord& title = *s.titleText[1];
    // Five lines of five "aaaaa " words for a box of three: the cut drops
    // the space before the first line that does not fit.
    std::string words;
    for (int i = 0; i < 5 * 5; ++i) words += "aaaaa ";
    Set(title, words);
    Relayout(title);
    EXPECT_EQ(title.length(), 3 * 30 - 1);
    EXPECT_EQ(title.text.back(), 'a');
    EXPECT_EQ(title.lineCount, 3);
    // A box too low for a single line keeps nothing, never less.
    TextRecord& low = Box(10, 10, 100, 14);
    Set(low, "abc");
    Relayout(low);
    EXPECT_EQ(low.length(), 0);
    EXPECT_EQ(low.selStart, 0);
    // Typing and appending stop below the capacity.
    for (TextRecord* r : {s.titleText[0], s.stripText, s.fullText}) {
        Set(*r, std::string(static_cast<size_t>(r->capacity - 1), 'i'));
        r->selStart = r->selEnd = 0;
        InsertText(U("x"), 1, *r);
        EXPECT_EQ(r->length(), r->capacity - 1);
    }
    TextRecord& box = Box(10, 10, 262, 100);
    const std::string lots(static_cast<size_t>(box.capacity + 10), 'i');
    AppendText(U(lots), static_cast<int>(lots.size()), box);
    EXPECT_LT(box.length(), box.capacity);
}

TEST_F(TextEngine, ABoxThatOverflowsAsksFirst) {
    MakeLayout();
    InitTextRecords();
    TextRecord& title = *Story().titleText[0];
    std::string words;
    for (int i = 0; i < 3 * 5; ++i) words += "aaaaa ";
    words.pop_back();
    Set(title, words);
    title.selStart = title.selEnd = static_cast<int16_t>(title.length());
    static bool answer;
    answer = false;
    StoryAlert() = [](const std::string&, bool withCancel) {
        EXPECT_TRUE(withCancel);
        return answer;
    };
    const std::string before = Text(title);
    InsertText(U(" bbbbbb"), 7, title);  // Cancel: nothing is added
    EXPECT_EQ(LastStoryAlert(), kTitleFullQuestion);
    EXPECT_EQ(Text(title), before);
    answer = true;
    InsertText(U(" bbbbbb"), 7, title);  // OK: kept, and the next layout cuts it
    EXPECT_EQ(title.length(), static_cast<int>(before.size()) + 7);
    Relayout(title);
    EXPECT_EQ(Text(title), before);
    EXPECT_TRUE(Story().storyModified);
}

// The alert of the text-too-long question, stood for by a mark on the
// screen, is gone after either answer: typing, a font over a range, and
// both kinds of paste (past the capacity, and past the box's lines) each
// draw the screen again.
TEST_F(TextEngine, TheScreenIsDrawnAgainAfterEveryAnswerToTheFullQuestion) {
    MakeLayout();
    InitTextRecords();
    StoryState& s = Story();
    s.pageCount = 2;
    s.pageTable.assign(2, 0);
    s.currentPage = 1;
    static bool answer;
    static int asked;
    StoryAlert() = [](const std::string&, bool) {
        ++asked;
        FillRect(kToBufferB, 150, 90, 20, 20, 7);
        return answer;
    };
    const auto clip = [](const std::string& text) {
        FreeTextRecord(TextClipboard());
        TextRecord* c = NewInHeap<TextRecord>().release();
        Set(*c, text);
        TextClipboard() = c;
    };
    std::string fourLines;  // four lines of 40 in font 0, eight in font 1
    for (int k = 0; k < 4; ++k) fourLines += std::string(40, 'a') + (k < 3 ? "\n" : "");
    struct Case {
        const char* what;
        TextRecord* box;
        std::string text;
        void (*act)(TextRecord&);
    } cases[] = {
        {"typing on a page", s.stripText, "a\na\na\na", [](TextRecord& r) { InsertText(U("\nb"), 2, r); }},
        {"typing on the title page", s.titleText[0], "a\na\na\na", [](TextRecord& r) { InsertText(U("\nb"), 2, r); }},
        {"a font", s.stripText, fourLines, [](TextRecord& r) {
             r.selStart = 0;
             r.selEnd = static_cast<int16_t>(r.length());
             SetRangeFont(r, 1);
         }},
        {"a paste past the capacity", s.stripText, "start", [](TextRecord& r) { PasteText(r); }},
        {"a paste past the lines", s.stripText, "a\na\na", [](TextRecord& r) { PasteText(r); }},
    };
    for (const Case& c : cases) {
        for (const bool ok : {false, true}) {
            answer = ok;
            asked = 0;
            clip(std::string(c.what) == "a paste past the capacity" ? std::string(510, 'w') : "\nb\nb");
            Set(*c.box, c.text);
            c.box->selStart = c.box->selEnd = static_cast<int16_t>(c.box->length());
            c.act(*c.box);
            EXPECT_EQ(asked, 1) << c.what << " " << ok;
            EXPECT_NE(B(160, 100), 7) << c.what << " " << ok;
        }
    }
}

TEST_F(TextEngine, ThePastedLeftoverGoesToANewPageNoLongerThanItsBox) {
    MakeLayout();
    InitTextRecords();
    StoryState& s = Story();
    s.pageCount = 2;
    s.pageTable.assign(2, 0);
    s.currentPage = 1;
    TextRecord& strip = *s.stripText;
    Set(strip, "start ");
    strip.selStart = strip.selEnd = 6;
    TextRecord* clip = NewInHeap<TextRecord>().release();
    // 195 characters fit the strip after "start " (four lines of 51 with
    // their breaks); the 2,269 left over are cut to the 2,267 a text-only
    // page holds.
    std::string words;
    while (words.size() < 2464) words += "word ";
    words.resize(2464);
    clip->text.assign(words.begin(), words.end());
    clip->styles.assign(words.size(), 12);
    TextClipboard() = clip;
    PasteText(strip);
    EXPECT_LT(strip.length(), strip.capacity);
    EXPECT_EQ(s.pageCount, 3);
    EXPECT_EQ(s.currentPage, 2);
    ASSERT_EQ(s.pageTable.size(), 3u);
    const PageRecord page = ReadPageRecord(s.pageTable[2]);
    EXPECT_EQ(page.header.layout, 1);
    const std::string file = std::string("C:") + page.textFile.data();
    dos::crt::File* f = dos::crt::fopen(file, "rb");
    ASSERT_NE(f, nullptr) << file;
    uint8_t count[2] = {};
    dos::crt::fread(count, 1, 2, f);
    dos::crt::fclose(f);
    const int n = count[0] | count[1] << 8;
    EXPECT_EQ(n, s.fullText->capacity - 1);
    EXPECT_EQ(strip.length(), 201);
    EXPECT_EQ(ActiveText(), nullptr);
    dos::deleteFile(file);
    FreeHandle(s.pageTable[2]);
}

TEST_F(TextEngine, TheFontMenu) {
    TextRecord& r = Box(10, 10, 262, 100);
    struct Case {
        int font;
        std::vector<int> checked, disabled;
    } cases[] = {
        {0, {1, 7}, {8, 9}}, {2, {3, 7}, {8, 9}}, {3, {4, 7}, {}}, {4, {5, 7}, {}},
        {5, {4, 8}, {}},     {6, {5, 8}, {}},     {7, {4, 9}, {}}, {8, {5, 9}, {}},
    };
    for (const Case& c : cases) {
        r.font = static_cast<int16_t>(c.font);
        const FontMenuItems m = FontMenuStateFor(&r, false);
        std::vector<int> checked, disabled;
        for (int i = 1; i <= 9; ++i) {
            if (m.checked[static_cast<size_t>(i)]) checked.push_back(i);
            if (!m.enabled[static_cast<size_t>(i)]) disabled.push_back(i);
        }
        EXPECT_EQ(checked, c.checked) << c.font;
        EXPECT_EQ(disabled, c.disabled) << c.font;
    }
    EXPECT_FALSE(FontMenuStateFor(nullptr, false).menuEnabled);
    EXPECT_FALSE(FontMenuStateFor(&r, true).menuEnabled);
    // A range's first character decides; items 7 to 9 need Bookman or
    // Palatino checked.
    Set(r, "ab", 0x6C);
    r.selStart = 0;
    r.selEnd = 2;
    EXPECT_TRUE(FontMenuStateFor(&r, false).checked[5]);
    ActiveText() = &r;
    r.font = 0;
    r.selEnd = 0;
    FontCommandOn(7, FontMenuStateFor(&r, false));
    EXPECT_EQ(r.font, 0);
    FontCommandOn(4, FontMenuStateFor(&r, false));
    EXPECT_EQ(r.font, 3);
    FontCommandOn(9, FontMenuStateFor(&r, false));
    EXPECT_EQ(r.font, 7);
    r.selEnd = 2;
    FontCommandOn(2, FontMenuStateFor(&r, false));
    EXPECT_EQ(r.styles[0], 0x1C);
    EXPECT_EQ(r.font, 7);  // with a range the record's font stays
}

TEST_F(TextEngine, DrawnWithItsSelectionAndFrame) {
    TextRecord& r = Box(20, 20, 120, 60);
    Set(r, "ab cd");
    r.selStart = 3;
    r.selEnd = 5;
    DrawText(r);
    EXPECT_EQ(B(20, 20), kGlyphInk);  // "a"
    EXPECT_EQ(B(24, 20), 51);         // its transparent column on the page colour
    EXPECT_EQ(B(39, 26), 108);        // the selection behind "cd"
    EXPECT_EQ(B(35, 20), kGlyphInk);
    EXPECT_EQ(B(60, 20), 51);
    EXPECT_EQ(B(18, 18), kGlyphInk);  // a page box's frame
}

TEST_F(TextEngine, TheCaretBlinksEverySixteenTicks) {
    InstallTimer();
    TextRecord& r = Box(20, 20, 120, 60);
    Set(r, "ab");
    r.selStart = r.selEnd = 1;  // after "a": the caret's column is 24
    ActiveText() = &r;
    r.active = 1;
    // The first blink, then one 16 ticks or more after it, none sooner.
    for (int i = 0; i < 40 && B(24, 21) == 0; ++i) {
        m.run(17);
        TextIdle();
    }
    const uint8_t first = B(24, 21);
    ASSERT_TRUE(first == 51 || first == 158);
    m.run(150);  // 9 ticks
    TextIdle();
    EXPECT_EQ(B(24, 21), first);
    m.run(150);
    TextIdle();
    EXPECT_EQ(B(24, 21), first == 51 ? 158 : 51);
    const uint8_t shown = B(24, 21);
    r.selEnd = 2;  // a range: no caret
    m.run(300);
    TextIdle();
    EXPECT_EQ(B(24, 21), shown);
    ActiveText() = nullptr;
}

class DoubleClick : public TextEngine {
protected:
    DoubleClick() : TextEngine("move 160 100\nwait 1\ndown 22 21\nwait 30\nup 22 21\nwait 60\nclick 23 22\nwait 400\ndown 22 21\nwait 30\nup 22 21\nwait 60\nclick 40 21\n") {}
};

TEST_F(DoubleClick, WithinTwentyTicksAndTwoPixelsSelectsAWord) {
    InstallTimer();
    InitMouse();
    SetMouseHRange(0, 639);
    SetMouseVRange(0, 199);
    TextRecord& r = Box(20, 20, 120, 60);
    Set(r, "ab cd ef");
    struct Case {
        int selStart, selEnd;
    } cases[] = {{0, 2}, {1, 1}};  // the second pair's click is too far: the caret stays
    for (const Case& c : cases) {
        EventRecord e;
        while (!PollEvent(0xFFFF, e) || e.type != kMouseDown) IdlePass();
        TrackTextClick(e.where, false, r);
        EXPECT_EQ(r.selStart, c.selStart);
        EXPECT_EQ(r.selEnd, c.selEnd);
        m.run(200);
    }
}

}  // namespace
}  // namespace story

namespace story {
namespace {

// The demo data's fonts, picture 0's palette, and buffer B as a picture.
class DemoText : public ::testing::Test {
protected:
    DemoText() : m(fs::temp_directory_path() / ("fablor-demotext-" + std::to_string(::getpid()))) {
        app() = AppState{};
        app().programPath = "C:\\FABLOR.EXE";
        m.startHeap();
        Sprites().flush(0);
        ResetClip();
        Story() = StoryState{};
        StoryAlert() = nullptr;
        ActiveText() = nullptr;
        LoadBackgroundPicture();
        for (int n = 0; n < kFontCount; ++n) LoadFont(n);
        page = MakePort(Rect{14, 0, 200, 320});
        SetPort(&page);
    }
    ~DemoText() override {
        FreeTextRecords();
        SetPort(nullptr);
        ForgetBlockFonts();
    }
    host::Image Shot() {
        host::Image image;
        image.width = 320;
        image.height = 200;
        for (uint8_t p : BufferB().pixels)
            for (int c = 0; c < 3; ++c) image.rgb.push_back(static_cast<uint8_t>(TargetPalette()[p * 3u + c] * 255 / 63));
        return image;
    }
    // Appends text in a font and a colour.
    static void Add(TextRecord& r, const std::string& text, int font, int colour) {
        r.font = static_cast<int16_t>(font);
        CurrentTextColour() = colour;
        r.selStart = r.selEnd = static_cast<int16_t>(r.length());
        AppendText(U(text), static_cast<int>(text.size()), r);
    }
    OwnMachine m;
    DrawPort page;
};

TEST_F(DemoText, BoxesInTheStorysFonts) {
    std::ranges::fill(BufferB().pixels, uint8_t{51});
    MakeLayout();
    InitTextRecords();
    StoryState& s = Story();
    TextRecord& title = *s.titleText[0];
    Add(title, "The Lost Kite", 1, 9);
    TextRecord& author = *s.titleText[1];
    Add(author, "by Sam ", 4, 11);
    Add(author, "and Pip", 8, 2);
    TextRecord& strip = *s.stripText;
    Add(strip, "Once upon a time a girl flew a red kite. ", 3, 0);
    Add(strip, "The wind ", 5, 11);
    Add(strip, "took it!", 2, 13);
    strip.selStart = 31;
    strip.selEnd = 34;  // "red"
    ActiveText() = &title;
    title.active = 1;
    for (TextRecord* r : {&title, &author, &strip}) DrawText(*r);
    EXPECT_EQ(strip.lineCount, 2);
    EXPECT_EQ(s.pageCount, 0);  // it all fits: no overflow page
    EXPECT_TRUE(host::testing::MatchesGolden(Shot(), std::string(CLASSICS_TEST_DIR) + "/golden/text_boxes.png"));
}

}  // namespace
}  // namespace story
