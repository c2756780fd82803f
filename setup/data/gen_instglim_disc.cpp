// Makes the installer's demo disc: the picture program's directory
// \GLIMMRPD with the program's demo data (its two resource files and its
// printer table), stand-ins for its packed program file and the printer
// selection utility, and the installer itself at the root.
//   gen_instglim_disc OUTDIR
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "picture/data/glimmrpd_demo.h"

namespace fs = std::filesystem;

namespace {

bool Write(const fs::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

bool Write(const fs::path& p, const std::string& text) { return Write(p, std::vector<uint8_t>(text.begin(), text.end())); }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: gen_instglim_disc OUTDIR\n";
        return 2;
    }
    const fs::path out = argv[1];
    std::error_code ec;
    fs::create_directories(out / "GLIMMRPD", ec);
    const fs::path program = out / "GLIMMRPD";
    bool ok = Write(program / "MAIN.RES", glimmrpd_demo::MainRes());
    ok = ok && Write(program / "MCGA.RES", glimmrpd_demo::McgaRes());
    ok = ok && Write(program / "BD.PDT", glimmrpd_demo::PrinterTable());
    // The installed copy runs as ./play glimmrpd --data DIR; these two only
    // have to arrive.
    ok = ok && Write(program / "GLIMMRPD.EX_", "Stand-in for the picture program's packed program file.\r\n");
    ok = ok && Write(program / "SELECTP.EXE", "Stand-in for the printer-selection utility.\r\n");
    ok = ok && Write(out / "INSTGLIM.EXE", "Stand-in for the installer.\r\n");
    if (!ok) {
        std::cerr << "gen_instglim_disc: cannot write into " << out << "\n";
        return 1;
    }
    return 0;
}
