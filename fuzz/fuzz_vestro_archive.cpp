// links: exhibit_engine
// The archive index and LzUnpack: the input is split into an index file and a
// data file, and every resource of the index is loaded.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "exhibit/engine/archive.h"
#include "platform/host/host.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    std::size_t split = std::min<std::size_t>(size - 2, (data[0] | data[1] << 8) % 64 * 16);
    std::vector<uint8_t> index(data + 2, data + 2 + split);
    std::vector<uint8_t> res(data + 2 + split, data + size);
    exhibit::SetFileOpener([&](const std::string& name) -> std::unique_ptr<exhibit::ByteFile> {
        return std::make_unique<exhibit::MemoryFile>(name.ends_with(".NDX") ? index : res);
    });
    try {
        exhibit::OpenArchive("vestro");
        for (std::size_t i = 0; i + 16 <= index.size(); i += 16) {
            uint16_t id = static_cast<uint16_t>(index[i] | index[i + 1] << 8);
            uint32_t n = exhibit::ResourceSize(id);
            if (n > (1u << 16)) continue;
            std::vector<uint8_t> out(n);
            try {
                exhibit::LoadWholeResource(id, out.data());
            } catch (const host::ProgramExit&) {
            }
        }
    } catch (const host::ProgramExit&) {
    }
    exhibit::CloseArchive();
    std::vector<uint8_t> out(4096);
    exhibit::LzDecode(data, size, out.data(), static_cast<uint32_t>(out.size()));
    return 0;
}
