// datatool tavikres: looks into the trail game's resource library.
//   list FILE               one line per resource: tag, id, size in bytes
//   strings FILE ID         the strings of CSTR ID, one per line
//   cel FILE ID CEL OUT     cel CEL of CBMP ID as width x height pixel bytes
//   conv FILE ID            CONV ID: its speaker, picture and animation, then
//                           its tree records with their conditions
//   tree FILE ID            TREE ID as the conversation screen builds it
//   route FILE TAG ID       the records of FMAP or SMAP ID: index, then words
//   world FILE ID           WRLD ID: size, cells, and the start checkpoint
//   mine FILE ID            CMIN ID: its 5 rows of 8 yields, then the claim's value
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/datatool/datatool.h"
#include "trail/engine/cbmpreader.h"
#include "trail/engine/resourcefile.h"
#include "trail/engine/stringlist.h"
#include "trail/game/claims.h"
#include "trail/game/conversation.h"
#include "trail/game/route_map.h"

namespace {

using trail::ResourceFile;

// The number must fill the whole word: strtol leaves end at the first character it could not use,
// so "12a" is refused. The empty string needs its own test, since there end already points at the
// terminator. A number too large for long comes back as LONG_MAX and fails the test against max.
// Callers pass 65535, which makes their later cast to uint16_t lossless.
bool parseId(const std::string& s, long max, long& out) {
    char* end = nullptr;
    out = std::strtol(s.c_str(), &end, 10);
    return !s.empty() && *end == 0 && out >= 0 && out <= max;
}

// Opens the library for every subcommand. Null means the message is already printed and the caller
// returns 1.
std::unique_ptr<ResourceFile> openLibrary(const std::string& path) {
    auto file = ResourceFile::openPath(path);
    if (!file->hasLibrary()) {
        std::fprintf(stderr, "datatool tavikres: cannot open the library %s\n", path.c_str());
        return nullptr;
    }
    // Tested after hasLibrary(), so a library that is there but has an unreadable directory gets
    // its own message.
    if (file->lastError() != trail::kResOk) {
        std::fprintf(stderr, "datatool tavikres: %s is damaged (its directory cannot be read)\n", path.c_str());
        return nullptr;
    }
    // Done here once, so each subcommand receives a file with the standard templates already
    // registered.
    trail::registerStandardTemplates(*file);
    return file;
}

int list(ResourceFile& file) {
    const auto& res = file.resources();
    // The index i must mean the same resource in both calls: res gives the id and size,
    // tagOfIndex() the tag.
    for (size_t i = 0; i < res.size(); ++i)
        std::printf("%s %u %u\n", trail::tagText(file.tagOfIndex(i)).c_str(), res[i].id, res[i].size);
    return 0;
}

int strings(ResourceFile& file, uint16_t id) {
    std::vector<uint8_t> bytes;
    int16_t r = file.readAll(trail::makeTag("CSTR"), id, bytes);
    if (r != trail::kResOk) {
        std::fprintf(stderr, "datatool tavikres: CSTR %u cannot be read (error %d)\n", id, r);
        return 1;
    }
    // The bytes move into the list, which must outlive the pointers get() returns; they are
    // printed at once. This local hides the function of the same name.
    trail::StringList list(std::move(bytes));
    for (int i = 0; i < list.count(); ++i) std::printf("%s\n", list.get(i));
    return 0;
}

int cel(ResourceFile& file, uint16_t id, long index, const std::string& out) {
    std::vector<uint8_t> bytes;
    int16_t r = file.readAll(trail::makeTag("CBMP"), id, bytes);
    if (r != trail::kResOk) {
        std::fprintf(stderr, "datatool tavikres: CBMP %u cannot be read (error %d)\n", id, r);
        return 1;
    }
    const size_t size = bytes.size();
    // The size is taken before the vector grows, and the reader is told that size, so the four
    // spare bytes are there without counting as data.
    bytes.resize(size + 4, 0);  // the decoder's spare bytes
    trail::CbmpReader reader(bytes.data(), size);
    int width = 0, height = 0;
    // index may be up to 65535 from the command line, so the upper limit is tested before
    // cbmpCelSize() is asked. A nonzero result from it means there is no such cel.
    if (index > 32767 || reader.cbmpCelSize(static_cast<int>(index), width, height) != 0) {
        std::fprintf(stderr, "datatool tavikres: CBMP %u has no cel %ld\n", id, index);
        return 1;
    }
    // As the cel frame holds it: whole tiles, the exact size drawn.
    const int rowLength = (width + 7) / 8 * 8;
    // Rounds up to a multiple of 8: a height of 13 gives (13 + 7) / 8 * 8 = 16, while 16 stays 16.
    const int rows = (height + 7) / 8 * 8;
    // Starts as zeros, so pixels the decoder leaves alone come out as 0.
    std::vector<uint8_t> pixels(static_cast<size_t>(rowLength) * rows, 0);
    reader.decodeCel(static_cast<int>(index), pixels.data(), rowLength, rows, height);
    // Opened only after the cel was found and decoded, so a wrong cel number does not empty an
    // existing OUT file.
    std::FILE* f = std::fopen(out.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "datatool tavikres: cannot write %s\n", out.c_str());
        return 1;
    }
    bool ok = true;
    // Only width bytes of each row go out, which drops the padding: a cel 10 wide is held in rows
    // of 16, and 10 bytes of each are written. A failed row clears ok for good, but the loop runs
    // on.
    for (int y = 0; y < height; ++y)
        ok = std::fwrite(pixels.data() + static_cast<size_t>(y) * rowLength, 1, width, f) == static_cast<size_t>(width) && ok;
    // fclose() stands first so that it runs even when ok is already false. It also writes out what
    // is still buffered, so a full disk may show up only here.
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        std::fprintf(stderr, "datatool tavikres: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}

int route(ResourceFile& file, const std::string& tagName, uint16_t id) {
    // run() lets only FMAP and SMAP through, so anything that is not FMAP can be taken as SMAP.
    // The choice sets both the resource tag and the number of words per record.
    const bool foot = tagName == "FMAP";
    std::vector<uint8_t> bytes;
    int16_t r = file.readAll(foot ? trail::makeTag("FMAP") : trail::makeTag("SMAP"), id, bytes);
    if (r != trail::kResOk) {
        std::fprintf(stderr, "datatool tavikres: %s %u cannot be read (error %d)\n", tagName.c_str(), id, r);
        return 1;
    }
    trail::RouteMap map(std::move(bytes), foot ? trail::RouteMap::kFootWords : trail::RouteMap::kShipWords);
    for (int i = 0; i < map.count(); ++i) {
        std::printf("%d", i);
        for (int w = 0; w < map.wordsPerRecord(); ++w) std::printf(" %u", map.word(i, w));
        std::printf("\n");
    }
    return 0;
}

int world(ResourceFile& file, uint16_t id) {
    std::vector<uint8_t> bytes;
    int16_t r = file.readAll(trail::makeTag("WRLD"), id, bytes);
    if (r != trail::kResOk) {
        std::fprintf(stderr, "datatool tavikres: WRLD %u cannot be read (error %d)\n", id, r);
        return 1;
    }
    trail::WorldGrid grid(std::move(bytes));
    // Tested before valid(), so that a map cut short is reported as such and not as one without
    // cells.
    if (grid.error() == trail::WorldGrid::Error::kTooShort) {
        std::fprintf(stderr, "datatool tavikres: WRLD %u is shorter than its size says\n", id);
        return 1;
    }
    if (!grid.valid()) {
        std::fprintf(stderr, "datatool tavikres: WRLD %u has no cell\n", id);
        return 1;
    }
    std::printf("%u %u\n", grid.cols(), grid.rows());
    for (int row = 0; row < grid.rows(); ++row) {
        // One output line per map row, its cells separated by single spaces.
        std::string line;
        for (int col = 0; col < grid.cols(); ++col) {
            if (col) line += ' ';
            line += std::to_string(grid.cell(col, row));
        }
        std::printf("%s\n", line.c_str());
    }
    // A map without a checkpoint is a normal result: it prints "none" and the command still
    // succeeds.
    if (auto c = grid.findCheckpoint(0, 32767)) std::printf("checkpoint %d %d\n", c->x, c->y);
    else std::printf("checkpoint none\n");
    return 0;
}

int mine(ResourceFile& file, uint16_t id) {
    std::vector<uint8_t> bytes;
    const int16_t r = file.readAll(trail::makeTag("CMIN"), id, bytes);
    if (r != trail::kResOk) {
        std::fprintf(stderr, "datatool tavikres: CMIN %u cannot be read (error %d)\n", id, r);
        return 1;
    }
    const auto m = trail::claims::Mine::parse(bytes);
    for (const auto& row : m.yields) {
        // The format puts the space before every yield but the first, so no line ends in a space.
        for (size_t c = 0; c < row.size(); ++c) std::printf(c ? " %u" : "%u", row[c]);
        std::printf("\n");
    }
    std::printf("value %u\n", trail::claims::mineValue(m));
    return 0;
}

// A conversation resource read whole; false (with a message) when it is missing.
bool readConversationPart(ResourceFile& file, const char (&tag)[5], uint16_t id, std::vector<uint8_t>& bytes) {
    // The tag parameter is a reference to exactly five chars, four letters and the terminator, so
    // a literal of another length does not compile. The same array serves as text in the message.
    const int16_t r = file.readAll(trail::makeTag(tag), id, bytes);
    if (r == trail::kResOk) return true;
    std::fprintf(stderr, "datatool tavikres: %s %u cannot be read (error %d)\n", tag, id, r);
    return false;
}

int conv(ResourceFile& file, uint16_t id) {
    std::vector<uint8_t> bytes;
    if (!readConversationPart(file, "CONV", id, bytes)) return 1;
    std::string error;
    // Reading and parsing fail separately: a resource that was read but cannot be parsed is
    // reported with the parser's own reason.
    const auto data = trail::parseConv(bytes, &error);
    if (!data) {
        std::fprintf(stderr, "datatool tavikres: CONV %u: %s\n", id, error.c_str());
        return 1;
    }
    // fputs() prints the text as it is, so a percent sign in it is not taken for a format. It adds
    // no newline either.
    std::fputs(trail::describeConv(*data).c_str(), stdout);
    return 0;
}

// Follows the same steps as conv(), with the TREE parser and its description.
int tree(ResourceFile& file, uint16_t id) {
    std::vector<uint8_t> bytes;
    if (!readConversationPart(file, "TREE", id, bytes)) return 1;
    std::string error;
    const auto data = trail::parseTree(bytes, &error);
    if (!data) {
        std::fprintf(stderr, "datatool tavikres: TREE %u cannot be walked: %s\n", id, error.c_str());
        return 1;
    }
    std::fputs(trail::describeTree(*data).c_str(), stdout);
    return 0;
}

// Returns 2 so that callers can print the help and leave in one statement.
int usage() {
    std::fprintf(stderr,
                 "usage: datatool tavikres list FILE\n"
                 "       datatool tavikres strings FILE ID\n"
                 "       datatool tavikres cel FILE ID CEL OUT\n"
                 "       datatool tavikres conv FILE ID\n"
                 "       datatool tavikres tree FILE ID\n"
                 "       datatool tavikres route FILE FMAP|SMAP ID\n"
                 "       datatool tavikres world FILE ID\n"
                 "       datatool tavikres mine FILE ID\n");
    return 2;
}

int run(const std::vector<std::string>& args) {
    // Every subcommand needs at least its name and FILE.
    if (args.size() < 2) return usage();
    const std::string& what = args[0];
    long id = 0, index = 0;
    // Each branch tests name and word count together, so a known name with the wrong number of
    // words falls through to the usage text at the end. Numbers are checked before the library is
    // opened, so a bad ID gives the usage text and exit code 2 even when FILE does not exist.
    if (what == "list" && args.size() == 2) {
        auto file = openLibrary(args[1]);
        return file ? list(*file) : 1;
    }
    if (what == "strings" && args.size() == 3) {
        if (!parseId(args[2], 65535, id)) return usage();
        auto file = openLibrary(args[1]);
        return file ? strings(*file, static_cast<uint16_t>(id)) : 1;
    }
    if ((what == "conv" || what == "tree") && args.size() == 3) {
        if (!parseId(args[2], 65535, id)) return usage();
        auto file = openLibrary(args[1]);
        if (!file) return 1;
        return what == "conv" ? conv(*file, static_cast<uint16_t>(id)) : tree(*file, static_cast<uint16_t>(id));
    }
    if (what == "cel" && args.size() == 5) {
        // Both numbers share the limit 65535; cel() narrows the cel number further.
        if (!parseId(args[2], 65535, id) || !parseId(args[3], 65535, index)) return usage();
        auto file = openLibrary(args[1]);
        return file ? cel(*file, static_cast<uint16_t>(id), index, args[4]) : 1;
    }
    if (what == "route" && args.size() == 4) {
        if ((args[2] != "FMAP" && args[2] != "SMAP") || !parseId(args[3], 65535, id)) return usage();
        auto file = openLibrary(args[1]);
        return file ? route(*file, args[2], static_cast<uint16_t>(id)) : 1;
    }
    if ((what == "world" || what == "mine") && args.size() == 3) {
        if (!parseId(args[2], 65535, id)) return usage();
        auto file = openLibrary(args[1]);
        if (!file) return 1;
        return what == "world" ? world(*file, static_cast<uint16_t>(id)) : mine(*file, static_cast<uint16_t>(id));
    }
    return usage();
}

}  // namespace

DATATOOL_COMMAND(tavikres, "tavikres", "lists the trail game's library, its strings, cels, routes, rapids maps and mines", run);
