// Generates the trail game's demo resource library: generate DIR EDITION
// writes DIR/TAVIKRES (EDITION 1: the full edition, 2: the speech-less one)
// and DIR/TAVIK.PAL, the demo palette as a RIFF palette file.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "trail/data/demodraw.h"
#include "trail/data/tavikdata.h"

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
    tavikres::Bytes pal = tavikres::makeRiffPalette(tavikdata::demoPalette());
    std::FILE* f = std::fopen((dir / "TAVIK.PAL").c_str(), "wb");
    if (!f || std::fwrite(pal.data(), 1, pal.size(), f) != pal.size()) {
        if (f) std::fclose(f);
        std::fprintf(stderr, "tavik_datagen: cannot write TAVIK.PAL\n");
        return 1;
    }
    std::fclose(f);
    return 0;
}
