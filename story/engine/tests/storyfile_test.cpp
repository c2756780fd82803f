// The story file's writer and reader, the file-name rule, the printer
// choice file and the export's reader, on stories built in memory.
#include "story/engine/storyfile.h"

#include <gtest/gtest.h>

#include <functional>

#include "codecs/byteorder.h"
#include "story/engine/lzhuf.h"

namespace story {
namespace {

// The styles run parallel to the text, one byte a character, with the font in the high four bits
// and the colour in the low four: the default 0x2C is font 2 in colour 12.
StoredText text(const std::string& s, uint8_t style = 0x2C) {
    StoredText t;
    t.text.assign(s.begin(), s.end());
    t.styles.assign(s.size(), style);
    return t;
}

// Only the set and the entry vary. The other values must stay ones the reader accepts, because the
// refusal cases below break one thing at a time and would prove nothing if the object were already
// refused.
ObjectRecord object(int set, int entry) {
    ObjectRecord o;
    o.set = static_cast<int16_t>(set);
    o.entry = static_cast<int16_t>(entry);
    o.bounds = Rect{20, 100, 60, 150};
    o.size = 150;
    o.tint1 = 165;
    o.flipped = 1;
    o.sound = 7;
    return o;
}

// A title page with a border, music and an object; a picture page with a
// scene, a line and two objects; a text-only page.
StoredStory sample() {
    StoredStory s;
    s.header = StoryHeader{3, 2, 14};
    s.titleFont = 4;
    s.title = {text("The Fox"), text(""), text("by Ann")};
    s.titleObjects = {object(2, 5)};
    StoredPage picture;
    picture.header = PageHeader{0, 2, 1, 0, 24 + 6 * 2 + 3, 130};
    picture.text = text("Once upon a time.");
    // Room for exactly the two objects below. One refusal case lowers this to 1 to put the count
    // above it; the case of 51 objects raises it as well, so that the count does not also exceed
    // the capacity.
    picture.capacity = 2;
    picture.objects = {object(0, 0), object(7, 11)};
    StoredPage words;
    words.header = PageHeader{1, 1, 0, 0, 51, 51};
    // One character short of the 2,268 a text-only page may hold, in font 0 and colour 15.
    words.text = text(std::string(2267, 'a'), 0x0F);
    s.pages = {picture, words};
    return s;
}

StoryLimits limits() {
    StoryLimits l = BoxLimits();
    // The number of entries in each of sets 0 to 7, so valid entries stop one below it. The
    // sample's object(7, 11) is the last entry of the only set with 12, while entry 10 of set 2 is
    // already one too many.
    l.setEntries = {10, 10, 10, 10, 10, 10, 10, 12};
    return l;
}

TEST(StoryFile, WritesTheLayoutAndReadsItBackWhole) {
    const StoredStory s = sample();
    const std::vector<uint8_t> bytes = EncodeStory(s);
    // Header, the three titles (the first with its font word), the page
    // count, the title objects, then the pages.
    EXPECT_EQ(codecs::getLe16(bytes.data()), 3);
    // The first title's length in characters, 7 for "The Fox". Its font word follows the length,
    // and the characters and styles come after both.
    EXPECT_EQ(codecs::getLe16(bytes.data() + 6), 7);
    EXPECT_EQ(codecs::getLe16(bytes.data() + 8), 4);
    // 6 for the header, 18 for "The Fox" (length, font, 7 characters and 7 styles), 2 for the
    // empty title, which is a length alone, and 14 for "by Ann": the page count is at byte 40.
    const size_t titles = 6 + (2 + 2 + 14) + 2 + (2 + 12);
    EXPECT_EQ(codecs::getLe16(bytes.data() + titles), 3);
    // An object list takes 4 bytes, even when empty, and 20 more for each of these objects. That
    // makes 40 + 2 + 4 + 20 = 66 bytes before the pages, then 92 for the picture page and 4,552
    // for the text-only page: 4,710 in all.
    EXPECT_EQ(bytes.size(), titles + 2 + 4 + 20 + (12 + 2 + 34 + 4 + 40) + (12 + 2 + 2 * 2267 + 4));

    StoredStory back;
    ASSERT_EQ(DecodeStory(bytes.data(), bytes.size(), limits(), back), "");
    // The title page counts as a page, so the two stored pages give 3.
    EXPECT_EQ(back.pageCount(), 3);
    EXPECT_EQ(back.titleFont, 4);
    EXPECT_EQ(back.title, s.title);
    EXPECT_EQ(back.titleObjects, s.titleObjects);
    EXPECT_EQ(back.pages, s.pages);
    // The header is not compared above; writing the story again to the same bytes shows that its
    // border and music came back too.
    EXPECT_EQ(EncodeStory(back), bytes);
}

TEST(StoryFile, AnUnstyledTextIsStoredInThePlainStyle) {
    StoredStory s;
    // The styles are left empty on purpose: the writer has to supply one for each character, or
    // the reader would find fewer bytes than the length calls for.
    s.title[1].text = {'h', 'i'};
    const std::vector<uint8_t> bytes = EncodeStory(s);
    StoredStory back;
    ASSERT_EQ(DecodeStory(bytes.data(), bytes.size(), limits(), back), "");
    EXPECT_EQ(back.title[1].styles, (std::vector<uint8_t>{12, 12}));
}

// Boxes filled to their capacities (255 a title, 504 the strip, 2,268 a
// text-only page), as a story written elsewhere may hold them, are read;
// one more character is refused (below).
TEST(StoryFile, TextsUpToTheBoxesCapacitiesAreRead) {
    StoredStory s = sample();
    s.title = {text(std::string(255, 'x')), text(std::string(255, 'y')), text(std::string(255, 'z'))};
    // The first page has the strip and the second the large text box, so the two lengths are held
    // to different capacities.
    s.pages[0].text = text(std::string(504, 'x'));
    s.pages[1].text = text(std::string(2268, 'x'));
    const std::vector<uint8_t> bytes = EncodeStory(s);
    StoredStory back;
    ASSERT_EQ(DecodeStory(bytes.data(), bytes.size(), limits(), back), "");
    EXPECT_EQ(back.title, s.title);
    EXPECT_EQ(back.pages, s.pages);
}

// Each rule the reader holds a file to: a story broken in one place.
TEST(StoryFile, RefusesWhatTheEditorCannotHold) {
    // Each case edits the story in memory and then encodes it, so the test relies on EncodeStory
    // writing bad values out as they are and leaving the refusal to DecodeStory.
    const struct {
        const char* what;
        std::function<void(StoredStory&)> damage;
    } cases[] = {
        {"border 12", [](StoredStory& s) { s.header.titleBorder = 12; }},
        {"title music 15", [](StoredStory& s) { s.header.titleMusic = 15; }},
        {"ending music -1", [](StoredStory& s) { s.header.endingMusic = -1; }},
        {"title font 9", [](StoredStory& s) { s.titleFont = 9; }},
        {"style byte font 9", [](StoredStory& s) { s.title[2].styles[1] = 0x9C; }},
        {"title of 256", [](StoredStory& s) { s.title[1] = text(std::string(256, 'x')); }},
        {"strip text of 505", [](StoredStory& s) { s.pages[0].text = text(std::string(505, 'x')); }},
        {"page text of 2269", [](StoredStory& s) { s.pages[1].text = text(std::string(2269, 'x')); }},
        {"51 objects", [](StoredStory& s) { s.pages[0].objects.assign(51, object(0, 0)), s.pages[0].capacity = 51; }},
        {"count above capacity", [](StoredStory& s) { s.pages[0].capacity = 1; }},
        {"set 8", [](StoredStory& s) { s.pages[0].objects[0].set = 8; }},
        {"entry past the set", [](StoredStory& s) { s.titleObjects[0].entry = 10; }},
        {"entry -1 of a set", [](StoredStory& s) { s.titleObjects[0].entry = -1; }},
        {"size 9", [](StoredStory& s) { s.pages[0].objects[1].size = 9; }},
        {"size 1000", [](StoredStory& s) { s.pages[0].objects[1].size = 1000; }},
        {"sound 42", [](StoredStory& s) { s.pages[0].objects[1].sound = 42; }},
        {"layout 2", [](StoredStory& s) { s.pages[1].header.layout = 2; }},
        {"scenery set 4", [](StoredStory& s) { s.pages[0].header.scenerySet = 4; }},
        {"sky picture 23", [](StoredStory& s) { s.pages[0].header.sky = 23; }},
        {"ground picture 24", [](StoredStory& s) { s.pages[0].header.groundIsPicture = 1, s.pages[0].header.ground = 24; }},
        {"picture flag 2", [](StoredStory& s) { s.pages[0].header.skyIsPicture = 2; }},
    };
    for (const auto& c : cases) {
        // A fresh sample for each case, so that one case's damage cannot make the next one fail.
        // Any message counts as a refusal; which rule gave it is not checked.
        StoredStory s = sample();
        c.damage(s);
        const std::vector<uint8_t> bytes = EncodeStory(s);
        StoredStory back;
        EXPECT_NE(DecodeStory(bytes.data(), bytes.size(), limits(), back), "") << c.what;
    }
}

TEST(StoryFile, RefusesNoPagesAndEveryCutOfTheFile) {
    std::vector<uint8_t> bytes = EncodeStory(sample());
    StoredStory back;
    // The page count of the sample sits after the header and the titles.
    std::vector<uint8_t> none = bytes;
    // The offset is 6 + 18 + 2 + 14 = 40, as in the layout test. The bytes are patched because a
    // story encoded from memory counts its title page and so would not give 0.
    codecs::putLe16(none.data() + 6 + 18 + 2 + 14, 0);
    EXPECT_EQ(DecodeStory(none.data(), none.size(), limits(), back), "the story has no pages");
    // Cuts from the empty file up to byte 4,699 of 4,710. The odd step makes them fall at both
    // even and odd offsets, so some split a word in two.
    for (size_t cut = 0; cut < bytes.size(); cut += 37)
        EXPECT_NE(DecodeStory(bytes.data(), cut, limits(), back), "") << cut;
    // The empty record is allowed anywhere.
    StoredStory s = sample();
    s.pages[0].objects[0] = EmptyObject();
    bytes = EncodeStory(s);
    EXPECT_EQ(DecodeStory(bytes.data(), bytes.size(), limits(), back), "");
}

// Names come without an extension, so a full stop is refused like the other punctuation here.
// Eight characters is the longest name taken and nine the first refused.
TEST(StoryFile, FileNamesOfOneToEightPlainCharacters) {
    for (const char* good : {"A", "STORY1", "12345678", "MY_STORY", "FOX-2"}) EXPECT_TRUE(IsValidFileName(good)) << good;
    for (const char* bad : {"", "123456789", "MY STORY", "FOX.QVR", "A<B", "A>B", "A,B", "A\"B", "A+B", "A?B", "A*B", "A/B",
                            "A\\B", "A:B", "A=B", "A|B", "A[B", "A]B"})
        EXPECT_FALSE(IsValidFileName(bad)) << bad;
}

TEST(PrinterChoice, ReadsAndWritesTheTwoWords) {
    // Two little-endian words, the printer first and then the port.
    const uint8_t good[4] = {3, 0, 2, 0};
    EXPECT_EQ(ParsePrinterChoice(good, 4).printer, 3);
    EXPECT_EQ(ParsePrinterChoice(good, 4).port, 2);
    EXPECT_EQ(ParsePrinterChoice(good, 0).printer, 0);  // missing: the kit's installed printer
    // Two bytes hold the printer word alone, so the port falls back to 1, as it does for the port
    // of 9 below.
    EXPECT_EQ(ParsePrinterChoice(good, 2).port, 1);
    const uint8_t badPort[4] = {1, 0, 9, 0};
    EXPECT_EQ(ParsePrinterChoice(badPort, 4).port, 1);
    // Out of range in the dialog's choice: stored as 1.
    EXPECT_EQ(PrinterChoiceBytes({7, 4}, 5), (std::array<uint8_t, 4>{1, 0, 1, 0}));
    // Choices count from 1, so 0 is out of range as well. The second argument is the highest
    // printer allowed: 5 is kept below, while 7 became 1 above.
    EXPECT_EQ(PrinterChoiceBytes({0, 0}, 5), (std::array<uint8_t, 4>{1, 0, 1, 0}));
    EXPECT_EQ(PrinterChoiceBytes({5, 3}, 5), (std::array<uint8_t, 4>{5, 0, 3, 0}));
}

// Builds an export by hand: the format number 1, the plain flag, the title music 3 as a word,
// another word, and the page count, 8 bytes in all. Each page follows behind its length in four
// bytes. The count's high byte is fixed at 0, so this serves up to 255 pages.
std::vector<uint8_t> readerFile(bool plain, const std::vector<std::vector<uint8_t>>& pages) {
    std::vector<uint8_t> f = {1, static_cast<uint8_t>(plain), 3, 0, 0, 0, static_cast<uint8_t>(pages.size()), 0};
    for (const auto& p : pages) {
        uint8_t n[4];
        codecs::putLe32(n, static_cast<uint32_t>(p.size()));
        f.insert(f.end(), n, n + 4);
        f.insert(f.end(), p.begin(), p.end());
    }
    return f;
}

TEST(ReaderStory, PlainAndCompressedPagesGiveTheirPixels) {
    std::vector<uint8_t> pixels(kReaderPageBytes);
    // The value goes up by one about every 37 pixels and wraps past 255, which gives the
    // compressor runs to shorten and still makes misplaced pixels show.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7 / 256);
    ReaderStory s;
    std::vector<uint8_t> f = readerFile(true, {pixels, pixels});
    ASSERT_EQ(DecodeReaderStory(f.data(), f.size(), s), "");
    EXPECT_EQ(s.titleMusic, 3);
    // Reading page 1 needs the reader to have stepped over page 0 by its stored length.
    EXPECT_EQ(ReaderPagePixels(s, 1), pixels);

    f = readerFile(false, {LzhufEncode(pixels.data(), pixels.size())});
    ASSERT_EQ(DecodeReaderStory(f.data(), f.size(), s), "");
    EXPECT_EQ(ReaderPagePixels(s, 0), pixels);

    // A short plain page, a block of another size, a cut file, format 2.
    const std::vector<uint8_t> shortPage(kReaderPageBytes - 1);
    // f still holds the compressed story from above, so dropping its last byte leaves a page
    // shorter than its stored length. The refusal has to come from DecodeReaderStory itself,
    // before any pixels are asked for.
    for (const std::vector<uint8_t>& bad :
         {readerFile(true, {shortPage}), readerFile(false, {LzhufEncode(shortPage.data(), shortPage.size())}),
          std::vector<uint8_t>(f.begin(), f.end() - 1), std::vector<uint8_t>{2, 1, 0, 0, 0, 0, 1, 0}})
        EXPECT_NE(DecodeReaderStory(bad.data(), bad.size(), s), "");
}

}  // namespace
}  // namespace story
