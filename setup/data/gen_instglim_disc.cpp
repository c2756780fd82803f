// Makes the installer's demo disc: the picture program's directory
// \GLIMMRPD with stand-ins for its files and the printer table, and the
// installer itself at the root.
//   gen_instglim_disc OUTDIR printers.txt
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "platform/kits/printer/pdt.h"

namespace fs = std::filesystem;

namespace {

std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r"), b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

bool Write(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary);
    out << bytes;
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: gen_instglim_disc OUTDIR printers.txt\n";
        return 2;
    }
    fs::path out = argv[1];
    std::ifstream list(argv[2]);
    if (!list) {
        std::cerr << "gen_instglim_disc: cannot read " << argv[2] << "\n";
        return 1;
    }
    kits::printer::Pdt table;
    std::string line;
    while (std::getline(list, line)) {
        line = Trim(line);
        if (line.empty() || line[0] == '#') continue;
        std::stringstream fields(line);
        std::string name, type, colour;
        std::getline(fields, name, ',');
        std::getline(fields, type, ',');
        std::getline(fields, colour, ',');
        type = Trim(type);
        colour = Trim(colour);
        if (Trim(name).empty() || type.size() != 1 || colour.size() != 1) {
            std::cerr << "gen_instglim_disc: bad printer line: " << line << "\n";
            return 1;
        }
        table.records.push_back(kits::printer::MakeRecord(Trim(name), type[0], colour[0]));
        for (int choice = 0; choice < 3; ++choice)
            kits::printer::SetMode(table.records.back(), choice, kits::printer::DemoMode(choice));
    }
    std::error_code ec;
    fs::create_directories(out / "GLIMMRPD", ec);
    auto bytes = kits::printer::WritePdt(table);
    bool ok = Write(out / "GLIMMRPD" / "BD.PDT", std::string(bytes.begin(), bytes.end()));
    ok = ok && Write(out / "GLIMMRPD" / "MAIN.RES", "Stand-in for the picture program's main resource file.\r\n");
    ok = ok && Write(out / "GLIMMRPD" / "MCGA.RES", "Stand-in for the picture program's screen resource file.\r\n");
    ok = ok && Write(out / "GLIMMRPD" / "GLIMMRPD.EX_", "Stand-in for the picture program's packed program file.\r\n");
    ok = ok && Write(out / "GLIMMRPD" / "SELECTP.EXE", "Stand-in for the printer-selection utility.\r\n");
    ok = ok && Write(out / "INSTGLIM.EXE", "Stand-in for the installer.\r\n");
    if (!ok) {
        std::cerr << "gen_instglim_disc: cannot write into " << out << "\n";
        return 1;
    }
    return 0;
}
