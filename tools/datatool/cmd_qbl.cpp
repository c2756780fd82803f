// datatool qbl: looks into the maths game's libraries ("data.qbl", "sound.qbl").
//   list FILE                 one line per directory entry: tag, id, size
//   cbmp FILE ID PIC OUT      picture PIC of 'CBMP' ID, width x height bytes, top row first
//   rles FILE ID CEL OUT      cel CEL of 'RLES' ID decoded plainly, the same layout
//   game OUT LEVEL NAME [GRADE]
//                             a saved game of a new player NAME standing at the
//                             start of LEVEL (1..8), every earlier level done,
//                             at GRADE in hundredths (100..690 in tens, 300 if
//                             not given)
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "math/celset.h"
#include "math/gamerecord.h"
#include "math/image.h"
#include "math/levelmap.h"
#include "math/qbllib.h"
#include "math/scenes.h"
#include "tools/datatool/datatool.h"

namespace {

using namespace frimble;

// Reads a library of the maths game to list its directory or extract one picture or cel as raw
// bytes, and can also build a saved game for a chosen level. run checks the arguments before it
// opens or writes anything. For the library actions, open supplies the library and readResource
// fetches the resource's bytes, which cbmp or rles then decodes. Extracted pixels and saved games
// alike reach the disk through writeRows.
bool parseNumber(const std::string& s, long lo, long hi, long& out) {
    char* end = nullptr;
    out = std::strtol(s.c_str(), &end, 10);
    return !s.empty() && *end == 0 && out >= lo && out <= hi;
}

// The library is built on a reference to *files, so files must outlive it. Members are destroyed
// in reverse order, which makes lib go first; keep them in this order. Moving an Opened leaves
// both objects at their addresses, so the reference stays good.
struct Opened {
    std::unique_ptr<QuobFiles> files;
    std::unique_ptr<CQUOBLib> lib;
};

// Splits the path into a folder for the file layer and a name for the library; a bare data.qbl is
// looked up in the current folder. When the library cannot be opened the message is printed here
// and lib comes back null, which callers must test.
Opened open(const std::string& path) {
    std::filesystem::path p(path);
    Opened o;
    o.files = hostFiles(p.has_parent_path() ? p.parent_path().string() : ".");
    o.lib = std::make_unique<CQUOBLib>(2, p.filename().string(), "", *o.files);
    if (o.lib->Status() != kQuobOk) {
        std::fprintf(stderr, "datatool qbl: %s is missing or its directory cannot be read\n", path.c_str());
        o.lib.reset();
    }
    return o;
}

// Reads one resource whole. A negative size means the tag and id are not in the library. The read
// is made into a zeroed buffer with kDataSlack spare bytes, and out is then cut back to the true
// size, so callers see only the resource's own bytes.
bool readResource(CQUOBLib& lib, QuobTag tag, int16_t id, std::vector<uint8_t>& out) {
    const int32_t size = lib.GetSize(tag, id);
    if (size < 0) {
        std::fprintf(stderr, "datatool qbl: there is no '%s' %d\n", tagLetters(tag).c_str(), id);
        return false;
    }
    out.assign(static_cast<size_t>(size) + kDataSlack, 0);
    if (lib.Read(tag, id, out.data(), static_cast<uint32_t>(size)) != kQuobOk) {
        std::fprintf(stderr, "datatool qbl: '%s' %d cannot be read\n", tagLetters(tag).c_str(), id);
        return false;
    }
    out.resize(static_cast<size_t>(size));
    return true;
}

bool writeRows(const std::string& out, const std::vector<uint8_t>& rows) {
    std::FILE* f = std::fopen(out.c_str(), "wb");
    bool ok = f && std::fwrite(rows.data(), 1, rows.size(), f) == rows.size();
    // The close comes first in the test so that it runs even after a failed write. Its result
    // counts because buffered bytes may reach the disk only then.
    if (f) ok = std::fclose(f) == 0 && ok;
    if (!ok) std::fprintf(stderr, "datatool qbl: cannot write %s\n", out.c_str());
    return ok;
}

int list(CQUOBLib& lib) {
    const auto& res = lib.resources();
    for (size_t i = 0; i < res.size(); ++i) {
        const int t = lib.typeOfResource(static_cast<int>(i));
        // A resource that belongs to no type is still listed, with question marks for its tag.
        const std::string tag = t < 0 ? "????" : tagLetters(lib.types()[t].tag);
        std::printf("%s %d %u\n", tag.c_str(), res[i].id, res[i].size);
    }
    return 0;
}

int cbmp(CQUOBLib& lib, int16_t id, long index, const std::string& out) {
    std::vector<uint8_t> bytes;
    if (!readResource(lib, makeTag("CBMP"), id, bytes)) return 1;
    const size_t size = bytes.size();
    // readResource cut the slack off, so it is put back as zeros here, while LoadPictures is told
    // the size without it.
    bytes.resize(size + kDataSlack, 0);
    std::vector<Picture> pictures;
    std::string error;
    if (!LoadPictures(bytes.data(), size, pictures, error)) {
        std::fprintf(stderr, "datatool qbl: 'CBMP' %d: %s\n", id, error.c_str());
        return 1;
    }
    // Only the upper end needs a test, since run has already refused a negative index.
    if (index >= static_cast<long>(pictures.size())) {
        std::fprintf(stderr, "datatool qbl: 'CBMP' %d has no picture %ld\n", id, index);
        return 1;
    }
    const Picture& p = pictures[index];
    std::vector<uint8_t> rows;
    for (int y = 0; y < p.height; ++y) {
        // Rows are stored bottom first, so they are taken in reverse: with height 3, y 0 reads
        // stored row 2 and y 2 reads row 0. Rows lie stride bytes apart, but only width bytes of
        // each are copied.
        const uint8_t* row = p.pixels.data() + static_cast<size_t>(p.height - 1 - y) * p.stride;
        rows.insert(rows.end(), row, row + p.width);
    }
    return writeRows(out, rows) ? 0 : 1;
}

int rles(CQUOBLib& lib, int16_t id, long index, const std::string& out) {
    std::vector<uint8_t> bytes;
    if (!readResource(lib, makeTag("RLES"), id, bytes)) return 1;
    CRLE rle(id, 0, std::move(bytes));
    if (!rle.ok()) {
        std::fprintf(stderr, "datatool qbl: %s\n", rle.error().c_str());
        return 1;
    }
    if (!rle.SetCel(static_cast<int>(index))) {
        std::fprintf(stderr, "datatool qbl: 'RLES' %d has no cel %ld\n", id, index);
        return 1;
    }
    // The size is read after SetCel, so that it is the chosen cel's. The buffer starts at 0, which
    // is what a pixel keeps if the decoder does not write it.
    std::vector<uint8_t> rows(static_cast<size_t>(rle.width()) * rle.height(), 0);
    rle.DecodeTo(rows.data(), rle.width(), -1, -1, -1);
    return writeRows(out, rows) ? 0 : 1;
}

// Builds the record from a reset one; the fields are filled in after Reset so that it cannot
// overwrite them. Level and highest level are set alike.
int game(const std::string& out, long level, const std::string& name, long grade) {
    SetSavedGameProduct("Frimble Trouble Math");
    CFrimGame g;
    g.Reset(static_cast<int16_t>(grade));
    // copy adds no terminating zero; stopping one short leaves the array's last byte as Reset left
    // it.
    name.copy(g.name.data(), g.name.size() - 1);
    g.sceneType = kSceneLevel;
    g.sceneId = MapForLevel(static_cast<int>(level));
    g.level = g.highestLevel = static_cast<int16_t>(level);
    g.gameStarted = 1;
    const SavedGameImage image = SaveImage(g, 0);
    // The game is written beside OUT and renamed only once complete, so a failed write does not
    // leave a partial file under the real name.
    const std::string temp = out + ".tmp";
    if (!writeRows(temp, std::vector<uint8_t>(image.begin(), image.end()))) return 1;
    std::error_code ec;
    std::filesystem::rename(temp, out, ec);
    if (ec) std::fprintf(stderr, "datatool qbl: cannot write %s\n", out.c_str());
    return ec ? 1 : 0;
}

int usage() {
    std::fprintf(stderr,
                 "usage: datatool qbl list FILE\n"
                 "       datatool qbl cbmp FILE ID PIC OUT\n"
                 "       datatool qbl rles FILE ID CEL OUT\n"
                 "       datatool qbl game OUT LEVEL NAME [GRADE]\n");
    return 1;
}

int run(const std::vector<std::string>& args) {
    if (args.size() < 2) return usage();
    const std::string& what = args[0];
    if (what == "list" && args.size() == 2) {
        Opened o = open(args[1]);
        return o.lib ? list(*o.lib) : 1;
    }
    if ((what == "cbmp" || what == "rles") && args.size() == 5) {
        long id = 0, index = 0;
        // parseNumber wants the whole text to be a number within the limits, so 12x and 40000 are
        // both refused. These limits also let the id fit int16_t below without loss.
        if (!parseNumber(args[2], -32768, 32767, id) || !parseNumber(args[3], 0, 32767, index)) {
            std::fprintf(stderr, "datatool qbl: bad id or index\n");
            return usage();
        }
        Opened o = open(args[1]);
        if (!o.lib) return 1;
        const auto i16 = static_cast<int16_t>(id);
        return what == "cbmp" ? cbmp(*o.lib, i16, index, args[4]) : rles(*o.lib, i16, index, args[4]);
    }
    if (what == "game" && (args.size() == 4 || args.size() == 5)) {
        // This grade, 3.00 in hundredths, stands when no fifth argument is given.
        long level = 0, grade = 300;
        if (!parseNumber(args[2], 1, 8, level) || args[3].size() > 20 ||
            (args.size() == 5 && (!parseNumber(args[4], 100, 690, grade) || grade % 10 != 0))) {
            std::fprintf(stderr,
                         "datatool qbl: the level is 1..8, the name at most 20 characters and the grade 100..690 "
                         "in tens\n");
            return usage();
        }
        return game(args[1], level, args[3], grade);
    }
    return usage();
}

}  // namespace

DATATOOL_COMMAND(qbl, "qbl", "lists the maths game's libraries and decodes their pictures and cels", run);
