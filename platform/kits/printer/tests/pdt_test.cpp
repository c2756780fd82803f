// The printer table: writer and reader agree, the installed number is
// rewritten in the header, and damaged tables are refused.
#include <gtest/gtest.h>

#include "platform/kits/printer/pdt.h"

namespace kits::printer {
namespace {

Pdt ThreePrinters() {
    Pdt t;
    t.installed = 2;
    t.records = {MakeRecord("Dot matrix 9 pin"), MakeRecord("Ink jet colour", 'E', 'M'), MakeRecord("Laser", 'P', 'K')};
    return t;
}

TEST(Pdt, RoundTripsAndRewritesTheInstalledPrinter) {
    std::vector<uint8_t> bytes = WritePdt(ThreePrinters());
    ASSERT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "PDT2");
    EXPECT_EQ(bytes[4], 3);
    EXPECT_EQ(bytes[6], 2);
    auto t = ReadPdt(bytes);
    ASSERT_TRUE(t);
    ASSERT_EQ(t->records.size(), 3u);
    EXPECT_EQ(PrinterName(t->records[1]), "Ink jet colour");
    EXPECT_EQ(t->records[1][64], 'E');
    EXPECT_EQ(t->records[2][65], 'K');

    std::vector<uint8_t> before = bytes;
    ASSERT_TRUE(SetInstalled(bytes, 3));
    EXPECT_EQ(bytes[6], 3);
    EXPECT_EQ(bytes[7], 0);
    bytes[6] = before[6];
    EXPECT_EQ(bytes, before);  // nothing but the header's number changed
    EXPECT_FALSE(SetInstalled(bytes, 0));
    EXPECT_FALSE(SetInstalled(bytes, 4));
}

TEST(Pdt, RefusesDamagedTables) {
    const std::vector<uint8_t> good = WritePdt(ThreePrinters());
    auto damaged = [&](auto change) {
        std::vector<uint8_t> b = good;
        change(b);
        return ReadPdt(b).has_value();
    };
    EXPECT_FALSE(damaged([](auto& b) { b[0] = 'X'; }));
    EXPECT_FALSE(damaged([](auto& b) { b.resize(7); }));
    EXPECT_FALSE(damaged([](auto& b) { b[4] = 0; }));                 // no printers
    EXPECT_FALSE(damaged([](auto& b) { b[4] = 0xFF; b[5] = 0xFF; }));  // more offsets than bytes
    EXPECT_FALSE(damaged([](auto& b) { b[12] = 0xFF; b[13] = 0xFF; }));  // offset past the end
    EXPECT_FALSE(damaged([](auto& b) { b.resize(b.size() - 1); }));     // last record cut short
    EXPECT_FALSE(damaged([](auto& b) { b[16] = b[12]; b[12] = 200; }));  // records out of order
    EXPECT_TRUE(damaged([](auto&) {}));
}

}  // namespace
}  // namespace kits::printer
