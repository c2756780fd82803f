// links: story_engine
// The story maker's LZHUF on a 43,776-byte page, a scenery sprite of
// 256 x 75 drawn and a 320 x 200 picture unpacked, each against a copy of
// the same bytes; and a refresh of every dirty tile (buffer B to buffer A
// to the screen) against copies of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/dos/machine.h"
#include "platform/dos/video.h"
#include "story/engine/datafiles.h"
#include "story/engine/display.h"
#include "story/engine/drawport.h"
#include "story/engine/lzhuf.h"
#include "story/engine/sprites.h"
#include "story/engine/textedit.h"
#include "story/engine/vmem.h"

namespace {

// A page image: bands of colour, a sky gradient and some text-like noise.
std::vector<uint8_t> Page() {
    std::vector<uint8_t> v(43776);
    for (size_t i = 0; i < v.size(); ++i) {
        const size_t x = i % 256, y = i / 256;
        // The size is 256 x 171. Rows 0 to 56 hold 100 to 107; below them, cells of 16 x 12 pixels
        // hold noise of 158 to 170 one time in five, and otherwise a slow ramp from 42 to 48. At x
        // = 0, y = 60 the cell sum is 5, so the pixel is 60 % 13 + 158 = 166; at x = 16 the sum is
        // 6 and the pixel is 43.
        v[i] = static_cast<uint8_t>(y < 57 ? 100 + y / 8 : (x / 16 + y / 12) % 5 == 0 ? (x * 7 + y) % 13 + 158 : 40 + y / 20);
    }
    return v;
}

void BM_LzhufDecodePage(benchmark::State& state) {
    const auto page = Page();
    // Encoded once, before the timing, so the loop measures decoding alone.
    const auto block = story::LzhufEncode(page.data(), page.size());
    std::vector<uint8_t> out(page.size());
    for (auto _ : state) {
        // A new source for each pass starts the decode at the block's first byte again.
        story::MemorySource src(block.data(), block.size());
        benchmark::DoNotOptimize(story::LzhufDecode(src, out.data(), out.size()));
    }
    // The rate is in unpacked bytes, not the block's, to compare with BM_MemcpyPage.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_LzhufDecodePage);

void BM_LzhufEncodePage(benchmark::State& state) {
    const auto page = Page();
    // Twice the page's size leaves room for a block that comes out larger than its input.
    std::vector<uint8_t> out(page.size() * 2);
    for (auto _ : state) benchmark::DoNotOptimize(story::LzhufEncode(page.data(), out.data(), out.size(), page.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_LzhufEncodePage);

void BM_MemcpyPage(benchmark::State& state) {
    const auto page = Page();
    std::vector<uint8_t> out(page.size());
    for (auto _ : state) {
        std::memcpy(out.data(), page.data(), page.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_MemcpyPage);

void BM_DrawSprite256x75(benchmark::State& state) {
    std::vector<uint8_t> px(256 * 75);
    // Runs of 80 coloured pixels and 17 zeros. The period of 97 does not divide the width of 256,
    // so the gaps fall in different columns from row to row.
    for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>(i % 97 < 80 ? 16 + i % 40 : 0);
    story::SpriteRecord r;
    story::EncodeSprite(r, 256, 75, px.data());
    std::vector<uint8_t> screen(320 * 200);
    for (auto _ : state) {
        // The sprite lies wholly on the canvas, ending at column 288 and row 137, so no edge cuts
        // pixels from the count below.
        story::DrawSprite(r, story::Canvas{screen.data(), 320, 200}, story::ClipRect{}, 32, 62, false);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * px.size()));
}
BENCHMARK(BM_DrawSprite256x75);

void BM_MemcpySprite256x75(benchmark::State& state) {
    std::vector<uint8_t> px(256 * 75, 3), screen(320 * 200);
    for (auto _ : state) {
        // Copied row by row because the strides differ, 256 against 320; the first row lands at 62
        // x 320 + 32 = 19,872, the place where the sprite is drawn.
        for (int y = 0; y < 75; ++y) std::memcpy(&screen[static_cast<size_t>(y + 62) * 320 + 32], &px[static_cast<size_t>(y) * 256], 256);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * px.size()));
}
BENCHMARK(BM_MemcpySprite256x75);

void BM_UnpackPicture320x200(benchmark::State& state) {
    std::vector<uint8_t> px(64000);
    // The left 200 columns keep one value for ten rows at a time, which gives long runs; the right
    // 120 change at every pixel, which gives none.
    for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>(i % 320 < 200 ? i / 3200 : i * 7);
    std::vector<uint8_t> packed;
    for (size_t y = 0; y < 200; ++y) {
        // Each row is packed by itself, so no run crosses a row's end; the joined rows are then
        // unpacked in a single call.
        const auto row = story::PackPixels(px.data() + y * 320, 320);
        packed.insert(packed.end(), row.begin(), row.end());
    }
    std::vector<uint8_t> out(64000);
    for (auto _ : state) benchmark::DoNotOptimize(story::UnpackPixels(packed.data(), packed.size(), out.data(), out.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * out.size()));
}
BENCHMARK(BM_UnpackPicture320x200);

void BM_RefreshScreenAllTiles(benchmark::State& state) {
    dos::Machine machine{dos::MachineConfig{}};
    dos::Machine::Scope scope{machine};
    // The memory and lock table are set up before the buffers, and the buffers must exist before
    // BufferB() is filled below.
    story::InitVirtualMemory(1200, 0, {-1});
    story::InitLockTable();
    story::MakeBuffers();
    story::MakeDevices(false);
    dos::bios::setVideoMode(0x13);
    for (size_t i = 0; i < story::BufferB().pixels.size(); ++i) story::BufferB().pixels[i] = static_cast<uint8_t>(i * 7);
    for (auto _ : state) {
        // Marked again in every pass, since the refresh works from the dirty tiles; the cost of
        // marking is therefore in the time.
        story::MarkDirtyRect(0, 0, 320, 200);
        story::RefreshScreen();
    }
    story::ShutdownDisplay();
    story::ShutdownVirtualMemory();
    // Each pass moves the 64,000 bytes twice, from B to A and from A to the screen.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * 2 * 64000));
}
BENCHMARK(BM_RefreshScreenAllTiles);

void BM_MemcpyTwoScreens(benchmark::State& state) {
    std::vector<uint8_t> a(64000, 3), b(64000), c(64000);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size());
        // Reads what the first copy wrote, as the refresh's second step does.
        std::memcpy(c.data(), b.data(), b.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * 2 * 64000));
}
BENCHMARK(BM_MemcpyTwoScreens);

// A full text-only page: 2,267 characters in the box of 252 x 167 pixels,
// glyphs of 1 x 8 (2 x 9 with the fonts' spacing), drawn whole each time;
// against a copy of the 64,000-byte page buffer.
void BM_DrawTextFullPage(benchmark::State& state) {
    dos::Machine machine{dos::MachineConfig{}};
    dos::Machine::Scope scope{machine};
    story::InitVirtualMemory(1200, 0, {-1});
    story::InitLockTable();
    story::MakeBuffers();
    story::MakeTextWork();
    story::SpriteSetFile set;
    for (int c = 32; c < 128; ++c) {
        // Codes 32 to 127 give 96 glyphs, each a solid column of ink except the blank space; code
        // c becomes sprite c - 32 of the set, so 'a' is number 65.
        std::vector<uint8_t> px(8, static_cast<uint8_t>(c == ' ' ? 0 : story::kGlyphInk));
        story::SpriteRecord r;
        story::EncodeSprite(r, 1, 8, px.data());
        set.sprites.push_back(r);
    }
    std::string error;
    // Read before the set is added: the current count is the index its first glyph will get, and
    // afterwards it would include the new glyphs.
    story::Fonts()[0].first = static_cast<int16_t>(story::Sprites().spriteCount());
    story::Sprites().add(std::move(set), "font", error);
    // The sides come in the order top, left, bottom, right. At 2 x 9 pixels a character, the first
    // box takes 252 / 2 = 126 characters on each of 167 / 9 = 18 lines, 2,268 in all, one more
    // than the text has.
    story::TextRecord* r = story::NewTextRecord(story::Rect{2, 66, 169, 318}, story::Rect{0, 64, 171, 320});
    std::vector<uint8_t> text(2267);
    for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<uint8_t>('a' + i % 26);
    r->text.assign(text.begin(), text.end());
    // One style byte for each character, so this must stay as long as the text.
    r->styles.assign(text.size(), uint8_t{3});
    for (auto _ : state) {
        story::DrawText(*r);
        benchmark::ClobberMemory();
    }
    // If the record has not kept all its characters, the run is reported as an error instead of as
    // a full page's time.
    if (r->length() != 2267) state.SkipWithError("the page's text did not fit");
    story::FreeTextRecord(r);
    story::Sprites().flush(0);
    // The font table outlives this function, which the library may call several times, so the
    // entry must not keep an index to the flushed glyphs.
    story::Fonts()[0] = story::FontEntry{};
    story::ShutdownDisplay();
    story::ShutdownVirtualMemory();
    // Counts the whole page buffer, not the pixels the glyphs cover, to match BM_MemcpyPageBuffer.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * 64000));
}
BENCHMARK(BM_DrawTextFullPage);

void BM_MemcpyPageBuffer(benchmark::State& state) {
    std::vector<uint8_t> from(64000, 7), to(64000);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * 64000));
}
BENCHMARK(BM_MemcpyPageBuffer);

}  // namespace
