#include <gtest/gtest.h>

#include <vector>

#include "platform/dos/vga.h"
#include "platform/host/host.h"

namespace dos {
namespace {

// The register set the exhibit game programs for its four pages.
void Unchain(Vga& v) {
    v.setMode(0x13);
    v.outWord(0x3D4, 0x0014);
    v.outWord(0x3D4, 0xE317);
    v.outWord(0x3C4, 0x0604);
    v.outWord(0x3D4, 0xA013);
}

void PutPlanar(Vga& v, int x, int y, uint8_t c) {
    v.outWord(0x3C4, static_cast<uint16_t>(0x02 | (0x100 << (x & 3))));
    v.write(static_cast<uint16_t>(y * 320 + x / 4), c);
}

TEST(Vga, Mode13hIsLinear) {
    Vga v;
    v.setMode(0x13);
    v.write(5 * 320 + 7, 42);
    EXPECT_EQ(v.scanPixel(7, 5), 42);
    EXPECT_EQ(v.read(5 * 320 + 7), 42);
}

TEST(Vga, SpanWritesStoreWhatSingleWritesWould) {
    // Unaligned starts and ends in chain-4, and a span in unchained mode
    // that goes through the map mask like single writes.
    std::vector<uint8_t> bytes(203);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 13 + 1);
    for (uint16_t offset : {0, 1, 2, 3, 641}) {
        Vga span, single;
        span.setMode(0x13);
        single.setMode(0x13);
        span.writeSpan(offset, bytes.data(), bytes.size());
        for (size_t i = 0; i < bytes.size(); ++i) single.write(static_cast<uint16_t>(offset + i), bytes[i]);
        for (int p = 0; p < 4; ++p)
            for (uint32_t o = 0; o < 400; ++o) ASSERT_EQ(span.plane(p, o), single.plane(p, o)) << offset << " " << p << " " << o;
    }
    Vga v;
    Unchain(v);
    v.outWord(0x3C4, 0x0402);  // plane 2 only
    v.writeSpan(10, bytes.data(), 4);
    EXPECT_EQ(v.plane(2, 11), bytes[1]);
    EXPECT_EQ(v.plane(1, 11), 0);
}

TEST(Vga, UnchainedPagesStartAddressAndPanning) {
    Vga v;
    Unchain(v);
    PutPlanar(v, 3, 0, 9);      // page 0
    PutPlanar(v, 640 + 5, 2, 7);  // page 2 on the 1280-pixel line
    EXPECT_EQ(v.scanPixel(3, 0), 9);
    EXPECT_EQ(v.plane(3, 0), 9);
    // Show page 2: start 640 pixels = 160 plane bytes.
    v.outWord(0x3D4, 0x000C);
    v.outWord(0x3D4, 0xA00D);
    EXPECT_EQ(v.scanPixel(5, 2), 7);
    // Pel panning through the attribute controller: reading 3DAh puts the
    // flip-flop back on the index, then index 33h, then the value.
    v.out(0x3C0, 0x10);  // leaves the flip-flop on "data"
    v.in(0x3DA);
    v.out(0x3C0, 0x33);
    v.out(0x3C0, 2 * 2);  // two pixels
    EXPECT_EQ(v.panning(), 2);
    EXPECT_EQ(v.scanPixel(3, 2), 7);
    EXPECT_EQ(v.attribute(0x10), 0x41);  // untouched
}

TEST(Vga, LatchedCopyMovesFourPlanesAtOnce) {
    Vga v;
    Unchain(v);
    for (int x = 0; x < 4; ++x) PutPlanar(v, x, 0, static_cast<uint8_t>(10 + x));
    v.outWord(0x3C4, 0x0F02);  // all planes
    v.outWord(0x3CE, 0x4105);  // write mode 1
    v.read(0);
    v.write(80, 0x55);  // x = 320: the first pixels of page 1
    v.outWord(0x3CE, 0x4005);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(v.plane(x, 80), 10 + x);
    // Read map selects the plane a read returns.
    v.outWord(0x3CE, 0x0204);
    EXPECT_EQ(v.read(80), 12);
}

// The picture presented equals what the CRT controller scans out, pixel by
// pixel, whatever the start, the line offset, the panning and the pel mask.
TEST(Vga, PresentShowsWhatTheControllerScans) {
    struct Case {
        uint16_t start;
        uint8_t offset, pan, mask;
    } cases[] = {{0, 40, 0, 0xFF}, {160, 80, 0, 0xFF}, {160, 80, 3, 0xFF}, {0xFFF0, 40, 0, 0xFF}, {7, 40, 0, 0x0F}};
    for (const Case& c : cases) {
        Vga v;
        host::Screen screen;
        v.setScreen(&screen);
        Unchain(v);
        uint32_t r = 7;
        for (int p = 0; p < 4; ++p) {
            v.outWord(0x3C4, static_cast<uint16_t>(0x02 | (0x100 << p)));
            for (uint32_t o = 0; o < 0x10000; o += 3) v.write(static_cast<uint16_t>(o), static_cast<uint8_t>((r = r * 1103515245u + 12345u) >> 16));
        }
        v.outWord(0x3D4, static_cast<uint16_t>(0x0C | (c.start & 0xFF00)));
        v.outWord(0x3D4, static_cast<uint16_t>(0x0D | (c.start & 0xFF) << 8));
        v.outWord(0x3D4, static_cast<uint16_t>(0x13 | c.offset << 8));
        v.in(0x3DA);
        v.out(0x3C0, 0x33);
        v.out(0x3C0, static_cast<uint8_t>(c.pan * 2));
        v.out(0x3C6, c.mask);
        v.present();
        int wrong = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) wrong += screen.pixels[static_cast<size_t>(y) * 320 + x] != (v.scanPixel(x, y) & c.mask);
        EXPECT_EQ(wrong, 0) << "start " << c.start << " pan " << int(c.pan);
    }
}

TEST(Vga, DacTakesSixBitValuesAndPresentExpandsThem) {
    Vga v;
    host::Screen screen;
    v.setScreen(&screen);
    v.setMode(0x13);
    v.out(0x3C8, 4);
    v.out(0x3C9, 63);
    v.out(0x3C9, 32);
    v.out(0x3C9, 0xFF);  // only six bits count
    v.write(0, 4);
    v.present();
    ASSERT_EQ(screen.width, 320);
    ASSERT_EQ(screen.pixels.size(), 320u * 200u);
    EXPECT_EQ(screen.pixels[0], 4);
    EXPECT_EQ(screen.palette[4], (host::Rgb{255, 130, 255}));
    v.out(0x3C7, 4);
    EXPECT_EQ(v.in(0x3C9), 63);
    EXPECT_EQ(v.in(0x3C9), 32);
}

// A string output to the DAC stores what as many single outs would: six
// bits a value, three a colour, on past the last colour to the first.
TEST(Vga, DacStringOutputsStoreWhatSingleOutsWould) {
    std::vector<uint8_t> values(800);
    for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<uint8_t>(i * 37 + 5);
    Vga span, single;
    for (Vga* v : {&span, &single}) {
        v->setMode(0x13);
        v->out(0x3C8, 250);
        v->out(0x3C9, 9);  // a colour begun before the string
    }
    span.outSpan(0x3C9, values.data(), values.size());
    for (uint8_t b : values) single.out(0x3C9, b);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(span.dac(i), single.dac(i)) << "colour " << i;
    const uint8_t masks[] = {0x03, 0x05};
    span.out(0x3C4, 0x02);
    span.outSpan(0x3C5, masks, 2);  // other ports take each byte in turn
    EXPECT_EQ(span.sequencer(2), 0x05);
}

// The DAC compared with colours about to be loaded: the two high bits of a
// value do not count (the DAC never keeps them), any one stored value does.
TEST(Vga, DacHoldsComparesSixBitsOfEveryValue) {
    std::vector<uint8_t> values(768);
    for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<uint8_t>(i * 37 + 5);
    Vga v;
    v.setMode(0x13);
    EXPECT_FALSE(v.dacHolds(values.data()));
    v.out(0x3C8, 0);
    v.outSpan(0x3C9, values.data(), values.size());
    EXPECT_TRUE(v.dacHolds(values.data()));
    for (size_t at : {size_t{0}, size_t{400}, size_t{767}}) {
        SCOPED_TRACE(at);
        std::vector<uint8_t> other = values;
        other[at] ^= 0xC0;
        EXPECT_TRUE(v.dacHolds(other.data()));
        other[at] ^= 0x01;
        EXPECT_FALSE(v.dacHolds(other.data()));
    }
}

TEST(Vga, StatusBitsFollowSeventyHertz) {
    uint64_t now = 0;
    Vga v;
    v.setClock([&] { return now; }, [&](uint64_t t) { now = std::max(now, t); });
    v.setMode(0x13);
    EXPECT_EQ(v.in(0x3DA) & 0x09, 0);
    now = Vga::kRetraceStartUs + 10;
    EXPECT_EQ(v.in(0x3DA) & 0x09, 0x09);
    now = Vga::kActiveUs + 10;
    EXPECT_EQ(v.in(0x3DA) & 0x09, 0x01);
    // A wait-for-retrace loop ends, spending about a frame on the clock.
    now = Vga::kFrameUs * 3 + Vga::kRetraceStartUs + 1;
    uint64_t start = now;
    while (v.in(0x3DA) & 8) {}
    while (!(v.in(0x3DA) & 8)) {}
    EXPECT_GE(now - start, Vga::kFrameUs - 100);
    EXPECT_LE(now - start, Vga::kFrameUs + 100);
}

}  // namespace
}  // namespace dos
