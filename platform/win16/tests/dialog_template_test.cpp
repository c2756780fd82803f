// Dialog templates in the Windows 3.x binary form.
#include <gtest/gtest.h>

#include <vector>

#include "platform/win16/dialog.h"
#include "platform/win16/testing.h"
#include "platform/win16/windows.h"

using namespace win16;

namespace {

// Checks the template reader against bytes laid out by hand, and the scaling of dialog units to
// pixels. The small writer chains its calls, so each line of the sample reads as one stretch of
// the layout, low byte first. The same sample serves twice: once whole, to check the fields, and
// once cut short or altered, to check that it is refused.
struct Bytes {
    std::vector<uint8_t> b;
    Bytes& u8(uint8_t v) { return b.push_back(v), *this; }
    Bytes& u16(uint16_t v) { return u8(v & 0xFF).u8(v >> 8); }
    Bytes& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    Bytes& sz(const std::string& s) {
        b.insert(b.end(), s.begin(), s.end());
        return u8(0);
    }
};

std::vector<uint8_t> sampleTemplate() {
    Bytes t;
    t.u32(0x80C800C0).u8(3).u16(0).u16(0).u16(156).u16(76);
    t.u8(0xFF).u16(7);  // menu 7
    t.sz("").sz("Enter Your Name").u16(8).sz("MS Sans Serif");
    t.u16(53).u16(56).u16(50).u16(14).u16(1).u32(0x50010001).u8(0x80).sz("OK").u8(0);
    // The 2 is the length of the creation data, and the two bytes after it are that data.
    t.u16(15).u16(31).u16(125).u16(14).u16(1000).u32(0x50810080).u8(0x81).sz("").u8(2).u8(0xAB).u8(0xCD);
    t.u16(1).u16(2).u16(3).u16(4).u16(0xFFFF).u32(0x50000003).sz("Scroller").u8(0xFF).u16(100).u8(0);
    return t.b;
}

}  // namespace

TEST(DialogTemplate, ReadsHeaderFontAndEveryKindOfItem) {
    const auto bytes = sampleTemplate();
    DialogTemplate t;
    ASSERT_TRUE(parseDialogTemplate(bytes.data(), bytes.size(), t));
    EXPECT_EQ(t.style, 0x80C800C0u);
    EXPECT_EQ(t.cx, 156);
    EXPECT_EQ(t.cy, 76);
    EXPECT_EQ(t.menu.number, 7);
    EXPECT_EQ(t.caption, "Enter Your Name");
    EXPECT_EQ(t.pointSize, 8);
    EXPECT_EQ(t.faceName, "MS Sans Serif");
    ASSERT_EQ(t.items.size(), 3u);
    EXPECT_EQ(t.items[0].className, "BUTTON");
    EXPECT_EQ(t.items[0].text, "OK");
    EXPECT_EQ(t.items[0].x, 53);
    EXPECT_EQ(t.items[1].className, "EDIT");
    EXPECT_EQ(t.items[1].id, 1000);
    EXPECT_EQ(t.items[1].creationData, (std::vector<uint8_t>{0xAB, 0xCD}));
    EXPECT_EQ(t.items[2].className, "Scroller");
    EXPECT_TRUE(t.items[2].textIsOrdinal);
    EXPECT_EQ(t.items[2].ordinal, 100);
}

TEST(DialogTemplate, RefusesEveryTruncationAndUnknownClassCodes) {
    auto bytes = sampleTemplate();
    // The loop stops one short of the full size, so each length tried lacks at least the last
    // byte.
    for (size_t n = 0; n < bytes.size(); ++n) {
        DialogTemplate t;
        EXPECT_FALSE(parseDialogTemplate(bytes.data(), n, t)) << n;
    }
    // Class code 0x86 names no control class.
    uint8_t& editClass = bytes[bytes.size() - 32];
    // Counted from the end: the last item takes 27 bytes, and the edit's class code, empty text,
    // length and two data bytes take 5, which makes 32. This guard fails first if the sample's
    // layout changes.
    ASSERT_EQ(editClass, 0x81);
    editClass = 0x86;
    DialogTemplate t;
    EXPECT_FALSE(parseDialogTemplate(bytes.data(), bytes.size(), t));
    EXPECT_FALSE(parseDialogTemplate(nullptr, 0, t));
}

TEST(DialogUnits, BaseUnitsOfTheTemplateFontScaleRectangles) {
    test::useVirtualBackend();
    const DialogBaseUnits sans = dialogBaseUnits(8, "MS Sans Serif");
    EXPECT_GE(sans.x, 4);
    EXPECT_LE(sans.x, 9);
    EXPECT_GE(sans.y, 10);
    EXPECT_LE(sans.y, 18);
    // The system font's units are those of a VGA screen: 8 x 16.
    const LONG system = GetDialogBaseUnits();
    EXPECT_EQ(LOWORD(static_cast<uintptr_t>(system)), 8);
    EXPECT_EQ(HIWORD(static_cast<uintptr_t>(system)), 16);
    RECT r{53, 56, 53 + 50, 56 + 14};
    // Edges are scaled one by one and rounded down: 53 * 6 / 4 = 79 and 103 * 6 / 4 = 154 across,
    // 56 * 13 / 8 = 91 and 70 * 13 / 8 = 113 down.
    mapDialogUnits({6, 13}, r);
    EXPECT_EQ(r.left, 79);
    EXPECT_EQ(r.top, 91);
    EXPECT_EQ(r.right, 154);
    EXPECT_EQ(r.bottom, 113);
    resetForTest();
}
