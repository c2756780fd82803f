// Writes the picture program's demo data: MAIN.RES, MCGA.RES and BD.PDT into a directory.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "picture/data/glimmrpd_demo.h"

// Makes the directory, missing parents included, then builds the bytes of the three files in
// memory before writing the first; a write error returns 1 and leaves earlier files in place.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gen_glimmrpd_data DIR\n");
        return 2;
    }
    const std::filesystem::path dir(argv[1]);
    std::filesystem::create_directories(dir);
    for (const auto& [name, bytes] : {std::pair{"MAIN.RES", glimmrpd_demo::MainRes()}, std::pair{"MCGA.RES", glimmrpd_demo::McgaRes()},
                                      std::pair{"BD.PDT", glimmrpd_demo::PrinterTable()}}) {
        std::ofstream out(dir / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // A failed open leaves the stream in error too, so this one test covers both.
        if (!out) {
            std::fprintf(stderr, "gen_glimmrpd_data: cannot write %s\n", name);
            return 1;
        }
    }
    return 0;
}
