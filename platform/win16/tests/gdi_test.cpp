// GDI on palette indices: raster operations, blits, DIBs, palettes, shapes, text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/win16/testing.h"
#include "platform/win16/windows.h"

using namespace win16;

namespace {

struct Gdi : ::testing::Test {
    void SetUp() override { test::useVirtualBackend(); }
    void TearDown() override { resetForTest(); }

    // A memory DC holding an 8-bit bitmap filled with one index.
    HDC memDc(int w, int h, uint8_t fill, HBITMAP* out = nullptr) {
        HDC dc = CreateCompatibleDC(HDC{});
        std::vector<uint8_t> bits(static_cast<size_t>(((w + 1) & ~1) * h), fill);
        HBITMAP b = CreateBitmap(w, h, 1, 8, bits.data());
        SelectObject(dc, b);
        if (out) *out = b;
        return dc;
    }
    uint8_t at(HBITMAP b, int x, int y) {
        BITMAP bm;
        GetObject(b, sizeof bm, &bm);
        std::vector<uint8_t> bits(static_cast<size_t>(bm.bmWidthBytes * bm.bmHeight));
        GetBitmapBits(b, static_cast<LONG>(bits.size()), bits.data());
        return bits[static_cast<size_t>(y * bm.bmWidthBytes + x)];
    }
};

}  // namespace

// Every raster operation is its truth table applied to the bits of the
// pattern, source and destination indices.
TEST_F(Gdi, EveryRasterOperationOnIndices) {
    const uint8_t P = 0xF0, S = 0xCC, D = 0xAA;  // the classic operand bytes
    HBITMAP srcBm, dstBm;
    HDC src = memDc(4, 1, S, &srcBm);
    HDC dst = memDc(4, 1, D, &dstBm);
    // A brush whose index is P: an identity palette would be needed for an RGB
    // one, so the brush comes from a pattern bitmap.
    std::vector<uint8_t> pat(64, P);
    HBITMAP pb = CreateBitmap(8, 8, 1, 8, pat.data());
    HBRUSH brush = CreatePatternBrush(pb);
    SelectObject(dst, brush);
    for (int rop = 0; rop < 256; ++rop) {
        SetBitmapBits(dstBm, 4, std::vector<uint8_t>(4, D).data());
        // The low word of a raster operation code is ignored here.
        ASSERT_TRUE(BitBlt(dst, 0, 0, 4, 1, src, 0, 0, static_cast<DWORD>(rop) << 16));
        // With P = 11110000, S = 11001100, D = 10101010 the result is the rop byte itself.
        EXPECT_EQ(at(dstBm, 3, 0), rop) << "rop " << rop;
    }
    // The named operations agree.
    struct Named {
        DWORD rop;
        uint8_t want;
    } named[] = {{SRCCOPY, S},        {SRCPAINT, S | D},        {SRCAND, S & D},  {SRCINVERT, S ^ D},
                 {MERGEPAINT, static_cast<uint8_t>(~S | D)},    {NOTSRCCOPY, static_cast<uint8_t>(~S)},
                 {PATCOPY, P},        {PATINVERT, P ^ D},       {DSTINVERT, static_cast<uint8_t>(~D)},
                 {BLACKNESS, 0},      {WHITENESS, 0xFF},        {MERGECOPY, P & S}};
    for (const auto& n : named) {
        SetBitmapBits(dstBm, 4, std::vector<uint8_t>(4, D).data());
        BitBlt(dst, 0, 0, 4, 1, src, 0, 0, n.rop);
        EXPECT_EQ(at(dstBm, 0, 0), n.want) << std::hex << n.rop;
    }
    SetBitmapBits(dstBm, 4, std::vector<uint8_t>(4, D).data());
    EXPECT_TRUE(PatBlt(dst, 1, 0, 2, 1, PATINVERT));
    EXPECT_EQ(at(dstBm, 0, 0), D);
    EXPECT_EQ(at(dstBm, 1, 0), P ^ D);
    EXPECT_EQ(at(dstBm, 3, 0), D);
    EXPECT_FALSE(PatBlt(dst, 0, 0, 1, 1, SRCCOPY));
}

TEST_F(Gdi, BlitsClipOverlapAndStretch) {
    HBITMAP bm;
    HDC dc = memDc(8, 8, 0, &bm);
    std::vector<uint8_t> bits(64);
    for (int i = 0; i < 64; ++i) bits[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    SetBitmapBits(bm, 64, bits.data());
    // An overlapping move within one bitmap reads the pixels as they were.
    BitBlt(dc, 1, 0, 7, 8, dc, 0, 0, SRCCOPY);
    EXPECT_EQ(at(bm, 1, 0), 0);
    EXPECT_EQ(at(bm, 7, 0), 6);
    EXPECT_EQ(at(bm, 7, 7), 62);
    // A blit partly outside the destination is clipped, not an overrun.
    HBITMAP small;
    HDC sdc = memDc(2, 2, 9, &small);
    EXPECT_TRUE(BitBlt(dc, 7, 7, 5, 5, sdc, 0, 0, SRCCOPY));
    EXPECT_EQ(at(bm, 7, 7), 9);
    EXPECT_TRUE(BitBlt(dc, -1, -1, 2, 2, sdc, 0, 0, SRCCOPY));
    EXPECT_EQ(at(bm, 0, 0), 9);
    // Stretch 2 x 2 to 8 x 8 and mirror.
    std::vector<uint8_t> four = {1, 2, 3, 4};
    SetBitmapBits(small, 4, four.data());
    StretchBlt(dc, 0, 0, 8, 8, sdc, 0, 0, 2, 2, SRCCOPY);
    EXPECT_EQ(at(bm, 3, 3), 1);
    EXPECT_EQ(at(bm, 4, 3), 2);
    EXPECT_EQ(at(bm, 4, 4), 4);
    StretchBlt(dc, 7, 0, -8, 8, sdc, 0, 0, 2, 2, SRCCOPY);
    EXPECT_EQ(at(bm, 0, 0), 2);
    EXPECT_EQ(at(bm, 7, 0), 1);
    // Clip rectangles limit drawing.
    IntersectClipRect(dc, 2, 2, 4, 4);
    PatBlt(dc, 0, 0, 8, 8, BLACKNESS);
    EXPECT_EQ(at(bm, 2, 2), 0);
    EXPECT_EQ(at(bm, 1, 1), 2);
    EXPECT_EQ(at(bm, 4, 4), 3);
}

TEST_F(Gdi, MonochromeConversionsFollowTextAndBackgroundColours) {
    HDC mono = CreateCompatibleDC(HDC{});
    HBITMAP mb = CreateCompatibleBitmap(mono, 8, 1);  // monochrome, as on Windows
    BITMAP info;
    GetObject(mb, sizeof info, &info);
    EXPECT_EQ(info.bmBitsPixel, 1);
    uint8_t row[2] = {0xF0, 0};
    SetBitmapBits(mb, 2, row);
    SelectObject(mono, mb);
    HBITMAP cb;
    HDC colour = memDc(8, 1, 7, &cb);
    SetTextColor(colour, RGB(255, 0, 0));  // static index 249
    SetBkColor(colour, RGB(0, 0, 255));    // static index 252
    BitBlt(colour, 0, 0, 8, 1, mono, 0, 0, SRCCOPY);
    EXPECT_EQ(at(cb, 0, 0), 252);  // 1 bits take the background colour
    EXPECT_EQ(at(cb, 7, 0), 249);  // 0 bits the text colour
    // Colour to mono: the source's background colour gives 1.
    SetBkColor(colour, RGB(0, 0, 255));
    BitBlt(mono, 0, 0, 8, 1, colour, 0, 0, SRCCOPY);
    uint8_t back[2];
    GetBitmapBits(mb, 2, back);
    EXPECT_EQ(back[0], 0xF0);
}

TEST_F(Gdi, IdentityPaletteShowsIndexAsEntry) {
    HWND none;
    HDC screen = GetDC(none);
    std::vector<uint8_t> buf(sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY));
    auto* lp = reinterpret_cast<LOGPALETTE*>(buf.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = 256;
    PALETTEENTRY sys[256];
    ASSERT_EQ(GetSystemPaletteEntries(screen, 0, 256, sys), 256u);
    EXPECT_EQ(sys[0].peRed, 0);
    EXPECT_EQ(sys[255].peBlue, 255);
    EXPECT_EQ(sys[249].peRed, 255);
    PALETTEENTRY* e = lp->palPalEntry;
    for (int i = 0; i < 256; ++i) {
        if (i < 10 || i >= 246) {
            e[i] = sys[i];
        } else {
            e[i] = PALETTEENTRY{static_cast<BYTE>(i), static_cast<BYTE>(255 - i), static_cast<BYTE>(i / 2), PC_NOCOLLAPSE};
        }
    }
    // Entry 40 has the colour of static 249 (red): 249 still keeps its place.
    e[40] = PALETTEENTRY{255, 0, 0, PC_NOCOLLAPSE};
    HPALETTE pal = CreatePalette(lp);
    SelectPalette(screen, pal, FALSE);
    EXPECT_GT(RealizePalette(screen), 0u);
    PALETTEENTRY now[256];
    GetSystemPaletteEntries(screen, 0, 256, now);
    for (int i = 10; i < 246; ++i) {
        if (i == 40) continue;
        EXPECT_EQ(now[i].peRed, i);
        EXPECT_EQ(now[i].peGreen, 255 - i);
    }
    // PALETTEINDEX(i) draws index i; the screen's colours follow the hardware palette.
    for (int i : {0, 10, 40, 100, 245, 249, 255}) {
        SetPixel(screen, i, 0, PALETTEINDEX(static_cast<WORD>(i)));
        EXPECT_EQ(test::screen().pixels[static_cast<size_t>(i)], i);
    }
    EXPECT_EQ(test::screen().palette[100].r, 100);
    EXPECT_EQ(GetNearestPaletteIndex(pal, RGB(100, 155, 50)), 100u);
    // Realising again changes nothing.
    EXPECT_EQ(RealizePalette(screen), 0u);
    // Without PC_NOCOLLAPSE an entry equal to a colour on the screen shares it.
    PALETTEENTRY two[2] = {{100, 155, 50, 0}, {1, 2, 3, 0}};
    LOGPALETTE small;
    small.palNumEntries = 2;
    std::vector<uint8_t> buf2(sizeof(LOGPALETTE) + 2 * sizeof(PALETTEENTRY));
    auto* lp2 = reinterpret_cast<LOGPALETTE*>(buf2.data());
    lp2->palVersion = 0x300;
    lp2->palNumEntries = 2;
    std::memcpy(lp2->palPalEntry, two, sizeof two);
    HPALETTE p2 = CreatePalette(lp2);
    HDC mem = CreateCompatibleDC(screen);
    SelectPalette(mem, p2, TRUE);
    RealizePalette(mem);
    EXPECT_EQ(GetNearestColor(mem, PALETTEINDEX(0)), RGB(100, 155, 50));
    ReleaseDC(none, screen);
}

TEST_F(Gdi, DibsOfPaletteIndicesAndRgb) {
    // A 4 x 2 bottom-up 8-bit DIB.
    std::vector<uint8_t> info(sizeof(BITMAPINFOHEADER) + 256 * 4);
    BITMAPINFOHEADER h;
    h.biWidth = 4;
    h.biHeight = 2;
    h.biBitCount = 8;
    h.biClrUsed = 3;
    std::memcpy(info.data(), &h, sizeof h);
    const uint8_t bits[8] = {0, 1, 2, 0, /* top row */ 2, 2, 1, 1};
    HBITMAP bm;
    HDC dc = memDc(4, 2, 0, &bm);
    // DIB_PAL_COLORS: the table holds indices of the selected palette (the
    // default one: the twenty static colours, 0-9 and then 246-255).
    auto* idx = reinterpret_cast<uint16_t*>(info.data() + sizeof h);
    idx[0] = 19;  // white, 255
    idx[1] = 0;   // black, 0
    idx[2] = 13;  // red, 249
    auto* bmi = reinterpret_cast<BITMAPINFO*>(info.data());
    EXPECT_EQ(StretchDIBits(dc, 0, 0, 4, 2, 0, 0, 4, 2, bits, bmi, DIB_PAL_COLORS, SRCCOPY), 2);
    EXPECT_EQ(at(bm, 0, 0), 249);  // the first row in memory is the bottom one
    EXPECT_EQ(at(bm, 2, 0), 0);
    EXPECT_EQ(at(bm, 0, 1), 255);
    EXPECT_EQ(at(bm, 2, 1), 249);
    // DIB_RGB_COLORS: nearest colours of the palette.
    auto* q = reinterpret_cast<RGBQUAD*>(info.data() + sizeof h);
    q[0] = RGBQUAD{0, 0, 250, 0};  // nearly red
    q[1] = RGBQUAD{250, 0, 0, 0};  // nearly blue
    q[2] = RGBQUAD{5, 5, 5, 0};    // nearly black
    EXPECT_EQ(SetDIBitsToDevice(dc, 0, 0, 4, 2, 0, 0, 0, 2, bits, bmi, DIB_RGB_COLORS), 2);
    EXPECT_EQ(at(bm, 0, 1), 249);
    EXPECT_EQ(at(bm, 1, 1), 252);
    EXPECT_EQ(at(bm, 0, 0), 0);
    // A source rectangle counts rows from the bottom: row 0 of the DIB only.
    PatBlt(dc, 0, 0, 4, 2, WHITENESS);
    StretchDIBits(dc, 0, 0, 4, 1, 0, 0, 4, 1, bits, bmi, DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(at(bm, 0, 0), 249);
    EXPECT_EQ(at(bm, 0, 1), 255);
    // Bad headers draw nothing.
    h.biBitCount = 7;
    std::memcpy(info.data(), &h, sizeof h);
    EXPECT_EQ(StretchDIBits(dc, 0, 0, 4, 2, 0, 0, 4, 2, bits, bmi, DIB_RGB_COLORS, SRCCOPY), 0);
}

TEST_F(Gdi, ShapesKeepRightAndBottomExclusive) {
    HBITMAP bm;
    HDC dc = memDc(12, 12, 255, &bm);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, 2, 2, 6, 6);
    EXPECT_EQ(at(bm, 2, 2), 0);
    EXPECT_EQ(at(bm, 5, 5), 0);
    EXPECT_EQ(at(bm, 6, 6), 255);
    EXPECT_EQ(at(bm, 3, 3), 255);
    RECT r{7, 7, 9, 9};
    FillRect(dc, &r, GetStockObject(BLACK_BRUSH));
    EXPECT_EQ(at(bm, 8, 8), 0);
    EXPECT_EQ(at(bm, 9, 9), 255);
    MoveTo(dc, 0, 11);
    LineTo(dc, 4, 11);
    EXPECT_EQ(at(bm, 3, 11), 0);
    EXPECT_EQ(at(bm, 4, 11), 255);  // the last point is not drawn
    // A framed region of two rectangles.
    PatBlt(dc, 0, 0, 12, 12, WHITENESS);
    HRGN a = CreateRectRgn(0, 0, 4, 4), b = CreateRectRgn(4, 0, 8, 2);
    EXPECT_EQ(CombineRgn(a, a, b, RGN_OR), COMPLEXREGION);
    FrameRgn(dc, a, GetStockObject(BLACK_BRUSH), 1, 1);
    EXPECT_EQ(at(bm, 0, 0), 0);
    EXPECT_EQ(at(bm, 7, 1), 0);
    EXPECT_EQ(at(bm, 1, 1), 255);
    EXPECT_EQ(at(bm, 3, 3), 0);
    EXPECT_EQ(at(bm, 5, 1), 0);
    EXPECT_EQ(at(bm, 5, 0), 0);
    RECT box;
    EXPECT_EQ(GetRgnBox(a, &box), COMPLEXREGION);
    EXPECT_EQ(box.right, 8);
    EXPECT_EQ(CombineRgn(a, a, b, RGN_DIFF), SIMPLEREGION);
    EXPECT_FALSE(PtInRegion(a, 5, 1));
}

TEST_F(Gdi, TextInOneIndexAndDrawTextLayout) {
    HBITMAP bm;
    HDC dc = memDc(200, 60, 255, &bm);
    HFONT f = CreateFont(-14, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    SelectObject(dc, f);
    TEXTMETRIC tm;
    ASSERT_TRUE(GetTextMetrics(dc, &tm));
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    EXPECT_GE(tm.tmHeight, 14);
    SetTextColor(dc, RGB(255, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    TextOut(dc, 2, 2, "Wagon", 5);
    std::vector<uint8_t> bits(200 * 60);
    GetBitmapBits(bm, static_cast<LONG>(bits.size()), bits.data());
    int ink = 0;
    for (uint8_t v : bits) {
        EXPECT_TRUE(v == 255 || v == 249);  // no anti-aliasing: one index only
        ink += v == 249;
    }
    EXPECT_GT(ink, 20);
    DWORD ext = GetTextExtent(dc, "Wagon", 5);
    EXPECT_GT(LOWORD(ext), 20);
    EXPECT_EQ(HIWORD(ext), tm.tmHeight);
    // Word breaks and the computed rectangle.
    RECT r{0, 0, LOWORD(GetTextExtent(dc, "aaa bbb", 7)), 0};
    int height = DrawText(dc, "aaa bbb ccc", -1, &r, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_EQ(height, 2 * tm.tmHeight);
    EXPECT_EQ(r.bottom, 2 * tm.tmHeight);
    RECT one{0, 0, 10, 0};
    EXPECT_EQ(DrawText(dc, "&Save", -1, &one, DT_CALCRECT | DT_SINGLELINE), tm.tmHeight);
    EXPECT_EQ(one.right, LOWORD(GetTextExtent(dc, "Save", 4)));
    RECT np{0, 0, 10, 0};
    DrawText(dc, "&Save", -1, &np, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(np.right, LOWORD(GetTextExtent(dc, "&Save", 5)));
    // The documented face map.
    EXPECT_NE(fontFileForFace("Times New Roman", false, false).find("Serif"), std::string::npos);
    EXPECT_NE(fontFileForFace("Courier", true, false).find("Mono"), std::string::npos);
    EXPECT_NE(fontFileForFace("MS Sans Serif", false, false).find("Sans"), std::string::npos);
}

// DT_EXPANDTABS: the text after a tab starts at the next multiple of 8
// average character widths from the line's start (n of them with
// DT_TABSTOP and n in the high byte), never at a count of blanks.
TEST_F(Gdi, DrawTextTabsMoveToTheNextStop) {
    HBITMAP bm;
    HDC dc = memDc(200, 60, 255, &bm);
    HFONT f = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif");
    SelectObject(dc, f);
    TEXTMETRIC tm;
    ASSERT_TRUE(GetTextMetrics(dc, &tm));
    auto ext = [&](const char* s) { return static_cast<int>(LOWORD(GetTextExtent(dc, s, static_cast<int>(strlen(s))))); };
    auto stop = [](int x, int every) { return (x / every + 1) * every; };
    const int eight = 8 * tm.tmAveCharWidth;
    struct Row {
        const char* text;
        UINT format;
        int width;
    } rows[] = {
        {"Wren Calloway\tAnsel Pike", 0, stop(ext("Wren Calloway"), eight) + ext("Ansel Pike")},
        {"Milo Sato\tPetra Quell", 0, stop(ext("Milo Sato"), eight) + ext("Petra Quell")},
        {"\tx", 0, eight + ext("x")},
        {"a\t\tb", 0, 2 * eight + ext("b")},
    };
    for (const Row& r : rows) {
        RECT rc{0, 0, 200, 0};
        DrawText(dc, r.text, -1, &rc, DT_CALCRECT | DT_EXPANDTABS | r.format);
        EXPECT_EQ(rc.right, r.width) << r.text;
    }
    // Drawn (DT_TABSTOP takes no DT_CALCRECT): the second name lies inside
    // the box from the stop on, with nothing between.
    SetTextColor(dc, RGB(255, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    for (const int every : {8, 3}) {
        const UINT format = DT_EXPANDTABS | DT_LEFT | (every == 8 ? 0u : DT_TABSTOP | (3u << 8));
        HBRUSH white = CreateSolidBrush(PALETTEINDEX(255));
        RECT all{0, 0, 200, 60};
        FillRect(dc, &all, white);
        DeleteObject(white);
        RECT box{0, 0, 200, 60};
        DrawText(dc, "Milo Sato\tPetra Quell", -1, &box, format);
        std::vector<uint8_t> bits(200 * 60);
        GetBitmapBits(bm, static_cast<LONG>(bits.size()), bits.data());
        const int from = stop(ext("Milo Sato"), every * tm.tmAveCharWidth);
        int first = 200;
        for (int y = 0; y < 60; ++y)
            for (int x = ext("Milo Sato"); x < 200; ++x)
                if (bits[static_cast<size_t>(y * 200 + x)] == 249) first = std::min(first, x);
        EXPECT_GE(first, from) << every;
        EXPECT_LE(first, from + 2) << every;
    }
}

TEST_F(Gdi, DeviceCapsOfAn8BitPaletteDevice) {
    HDC dc = GetDC(HWND{});
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 8);
    EXPECT_TRUE(GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE);
    EXPECT_EQ(GetDeviceCaps(dc, SIZEPALETTE), 256);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 640);
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 480);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
    ReleaseDC(HWND{}, dc);
}

// A copy of 8-bit DIB rows into a window goes through the DC's palette
// straight onto the screen: only the rows of a SetDIBitsToDevice band, only
// the window's visible part (a popup over it hides a corner), each pixel as
// a per-pixel model gives it.
TEST_F(Gdi, DibRowsReachOnlyTheVisibleWindowAndTheirBand) {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.hInstance = programInstance();
    wc.lpszClassName = "DibPane";
    RegisterClass(&wc);
    HWND pane = CreateWindow("DibPane", "", WS_POPUP | WS_VISIBLE, 20, 10, 40, 30, HWND{}, HMENU{}, programInstance(),
                             nullptr);
    HWND cover = CreateWindow("DibPane", "", WS_POPUP | WS_VISIBLE, 50, 30, 30, 30, HWND{}, HMENU{},
                              programInstance(), nullptr);
    UpdateWindow(pane);
    UpdateWindow(cover);
    // A palette whose entries sit at their own places, but for entry 100 at 101 and back.
    std::vector<uint8_t> buf(sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY));
    auto* lp = reinterpret_cast<LOGPALETTE*>(buf.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = 256;
    HDC dc = GetDC(pane);
    GetSystemPaletteEntries(dc, 0, 256, lp->palPalEntry);
    for (int i = 10; i < 246; ++i)
        lp->palPalEntry[i] = {static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(255 - i), PC_NOCOLLAPSE};
    HPALETTE pal = CreatePalette(lp);
    SelectPalette(dc, pal, FALSE);
    RealizePalette(dc);
    for (bool swapped : {false, true}) {
        // A 48 x 40 bottom-up DIB of palette indices 0..255.
        struct {
            BITMAPINFOHEADER h;
            uint16_t idx[256];
        } info{};
        info.h.biSize = sizeof(BITMAPINFOHEADER);
        info.h.biWidth = 48;
        info.h.biHeight = 40;
        info.h.biPlanes = 1;
        info.h.biBitCount = 8;
        for (int i = 0; i < 256; ++i) info.idx[i] = static_cast<uint16_t>(i);
        if (swapped) std::swap(info.idx[100], info.idx[101]);
        std::vector<uint8_t> bits(48 * 40);
        for (size_t i = 0; i < bits.size(); ++i) bits[i] = static_cast<uint8_t>(90 + i % 23);
        const std::vector<uint8_t> before = test::screen().pixels;
        // Rows 8..19 from the bottom, a 30 x 25 area from DIB point (5, 3) to window point (4, 2).
        EXPECT_EQ(SetDIBitsToDevice(dc, 4, 2, 30, 25, 5, 3, 8, 12, bits.data() + 8 * 48,
                                    reinterpret_cast<const BITMAPINFO*>(&info), DIB_PAL_COLORS),
                  12);
        POINT origin{0, 0};
        ClientToScreen(pane, &origin);
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 640; ++x) {
                const size_t at = static_cast<size_t>(y) * 640 + static_cast<size_t>(x);
                const int wx = x - origin.x, wy = y - origin.y;
                // Window point (wx, wy) shows DIB column 5 + wx - 4 and the
                // row 3 + (25 - 1 - (wy - 2)) from the bottom.
                const int col = 5 + wx - 4, row = 3 + 24 - (wy - 2);
                const bool inside = wx >= 4 && wx < 34 && wy >= 2 && wy < 27 && row >= 8 && row < 20 && wx < 40 &&
                                    wy < 30 && !(x >= 50 && y >= 30);
                int want = before[at];
                if (inside) {
                    want = bits[static_cast<size_t>(row) * 48 + static_cast<size_t>(col)];
                    if (swapped && (want == 100 || want == 101)) want ^= 1;
                }
                ASSERT_EQ(test::screen().pixels[at], want) << x << "," << y << (swapped ? " swapped" : "");
            }
        }
    }
    ReleaseDC(pane, dc);
    DestroyWindow(cover);
    DestroyWindow(pane);
    DeleteObject(pal);
}

// A requested width is honoured as the average character width; 0 keeps the
// face's own proportions, and the sign does not matter.
TEST_F(Gdi, FontsTakeTheirRequestedWidth) {
    HDC dc = CreateCompatibleDC(HDC{});
    auto measure = [&](int height, int width, int& average, int& extent) {
        HFONT f = CreateFont(height, width, 0, 0, FW_BOLD, 0, 0, 0, 0, OUT_TT_ONLY_PRECIS, 0, PROOF_QUALITY, 0, "Arial");
        HGDIOBJ old = SelectObject(dc, f);
        TEXTMETRIC tm;
        GetTextMetrics(dc, &tm);
        average = tm.tmAveCharWidth;
        SIZE size;
        GetTextExtentPoint(dc, "Frimble 1234", 12, &size);
        extent = size.cx;
        EXPECT_EQ(tm.tmHeight, height);
        SelectObject(dc, old);
        DeleteObject(f);
    };
    int natural, naturalExtent;
    measure(20, 0, natural, naturalExtent);
    int previous = 0;
    for (int width : {4, 6, 8, 12}) {
        int average, extent;
        measure(20, width, average, extent);
        EXPECT_NEAR(average, width, 1) << width;
        EXPECT_GT(extent, previous) << width;
        previous = extent;
        int negative, negativeExtent;
        measure(20, -width, negative, negativeExtent);
        EXPECT_EQ(negative, average);
    }
    EXPECT_GT(natural, 6);
    DeleteDC(dc);
}
