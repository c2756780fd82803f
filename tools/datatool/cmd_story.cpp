// datatool lzhuf: the story maker's LZHUF blocks.
//   lzhuf e IN OUT   IN (at most 65,535 bytes) to one block
//   lzhuf d IN OUT   one block back to its bytes
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "story/engine/lzhuf.h"
#include "tools/datatool/datatool.h"

namespace {

bool readAll(const std::string& path, std::vector<uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool writeAll(const std::string& path, const std::vector<uint8_t>& data) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    return static_cast<bool>(out);
}

int fail(const char* command, const std::string& message) {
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

}  // namespace

DATATOOL_COMMAND(lzhuf, "lzhuf", "the story maker's LZHUF blocks: e|d IN OUT", lzhuf);
