// Generates the trail game's demo resource library: generate DIR EDITION
// writes DIR/TAVIKRES (EDITION 1: the full edition, 2: the speech-less one)
// and DIR/TAVIK.PAL, the demo palette as a RIFF palette file.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "trail/data/demodraw.h"
#include "tools/midi/demotunes.h"
#include "trail/data/tavikdata.h"

namespace {

bool writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: tavik_datagen DIR EDITION\n");
        return 2;
    }
    std::filesystem::path dir(argv[1]);
    int edition = std::atoi(argv[2]);
    if (edition != 1 && edition != 2) {
        std::fprintf(stderr, "tavik_datagen: the edition is 1 or 2\n");
        return 2;
    }
    tavikres::LibraryWriter library;
    tavikdata::addAll(library, static_cast<uint16_t>(edition));
    if (!library.write(dir / "TAVIKRES")) {
        std::fprintf(stderr, "tavik_datagen: cannot write %s\n", (dir / "TAVIKRES").c_str());
        return 1;
    }
    if (!writeFile(dir / "TAVIK.PAL", tavikres::makeRiffPalette(tavikdata::demoPalette()))) {
        std::fprintf(stderr, "tavik_datagen: cannot write TAVIK.PAL\n");
        return 1;
    }
    // The speech-less edition plays its music from numbered MIDI files.
    if (edition == 2) {
        for (uint16_t id : midi::demoTuneIds()) {
            const std::filesystem::path path = dir / (std::to_string(id) + ".mid");
            if (!writeFile(path, midi::demoTune(id))) {
                std::fprintf(stderr, "tavik_datagen: cannot write %s\n", path.c_str());
                return 1;
            }
        }
    }
    return 0;
}
