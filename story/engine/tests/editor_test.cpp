// The page editor on the demo data, driven in process: pages made, turned,
// inserted, removed, copied and swapped with their texts; the hot spots of
// Tab; the size limits of objects; undo and redo of each class.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/dos/crt.h"

#include "story/engine/editmodes.h"
#include "story/engine/editorlink.h"
#include "story/engine/events.h"
#include "story/engine/music.h"
#include "story/engine/objects.h"
#include "story/engine/pageview.h"
#include "story/engine/sprites.h"
#include "story/engine/storycmds.h"
#include "story/engine/tests/toolbox_fixture.h"
#include "story/engine/tools.h"
#include "story/engine/undo.h"

namespace story {
namespace {

// A beep holds the speaker's tone for three timer ticks; nothing else the
// editor does here waits.
bool Beeped(uint32_t ticksBefore) { return TickCount() - ticksBefore >= 3; }

std::vector<std::string>& Alerts() {
    static std::vector<std::string> a;
    return a;
}

class Editor : public ::testing::Test {
  protected:
    Editor() : t("editor") {
        ReadSceneryFile();
        InitTextRecords();
        InitObjectLists();
        Prefs().newPageLayout = 1;  // new pages are picture pages, unasked
        Alerts().clear();
        StoryAlert() = [](const std::string& text, bool) {
            Alerts().push_back(text);
            return true;
        };
        NewStory();
        TurnPage();
    }
    ~Editor() override {
        CloseStory(false);
        FreeTextRecords();
        Story() = StoryState{};
        ClearUndo();
        PaletteState() = kToolsNormal;
    }
    // Pages 1 to n after the title page, page k holding the text "pk".
    void MakePages(int n) {
        for (int k = 1; k <= n; ++k) {
            Turn(k);
            const std::string text = "p" + std::to_string(k);
            AppendText(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int>(text.size()), *PageText());
        }
    }
    void Turn(int n) {
        Story().currentPage = static_cast<int16_t>(n);
        TurnPage();
    }
    static std::string ShownText() {
        const TextRecord* r = PageText();
        return r ? std::string(r->text.begin(), r->text.end()) : "";
    }
    std::string TextOf(int n) {
        Turn(n);
        return ShownText();
    }
    static ObjectRecord Object(int entry, int size, Rect bounds) {
        ObjectRecord r;
        r.set = 0;
        r.entry = static_cast<int16_t>(entry);
        r.size = static_cast<int16_t>(size);
        r.bounds = bounds;
        return r;
    }
    Toolbox t;
};

TEST_F(Editor, PagesTurnKeepTheirTextsAndMove) {
    MakePages(3);
    EXPECT_EQ(PageCount(), 4);
    EXPECT_EQ(TextOf(1), "p1");
    EXPECT_EQ(TextOf(3), "p3");
    // Swapping page 3 onto the shown page 2: the number shown stays.
    Turn(2);
    SwapPages(3);
    EXPECT_EQ(CurrentPage(), 2);
    EXPECT_EQ(ShownText(), "p3");
    EXPECT_EQ(TextOf(3), "p2");
    // Copying page 1 onto page 3 leaves page 1 as it was.
    CopyPage(1, 3);
    LoadPage(3);
    EXPECT_EQ(ShownText(), "p1");
    EXPECT_EQ(TextOf(1), "p1");
    // Removing the page shown (page 1) takes its place away.
    const int before = PageCount();
    RemovePage(1);
    Story().shownPage = -1;
    EXPECT_EQ(PageCount(), before - 1);
    EXPECT_EQ(TextOf(1), "p3");
    // Inserting before page 2 puts an empty page there; the old page 2
    // moves up to 3.
    Turn(2);
    const std::string second = ShownText();
    InsertPage();
    EXPECT_EQ(CurrentPage(), 2);
    EXPECT_EQ(ShownText(), "");
    EXPECT_EQ(TextOf(3), second);
    EXPECT_TRUE(Alerts().empty()) << Alerts().front();
}

// Every object of the demo sets can be picked: the names pages reached by
// turning (full pages of nine) and by the letter keys, and on each a click
// on any of its names.
TEST_F(Editor, EveryDemoObjectCanBePicked) {
    for (int set = 0; set < kObjectSets; ++set) {
        PickerState& p = Picker();
        p.set = set;
        p.namesPage = 0;
        const int count = ObjectCount(set);
        ASSERT_EQ(count, 12) << set;
        std::set<int> pages = {0};
        for (int k = 0; k < 4; ++k) {
            TurnNamesPage(true);
            pages.insert(p.namesPage);
            TurnNamesPage(false);
            TurnNamesPage(false);
            pages.insert(p.namesPage);
        }
        for (int letter = 'a'; letter <= 'z'; ++letter) {
            PickerLetter(letter);
            pages.insert(p.namesPage);
        }
        std::set<int> picked;
        for (int page : pages)
            for (int cell = 0; cell < 9; ++cell)
                if (page * 9 + cell < count) picked.insert(page * 9 + cell);
        EXPECT_EQ(static_cast<int>(picked.size()), count) << "set " << set;
    }
}

// Program Sound switched on while reading plays the shown page's music
// again: the title music on the title page, the ending music on the last
// page; on a page between, and with no music chosen, nothing.
TEST_F(Editor, ProgramSoundOnWhileReadingRestartsThePagesMusic) {
    MakePages(2);
    app().quiet = false;
    app().soundDevice = kDeviceAdLib;
    SetMusicTick(MusicTick);
    Story().readingMode = true;
    struct Case {
        int page, title, ending;
        bool plays;
    } cases[] = {{0, 3, 5, true}, {1, 3, 5, false}, {2, 3, 5, true}, {0, 0, 5, false}, {2, 3, 0, false}};
    for (const Case& c : cases) {
        Story().header.titleMusic = static_cast<int16_t>(c.title);
        Story().header.endingMusic = static_cast<int16_t>(c.ending);
        Turn(c.page);
        app().musicOff = false;
        FileMenuCommand(10);  // off
        EXPECT_TRUE(app().musicOff);
        EXPECT_FALSE(MusicPlaying()) << c.page;
        FileMenuCommand(10);  // on
        EXPECT_FALSE(app().musicOff);
        EXPECT_EQ(MusicPlaying(), c.plays) << c.page << " " << c.title << " " << c.ending;
    }
    StopMusic();
    ShutdownMusic();
    SetMusicTick(nullptr);
}

TEST_F(Editor, TurningPastTheLastPageMakesOneUnlessReading) {
    MakePages(1);
    const uint32_t start = TickCount();
    Turn(2);
    EXPECT_EQ(PageCount(), 3);
    EXPECT_EQ(Story().shownPage, 2);
    EXPECT_FALSE(Beeped(start));
    Story().readingMode = true;
    const uint32_t reading = TickCount();
    Turn(3);
    EXPECT_TRUE(Beeped(reading));
    EXPECT_EQ(PageCount(), 3);
    EXPECT_EQ(CurrentPage(), 2);
    EXPECT_EQ(Story().shownPage, 2);
    // Before the title page there is nothing: the page stays.
    Turn(0);
    EXPECT_EQ(Story().editMode, kTitleMode);
    EXPECT_FALSE(PreviousPage());
    EXPECT_EQ(CurrentPage(), 0);
}

TEST_F(Editor, TabGoesFromHotSpotToHotSpot) {
    const Layout& l = ScreenLayout();
    struct Case {
        int layout;
        std::vector<int> buttons;  // -1 the previous page, -2 the next page
    };
    const Case cases[] = {
        {0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, -1, -2, 0}},
        {1, {2, 8, 9, -1, -2, 2}},  // a text-only page skips what needs a picture
    };
    for (const Case& c : cases) {
        Prefs().newPageLayout = static_cast<int16_t>(c.layout + 1);
        Turn(PageCount());
        DeactivateText();
        ASSERT_EQ(Story().currentPageHeader.layout, c.layout);
        SetLocalMouse(Point{100, 200});  // on the page, no hot spot
        for (int b : c.buttons) {
            NextHotSpot();
            const Rect target = b == -1 ? l.prevPageRect : b == -2 ? l.nextPageRect : ToolButtons()[static_cast<size_t>(b)];
            const Point at = LocalMouse();
            EXPECT_TRUE(EqualPt(at, CentreOf(target))) << c.layout << " " << b << ": " << at.h << "," << at.v;
        }
    }
}

TEST_F(Editor, ObjectSizesStopAtTheirLimits) {
    MakePages(1);
    ObjectList& list = Story().pageObjects;
    SpriteRecord natural;
    ObjectRecord probe = Object(0, 100, Rect{40, 120, 60, 140});
    ASSERT_EQ(LoadObjectSprite(probe, natural), 0);
    // The smallest size at which the sprite is still 10 pixels each way.
    int least = 100;
    while (natural.width * (least - 5) / 100 >= 10 && natural.height * (least - 5) / 100 >= 10) least -= 5;
    struct Case {
        int size;
        bool enlarge;
        int after;
        bool message;
        bool beep = false;
    };
    const Case cases[] = {
        {995, true, 995, false, true},  // 1000 is past the largest
        {994, true, 999, false},
        {100, true, 105, false},
        {100, false, 95, false},
        {least, false, least, true},  // smaller would be under 10 pixels
    };
    for (const Case& c : cases) {
        ClearObjectList(list, kListCapacity);
        // The small pebble of the things for the largest sizes.
        ObjectRecord r = Object(0, c.size, Rect{40, 120, 60, 140});
        if (c.enlarge) {
            r.set = 7;
            r.entry = 11;
        }
        r.selected = 1;
        AppendObject(list, r);
        Alerts().clear();
        const uint32_t before = TickCount();
        if (c.enlarge)
            EnlargeObjects();
        else
            ShrinkObjects();
        EXPECT_EQ(GetObject(list, 0).size, c.after) << c.size;
        EXPECT_EQ(!Alerts().empty(), c.message) << c.size;
        EXPECT_EQ(Beeped(before), c.beep) << c.size;
    }
    // Drawn, an object far off the page comes back until it is 9 pixels in.
    ObjectRecord far = Object(0, 100, Rect{500, 900, 520, 920});
    DrawObject(far);
    const Rect b = far.bounds;
    Rect area = ScreenLayout().sceneRect, meet;
    InsetRect(area, std::min(b.right - b.left, 9), std::min(b.bottom - b.top, 9));
    EXPECT_TRUE(SectRect(b, area, meet));
    EXPECT_LT(b.left, ScreenLayout().sceneRect.right);
}

TEST_F(Editor, AnObjectIsDrawnAfterEachChangeOfItsSizeTintOrFlip) {
    // The images drawn are kept between redraws: each change must show,
    // and going back must show the first look again.
    MakePages(1);
    ObjectList& list = Story().pageObjects;
    AppendObject(list, Object(1, 100, Rect{50, 170, 70, 190}));
    const auto shown = [&](const std::function<void(ObjectRecord&)>& change) {
        ObjectRecord r = GetObject(list, 0);
        change(r);
        SetObject(list, 0, r);
        RedrawScreen();
        const Rect b = GetObject(list, 0).bounds;
        std::vector<uint8_t> area;
        for (int y = b.top - 10; y < b.bottom + 10; ++y)
            for (int x = b.left - 10; x < b.right + 10; ++x) area.push_back(BufferB().pixels[static_cast<size_t>((y + 14) * 320 + x)]);
        return area;
    };
    const auto first = shown([](ObjectRecord&) {});
    EXPECT_TRUE(shown([](ObjectRecord& r) { r.tint1 = 165; }) != first) << "tinted";
    const auto tinted = shown([](ObjectRecord& r) { r.tint1 = 195; });
    EXPECT_TRUE(tinted != first) << "tinted again";
    EXPECT_TRUE(shown([](ObjectRecord& r) { r.tint1 = 165; }) != tinted) << "the first tint again";
    EXPECT_TRUE(shown([](ObjectRecord& r) { r.tint1 = 0; }) == first) << "untinted";
    EXPECT_TRUE(shown([](ObjectRecord& r) { r.flipped = 1; }) != first) << "flipped";
    EXPECT_TRUE(shown([](ObjectRecord& r) { r.flipped = 0; }) == first) << "flipped back";
    const Rect natural = GetObject(list, 0).bounds;
    shown([](ObjectRecord& r) { r.size = 200; });
    const Rect large = GetObject(list, 0).bounds;
    EXPECT_EQ(large.right - large.left, (natural.right - natural.left) * 2);
    EXPECT_TRUE(shown([](ObjectRecord& r) { r.size = 100; }) == first) << "its own size again";
}

// An object is drawn from its kept image exactly as its scaled and tinted
// sprite draws: at the smallest and largest sizes, tinted, flipped, and
// clipped at each edge of the page (an object dragged far off comes back
// until 9 pixels are in).
TEST_F(Editor, ObjectsDrawAsTheirSpritesAtEverySizeTintFlipAndEdge) {
    MakePages(1);
    const Rect scene = ScreenLayout().sceneRect;
    const int16_t midV = static_cast<int16_t>((scene.top + scene.bottom) / 2), midH = static_cast<int16_t>((scene.left + scene.right) / 2);
    struct Case {
        const char* name;
        int set, entry, size;
        uint8_t tint1, tint2, flipped;
        Point at;  // where the object's top left is put
    };
    const Case cases[] = {
        {"size 10", 0, 0, 10, 0, 0, 0, {midV, midH}},
        {"size 999", 7, 11, 999, 0, 0, 0, {midV, midH}},
        {"tinted", 1, 2, 100, 165, 0, 0, {midV, midH}},
        {"flipped", 2, 1, 150, 0, 0, 1, {midV, midH}},
        {"past the left edge", 3, 0, 120, 171, 0, 1, {midV, -400}},
        {"past the right edge", 4, 1, 120, 0, 177, 0, {midV, 700}},
        {"past the top edge", 5, 0, 120, 183, 0, 1, {-400, midH}},
        {"past the bottom edge", 7, 11, 999, 189, 0, 1, {500, midH}},
    };
    const auto pattern = []() {
        std::vector<uint8_t> p(64000);
        for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<uint8_t>(i * 7 % 251);
        return p;
    }();
    const Rect clip = [&]() {
        Rect g = scene;
        OffsetRect(g, 0, 14);
        return g;
    }();
    for (const Case& c : cases) {
        ObjectRecord r;
        r.set = static_cast<int16_t>(c.set);
        r.entry = static_cast<int16_t>(c.entry);
        r.size = static_cast<int16_t>(c.size);
        r.tint1 = c.tint1;
        r.tint2 = c.tint2;
        r.flipped = c.flipped;
        r.bounds = Rect{c.at.v, c.at.h, static_cast<int16_t>(c.at.v + 20), static_cast<int16_t>(c.at.h + 20)};
        std::copy(pattern.begin(), pattern.end(), BufferB().pixels.begin());
        ClipRectangle() = clip;
        DrawObject(r);
        const std::vector<uint8_t> got(BufferB().pixels.begin(), BufferB().pixels.end());
        // The same object's sprite through the stream blitter.
        SpriteRecord work;
        ObjectRecord probe = r;
        ASSERT_GE(LoadObjectSprite(probe, work), 0) << c.name;
        EXPECT_EQ(probe.size, c.size) << c.name;
        std::vector<uint8_t> want = pattern;
        DrawSprite(work, Canvas{want.data(), 320, 200}, ClipRect{clip.left, clip.top, clip.right, clip.bottom}, r.bounds.left,
                   r.bounds.top + 14, c.flipped != 0);
        EXPECT_TRUE(want != pattern) << c.name;
        EXPECT_TRUE(got == want) << c.name;
        // Into a picture of the page, as the export draws.
        std::vector<uint8_t> page(static_cast<size_t>((scene.right - scene.left) * (scene.bottom - scene.top)), 3), pageWant = page;
        DrawObjectIn(r, page.data(), scene);
        DrawSpriteIn(work, pageWant.data(), scene, r.bounds.left, r.bounds.top, c.flipped != 0);
        EXPECT_TRUE(page == pageWant) << c.name;
    }
    ResetClip();
    EXPECT_TRUE(Alerts().empty()) << Alerts().front();
}

TEST_F(Editor, UndoTwiceIsRedoForEachClass) {
    MakePages(1);
    StoryState& s = Story();
    ObjectList& list = s.pageObjects;
    // Objects: Clear of the selected one.
    ObjectRecord a = Object(0, 100, Rect{20, 100, 40, 120}), b = Object(1, 100, Rect{60, 200, 80, 220});
    a.selected = 1;
    AppendObject(list, a);
    AppendObject(list, b);
    ClearSelection();
    EXPECT_EQ(list.count, 1);
    EditCommand(1);
    EXPECT_EQ(list.count, 2);
    EXPECT_EQ(Undo().undone, 1);
    EditCommand(1);
    EXPECT_EQ(list.count, 1);
    // Text: a typed character.
    TextRecord& strip = *s.stripText;
    ActivateText(strip);
    TextKey('a', strip, false);
    EXPECT_EQ(Undo().kind, kUndoTyping);
    const std::string typed(strip.text.begin(), strip.text.end());
    EditCommand(1);
    EXPECT_EQ(std::string(strip.text.begin(), strip.text.end()), "p1");
    EditCommand(1);
    EXPECT_EQ(std::string(strip.text.begin(), strip.text.end()), typed);
    DeactivateText();
    EXPECT_EQ(Undo().kind, 0);  // leaving the box empties a text undo
    // Music.
    s.header.titleMusic = 4;
    Undo().oldTitleMusic = 2;
    Undo().oldEndingMusic = s.header.endingMusic;
    RecordUndo(kUndoMusic);
    EditCommand(1);
    EXPECT_EQ(s.header.titleMusic, 2);
    EditCommand(1);
    EXPECT_EQ(s.header.titleMusic, 4);
}

// A cut of objects stays an undo of objects when a text box is clicked
// into afterwards: the text is not swapped with a snapshot never taken.
TEST_F(Editor, AnUndoKeepsTheClassItWasRecordedWith) {
    MakePages(1);
    StoryState& s = Story();
    ObjectRecord a = Object(0, 100, Rect{20, 100, 40, 120});
    a.selected = 1;
    AppendObject(s.pageObjects, a);
    EditCommand(3);
    EXPECT_EQ(s.pageObjects.count, 0);
    EXPECT_EQ(s.objectClipboard.count, 1);
    ActivateText(*s.stripText);
    EditCommand(1);
    EXPECT_EQ(s.pageObjects.count, 1);
    EXPECT_EQ(std::string(s.stripText->text.begin(), s.stripText->text.end()), "p1");
}

// A page text file longer than its page's box is cut to the box.
TEST_F(Editor, ALongPageTextIsCutToItsBox) {
    MakePages(2);
    Turn(2);
    const PageRecord r = ReadPageRecord(Story().pageTable[1]);
    const std::string path = ConfigDirectory() + r.textFile.data();
    const int n = 3000;
    std::vector<uint8_t> file = {static_cast<uint8_t>(n & 0xFF), static_cast<uint8_t>(n >> 8)};
    file.insert(file.end(), n, 'x');
    file.insert(file.end(), n, 12);
    dos::crt::File* f = dos::crt::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    dos::crt::fwrite(file.data(), 1, file.size(), f);
    dos::crt::fclose(f);
    Turn(1);
    EXPECT_LE(PageText()->length(), PageText()->capacity - 1);
    EXPECT_GT(PageText()->length(), 0);
    EXPECT_TRUE(Alerts().empty());
}

TEST_F(Editor, ThePointerIsABeamOnlyOverTheActiveTextBox) {
    const Layout& l = ScreenLayout();
    StoryState& s = Story();
    MakePages(1);
    Prefs().newPageLayout = 2;
    Turn(2);  // a text-only page
    enum Setting { kTitle, kPicture, kTextOnly, kObjects, kScenery };
    struct Case {
        const char* what;
        Setting setting;
        TextRecord* active;  // none: no box active
        Rect over;
        int before, after;
    };
    const Case cases[] = {
        {"title box 1 active, over it", kTitle, s.titleText[1], s.titleText[1]->textRect, 0, 1},
        {"title box 1 active, over box 0", kTitle, s.titleText[1], s.titleText[0]->textRect, 1, 0},
        {"title page, no box active", kTitle, nullptr, s.titleText[0]->textRect, 1, 0},
        {"title page, over the tools", kTitle, s.titleText[0], l.toolColumnRect, 1, 0},
        {"strip active, over it", kPicture, s.stripText, s.stripText->textRect, 0, 1},
        {"strip active, over the scene", kPicture, s.stripText, l.sceneRect, 1, 0},
        {"strip active, over the page buttons", kPicture, s.stripText, l.nextPageRect, 1, 0},
        {"strip not active, over it", kPicture, nullptr, s.stripText->textRect, 1, 0},
        {"a drag's busy shape stays", kPicture, s.stripText, s.stripText->textRect, 2, 2},
        {"full page active, over it", kTextOnly, s.fullText, s.fullText->textRect, 0, 1},
        {"objects mode, over the picker", kObjects, nullptr, l.pickerRect, 1, 0},
        {"objects mode, over the scene", kObjects, nullptr, l.sceneRect, 1, 0},
        {"scenery mode, over the choices", kScenery, nullptr, l.bottomPanelRect, 1, 0},
    };
    for (const Case& c : cases) {
        Turn(c.setting == kTitle ? 0 : c.setting == kTextOnly ? 2 : 1);
        if (c.setting == kObjects) EnterObjectsMode();
        if (c.setting == kScenery) EnterSceneryMode();
        if (c.active)
            ActivateText(*c.active);
        else
            DeactivateText();
        SetCursor(c.before);
        SetLocalMouse(CentreOf(c.over));
        PointerShape(ActiveText());
        EXPECT_EQ(GetCursor(), c.after) << c.what;
    }
    SetCursor(0);
}

}  // namespace
}  // namespace story
