// links: story_engine
// The story maker's pages: 50 objects at size 999 (the demo's pebble,
// scaled and tinted) drawn into the page buffer, against a copy of the
// bytes their blits cover; and a page of the reader export rendered and
// LZHUF-encoded, against a copy of its 43,776 bytes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos/machine.h"
#include "platform/dos/video.h"
#include "story/engine/app.h"
#include "story/engine/appinit.h"
#include "story/engine/datafiles.h"
#include "story/engine/dialogs.h"
#include "story/engine/display.h"
#include "story/engine/document.h"
#include "story/engine/drawport.h"
#include "story/engine/editorlink.h"
#include "story/engine/events.h"
#include "story/engine/export.h"
#include "story/engine/lzhuf.h"
#include "story/engine/menubar.h"
#include "story/engine/objects.h"
#include "story/engine/pageview.h"
#include "story/engine/prefs.h"
#include "story/engine/storycmds.h"
#include "story/engine/textedit.h"

namespace {

namespace fs = std::filesystem;

// The demo data beside the benchmark's directory.
std::string DemoData() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return (self.parent_path().parent_path() / "data" / "fablor").string();
}

// A machine with the demo data under C: and writes (the page texts) in a
// directory of its own.
class StoryMachine {
  public:
    StoryMachine() : user_(fs::temp_directory_path() / ("fablor-bench-" + std::to_string(::getpid()))), machine_(config(user_)), scope_(machine_) {
        story::app() = story::AppState{};
        story::app().programPath = "C:\\FABLOR.EXE";
        story::app().configPath = "C:QVR.CFG";
        story::app().quiet = story::app().musicOff = true;
        story::InitVirtualMemory(1200, 0, {-1});
        story::InitLockTable();
        story::MakeBuffers();
        story::MakeTextWork();
        story::MakeLayout();
        story::ReadSceneryFile();
        story::Story() = story::StoryState{};
        story::InitObjectLists();
    }
    ~StoryMachine() {
        story::ShutdownVirtualMemory();
        fs::remove_all(user_);
    }

  private:
    static dos::MachineConfig config(const fs::path& user) {
        fs::create_directories(user);
        dos::MachineConfig c;
        c.dataDir = DemoData();
        c.userDir = user.string();
        return c;
    }
    fs::path user_;
    dos::Machine machine_;
    dos::Machine::Scope scope_;
};

// Fifty pebbles at size 999 over the page, in sixteen tints, each flipped
// when asked.
void AddPebbles(story::ObjectList& list, bool flipped = false) {
    for (int i = 0; i < 50; ++i) {
        story::ObjectRecord r;
        r.set = 7;
        r.entry = 11;
        r.size = 999;
        r.tint1 = static_cast<uint8_t>(159 + (i % 16) * 6);
        r.flipped = flipped ? 1 : 0;
        const int x = 64 + (i % 10) * 25, y = (i / 10) * 25;
        r.bounds = story::Rect{static_cast<int16_t>(y), static_cast<int16_t>(x), static_cast<int16_t>(y + 12), static_cast<int16_t>(x + 12)};
        story::AppendObject(list, r);
    }
}

// The bytes the objects' blits cover on the screen (their sprites'
// rectangles, clipped).
int64_t BlittedBytes(const story::ObjectList& list) {
    int64_t bytes = 0;
    for (int i = 0; i < list.count; ++i) {
        const story::Rect b = story::GetObject(list, i).bounds;
        const int w = std::min<int>(b.right, 320) - std::max<int>(b.left, 0);
        const int h = std::min<int>(b.bottom + 14, 200) - std::max<int>(b.top + 14, 0);
        if (w > 0 && h > 0) bytes += static_cast<int64_t>(w) * h;
    }
    return bytes;
}

int64_t blitted = 0;

// Drawn upright (0) or every object flipped left to right (1).
void BM_DrawFiftyObjectsAt999(benchmark::State& state) {
    StoryMachine m;
    story::ObjectList& list = story::Story().pageObjects;
    AddPebbles(list, state.range(0) != 0);
    story::ResetClip();
    story::DrawObjects(list);  // the bounds fitted to the sprites' size
    blitted = BlittedBytes(list);
    for (auto _ : state) {
        story::DrawObjects(list);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * blitted);
    // The blits overlap: together they cover the 64,000-byte page several
    // times over, and the copy compared with is of all the bytes they cover.
    state.counters["covered"] = static_cast<double>(blitted);
}
BENCHMARK(BM_DrawFiftyObjectsAt999)->ArgName("flipped")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A copy of as many bytes as the fifty blits cover, 64,000 at a time.
void BM_MemcpyBlittedBytes(benchmark::State& state) {
    if (blitted == 0) {
        StoryMachine m;
        AddPebbles(story::Story().pageObjects);
        story::ResetClip();
        story::DrawObjects(story::Story().pageObjects);
        blitted = BlittedBytes(story::Story().pageObjects);
    }
    std::vector<uint8_t> a(64000, 3), b(64000);
    for (auto _ : state) {
        for (int64_t left = blitted; left > 0; left -= 64000)
            std::memcpy(b.data(), a.data(), static_cast<size_t>(std::min<int64_t>(left, 64000)));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * blitted);
}
BENCHMARK(BM_MemcpyBlittedBytes)->Unit(benchmark::kMicrosecond);

// A picture page of the reader export: sky picture, ground colour, ten
// objects and a line of text; rendered, and rendered then encoded as a
// drive short of room stores it.
class ExportPage {
  public:
    ExportPage() {
        story::MakeDevices(false);
        dos::bios::setVideoMode(0x13);
        story::FlushActs(0);
        story::Fonts() = {};
        story::InitCursors();
        story::LoadFont(0);
        story::LoadDialogFile();
        story::OpenPageWindow();
        story::LoadIconSets();
        story::LoadFonts();
        story::LoadMenuTitles();
        story::LoadPreferences();
        story::InitTextRecords();
        story::Prefs().newPageLayout = 1;
        story::NewStory();
        story::TurnPage();
        story::StoryState& s = story::Story();
        s.currentPage = 1;
        story::TurnPage();
        s.currentPageHeader.skyIsPicture = 1;
        s.currentPageHeader.sky = 26;
        s.currentPageHeader.ground = 2;
        for (int i = 0; i < 10; ++i) {
            story::ObjectRecord r;
            r.set = static_cast<int16_t>(i % 8);
            r.entry = 1;
            r.size = static_cast<int16_t>(100 + i * 20);
            r.tint1 = static_cast<uint8_t>(159 + i * 6);
            r.flipped = static_cast<uint8_t>(i % 2);
            r.bounds = story::Rect{static_cast<int16_t>(20 + (i / 5) * 50), static_cast<int16_t>(80 + (i % 5) * 45),
                                   static_cast<int16_t>(40 + (i / 5) * 50), static_cast<int16_t>(100 + (i % 5) * 45)};
            story::AppendObject(s.pageObjects, r);
        }
        const std::string text = "Once upon a time a fox found a pebble by the river.";
        story::TextRecord& t = *story::PageText();
        t.text.assign(text.begin(), text.end());
        t.styles.assign(text.size(), uint8_t{0x0C});
        story::SavePage(1);
    }
    ~ExportPage() {
        story::CloseStory(false);
        story::FreeTextRecords();
        story::Story() = story::StoryState{};
        story::ShutdownDisplay();
    }
    ExportPage(const ExportPage&) = delete;
    ExportPage& operator=(const ExportPage&) = delete;
    std::vector<uint8_t> pixels = std::vector<uint8_t>(43776);
};

void BM_RenderPage(benchmark::State& state) {
    StoryMachine m;
    ExportPage page;
    for (auto _ : state) {
        story::RenderPage(1, page.pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.pixels.size()));
}
BENCHMARK(BM_RenderPage)->Unit(benchmark::kMicrosecond);

void BM_RenderPageWithLzhuf(benchmark::State& state) {
    StoryMachine m;
    ExportPage page;
    std::vector<uint8_t> block(64000);
    for (auto _ : state) {
        story::RenderPage(1, page.pixels.data());
        benchmark::DoNotOptimize(story::LzhufEncode(page.pixels.data(), block.data(), block.size(), page.pixels.size()));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.pixels.size()));
}
BENCHMARK(BM_RenderPageWithLzhuf)->Unit(benchmark::kMicrosecond);

void BM_MemcpyExportPage(benchmark::State& state) {
    std::vector<uint8_t> a(43776, 3), b(43776);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * a.size()));
}
BENCHMARK(BM_MemcpyExportPage)->Unit(benchmark::kMicrosecond);

}  // namespace
