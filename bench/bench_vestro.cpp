// links: exhibit_engine vestro_tools
// The exhibit game's decompressor, and its transparent blit against a plain
// copy of the same rows. On the development machine the blit into the VGA's
// unchained planes takes about 2.6 times the plain copy (some 230 against
// 88 ns) in 64-byte vectors with masked stores, 3.7 to 4.5 times with
// 16-byte shuffles and merges (it was 15 times while rows were dealt
// sixteen pixels at a time from a plane boundary). The machine is shared:
// compare medians of a run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "exhibit/engine/archive.h"
#include "exhibit/engine/bitmap.h"
#include "exhibit/engine/memory.h"
#include "exhibit/engine/planes.h"
#include "exhibit/engine/tests/font_support.h"
#include "exhibit/engine/text.h"
#include "exhibit/engine/video.h"
#include "platform/dos/machine.h"
#include "platform/dos/vga.h"
#include "platform/host/host.h"
#include "tools/vestro/lzpack.h"
#include "tools/vestro/spriteset_writer.h"

namespace {

std::vector<uint8_t> Picture() {
    std::vector<uint8_t> v(32768);
    for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<uint8_t>((i % 320) / 20 + (i / 320) / 10 * 16);
    return v;
}

void BM_LzUnpack(benchmark::State& state) {
    std::vector<uint8_t> raw = Picture();
    std::vector<uint8_t> packed = vestro::LzPack(raw.data(), raw.size());
    std::vector<uint8_t> out(raw.size());
    for (auto _ : state) {
        exhibit::LzDecode(packed.data(), packed.size(), out.data(), static_cast<uint32_t>(out.size()));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * raw.size()));
}
BENCHMARK(BM_LzUnpack);

// Handle memory on a DOS machine of its own.
struct Memory {
    dos::Machine machine{dos::MachineConfig{}};
    dos::Machine::Scope scope{machine};
    Memory() { exhibit::InitMemory(0x8000); }
    ~Memory() { exhibit::ReleaseMemory(); }
};

// A 64 x 64 cel with a transparent border onto an off-screen picture.
void BM_TransparentBlit(benchmark::State& state) {
    Memory memory;
    exhibit::Handle screen = exhibit::CreateBitmap(exhibit::ScreenRect{0, 0, 320, 200});
    exhibit::Handle cel = exhibit::CreateBitmap(exhibit::ScreenRect{0, 0, 64, 64});
    exhibit::Bitmap* c = exhibit::LockBitmap(cel);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) exhibit::PutPixel(*c, x, y, (x < 4 || y < 4) ? 0 : static_cast<uint8_t>(x ^ y));
    exhibit::UnlockBitmap(cel);
    exhibit::ScreenRect src{0, 0, 64, 64}, dst{100, 60, 0, 0};
    for (auto _ : state) exhibit::Blit(screen, cel, dst, src, 0, 0);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * 64 * 64));
}
BENCHMARK(BM_TransparentBlit);

// The same cel onto a display page in the VGA's unchained planes, dealt the
// way the argument names (PlaneVectors: 2 64-byte vectors, 1 16-byte
// shuffles, 0 a pixel at a time) when the processor has it.
void BM_TransparentBlitToPage(benchmark::State& state) {
    const auto way = static_cast<exhibit::PlaneVectors>(state.range(0));
    if (way > exhibit::BestPlaneVectors()) {
        state.SkipWithError("the processor lacks these instructions");
        return;
    }
    const exhibit::PlaneVectors was = exhibit::LimitPlaneVectors(way);
    Memory memory;
    dos::Vga vga;
    exhibit::BindVga(&vga);
    vga.setMode(0x13);
    exhibit::OutIndexed(0x3C4, 0x04, 0x06);  // unchained
    exhibit::Handle page = exhibit::CreatePageBitmap(exhibit::ScreenRect{0, 0, 320, 200}, 0, 320);
    exhibit::Handle cel = exhibit::CreateBitmap(exhibit::ScreenRect{0, 0, 64, 64});
    exhibit::Bitmap* c = exhibit::LockBitmap(cel);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) exhibit::PutPixel(*c, x, y, (x < 4 || y < 4) ? 0 : static_cast<uint8_t>(x ^ y));
    exhibit::UnlockBitmap(cel);
    exhibit::ScreenRect src{0, 0, 64, 64}, dst{101, 60, 0, 0};
    for (auto _ : state) exhibit::Blit(page, cel, dst, src, 0, 0);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * 64 * 64));
    exhibit::BindVga(nullptr);
    exhibit::LimitPlaneVectors(was);
}
BENCHMARK(BM_TransparentBlitToPage)->Arg(2)->Arg(1)->Arg(0);

// A dialog page laid out into its picture (280 x 48), against a blit of the
// same area.
struct FontMemory : Memory {
    std::vector<uint8_t> bytes;
    FontMemory() {
        bytes = vestro::BuildFont(exhibit::testing::TestFont());
        exhibit::Bitmap font;
        std::vector<uint8_t> pixels;
        exhibit::DecodeFont(bytes, font, pixels);
        exhibit::Handle h = exhibit::CreateBitmap(font.bounds);
        exhibit::Bitmap* b = exhibit::LockBitmap(h);
        std::memcpy(b->pixels, pixels.data(), pixels.size());
        b->kind = font.kind;
        b->transparent = font.transparent;
        b->characters = font.characters;
        exhibit::UnlockBitmap(h);
        exhibit::SetFont(h);
    }
};

void BM_LayoutTextPage(benchmark::State& state) {
    FontMemory memory;
    exhibit::Item items[] = {{255, 0, "Do you want to leave this exhibit and go back to the hall? Your things stay in "
                                      "your bag and the exhibit waits for your next visit."},
                             {253, 1, "Yes"},
                             {253, 0, "No"},
                             {}};
    for (auto _ : state) {
        exhibit::Handle picture = static_cast<exhibit::Handle>(exhibit::LayoutText(items, 280, true));
        exhibit::FreeBitmap(picture);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * 280 * 48));
}
BENCHMARK(BM_LayoutTextPage);

void BM_BlitDialogArea(benchmark::State& state) {
    Memory memory;
    exhibit::Handle screen = exhibit::CreateBitmap(exhibit::ScreenRect{0, 0, 320, 200});
    exhibit::Handle area = exhibit::CreateBitmap(exhibit::ScreenRect{0, 0, 280, 48});
    exhibit::ScreenRect src{0, 0, 280, 48}, dst{20, 140, 0, 0};
    for (auto _ : state) exhibit::Blit(screen, area, dst, src, 0, 0);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * 280 * 48));
}
BENCHMARK(BM_BlitDialogArea);

// The VGA's picture of unchained planes presented into the host's screen,
// against a memcpy of the same 64,000 bytes (BM_MemcpyPage).
void BM_VgaPresent(benchmark::State& state) {
    dos::Vga vga;
    host::Screen screen;
    vga.setScreen(&screen);
    vga.setMode(0x13);
    vga.outWord(0x3C4, 0x0604);  // unchained
    for (int p = 0; p < 4; ++p)
        for (uint32_t o = 0; o < dos::Vga::kPlaneSize; ++o) vga.planeMemory(p)[o] = static_cast<uint8_t>(o * 7 + p);
    for (auto _ : state) {
        vga.present();
        benchmark::DoNotOptimize(screen.pixels.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 64000);
}
BENCHMARK(BM_VgaPresent);

void BM_MemcpyPage(benchmark::State& state) {
    std::vector<uint8_t> from(64000, 7), to(64000);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 64000);
}
BENCHMARK(BM_MemcpyPage);

void BM_MemcpyRows(benchmark::State& state) {
    std::vector<uint8_t> screen(320 * 200), cel(64 * 64, 7);
    for (auto _ : state) {
        for (int y = 0; y < 64; ++y) std::memcpy(&screen[(60 + y) * 320 + 100], &cel[y * 64], 64);
        benchmark::DoNotOptimize(screen.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * 64 * 64));
}
BENCHMARK(BM_MemcpyRows);

}  // namespace
