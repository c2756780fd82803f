// links: frimble_game
// The maths game's library reader on an arbitrary "data.qbl": the directory
// is read from a file in a scratch directory, then every listed resource and a
// few absent ones are sized and read into a buffer of exactly their size.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "math/qbllib.h"

namespace {

std::filesystem::path scratch() {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("fuzz_frimqbl_" + std::to_string(getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto dir = scratch();
    if (FILE* f = std::fopen((dir / "data.qbl").c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    auto files = frimble::hostFiles(dir.string());
    frimble::CQUOBLib lib(2, "data.qbl", "frimlib", *files);
    if (lib.Status() != frimble::kQuobOk) return 0;
    std::vector<uint8_t> buffer;
    for (size_t t = 0; t < lib.types().size() && t < 16; ++t) {
        const auto& type = lib.types()[t];
        lib.Count(type.tag);
        for (int r = type.first; r < type.first + type.count && r < type.first + 16; ++r) {
            const int16_t id = lib.resources()[r].id;
            const int32_t n = lib.GetSize(type.tag, id);
            if (n < 0 || n > (1 << 20)) continue;
            buffer.assign(static_cast<size_t>(n), 0);
            lib.Read(type.tag, id, buffer.data(), static_cast<uint32_t>(n));
        }
        lib.FindResource(type.tag, -32768);
        lib.FindResource(type.tag, 32767);
    }
    return 0;
}
