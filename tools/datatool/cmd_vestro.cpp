// datatool vestro: looks into the exhibit game's resource archive.
//   vestro list NAME            one line per index record: id, packed|plain, size
//   vestro extract NAME ID OUT  the resource unpacked into the host file OUT
//   vestro text NAME FONT LIST WIDTH
//                               lays out item list LIST in font FONT as the game
//                               does: WIDTH HEIGHT, a layout record per item,
//                               then the picture ('#' ink, '.' none)
#include <cstdio>
#include <string>
#include <vector>

#include "exhibit/engine/archive.h"
#include "exhibit/engine/bitmap.h"
#include "exhibit/engine/fatal.h"
#include "exhibit/engine/memory.h"
#include "exhibit/engine/text.h"
#include "platform/dos/machine.h"
#include "platform/host/host.h"
#include "tools/datatool/datatool.h"
#include "tools/vestro/archive_writer.h"

namespace {

// Returns 2, the status for a wrong command line; text and extract also use it for bad numbers,
// while a failing archive or file gives 1.
int usage() {
    std::fprintf(stderr, "usage: datatool vestro list NAME | extract NAME ID OUT | text NAME FONT LIST WIDTH\n"
                         "  NAME is the archive's host path without .NDX/.RES\n");
    return 2;
}

// Reads the index through HostFile alone, without the engine, so it needs neither the file opener
// nor CloseArchive.
int list(const std::string& name) {
    auto index = exhibit::HostFile::open(name + ".NDX");
    if (!index) {
        std::fprintf(stderr, "vestro: cannot open %s.NDX\n", name.c_str());
        return 1;
    }
    uint32_t size = index->size();
    // The index must be whole 16-byte records: 40 bytes leave 8 over and are refused. An empty
    // index passes and prints nothing.
    if (size % exhibit::ArchiveRecord::kSize != 0) {
        std::fprintf(stderr, "vestro: %s.NDX is damaged (its size is not a multiple of 16)\n", name.c_str());
        return 1;
    }
    uint8_t rec[exhibit::ArchiveRecord::kSize];
    for (uint32_t i = 0; i < size / exhibit::ArchiveRecord::kSize; ++i) {
        // Lines already printed stay on standard output when a later read falls short; only the
        // status tells that the list is incomplete.
        if (index->read(rec, sizeof rec) != sizeof rec) {
            std::fprintf(stderr, "vestro: %s.NDX is truncated\n", name.c_str());
            return 1;
        }
        // The id is the 16-bit word at offset 0, the packed flag the top bit of byte 3, and the
        // size the 32-bit value at offset 12.
        std::printf("%u %s %u\n", exhibit::ReadU16(rec), (rec[3] & 0x80) ? "packed" : "plain",
                    exhibit::ReadU32(rec + 12));
    }
    return 0;
}

// A decimal number up to `max`, or -1.
long number(const std::string& text, unsigned long max) {
    char* end = nullptr;
    unsigned long v = std::strtoul(text.c_str(), &end, 10);
    // strtoul reads an empty text as 0 and negates after a minus sign, so both are tested apart.
    // Trailing characters, as in "12x", leave *end nonzero, and an overflowing number comes back
    // as ULONG_MAX, above the limits used here.
    if (text.empty() || *end || text[0] == '-' || v > max) return -1;
    return static_cast<long>(v);
}

// The archive is named as the user gave it; only the extension is added.
// The engine's fatal messages go to standard error.
void openArchiveFiles(const std::string& name) {
    // Keeps only the last four characters of the name the engine asks for: with NAME "/tmp/a", a
    // request for "X.NDX" opens "/tmp/a.NDX". The path is captured by copy because the opener
    // stays installed after this function returns.
    exhibit::SetFileOpener([name](const std::string& file) -> std::unique_ptr<exhibit::ByteFile> {
        std::string ext = file.size() >= 4 ? file.substr(file.size() - 4) : "";
        return exhibit::HostFile::open(name + ext);
    });
    exhibit::FatalHooks hooks;
    hooks.print = [](const std::string& line) { std::fprintf(stderr, "vestro: %s\n", line.c_str()); };
    exhibit::SetFatalHooks(hooks);
}

// Lays the list out twice with the engine, once to measure and once to draw, then prints the
// records and the pixels. Failures inside the try block throw instead of returning, so that the
// clean-up at the end still runs.
int text(const std::string& name, const std::string& fontText, const std::string& listText,
         const std::string& widthText) {
    long font = number(fontText, 0xFFFF), list = number(listText, 0xFFFF), width = number(widthText, 320);
    // number accepts 0, so the width needs its own lower bound; the same test catches the -1 of a
    // bad text.
    if (font < 0 || list < 0 || width < 1) {
        std::fprintf(stderr, "vestro: FONT and LIST are resource ids, WIDTH 1-320\n");
        return 2;
    }
    openArchiveFiles(name);
    // The engine's memory lives on a DOS machine of its own.
    dos::Machine machine{dos::MachineConfig{}};
    // Declared outside the try block, so the machine is still there when ReleaseMemory and
    // CloseArchive run at the end.
    dos::Machine::Scope scope(machine);
    int status = 0;
    try {
        // This name does not choose the file: the opener set above drops all but the extension.
        exhibit::OpenArchive("vestro");
        exhibit::InitMemory(0x8000);
        exhibit::ResetTextState();
        // Both ids are looked up before either is loaded, so a missing one is reported by its
        // number.
        for (long id : {font, list})
            if (exhibit::FindResource(static_cast<uint16_t>(id)) == exhibit::kNotFound) {
                std::fprintf(stderr, "vestro: no resource %ld in %s.NDX\n", id, name.c_str());
                throw host::ProgramExit{1};
            }
        // LayoutText takes no font argument, so the font has to be set before the first layout.
        exhibit::SetFont(exhibit::LoadFont(static_cast<uint16_t>(font)));
        exhibit::Handle h = exhibit::LoadItemList(static_cast<uint16_t>(list));
        const exhibit::Item* items = exhibit::LockItemList(h);
        int n = exhibit::ItemCount(items, exhibit::kMaxItems);
        for (int i = 0; i < n; ++i)
            if (items[i].code != exhibit::kItemText && items[i].code != exhibit::kItemButton) {
                std::fprintf(stderr, "vestro: item %d of list %ld has an icon (code %u); only texts and buttons are laid out\n",
                             i, list, items[i].code);
                throw host::ProgramExit{1};
            }
        // The last argument changes what the int result means: with false it is the height, with
        // true the handle of the drawn picture, hence the cast on the next call.
        int height = exhibit::LayoutText(items, static_cast<int>(width), false);
        exhibit::Handle picture = static_cast<exhibit::Handle>(exhibit::LayoutText(items, static_cast<int>(width), true));
        std::printf("%ld %d\n", width, height);
        // The records are in step with the items: entry i belongs to item i.
        const auto& layout = exhibit::LayoutRecord(0);
        for (int i = 0; i < n; ++i) {
            const exhibit::LayoutEntry& e = layout[static_cast<size_t>(i)];
            // The leading number tells the reader how many values follow: two after 253 for a
            // button, four after 255 for a text.
            if (items[i].code == exhibit::kItemButton) std::printf("253 %d %d\n", e.indent, e.bottom);
            else std::printf("255 %d %d %d %d\n", e.indent, e.top, e.width, e.bottom);
        }
        exhibit::Bitmap* b = exhibit::LockBitmap(picture);
        std::string row;
        for (int y = 0; y < height; ++y) {
            row.clear();
            for (int x = 0; x < width; ++x) {
                uint8_t v = 0;
                // A pixel that GetPixel cannot deliver prints as '.', like one of value 0, so each
                // row has exactly WIDTH characters.
                row += exhibit::GetPixel(*b, x, y, v) && v ? '#' : '.';
            }
            std::printf("%s\n", row.c_str());
        }
        exhibit::UnlockBitmap(picture);
    } catch (const host::ProgramExit&) {
        // The throws above have printed their message already, so only the status is left to set
        // before the common clean-up.
        status = 1;
    }
    exhibit::ReleaseMemory();
    exhibit::CloseArchive();
    return status;
}

// Loads the whole resource into memory before OUT is touched, so a failed load leaves an existing
// file as it was. Each way out after OpenArchive closes the archive.
int extract(const std::string& name, const std::string& idText, const std::string& out) {
    long id = number(idText, 0xFFFF);
    if (id < 0) {
        std::fprintf(stderr, "vestro: bad resource id %s\n", idText.c_str());
        return 2;
    }
    openArchiveFiles(name);
    std::vector<uint8_t> bytes;
    try {
        exhibit::OpenArchive("vestro");
        if (exhibit::FindResource(static_cast<uint16_t>(id)) == exhibit::kNotFound) {
            std::fprintf(stderr, "vestro: no resource %ld in %s.NDX\n", id, name.c_str());
            exhibit::CloseArchive();
            return 1;
        }
        uint32_t size = exhibit::ResourceSize(static_cast<uint16_t>(id));
        // The size comes from the archive, so it is bounded before the allocation; a damaged
        // 32-bit field could ask for nearly 4 GiB. Exactly 64 MiB still passes.
        if (size > 64u * 1024 * 1024) {
            std::fprintf(stderr, "vestro: resource %ld claims %u bytes\n", id, size);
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
    // The counts include the subcommand word itself: text needs 5, the word and its four
    // arguments.
    if (args.size() == 2 && args[0] == "list") return list(args[1]);
    if (args.size() == 4 && args[0] == "extract") return extract(args[1], args[2], args[3]);
    if (args.size() == 5 && args[0] == "text") return text(args[1], args[2], args[3], args[4]);
    return usage();
}

}  // namespace

DATATOOL_COMMAND(vestro, "vestro", "lists or extracts resources of the exhibit game's archive, lays out its texts", run);
