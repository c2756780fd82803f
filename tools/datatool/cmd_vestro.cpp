// datatool vestro: looks into the exhibit game's resource archive.
//   vestro list NAME            one line per index record: id, packed|plain, size
//   vestro extract NAME ID OUT  the resource unpacked into the host file OUT
#include <cstdio>
#include <string>
#include <vector>

#include "exhibit/engine/archive.h"
#include "exhibit/engine/fatal.h"
#include "platform/host/host.h"
#include "tools/datatool/datatool.h"
#include "tools/vestro/archive_writer.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: datatool vestro list NAME | extract NAME ID OUT\n"
                         "  NAME is the archive's host path without .NDX/.RES\n");
    return 2;
}

int list(const std::string& name) {
    auto index = exhibit::HostFile::open(name + ".NDX");
    if (!index) {
        std::fprintf(stderr, "vestro: cannot open %s.NDX\n", name.c_str());
        return 1;
    }
    uint32_t size = index->size();
    if (size % exhibit::ArchiveRecord::kSize != 0) {
        std::fprintf(stderr, "vestro: %s.NDX is damaged (its size is not a multiple of 16)\n", name.c_str());
        return 1;
    }
    uint8_t rec[exhibit::ArchiveRecord::kSize];
    for (uint32_t i = 0; i < size / exhibit::ArchiveRecord::kSize; ++i) {
        if (index->read(rec, sizeof rec) != sizeof rec) {
            std::fprintf(stderr, "vestro: %s.NDX is truncated\n", name.c_str());
            return 1;
        }
        std::printf("%u %s %u\n", exhibit::ReadU16(rec), (rec[3] & 0x80) ? "packed" : "plain",
                    exhibit::ReadU32(rec + 12));
    }
    return 0;
}

int extract(const std::string& name, const std::string& idText, const std::string& out) {
    char* end = nullptr;
    unsigned long id = std::strtoul(idText.c_str(), &end, 10);
    if (idText.empty() || *end || id > 0xFFFF) {
        std::fprintf(stderr, "vestro: bad resource id %s\n", idText.c_str());
        return 2;
    }
    // The archive is named as the user gave it; only the extension is added.
    exhibit::SetFileOpener([name](const std::string& file) -> std::unique_ptr<exhibit::ByteFile> {
        std::string ext = file.size() >= 4 ? file.substr(file.size() - 4) : "";
        return exhibit::HostFile::open(name + ext);
    });
    exhibit::FatalHooks hooks;
    hooks.print = [](const std::string& line) { std::fprintf(stderr, "vestro: %s\n", line.c_str()); };
    exhibit::SetFatalHooks(hooks);
    std::vector<uint8_t> bytes;
    try {
        exhibit::OpenArchive("vestro");
        if (exhibit::FindResource(static_cast<uint16_t>(id)) == exhibit::kNotFound) {
            std::fprintf(stderr, "vestro: no resource %lu in %s.NDX\n", id, name.c_str());
            exhibit::CloseArchive();
            return 1;
        }
        uint32_t size = exhibit::ResourceSize(static_cast<uint16_t>(id));
        if (size > 64u * 1024 * 1024) {
            std::fprintf(stderr, "vestro: resource %lu claims %u bytes\n", id, size);
            exhibit::CloseArchive();
            return 1;
        }
        bytes.resize(size);
        exhibit::LoadWholeResource(static_cast<uint16_t>(id), bytes.data());
        exhibit::CloseArchive();
    } catch (const host::ProgramExit&) {
        exhibit::CloseArchive();
        return 1;
    }
    std::string error;
    if (!vestro::WriteFileAtomically(out, bytes, error)) {
        std::fprintf(stderr, "vestro: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

int run(const std::vector<std::string>& args) {
    if (args.size() == 2 && args[0] == "list") return list(args[1]);
    if (args.size() == 4 && args[0] == "extract") return extract(args[1], args[2], args[3]);
    return usage();
}

}  // namespace

DATATOOL_COMMAND(vestro, "vestro", "lists or extracts resources of the exhibit game's archive", run);
