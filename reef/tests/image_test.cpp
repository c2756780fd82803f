// Picture lists and the blitters: what lands where in the buffer.
#include <gtest/gtest.h>

#include "platform/win16/testing.h"
#include "reef/data/demodata.h"
#include "reef/image.h"
#include "tools/reefres/reefres.h"

namespace reef {
namespace {

// A 4 x 2 picture: row 0 "0 1 2 0", row 1 "3 4 5 6" (0 is transparent).
std::vector<uint8_t> Sample(POINT16 offset = {}) {
    // Pixels holds the rows one after the other, so its size must be width times height, here 4 x
    // 2 = 8.
    tools::reefres::PictureSpec p;
    p.width = 4, p.height = 2, p.offsetPnt = offset;
    p.pixels = {0, 1, 2, 0, 3, 4, 5, 6};
    return tools::reefres::WriteImageList({p});
}

// Draws picture 0 of the list into a w x h buffer and returns the result as text, one character a
// pixel and a '/' after each row. Mode 'o' is opaque, 't' transparent and 'f' transparent and
// mirrored.
std::string Draw(const std::vector<uint8_t>& bytes, int w, int h, int x, int y, char mode) {
    auto list = IMAGE_LIST::Read(bytes);
    EXPECT_TRUE(list);
    OFFSCREENBUFFER* b = CreateBuffer(w, h);
    // 255 marks a pixel the blitter left alone, which keeps a copied 0 apart from a skipped one. A
    // picture drawn through here must not use 255 itself, and only values 0 to 9 come out as
    // digits.
    for (int r = 0; r < h; ++r) std::fill_n(b->at(0, r), w, 255);
    // A transparent index of -1 matches no byte, so opaque mode copies the zeros too.
    ImageToBuff(b, list.get(), 0, 0, 0, 0, 0, x, y, mode == 'o' ? -1 : 0, mode == 'f');
    std::string out;
    for (int r = 0; r < h; ++r) {
        for (int c = 0; c < w; ++c) out += *b->at(c, r) == 255 ? '.' : static_cast<char>('0' + *b->at(c, r));
        out += '/';
    }
    DeleteBuffer(b);
    return out;
}

TEST(Blitters, RowsForTheEdgeCases) {
    struct Row {
        const char* what;
        int x, y;
        char mode;
        const char* expect;
    } rows[] = {
        {"opaque", 1, 0, 'o', ".0120./.3456./"},
        {"transparent skips 0 and the span's outside", 1, 0, 't', "..12../.3456./"},
        {"flopped mirrors within the drawn width", 1, 0, 'f', "..21../.6543./"},
        {"cut at the left", -2, 0, 't', "2...../56..../"},
        {"flopped and cut at the left", -2, 0, 'f', "1...../43..../"},
        {"cut at the right", 4, 0, 'o', "....01/....34/"},
        {"flopped and cut at the right", 4, 0, 'f', ".....2/....65/"},
        {"cut above", 0, -1, 'o', "3456../....../"},
        {"cut below", 0, 1, 't', "....../.12.../"},
        {"wholly outside draws nothing", 6, 0, 'o', "....../....../"},
        {"wholly above draws nothing", 0, -2, 'o', "....../....../"},
    };
    // Mirroring comes before cutting. Flopped at x = -2, row 0 turns from 0 1 2 0 into 0 2 1 0,
    // its first two pixels fall off the left edge, the 1 lands in column 0 and the last 0 is
    // skipped, giving "1.....".
    for (const Row& r : rows) EXPECT_EQ(Draw(Sample(), 6, 2, r.x, r.y, r.mode), r.expect) << r.what;
}

TEST(Blitters, OffsetPointAndFlop) {
    // A 50-wide picture drawn 40 wide with offset (10, 0): flopped it lands
    // 50 - 40 - 10 = 0 pixels right of the destination.
    tools::reefres::PictureSpec p;
    p.width = 50, p.height = 1, p.offsetPnt = {10, 0};
    p.pixels.assign(50, 7);
    auto bytes = tools::reefres::WriteImageList({p});
    // The picture's record starts after the 4 bytes of the list's header. The width of 50 fits in
    // one byte, so changing the low byte alone narrows the drawn width to 40.
    bytes[4 + 16] = 40;  // rect.right
    auto list = IMAGE_LIST::Read(bytes);
    ASSERT_TRUE(list);
    OFFSCREENBUFFER* b = CreateBuffer(100, 1);
    ImageToBuff(b, list.get(), 0, 0, 0, 0, 0, 20, 0, 0, true);
    EXPECT_EQ(*b->at(19, 0), 0);
    EXPECT_EQ(*b->at(20, 0), 7);
    EXPECT_EQ(*b->at(59, 0), 7);
    EXPECT_EQ(*b->at(60, 0), 0);
    // Clears the mirrored run at 20 to 59, which would otherwise still cover column 29 and spoil
    // the check of the left edge.
    std::fill_n(b->at(0, 0), 100, 0);
    // Unflopped, the offset is simply added: 20 + 10 = 30, so the 40 drawn pixels cover columns 30
    // to 69.
    ImageToBuff(b, list.get(), 0, 0, 0, 0, 0, 20, 0, 0, false);
    EXPECT_EQ(*b->at(29, 0), 0);
    EXPECT_EQ(*b->at(30, 0), 7);
    EXPECT_EQ(*b->at(69, 0), 7);
    // A destination just past the last column, 99, leaves nothing to draw, which the return value
    // of -1 reports.
    EXPECT_EQ(ImageToBuff(b, list.get(), 0, 0, 0, 0, 0, 100, 0, 0, false), -1);
    DeleteBuffer(b);
}

// Rows are padded to a multiple of 4 bytes, so a width of 5 gives a stride of 8 and three rows
// take 24 bytes. With the rows stored bottom up, the top one starts at (3 - 1) * 8 = 16.
TEST(Blitters, BufferRowsRunBottomUp) {
    OFFSCREENBUFFER* b = CreateBuffer(5, 3);
    EXPECT_EQ(b->stride, 8);
    EXPECT_EQ(b->block.size(), 2048u + 24u + 4u);
    *b->at(0, 0) = 9;  // the top row is the last in memory
    EXPECT_EQ(b->bits()[2 * 8], 9);
    EXPECT_EQ(b->block[984], 40);
    // The colour words follow the 40 header bytes and take two bytes each, so this reads the low
    // byte of word 7.
    EXPECT_EQ(b->block[984 + 40 + 2 * 7], 7);  // colour words are identity indices
    DeleteBuffer(b);
}

TEST(PictureLists, DamagedListsAreRefusedWhole) {
    const auto good = Sample();
    ASSERT_TRUE(IMAGE_LIST::Read(good));
    struct Row {
        const char* what;
        size_t at;
        uint8_t value;
        size_t cut;
    } rows[] = {
        {"truncated rows", 0, 0, 1},
        {"header count past the end", 0, 9, 0},
        {"rows shorter than the width", 4 + 4, 4, 0},
        {"drawn width beyond the picture", 4 + 16, 5, 0},
        {"drawn height beyond the picture", 4 + 18, 3, 0},
        {"data offset past the end", 4 + 20, 40, 0},
    };
    // Each row does one kind of damage to a fresh copy: a nonzero cut shortens the list from its
    // end and the other fields are ignored, otherwise the byte at the given place is overwritten.
    // Every refusal must also leave an error text.
    for (const Row& r : rows) {
        auto bytes = good;
        if (r.cut) bytes.resize(bytes.size() - r.cut);
        else bytes[r.at] = r.value;
        std::string error;
        EXPECT_FALSE(IMAGE_LIST::Read(bytes, &error)) << r.what;
        EXPECT_FALSE(error.empty()) << r.what;
    }
    // One byte is too short even for the list's header, and the call shows that the error argument
    // may be left out.
    EXPECT_FALSE(IMAGE_LIST::Read(std::vector<uint8_t>{1}));
}

TEST(PictureLists, ImageToImageKeepsTheDestinationsBounds) {
    tools::reefres::PictureSpec bg;
    bg.width = 6, bg.height = 2, bg.transparent = -1;
    bg.pixels.assign(12, 9);
    auto dest = IMAGE_LIST::Read(tools::reefres::WriteImageList({bg}));
    auto src = IMAGE_LIST::Read(Sample());
    // At (4, 1) only the source's top left two pixels, 0 and 1, fall inside the 6 x 2 destination.
    // The 0 is transparent and leaves the 9 in column 4, and the 1 lands in column 5. Row 0 must
    // stay untouched.
    ImageToImage(dest.get(), 0, src.get(), 0, 0, 0, 0, 0, 4, 1, 0);
    // A row's pixels begin 4 bytes after the address row() returns.
    const uint8_t* row0 = dest->row(0, 0) + 4;
    const uint8_t* row1 = dest->row(0, 1) + 4;
    EXPECT_EQ(std::vector<uint8_t>(row0, row0 + 6), (std::vector<uint8_t>{9, 9, 9, 9, 9, 9}));
    EXPECT_EQ(std::vector<uint8_t>(row1, row1 + 6), (std::vector<uint8_t>{9, 9, 9, 9, 9, 1}));
}

}  // namespace
}  // namespace reef

namespace reef {
namespace {

TEST(Blitters, WideRowsMatchThePixelByPixelRule) {
    // Rows long enough for the eight-at-a-time loops, with transparent pixels
    // scattered through them, drawn plain and mirrored at odd offsets.
    tools::reefres::PictureSpec p;
    p.width = 37, p.height = 2;
    // The other values run from 101 to 173, so none can be mistaken for the 255 that fills the
    // buffer.
    for (int i = 0; i < 74; ++i) p.pixels.push_back(static_cast<uint8_t>(i % 5 == 0 ? 0 : 100 + i));
    // A zero test that subtracts across a whole word can borrow out of a 0 byte and take a 1
    // beside it for another 0.
    p.pixels[1] = 1;  // a 1 right after a 0 is not transparent
    auto list = IMAGE_LIST::Read(tools::reefres::WriteImageList({p}));
    ASSERT_TRUE(list);
    // With 37 columns in a 48-wide buffer, x = -3 cuts three pixels at the left, while 0 and 5 fit
    // whole, the latter ending at column 41.
    for (bool flop : {false, true})
        for (int x : {-3, 0, 5}) {
            OFFSCREENBUFFER* b = CreateBuffer(48, 2);
            for (int r = 0; r < 2; ++r) std::fill_n(b->at(0, r), 48, 255);
            ImageToBuff(b, list.get(), 0, 0, 0, 0, 0, x, 0, 0, flop);
            for (int r = 0; r < 2; ++r)
                for (int j = 0; j < 37; ++j) {
                    const int dx = x + j;
                    if (dx < 0 || dx >= 48) continue;
                    // Works out the expected pixel directly from the source. Mirrored, column j
                    // shows source column 36 - j, so at x = -3 the first visible pixel, j = 3,
                    // comes from column 33.
                    const uint8_t src = p.pixels[static_cast<size_t>(r * 37 + (flop ? 36 - j : j))];
                    EXPECT_EQ(*b->at(dx, r), src == 0 ? 255 : src) << "flop " << flop << " x " << x << " j " << j;
                }
            DeleteBuffer(b);
        }
}

// The game's palette, with colours shared between entries (the demo's spare
// blacks), realises as the identity: a copy of every index to the window
// lands on the screen as that same index.
TEST(Blitters, BuffToWindUnderTheGamesPaletteKeepsEveryIndex) {
    win16::test::useVirtualBackend();
    win16::WNDCLASS wc;
    wc.lpfnWndProc = win16::DefWindowProc;
    wc.lpszClassName = "ReefPalette";
    win16::RegisterClass(&wc);
    // A popup at (0, 0) with no border makes window and screen coordinates agree, so the screen
    // can be read below without an offset.
    win16::HWND w = win16::CreateWindow("ReefPalette", "", win16::WS_POPUP | win16::WS_VISIBLE, 0, 0, 256, 2,
                                        win16::HWND{}, win16::HMENU{}, win16::programInstance(), nullptr);
    win16::HDC dc = win16::GetDC(w);
    std::vector<win16::PALETTEENTRY> colours;
    // Flags of 0 ask for no special treatment of equal colours, so the shared blacks really put
    // the identity mapping to the test.
    for (const auto& c : demo::DemoPalette()) colours.push_back({c.r, c.g, c.b, 0});
    // The palette has to be in place before the copy, since the indices on the screen depend on
    // it.
    ASSERT_EQ(UsePalette(colours, dc), 1);
    OFFSCREENBUFFER* b = CreateBuffer(256, 2);
    // Column x holds index x, so any remapped entry shows up at its own column.
    for (int x = 0; x < 256; ++x) *b->at(x, 0) = *b->at(x, 1) = static_cast<uint8_t>(x);
    BuffToWind(dc, b, 0, 0, {0, 0}, 256, 2);
    const host::Screen& s = win16::test::screen();
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 256; ++x) {
            EXPECT_EQ(s.pixels[static_cast<size_t>(y) * s.width + x], x) << x << "," << y;
            const auto& c = colours[static_cast<size_t>(x)];
            // Matching indices alone would not prove the right colours, so the screen's palette
            // entry is compared as well.
            EXPECT_EQ((std::array<int, 3>{s.palette[x].r, s.palette[x].g, s.palette[x].b}),
                      (std::array<int, 3>{c.peRed, c.peGreen, c.peBlue})) << x;
        }
    DeleteBuffer(b);
    // The palette goes while the DC is still held, and the reset comes last because this test has
    // no fixture to undo the virtual backend and window class for it.
    DeletePalette(dc);
    win16::ReleaseDC(w, dc);
    win16::resetForTest();
}

}  // namespace
}  // namespace reef
