// links: exhibit_engine vestro_tools
// Item lists (and VESTRO.TXT, a single text) through the reader and the
// word-wrapped layout: every layout ends, and a line never leaves the page.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "exhibit/engine/archive.h"
#include "exhibit/engine/bitmap.h"
#include "exhibit/engine/memory.h"
#include "exhibit/engine/tests/font_support.h"
#include "exhibit/engine/text.h"
#include "platform/dos/machine.h"
#include "platform/host/host.h"
#include "tools/vestro/archive_writer.h"

namespace {

struct Rig {
    dos::Machine machine{dos::MachineConfig{}};
    dos::Machine::Scope scope{machine};
    std::vector<uint8_t> index, data;
    Rig() {
        vestro::ArchiveWriter w;
        w.add(32033, vestro::BuildFont(exhibit::testing::TestFont()), false);
        w.build(index, data);
        exhibit::SetFileOpener([this](const std::string& name) -> std::unique_ptr<exhibit::ByteFile> {
            return std::make_unique<exhibit::MemoryFile>(name.ends_with(".NDX") ? index : data);
        });
        exhibit::OpenArchive("vestro");
        exhibit::InitMemory(0x8000);
        exhibit::SetFont(exhibit::LoadFont(32033));
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static Rig rig;
    if (size < 1 || size > 4096) return 0;
    int width = 1 + data[0] % 320;
    std::vector<uint8_t> bytes(data + 1, data + size);
    std::vector<exhibit::Item> items;
    std::string text(bytes.begin(), bytes.end());
    text = text.c_str();
    if (exhibit::ParseItemList(bytes, items)) {
        for (exhibit::Item& item : items)
            if (item.code < 240) item.code = exhibit::kItemText;  // no icons without sprite sets
    } else {
        items = {exhibit::Item{exhibit::kItemText, 0, text.c_str()}, exhibit::Item{}};
    }
    int height = exhibit::LayoutText(items.data(), width, false);
    try {
        exhibit::Handle picture = static_cast<exhibit::Handle>(exhibit::LayoutText(items.data(), width, true));
        if (exhibit::BitmapRecord(picture)->height() != std::clamp(height, 1, 0x7FFF)) __builtin_trap();
        exhibit::FreeBitmap(picture);
    } catch (const host::ProgramExit&) {
        // A picture larger than the memory arena: the game's allocation error.
    }
    return 0;
}
