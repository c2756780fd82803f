// Writes the maths game's demo data into a directory: data.qbl, sound.qbl
// and the tunes. With "scripted" after the directory, data.qbl is the tests'
// library (grade 1.0 scripted).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "math/data/frimbledata.h"
#include "math/data/leveldata.h"

namespace {

// Writes to a ".tmp" file beside the target and renames it into place only after the bytes are
// flushed, so a failed write leaves an earlier file as it was. Returns false if the open, the
// write or the rename fails.
bool writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::path temp = path;
    temp += ".tmp";
    {
        // The inner block closes the stream before the rename; a failed open also shows up in the
        // flush check, since the stream stays in its failed state.
        std::ofstream out(temp, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) return false;
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    return !ec;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && !(argc == 3 && std::string(argv[2]) == "scripted")) {
        std::fprintf(stderr, "usage: frimble_datagen DIR [scripted]\n");
        return 2;
    }
    const bool scripted = argc == 3;
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    // The error is not looked at here: without the directory, the first writeFile fails and main
    // reports it.
    std::filesystem::create_directories(dir, ec);
    if (!writeFile(dir / "data.qbl", frimbledata::dataLibrary(scripted)) ||
        !writeFile(dir / "sound.qbl", frimbledata::soundLibrary()) ||
        !writeFile(dir / "600.mid", frimbledata::titleTune())) {
        std::fprintf(stderr, "frimble_datagen: cannot write into %s\n", dir.c_str());
        return 1;
    }
    for (int map = 1000; map <= 5000; map += 1000) {
        if (!writeFile(dir / (std::to_string(map) + ".mid"), frimbledata::levelTune(map))) {
            std::fprintf(stderr, "frimble_datagen: cannot write into %s\n", dir.c_str());
            return 1;
        }
    }
    return 0;
}
