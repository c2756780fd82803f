// links: trail_game trail_engine tavikres tavik_data
// The world map built from a fuzzed 'WRLD' and 'BLCK' 39000 (loose files over
// the demo library) and ticked with the pointer moved by the input: a map it
// refuses sends the party on, one it takes is steered, scrolled and drawn
// within its cells and tiles.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "fuzz/scratch.h"
#include "tools/tavikres/tavikres.h"
#include "trail/data/tavikdata.h"
#include "trail/data/traveldata.h"
#include "trail/engine/alarmset.h"
#include "trail/engine/celsource.h"
#include "trail/engine/port.h"
#include "trail/engine/resourcefile.h"
#include "trail/engine/stage.h"
#include "trail/game/world_map.h"

namespace {

// The window's port without a window: the pointer is where the input puts it
// and drawing goes nowhere.
class PointerPort : public trail::WindowPort {
public:
    trail::Point mousePosition() override { return pointer; }
    void copyBits(trail::Port&, const trail::Rect&, const trail::Rect&, int) override {}
    void drawPicture(trail::Picture&, const trail::Rect&, const trail::Rect&, int) override {}
    void drawPictureAt(trail::Picture&, const trail::Point&, int) override {}
    trail::Point pointer;
};

uint32_t gMs = 0;

const std::filesystem::path& overrides() {
    static const std::filesystem::path dir = [] {
        const auto root = fuzzing::scratchRoots("fuzz_trail_world_map");
        // The travel part of the demo library holds the map's features, boats
        // and pictures; the checkpoint buoy comes from the engine's cels.
        tavikres::LibraryWriter library;
        tavikdata::addTravel(library, 1);
        for (const auto& r : tavikdata::runLengthCels())
            library.add(trail::makeTag("RLEA"), r.id, tavikres::makeRlea(tavikdata::drawRunLengthCels(r)));
        library.write(root / "TAVIKRES");
        static auto file = trail::ResourceFile::openPath(root / "TAVIKRES", root / "loose");
        trail::registerStandardTemplates(*file);
        trail::gResourceFile = file.get();
        trail::gPictureCache = new trail::PictureCache;
        trail::setMillisecondSource([] { return gMs; });
        return root / "loose";
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const auto& dir = overrides();
    const size_t split = std::min<size_t>(size - 2, data[0] | data[1] << 8);
    const std::vector<uint8_t> wrld(data + 2, data + 2 + split), blck(data + 2 + split, data + size);
    tavikres::LibraryWriter::writeLoose(dir, trail::makeTag("WRLD"), 39000, wrld);
    tavikres::LibraryWriter::writeLoose(dir, trail::makeTag("BLCK"), 39000, blck);

    PointerPort port;
    trail::gWindowPort = &port;
    trail::Rect area(0, 0, 400, 600);
    trail::gMainStage = new trail::MainStage(area, nullptr);
    {
        trail::WorldMapScreen map(39000);
        for (size_t i = 0; i + 1 < size && i < 200 && map.usable(); i += 2) {
            port.pointer = trail::Point(static_cast<int16_t>(data[i] * 2), static_cast<int16_t>(data[i + 1] * 2));
            gMs += 55;
            trail::gMainStage->update(&port, true);
        }
    }
    delete trail::gMainStage;
    trail::gMainStage = nullptr;
    trail::gWindowPort = nullptr;
    return 0;
}
