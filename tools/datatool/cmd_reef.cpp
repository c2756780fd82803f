// datatool reef image FILE: the pictures of one "IMAGE" resource.
// datatool reef draw FILE I W H X Y MODE OUT: picture I drawn into a W x H
// buffer of 255 at (X, Y); MODE o opaque, t transparent 0, f the same
// flopped; OUT gets the pixels, top row first.
// datatool reef game FILE: a saved game checked as the game loads it: the
// game type, time of day, fish number, score and target, then per live slot
// its kind, screen, position and status (hexadecimal).
#include <cstdio>
#include <fstream>
#include <iterator>

#include "reef/image.h"
#include "reef/savegame.h"
#include "tools/datatool/datatool.h"

namespace {

// The result tells only whether the file could be opened. An empty file gives true with an empty
// vector, so judging the content is left to the parsers. Whatever out held before is replaced.
bool readFile(const std::string& path, std::vector<uint8_t>& out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    out.assign(std::istreambuf_iterator<char>(f), {});
    return true;
}

// std::stoi stops at the first character that is no digit, so used is compared with the whole
// length: "12x" uses 2 of 3 characters and is refused. Text without a number, or a number too big
// for int, makes it throw, which also ends as false. Negative numbers pass; the callers check
// ranges.
bool toInt(const std::string& s, int& v) {
    try {
        size_t used = 0;
        v = std::stoi(s, &used);
        return used == s.size();
    } catch (...) {
        return false;
    }
}

// A null result means the message has already been printed, so callers just return 1.
std::unique_ptr<reef::IMAGE_LIST> readList(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!readFile(path, bytes)) {
        std::fprintf(stderr, "datatool reef: cannot read %s\n", path.c_str());
        return nullptr;
    }
    std::string error;
    auto list = reef::IMAGE_LIST::Read(bytes, &error);
    if (!list) std::fprintf(stderr, "datatool reef: %s: damaged picture list (%s)\n", path.c_str(), error.c_str());
    return list;
}

int image(const std::vector<std::string>& args) {
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: datatool reef image FILE\n");
        return 2;
    }
    auto list = readList(args[1]);
    if (!list) return 1;
    for (int i = 0; i < list->count(); ++i) {
        const reef::IMAGE& m = list->image(i);
        // Height comes before width here; the rectangle follows as left, top, right, bottom.
        std::printf("%d %u %u %u %d %d %d %d %d %d %u\n", i, m.height, m.width, m.linelen, m.offsetPnt.x, m.offsetPnt.y,
                    m.rect.left, m.rect.top, m.rect.right, m.rect.bottom, m.offsetData);
    }
    return 0;
}

int draw(const std::vector<std::string>& args) {
    int v[5];
    // The count includes the word "draw" itself: FILE is args[1], the five numbers are args[2] to
    // args[6], MODE is args[7] and OUT is args[8].
    if (args.size() != 9 || (args[7] != "o" && args[7] != "t" && args[7] != "f")) {
        std::fprintf(stderr, "usage: datatool reef draw FILE I W H X Y o|t|f OUT\n");
        return 2;
    }
    // v ends up as I, W, H, X, Y, so v[3] is X, taken from args[5].
    for (int i = 0; i < 5; ++i)
        if (!toInt(args[static_cast<size_t>(2 + i)], v[i])) {
            std::fprintf(stderr, "datatool reef draw: '%s' is not a number\n", args[static_cast<size_t>(2 + i)].c_str());
            return 2;
        }
    auto list = readList(args[1]);
    if (!list) return 1;
    if (v[0] < 0 || v[0] >= list->count()) {
        std::fprintf(stderr, "datatool reef draw: no picture %d (the list holds %d)\n", v[0], list->count());
        return 1;
    }
    // The buffer must go back through DeleteBuffer, so that is the deleter on every return path. A
    // null buffer is never passed to it.
    std::unique_ptr<reef::OFFSCREENBUFFER, void (*)(reef::OFFSCREENBUFFER*)> buffer(reef::CreateBuffer(v[1], v[2]),
                                                                                   reef::DeleteBuffer);
    if (!buffer) {
        std::fprintf(stderr, "datatool reef draw: a buffer of %d x %d cannot be made\n", v[1], v[2]);
        return 1;
    }
    // Filled and later written row by row through at(), so nothing here depends on how the rows
    // lie in memory.
    for (int y = 0; y < v[2]; ++y) std::fill_n(buffer->at(0, y), v[1], 255);
    const char mode = args[7][0];
    // Mode o passes -1 as the transparent colour, t and f pass 0; only f also asks for the flopped
    // picture.
    reef::ImageToBuff(buffer.get(), list.get(), v[0], 0, 0, 0, 0, v[3], v[4], mode == 'o' ? -1 : 0, mode == 'f');
    std::ofstream out(args[8], std::ios::binary);
    for (int y = 0; y < v[2]; ++y) out.write(reinterpret_cast<const char*>(buffer->at(0, y)), v[1]);
    // A failed open leaves the stream in its failed state and the writes then do nothing, so this
    // one test covers the open too.
    if (!out) {
        std::fprintf(stderr, "datatool reef draw: cannot write %s\n", args[8].c_str());
        return 1;
    }
    return 0;
}

int gameFile(const std::vector<std::string>& args) {
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: datatool reef game FILE\n");
        return 2;
    }
    std::vector<uint8_t> bytes;
    if (!readFile(args[1], bytes)) {
        std::fprintf(stderr, "datatool reef: cannot read %s\n", args[1].c_str());
        return 1;
    }
    std::string reason;
    const auto saved = reef::ReadSavedGame(bytes, &reason);
    if (!saved) {
        std::fprintf(stderr, "datatool reef: %s: not a saved game (%s)\n", args[1].c_str(), reason.c_str());
        return 1;
    }
    const reef::GAME& g = saved->game;
    std::printf("%d %d %d %d %d\n", g.gamType, g.daynight, g.curFish, g.score, g.nextscore);
    for (int i = 0; i < reef::kNumSlots; ++i) {
        const reef::FISH_DATA& f = saved->fish[static_cast<size_t>(i)];
        // Skipped slots keep their numbers: with only slots 0 and 3 live, the lines start with 0
        // and 3.
        if (!reef::LiveRecord(f)) continue;
        std::printf("%d %u %u %d %d %x\n", i, f.kind, f.screen, f.where.x, f.where.y, f.status);
    }
    return 0;
}

// Each subcommand gets args with its own name still in front. The exit code is 2 for wrong usage,
// 1 for a failure on the data or files, 0 for success.
int run(const std::vector<std::string>& args) {
    if (!args.empty() && args[0] == "image") return image(args);
    if (!args.empty() && args[0] == "draw") return draw(args);
    if (!args.empty() && args[0] == "game") return gameFile(args);
    std::fprintf(stderr,
                 "usage: datatool reef image FILE | reef draw FILE I W H X Y o|t|f OUT | reef game FILE\n");
    return 2;
}

}  // namespace

DATATOOL_COMMAND(
    reef, "reef",
    "the reef game's picture lists and saved games: image FILE, draw FILE I W H X Y MODE OUT, game FILE",
    run);
