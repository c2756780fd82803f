// The font list and the translation of upper-half characters.
#include <gtest/gtest.h>

#include <cstring>

#include "tools/tavikres/tavikres.h"
#include "trail/engine/fonts.h"

namespace trail {
namespace {

TEST(FontsTest, HighCharactersFollowTheTable) {
    // 0x41 lies below the upper half and must come through unchanged, while 0xA7 and 0xFF both
    // turn into spaces.
    char text[] = "\x80\x8E\xA5\x41\xA7\xFF";
    translateHighChars(text, 0);
    EXPECT_EQ(0, std::memcmp(text, "\xC4\xE9\xB0\x41\x20\x20", 6));
    char same[] = "\x80\x8E";
    // A second argument of 1 leaves the text as it is, where 0 above translates it.
    translateHighChars(same, 1);
    EXPECT_EQ(0, std::memcmp(same, "\x80\x8E", 2));
    // Every byte of the upper half lands in the upper half or on a space or quote.
    for (int c = 0x80; c <= 0xFF; ++c) {
        uint8_t v = kHighCharTable[c - 0x80];
        EXPECT_TRUE(v >= 0x80 || v == 0x20 || v == 0x22) << c;
    }
}

TEST(FontsTest, FontRequestsFromTheList) {
    struct Case {
        FontListEntry entry;
        int height, width, weight;
        bool italic, underline;
    };
    // Positive sizes are points, scaled by 96/72 and rounded, with a negative height: 12 gives
    // -16, 10 gives -13 (from 13.33) and 8 gives -11 (from 10.67). A negative size only changes
    // sign, so -20 gives 20. The width is 0 unless the condensed flag is set, and then its sign is
    // opposite to the height's.
    const Case cases[] = {
        {{"Times New Roman", 1, 12, kFontCondensed, 0}, -16, 10, 400, false, false},
        {{"Arial", 2, -20, kFontCondensed, 0}, 20, -13, 400, false, false},
        {{"Arial", 3, 10, kFontBold | kFontUnderline, 0}, -13, 0, 700, false, true},
        {{"Arial", 4, 8, kFontItalic, 0}, -11, 0, 400, true, false},
    };
    for (const Case& c : cases) {
        FontRequest r = fontRequestFor(c.entry, 96);
        EXPECT_EQ(r.height, c.height) << c.entry.number;
        EXPECT_EQ(r.width, c.width) << c.entry.number;
        EXPECT_EQ(r.weight, c.weight) << c.entry.number;
        EXPECT_EQ(r.italic, c.italic) << c.entry.number;
        EXPECT_EQ(r.underline, c.underline) << c.entry.number;
    }
}

TEST(FontsTest, FontListRoundTripsAndTruncatedListsDropEntries) {
    // The 40-character face name is longer than an entry keeps, so it comes back cut to 31
    // characters.
    std::vector<FontListEntry> fonts = {{"Times New Roman", 1, 12, 0, 3}, {std::string(40, 'x'), 2, -9, 5, 0}};
    tavikres::Bytes bytes = tavikres::makeFntl(fonts);
    auto parsed = parseFontList(bytes.data(), bytes.size());
    ASSERT_EQ(parsed.size(), 2u);
    EXPECT_EQ(parsed[0].face, "Times New Roman");
    EXPECT_EQ(parsed[0].extra, 3);
    EXPECT_EQ(parsed[1].face, std::string(31, 'x'));
    EXPECT_EQ(parsed[1].size, -9);
    // One byte short leaves the second entry incomplete: it is dropped and the first survives. A
    // single byte yields an empty list.
    EXPECT_EQ(parseFontList(bytes.data(), bytes.size() - 1).size(), 1u);
    EXPECT_TRUE(parseFontList(bytes.data(), 1).empty());
}

}  // namespace
}  // namespace trail
