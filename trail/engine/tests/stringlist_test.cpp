// String lists and the text helpers.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "tools/tavikres/tavikres.h"
#include "trail/engine/stringlist.h"

namespace trail {
namespace {

TEST(StringListTest, StringsAreFoundByNumber) {
    StringList list(tavikres::makeCstr({"first", "", "third"}));
    // The empty middle string still takes a number, so "third" stays at 2.
    EXPECT_EQ(list.count(), 3);
    EXPECT_STREQ(list.get(0), "first");
    EXPECT_STREQ(list.get(1), "");
    EXPECT_STREQ(list.get(2), "third");
}

TEST(StringListTest, DamagedListsNeverReadOutside) {
    // The count claims more strings than there are; the last one is not terminated.
    std::vector<uint8_t> bytes = {9, 0, 'a', 0, 'b', 'c'};
    StringList list(bytes);
    // The first two bytes are the count, low byte first. count() repeats that claim, while get()
    // is held to the bytes present: 2 to 8 are below the count yet give an empty string.
    EXPECT_EQ(list.count(), 9);
    EXPECT_STREQ(list.get(0), "a");
    EXPECT_STREQ(list.get(1), "bc");
    EXPECT_STREQ(list.get(2), "");
    EXPECT_STREQ(list.get(-1), "");
    StringList empty(std::vector<uint8_t>{});
    EXPECT_EQ(empty.count(), 0);
    EXPECT_STREQ(empty.get(0), "");
}

TEST(StringListTest, InsertAtPercent) {
    struct Case {
        const char* templ;
        const char* text;
        const char* result;
    };
    // Only the first marker is replaced, and text without one stays as it was.
    const Case cases[] = {
        {"You have % left", "5 dollars", "You have 5 dollars left"},
        {"%", "all", "all"},
        {"no marker", "x", "no marker"},
        {"% and %", "one", "one and %"},
    };
    for (const Case& c : cases) {
        char buf[256];
        std::strcpy(buf, c.templ);
        insertAtPercent(buf, c.text);
        EXPECT_STREQ(buf, c.result);
    }
    // The size includes the terminator: "ab", five digits and the zero fill all 8 bytes, so the
    // tail "cd" is dropped.
    char small[8] = "ab%cd";
    insertAtPercent(small, "0123456789", sizeof small);
    EXPECT_STREQ(small, "ab01234");
}

TEST(StringListTest, FormatLong) {
    // INT32_MIN is here because its positive value does not fit in 32 bits, so simply negating it
    // would overflow.
    const std::pair<int32_t, const char*> cases[] = {
        {0, "0"}, {-5, "-5"}, {1234567, "1234567"}, {INT32_MAX, "2147483647"}, {INT32_MIN, "-2147483648"}};
    for (auto [value, text] : cases) {
        // "-2147483648" has 11 characters, so 12 bytes just hold it with its terminator.
        char buf[12];
        formatLong(value, buf);
        EXPECT_STREQ(buf, text);
    }
}

}  // namespace
}  // namespace trail
