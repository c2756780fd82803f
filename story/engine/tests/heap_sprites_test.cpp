// Sprites, pictures and the offscreen buffers in the handle heap: the
// sprite table's blocks, sprites read into buffer A (and its preview
// place) or into a block of the caller's, and the readers' use of buffer A
// as scratch memory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "codecs/byteorder.h"
#include "platform/dos/crt.h"
#include "story/engine/app.h"
#include "story/engine/datafiles.h"
#include "story/engine/display.h"
#include "story/engine/tests/own_machine.h"
#include "story/engine/vmem.h"

namespace story {
namespace {

namespace fs = std::filesystem;

// A row of `n` pixels valued 1..n, and a sprite that copies 4 pixels but
// carries `extra` more pixel bytes than it draws (its streams' length is
// what a reader must find room for).
std::vector<uint8_t> SpriteBytes(int n, size_t extra = 0) {
    std::vector<uint8_t> code = {static_cast<uint8_t>(0x40 | n), 0};
    std::vector<uint8_t> pixels(static_cast<size_t>(n) + extra, 0);
    for (int i = 0; i < n; ++i) pixels[static_cast<size_t>(i)] = static_cast<uint8_t>(i + 1);
    SpriteHeader h;
    h.words = {static_cast<uint16_t>(n), 1, 0, static_cast<uint16_t>(n - 1), 0, 0, 0, 0, static_cast<uint16_t>(code.size()),
               static_cast<uint16_t>(pixels.size())};
    std::vector<uint8_t> out(kSpriteHeaderBytes);
    h.write(out.data());
    out.insert(out.end(), code.begin(), code.end());
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

// An UNCS set of the given sprites, written to C:.
void WriteSet(const std::string& path, const std::vector<std::vector<uint8_t>>& sprites) {
    std::vector<uint8_t> file = {'U', 'N', 'C', 'S', 0, 0, 0, 0, 0, 0};
    codecs::putLe16(&file[4], static_cast<uint16_t>(sprites.size()));
    for (const auto& s : sprites) file.insert(file.end(), s.begin(), s.end());
    dos::crt::File* f = dos::crt::fopen(path, "wb");
    ASSERT_NE(f, nullptr);
    dos::crt::fwrite(file.data(), 1, file.size(), f);
    dos::crt::fclose(f);
}

class HeapSprites : public ::testing::Test {
protected:
    HeapSprites() : m(fs::temp_directory_path() / ("fablor-heap-" + std::to_string(::getpid()))) {
        app() = AppState{};
        m.startHeap();
        Sprites().flush(0);
        ResetClip();
        WriteSet("C:\\SET.ACT", {SpriteBytes(4), SpriteBytes(6, 49200)});
        EXPECT_EQ(LoadIndexFile(offsets, "C:\\SET.ACT"), 2);
    }
    ~HeapSprites() override { PreviewRecord() = nullptr; }
    std::vector<uint8_t> RowOfB(int y, int from, int n) {
        const auto at = BufferB().pixels.begin() + y * 320 + from;
        return std::vector<uint8_t>(at, at + n);
    }
    // Ends with the program's exit code, or -1 when it goes on.
    template <class F>
    int ExitCode(F f) {
        try {
            f();
        } catch (const host::ProgramExit& e) {
            return e.code;
        }
        return -1;
    }
    OwnMachine m;
    std::vector<uint32_t> offsets;
};

TEST_F(HeapSprites, TheTablesSpritesLiveInBlocksOfTheHeap) {
    const uint32_t freeBefore = VmStats().freeBytes;
    const int set = LoadSpriteSet("C:\\SET.ACT");
    ASSERT_EQ(Sprites().spriteCount(), 2);
    for (int n = 0; n < 2; ++n) {
        EXPECT_NE(Sprites()[n].handle, 0u) << n;
        EXPECT_TRUE(Sprites()[n].block.empty()) << n;
    }
    EXPECT_LT(VmStats().freeBytes, freeBefore - 49000);
    const uint32_t locked = VmStats().lockedBytes;
    DrawSprite(0, kToBufferB, 10, 20, false);
    EXPECT_EQ(RowOfB(20, 10, 4), (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(VmStats().lockedBytes, locked);  // unlocked again after the draw
    FlushActs(set);
    EXPECT_EQ(Sprites().spriteCount(), 0);
    EXPECT_EQ(VmStats().freeBytes, freeBefore);
}

TEST_F(HeapSprites, SpritesInBufferADrawStraightFromIt) {
    const VmHandle a = BufferA().handle;
    SpriteRecord plain, preview;
    PreviewRecord() = &preview;
    SprFromFile("C:\\SET.ACT", offsets[0], plain, a);
    SprFromFile("C:\\SET.ACT", offsets[0], preview, a);
    EXPECT_EQ(plain.handle, a);
    EXPECT_TRUE(plain.block.empty());
    // The code stream from buffer A's first pixel, the preview's 14,900 on.
    EXPECT_EQ(BufferA().pixels[0], 0x44);
    EXPECT_EQ(BufferA().pixels[kPreviewOffset], 0x44);
    BufferA().pixels[2] = 9;                   // the plain one's first pixel
    BufferA().pixels[kPreviewOffset + 3] = 8;  // the preview's second
    DrawSprite(plain, kToBufferB, 0, 5, false);
    DrawSprite(preview, kToBufferB, 0, 6, true);
    EXPECT_EQ(RowOfB(5, 0, 4), (std::vector<uint8_t>{9, 2, 3, 4}));
    EXPECT_EQ(RowOfB(6, 0, 4), (std::vector<uint8_t>{4, 3, 8, 1}));
    // The large sprite fits from the first pixel.
    SprFromFile("C:\\SET.ACT", offsets[1], plain, a);
    EXPECT_EQ(plain.pixelLength, 6 + 49200);
}

TEST_F(HeapSprites, StreamsThatDoNotFitTheirPlaceEndTheProgram) {
    const VmHandle small = AllocHandle(16), large = AllocHandle(60000);
    SpriteRecord r;
    SprFromFile("C:\\SET.ACT", offsets[1], r, large);
    EXPECT_EQ(r.handle, large);
    EXPECT_EQ(LockHandle(large)[0], 0x46);
    UnlockHandle(large);
    SprFromFile("C:\\SET.ACT", offsets[0], r, 0);  // a block of its own
    EXPECT_NE(r.handle, 0u);
    EXPECT_EQ(VmHandleSize(r.handle), 16u);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(ExitCode([&] { SprFromFile("C:\\SET.ACT", offsets[1], r, small); }), 1);
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("Problem reading file C:\\SET.ACT."), std::string::npos);
}

TEST_F(HeapSprites, APreviewPastBufferAsEndEndsTheProgram) {
    SpriteRecord preview;
    PreviewRecord() = &preview;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(ExitCode([&] { SprFromFile("C:\\SET.ACT", offsets[1], preview, BufferA().handle); }), 1);
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("Problem reading file C:\\SET.ACT."), std::string::npos);
}

TEST_F(HeapSprites, PicturesPassThroughBufferA) {
    // A 100 x 2 UNCP picture: packed rows of 7s.
    std::vector<uint8_t> record(kPictureHeader, 0);
    codecs::putLe16(&record[0], 100);
    codecs::putLe16(&record[2], 2);
    record[4 + 3 * 5] = 63;
    const std::vector<uint8_t> px(200, 7);
    const std::vector<uint8_t> packed = PackPixels(px.data(), px.size());
    codecs::putLe16(&record[1540], static_cast<uint16_t>(packed.size()));
    record.insert(record.end(), packed.begin(), packed.end());
    std::vector<uint8_t> file = {'U', 'N', 'C', 'P', 8, 0, 0, 0, 0, 0, 0, 0};
    codecs::putLe32(&file[8], static_cast<uint32_t>(record.size()));
    file.insert(file.end(), record.begin(), record.end());
    dos::crt::File* f = dos::crt::fopen("C:\\ONE.PIC", "wb");
    dos::crt::fwrite(file.data(), 1, file.size(), f);
    dos::crt::fclose(f);
    std::ranges::fill(BufferA().pixels, uint8_t{0});
    LoadPicture("C:\\ONE.PIC", BufferB(), false, true, 0);
    EXPECT_EQ(BufferB().width, 100);
    EXPECT_EQ(BufferB().height, 2);
    EXPECT_EQ(BufferB().pixels[199], 7);
    EXPECT_EQ(TargetPalette()[15], 63);
    EXPECT_EQ(codecs::getLe16(&BufferA().pixels[0]), 100);  // the stored record, left in buffer A
    // Appended below what the buffer holds.
    LoadPicture("C:\\ONE.PIC", BufferB(), true, false, 0);
    EXPECT_EQ(BufferB().height, 4);
    EXPECT_EQ(BufferB().pixels[399], 7);
}

}  // namespace
}  // namespace story
