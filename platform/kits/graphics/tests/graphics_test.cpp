// The graphics kit: PCX pictures against an outside converter's, copies,
// the pointer over the display, the event queue and the fills.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/dos/machine.h"
#include "platform/dos/mouse.h"
#include "platform/dos/vga.h"
#include "platform/host/host.h"
#include "platform/kits/graphics/graphics.h"

namespace gx = kits::graphics;

namespace {

// A file that cannot be opened gives an empty vector, not an error, so the tests check the size
// before they use the bytes.
std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// The .rgb twin holds three bytes a pixel, row after row. Decoded pixels are palette numbers, so
// they are looked up in the picture's own palette before comparing.
TEST(GraphicsPcx, FixturesDecodeToTheirRgbTwins) {
    for (const char* name : {"odd", "stripes"}) {
        const std::string base = std::string(CLASSICS_SHARED_DIR) + "/fixtures/pcx/" + name;
        std::vector<uint8_t> pcx = readFile(base + ".pcx"), rgb = readFile(base + ".rgb");
        ASSERT_FALSE(pcx.empty()) << name;
        gx::PcxInfo info;
        ASSERT_EQ(gx::pcxInfo(pcx.data(), pcx.size(), info), gx::kOk) << name;
        ASSERT_EQ(rgb.size(), static_cast<size_t>(info.width) * info.height * 3) << name;
        gx::Buffer b;
        ASSERT_EQ(gx::createBuffer(b, gx::kBufferLinear, info.width, info.height), gx::kOk);
        ASSERT_EQ(gx::decodePcx(pcx.data(), pcx.size(), b), gx::kOk) << name;
        uint8_t palette[768];
        ASSERT_TRUE(gx::pcxPalette(pcx.data(), pcx.size(), palette));
        for (int i = 0; i < info.width * info.height; ++i) {
            // Counts straight through the buffer, which relies on the lines of a linear buffer
            // lying exactly width bytes apart.
            const uint8_t p = b.pixels[i];
            ASSERT_EQ(palette[p * 3], rgb[i * 3]) << name << " pixel " << i;
            ASSERT_EQ(palette[p * 3 + 1], rgb[i * 3 + 1]) << name << " pixel " << i;
            ASSERT_EQ(palette[p * 3 + 2], rgb[i * 3 + 2]) << name << " pixel " << i;
        }
        gx::deleteBuffer(b);
    }
}

TEST(GraphicsPcx, DamagedPicturesAreRefused) {
    std::vector<uint8_t> pcx = readFile(std::string(CLASSICS_SHARED_DIR) + "/fixtures/pcx/stripes.pcx");
    // Makes sure that the cut at 140 bytes really shortens the picture and that byte 128 exists to
    // be overwritten.
    ASSERT_GT(pcx.size(), 200u);
    gx::PcxInfo info;
    ASSERT_EQ(gx::pcxInfo(pcx.data(), pcx.size(), info), gx::kOk);
    gx::Buffer b;
    // The buffer fits the picture exactly, so the refusals that follow come from the data and not
    // from lack of room.
    ASSERT_EQ(gx::createBuffer(b, gx::kBufferLinear, info.width, info.height), gx::kOk);
    // Cut short; a run across the line's end; a header that is not PCX.
    EXPECT_EQ(gx::decodePcx(pcx.data(), 140, b), gx::kErrPcx);
    std::vector<uint8_t> run = pcx;
    // Byte 128 is the first after the header. 0xFF has both top bits set, which marks a run, and
    // its low six bits give the count.
    run[128] = 0xFF;  // 63 pixels in a line of fewer bytes
    // In a line of 63 bytes or more the run would be legal, so there would be nothing to refuse.
    if (info.bytesPerLine < 63) {
        EXPECT_EQ(gx::decodePcx(run.data(), run.size(), b), gx::kErrPcx);
    }
    std::vector<uint8_t> bad = pcx;
    bad[0] = 0;
    EXPECT_EQ(gx::decodePcx(bad.data(), bad.size(), b), gx::kErrPcx);
    gx::Buffer small;
    ASSERT_EQ(gx::createBuffer(small, gx::kBufferLinear, 1, 1), gx::kOk);
    // Here the picture is sound and the 1 by 1 buffer is what makes decodePcx refuse.
    EXPECT_EQ(gx::decodePcx(pcx.data(), pcx.size(), small), gx::kErrPcx);
    gx::deleteBuffer(small);
    gx::deleteBuffer(b);
}

TEST(GraphicsBuffers, CopiesClipAndCombine) {
    gx::Buffer a, b;
    ASSERT_EQ(gx::createBuffer(a, 8, 4, 4), gx::kOk);
    ASSERT_EQ(gx::createBuffer(b, 8, 4, 4), gx::kOk);
    // The low four bits hold the pixel's index, so a copied value tells where it came from: 0xF5
    // is index 5, column 1 of row 1.
    for (int i = 0; i < 16; ++i) a.pixels[i] = static_cast<uint8_t>(0xF0 | i);
    // A copy that hangs over the right and bottom edges keeps the part inside.
    gx::copyBuffer(a, 0, 0, 3, 3, b, 2, 2, gx::kOpCopy);
    // Source 0, 0 lands on 2, 2 and source 1, 1 on 3, 3, the last pixel inside; the rest of the 4
    // by 4 block falls outside.
    EXPECT_EQ(b.pixels[2 * 4 + 2], 0xF0);
    EXPECT_EQ(b.pixels[3 * 4 + 3], 0xF5);
    EXPECT_EQ(b.pixels[0], 0);
    // A negative destination takes the source from further in.
    gx::clearBuffer(b);
    gx::copyBuffer(a, 0, 0, 3, 3, b, -1, -1, gx::kOpCopy);
    // With the destination at -1, -1 the first row and column are cut off, so source 1, 1 arrives
    // at 0, 0.
    EXPECT_EQ(b.pixels[0], 0xF5);
    // AND, OR, XOR onto what is there.
    for (int op : {gx::kOpAnd, gx::kOpOr, gx::kOpXor}) {
        for (int i = 0; i < 16; ++i) b.pixels[i] = 0x3C;
        gx::copyBuffer(a, 0, 0, 0, 0, b, 0, 0, op);
        // The source pixel is 0xF0 and the one beneath 0x3C: AND gives 0x30, OR 0xFC, XOR 0xCC.
        const uint8_t want = op == gx::kOpAnd ? 0x30 : op == gx::kOpOr ? 0xFC : 0xCC;
        EXPECT_EQ(b.pixels[0], want) << op;
    }
    gx::deleteBuffer(a);
    gx::deleteBuffer(b);
}

TEST(GraphicsBuffers, TheAllocatorsRefusalIsNoMemory) {
    // The first function stands in for allocation and returns null, which createBuffer has to
    // report as kErrNoMemory.
    gx::setAllocator({[](size_t) -> void* { return nullptr; }, [](void*) {}, [] { return 0u; }});
    gx::Buffer b;
    EXPECT_EQ(gx::createBuffer(b, 8, 10, 10), gx::kErrNoMemory);
    // The allocator is set for the whole kit and outlasts this test, so the refusing one must be
    // taken out again.
    gx::setAllocator({});
}

// A machine with the VGA and mouse for the display tests.
struct KitOnMachine : ::testing::Test {
    dos::MachineConfig config;
    // Held by pointer so that SetUp decides when they are built and TearDown can release them in
    // the reverse order.
    std::unique_ptr<dos::Machine> machine;
    std::unique_ptr<dos::Machine::Scope> scope;
    std::unique_ptr<dos::VgaDevice> vga;
    std::unique_ptr<dos::MouseDevice> mouse;
    void SetUp() override {
        host::Options options;
        options.headless = true;
        host::startHeadlessForTest(options);
        machine = std::make_unique<dos::Machine>(config);
        scope = std::make_unique<dos::Machine::Scope>(*machine);
        vga = std::make_unique<dos::VgaDevice>(*machine);
        mouse = std::make_unique<dos::MouseDevice>(*machine, true);
        // The kit gets plain addresses of objects owned by the fixture, so both devices must
        // outlive the binding.
        gx::bind(&vga->vga(), &mouse->mouse());
        ASSERT_EQ(gx::selectDisplay(gx::kDisplayVga256), gx::kOk);
        ASSERT_EQ(gx::setMode(1), gx::kOk);
    }
    void TearDown() override {
        // Unbinding comes first, while the display and mouse that the kit points to still exist;
        // the machine goes after its devices.
        gx::unbind();
        mouse.reset();
        vga.reset();
        scope.reset();
        machine.reset();
        host::endSessionForTest();
    }
};

TEST_F(KitOnMachine, PointerDrawsOverTheDisplayAndGivesItBack) {
    gx::Buffer b;
    ASSERT_EQ(gx::createBuffer(b, 8, 320, 200), gx::kOk);
    std::fill(b.pixels, b.pixels + 320 * 200, 7);
    gx::copyToDisplay(b, 0, 0, 319, 199, 0, 0);
    ASSERT_EQ(gx::mouseInit(), gx::kOk);
    gx::setMousePosition(100, 50);
    // mouseInit leaves the counter at -1, so moving the pointer alone does not make it appear.
    EXPECT_FALSE(gx::mouseVisible());
    gx::mouseShow();
    EXPECT_TRUE(gx::mouseVisible());
    // The arrow's hot spot is 0, 0, so its tip is at offset 50 * 320 + 100 = 16100. That pixel is
    // an 'o', drawn as 0 over the 7.
    EXPECT_NE(vga->vga().read(50 * 320 + 100), 7);  // the arrow's tip
    // Hidden once, shown twice: visible, not "more than visible".
    gx::mouseHide();
    EXPECT_EQ(vga->vga().read(50 * 320 + 100), 7);
    gx::mouseShow();
    gx::mouseShow();
    EXPECT_TRUE(gx::mouseVisible());
    // One hide has to be enough although two shows came before it, because the second left the
    // counter at 0.
    gx::mouseHide();
    EXPECT_FALSE(gx::mouseVisible());
    gx::mouseShow();
    // A copy under the pointer lands on the display; the pointer stays on top.
    std::fill(b.pixels, b.pixels + 320 * 200, 9);
    // The rectangle from 90, 40 to 130, 80 covers the whole pointer, which occupies 100 to 115
    // across and 50 to 65 down.
    gx::copyToDisplay(b, 90, 40, 130, 80, 90, 40);
    // This point is column 1, row 10 of the arrow, a '#' pixel. Expecting 9 shows that
    // displayPixel reports the picture beneath the pointer, while vga read sees what is displayed.
    EXPECT_EQ(gx::displayPixel(101, 60), 9);
    EXPECT_NE(vga->vga().read(50 * 320 + 100), 9);
    gx::mouseHide();
    // Hiding must bring back the new 9 and not the 7 saved earlier, so the copy has to renew the
    // saved background as well.
    EXPECT_EQ(vga->vga().read(50 * 320 + 100), 9);
    // The style and its colour read back, for a caller to put them back later.
    gx::setMouseStyle(16, 37);
    EXPECT_EQ(gx::mouseStyle(), 16);
    EXPECT_EQ(gx::mouseColour(), 37);
    gx::setMouseStyle(0, 255);
    EXPECT_EQ(gx::mouseStyle(), 0);
    EXPECT_EQ(gx::mouseColour(), 255);
    gx::deleteBuffer(b);
}

TEST_F(KitOnMachine, ClicksAndKeysQueueAsEvents) {
    ASSERT_EQ(gx::mouseInit(), gx::kOk);
    // The low bits 0x0A have to admit both button kinds, since onMouse drops a kind that the mask
    // leaves out.
    gx::setEventMask(0x800A);
    // The driver moves by the host's motion from where it stands (the centre).
    mouse->mouse().hostMove(160, 100);
    mouse->mouse().hostMove(40, 30);
    mouse->mouse().hostButton(1, true);
    // The release must leave no event: onMouse queues for bits 0x02 and 0x08 only, so exactly two
    // events are expected.
    mouse->mouse().hostButton(1, false);
    mouse->mouse().hostButton(2, true);
    gx::Event e;
    ASSERT_TRUE(gx::getEvent(e));
    EXPECT_EQ(e.kind, gx::kEventLeft);
    // Pixels, not driver units: onMouse has already halved the driver's x.
    EXPECT_EQ(e.x, 40);
    EXPECT_EQ(e.y, 30);
    ASSERT_TRUE(gx::getEvent(e));
    EXPECT_EQ(e.kind, gx::kEventRight);
    EXPECT_FALSE(gx::getEvent(e));
    int x = 0, y = 0;
    gx::mousePosition(x, y);
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, 30);
}

TEST_F(KitOnMachine, FillsStayInsideAndStopWhenTheWorkAreaRunsOut) {
    gx::Buffer b;
    ASSERT_EQ(gx::createBuffer(b, 8, 32, 32), gx::kOk);
    gx::selectTarget(&b);
    gx::setColour(1);
    gx::setLineStyle(0, 1);
    gx::rectangle(4, 4, 20, 20, gx::kOutline);
    gx::setFillStyle(1, 5, 0);
    std::vector<uint8_t> work(4096);
    // Starts inside the outline and must reach 5, 5 beside it, while the outline at 4, 4 keeps 1
    // and the outside at 2, 2 keeps 0.
    EXPECT_TRUE(gx::borderFill(10, 10, 1, work.data(), work.size()));
    EXPECT_EQ(gx::readPixel(10, 10), 5);
    EXPECT_EQ(gx::readPixel(5, 5), 5);
    EXPECT_EQ(gx::readPixel(4, 4), 1);
    EXPECT_EQ(gx::readPixel(2, 2), 0);
    gx::setFillStyle(1, 6, 0);
    // Floods the zeros around the rectangle as far as the opposite corner; the outline keeps the
    // fill from the 5 inside.
    EXPECT_TRUE(gx::seedFill(0, 0, work.data(), work.size()));
    EXPECT_EQ(gx::readPixel(31, 31), 6);
    EXPECT_EQ(gx::readPixel(10, 10), 5);
    // A checkerboard needs a seed for every other pixel: four bytes do not hold them.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) b.pixels[y * 32 + x] = ((x + y) & 1) ? 0 : 2;
    // Even rows become solid 2, while odd rows keep 2 at odd columns only. Filling row 0 therefore
    // opens 16 separate one-pixel spans in row 1, far more than the work area has room for.
    for (int y = 0; y < 32; y += 2) std::fill(b.pixels + y * 32, b.pixels + y * 32 + 32, 2);
    EXPECT_FALSE(gx::seedFill(0, 0, work.data(), 4));
    // The target is deselected before the buffer is deleted, so the kit does not go on pointing at
    // it.
    gx::selectTarget(nullptr);
    gx::deleteBuffer(b);
}

// Fills on the display and in a buffer against a model that floods pixel by
// pixel, over random blobs, for seed and border fills from several seeds.
TEST_F(KitOnMachine, FillsOnTheDisplayAndInABufferEqualAPixelFlood) {
    std::vector<uint8_t> picture(320 * 200);
    // A fixed start value gives the same picture on each run, so a failure can be repeated.
    uint32_t r = 1995;
    // The product wraps at 32 bits by design. The upper half is used because the low bits of such
    // a generator repeat after short cycles.
    auto next = [&] { return (r = r * 1103515245u + 12345u) >> 16; };
    for (int blob = 0; blob < 400; ++blob) {
        // Centres lie on the screen and radii run from 3 to 27; the loops below cut off what hangs
        // over an edge.
        const int cx = static_cast<int>(next() % 320), cy = static_cast<int>(next() % 200), rad = 3 + static_cast<int>(next() % 25);
        const uint8_t c = static_cast<uint8_t>(next() % 4);
        for (int y = std::max(0, cy - rad); y <= std::min(199, cy + rad); ++y)
            for (int x = std::max(0, cx - rad); x <= std::min(319, cx + rad); ++x)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= rad * rad) picture[y * 320 + x] = c;
    }
    // The reference flood. A border fill enters pixels that are neither the border nor the fill
    // colour; a seed fill enters those equal to the starting pixel. It ends because a painted
    // pixel no longer counts as inside.
    auto model = [&](int sx, int sy, bool border, uint8_t b, uint8_t colour) {
        std::vector<uint8_t> out = picture;
        const uint8_t seed = out[sy * 320 + sx];
        auto inside = [&](uint8_t v) { return border ? v != b && v != colour : v == seed && seed != colour; };
        std::vector<std::pair<int, int>> stack{{sx, sy}};
        while (!stack.empty()) {
            auto [x, y] = stack.back();
            stack.pop_back();
            // The bounds are tested first, since neighbours are pushed unchecked and may lie off
            // the screen.
            if (x < 0 || y < 0 || x >= 320 || y >= 200 || !inside(out[y * 320 + x])) continue;
            out[y * 320 + x] = colour;
            stack.insert(stack.end(), {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}});
        }
        return out;
    };
    std::vector<uint8_t> work(64 * 1024);
    gx::Buffer b;
    ASSERT_EQ(gx::createBuffer(b, 8, 320, 200), gx::kOk);
    struct Case {
        int x, y;
        bool border;
    } cases[] = {{0, 0, false}, {160, 100, false}, {319, 199, false}, {77, 33, true}, {200, 150, true}, {5, 190, false}};
    for (const Case& c : cases) {
        // Border 3 is among the picture's colours 0 to 3, and fill colour 9 is not, so painted
        // pixels cannot be mistaken for the picture's.
        const std::vector<uint8_t> expected = model(c.x, c.y, c.border, 3, 9);
        for (bool display : {false, true}) {
            // Both places are loaded afresh on each pass because the previous fill has changed one
            // of them.
            std::memcpy(b.pixels, picture.data(), picture.size());
            for (int y = 0; y < 200; ++y) gx::writeDisplay(0, y, &picture[y * 320], 320);
            gx::selectTarget(display ? nullptr : &b);
            gx::setFillStyle(1, 9, 0);
            EXPECT_TRUE(c.border ? gx::borderFill(c.x, c.y, 3, work.data(), work.size())
                                 : gx::seedFill(c.x, c.y, work.data(), work.size()));
            gx::selectTarget(nullptr);
            // Counts the mismatches so that a bad fill gives one message with its size instead of
            // thousands.
            int wrong = 0;
            for (int y = 0; y < 200; ++y)
                for (int x = 0; x < 320; ++x) {
                    const uint8_t got = display ? gx::displayPixel(x, y) : *b.pixelAt(x, y);
                    wrong += got != expected[y * 320 + x];
                }
            EXPECT_EQ(wrong, 0) << c.x << "," << c.y << (display ? " on the display" : " in a buffer");
        }
    }
    gx::deleteBuffer(b);
}

TEST_F(KitOnMachine, FadesTakeTheMachinesTime) {
    uint8_t target[768];
    // Values stay within 0 to 63, the range of the VGA's six-bit palette registers.
    for (int i = 0; i < 768; ++i) target[i] = static_cast<uint8_t>(i % 64);
    const uint64_t before = machine->nowUs();
    gx::fade(gx::kFadeIn, target, 0);
    uint8_t now[768];
    gx::getPalette(now);
    EXPECT_EQ(std::vector<uint8_t>(now, now + 768), std::vector<uint8_t>(target, target + 768));
    // Time is read from the machine's clock, not the host's: the fade must take at least 32 frames
    // there.
    EXPECT_GE(machine->nowUs() - before, 32 * dos::Vga::kFrameUs);
    // Fading out needs no target palette; it must end with all 768 values at 0.
    gx::fade(gx::kFadeOut, nullptr, 0);
    gx::getPalette(now);
    EXPECT_EQ(std::vector<uint8_t>(now, now + 768), std::vector<uint8_t>(768, 0));
}

}  // namespace
