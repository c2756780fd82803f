// The story maker's data.
//   lzhuf e IN OUT   IN (at most 65,535 bytes) to one LZHUF block
//   lzhuf d IN OUT   one block back to its bytes
//   act FILE         a line per sprite: number, width, height, leftmost and
//                    rightmost column, first and last row, the two tint
//                    bytes, code and pixel stream lengths (UNCS: and the
//                    sprite's header offset)
//   act FILE N OUT   sprite N drawn at (0, 0) on a canvas of its size filled
//                    with 255, then drawn mirrored on a fresh one
//   pic FILE N OUT   picture N: width, height (16-bit little-endian), the
//                    first palette as stored, the unpacked pixels
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "story/engine/lzhuf.h"
#include "story/engine/sprites.h"
#include "tools/datatool/datatool.h"

namespace {

using datatool::readAll;
using datatool::writeAll;

int fail(const char* command, std::string message) {
    while (!message.empty() && message.back() == '\n') message.pop_back();
    std::fprintf(stderr, "datatool %s: %s\n", command, message.c_str());
    return 1;
}

int lzhuf(const std::vector<std::string>& args) {
    if (args.size() != 3 || (args[0] != "e" && args[0] != "d"))
        return fail("lzhuf", "usage: datatool lzhuf e|d IN OUT");
    std::vector<uint8_t> in;
    if (!readAll(args[1], in)) return fail("lzhuf", "cannot read " + args[1]);
    std::vector<uint8_t> out;
    if (args[0] == "e") {
        if (in.size() > story::kLzhufMaxBlock) return fail("lzhuf", args[1] + " is larger than 65,535 bytes");
        out = story::LzhufEncode(in.data(), in.size());
    } else {
        // A block holds at most its 32-bit count; no more than the input could give.
        out.resize(in.size() < 4 ? 0 : std::min<size_t>(static_cast<size_t>(in[0] | in[1] << 8 | in[2] << 16) | size_t{in[3]} << 24, in.size() * 64 * 8));
        story::MemorySource src(in.data(), in.size());
        const long n = story::LzhufDecode(src, out.data(), out.size());
        if (n < 0) return fail("lzhuf", args[1] + " is not a whole LZHUF block");
        out.resize(static_cast<size_t>(n));
    }
    if (!writeAll(args[2], out)) return fail("lzhuf", "cannot write " + args[2]);
    return 0;
}

bool number(const std::string& s, long& out) {
    char* end = nullptr;
    out = std::strtol(s.c_str(), &end, 10);
    return !s.empty() && *end == 0 && out >= 0;
}

int act(const std::vector<std::string>& args) {
    if (args.size() != 1 && args.size() != 3) return fail("act", "usage: datatool act FILE [N OUT]");
    std::vector<uint8_t> file;
    if (!readAll(args[0], file)) return fail("act", "cannot read " + args[0]);
    const story::SpriteSetFile set = story::ReadSpriteSet(file, args[0]);
    if (!set.error.empty()) return fail("act", set.error);
    if (args.size() == 1) {
        for (size_t i = 0; i < set.sprites.size(); ++i) {
            const story::SpriteRecord& r = set.sprites[i];
            std::printf("%zu %u %u %u %u %u %u %u %u %u %u", i, r.width, r.height, r.left, r.right, r.top, r.bottom,
                        r.tint1, r.tint2, r.codeLength, r.pixelLength);
            if (!set.offsets.empty()) std::printf(" %u", set.offsets[i]);
            std::printf("\n");
        }
        return 0;
    }
    long n = 0;
    if (!number(args[1], n) || static_cast<size_t>(n) >= set.sprites.size())
        return fail("act", args[0] + " has no sprite " + args[1]);
    const story::SpriteRecord& r = set.sprites[static_cast<size_t>(n)];
    const size_t size = size_t{r.width} * r.height;
    std::vector<uint8_t> out(size * 2, 255);
    const story::ClipRect clip{0, 0, r.width, r.height > 0 ? r.height - 1 : 0};
    story::DrawSprite(r, story::Canvas{out.data(), r.width, r.height}, clip, 0, 0, false);
    story::DrawSprite(r, story::Canvas{out.data() + size, r.width, r.height}, clip, 0, 0, true);
    if (!writeAll(args[2], out)) return fail("act", "cannot write " + args[2]);
    return 0;
}

int pic(const std::vector<std::string>& args) {
    if (args.size() != 3) return fail("pic", "usage: datatool pic FILE N OUT");
    std::vector<uint8_t> file;
    if (!readAll(args[0], file)) return fail("pic", "cannot read " + args[0]);
    long n = 0;
    if (!number(args[1], n) || n > 0xFFFF) return fail("pic", "not a picture number: " + args[1]);
    const story::Picture p = story::ReadPicture(file, static_cast<int>(n), args[0]);
    if (!p.error.empty()) return fail("pic", p.error);
    std::vector<uint8_t> out(4 + p.palette.size() + p.pixels.size());
    out[0] = static_cast<uint8_t>(p.width);
    out[1] = static_cast<uint8_t>(p.width >> 8);
    out[2] = static_cast<uint8_t>(p.height);
    out[3] = static_cast<uint8_t>(p.height >> 8);
    std::copy(p.palette.begin(), p.palette.end(), out.begin() + 4);
    std::copy(p.pixels.begin(), p.pixels.end(), out.begin() + 4 + static_cast<long>(p.palette.size()));
    if (!writeAll(args[2], out)) return fail("pic", "cannot write " + args[2]);
    return 0;
}

}  // namespace

DATATOOL_COMMAND(act, "act", "the story maker's sprite sets: FILE [N OUT]", act);
DATATOOL_COMMAND(pic, "pic", "the story maker's pictures: FILE N OUT", pic);
DATATOOL_COMMAND(lzhuf, "lzhuf", "the story maker's LZHUF blocks: e|d IN OUT", lzhuf);
