// The block-codec encoder: the inverse of codecs/blockcodec.cpp for the
// modes it uses (solid blocks with repeats, references, packed values over the
// global palette or a type-1 local palette, and reuse of the last local one).
#include <algorithm>
#include <map>
#include <string>

#include "codecs/blockcodec.h"
#include "codecs/byteorder.h"
#include "tools/tavikres/tavikres.h"

namespace tavikres {

namespace {

class BitWriter {
public:
    void put(uint32_t value, int n) {
        for (int i = n - 1; i >= 0; --i) {
            if (bits_ % 8 == 0) bytes_.push_back(0);
            if ((value >> i) & 1) bytes_.back() |= static_cast<uint8_t>(0x80 >> (bits_ % 8));
            ++bits_;
        }
    }
    uint64_t position() const { return bits_; }
    const Bytes& bytes() const { return bytes_; }

private:
    Bytes bytes_;
    uint64_t bits_ = 0;
};

int bitWidth(int limit) {
    int p = 1;
    while ((1 << p) - 1 < limit) ++p;
    return p;
}

// Values at most `limit`, with p wide enough that the all-ones code is the
// limit itself: the escape code then never needs a chunk.
void putEscape(BitWriter& out, int value, int p) { out.put(static_cast<uint32_t>(value), p); }

struct Block {
    std::array<uint8_t, 64> v;
    bool operator<(const Block& o) const { return v < o.v; }
};

struct Coded {
    uint64_t position;              // start of the block's code
    std::vector<uint8_t> localSet;  // the local palette it made (empty: none)
};

}  // namespace

Bytes encodeBlockImage(const Pixels& pic) {
    const int tilesX = (pic.width + 7) / 8;
    const int tilesY = (pic.height + 7) / 8;
    std::vector<Block> blocks;
    bool padded = false;
    for (int tx = 0; tx < tilesX; ++tx) {
        for (int ty = 0; ty < tilesY; ++ty) {
            Block b{};
            for (int y = 0; y < 8; ++y) {
                for (int x = 0; x < 8; ++x) {
                    int px = tx * 8 + x, py = ty * 8 + y;
                    if (px < pic.width && py < pic.height) {
                        b.v[y * 8 + x] = pic.at(px, py);
                    } else {
                        b.v[y * 8 + x] = 0;
                        padded = true;
                    }
                }
            }
            blocks.push_back(b);
        }
    }
    std::vector<bool> used(256, false);
    for (uint8_t v : pic.data) used[v] = true;
    if (padded) used[0] = true;
    std::vector<uint8_t> palette;
    std::array<int, 256> code{};
    for (int v = 0; v < 256; ++v) {
        if (used[v]) {
            code[v] = static_cast<int>(palette.size());
            palette.push_back(static_cast<uint8_t>(v));
        }
    }
    if (palette.empty()) palette.push_back(0);
    const int G = static_cast<int>(palette.size());
    const int pGlobal = bitWidth(G - 1);
    // A local palette's values are prefix-coded with the global limit G - 1;
    // from 128 on with p = 8 the two games' decoders read that code apart, so
    // larger global palettes go without new local ones.

    BitWriter out;
    std::map<Block, Coded> seen;
    std::vector<uint8_t> lastLocal;  // the decoder's current local palette (global codes)
    bool haveLocal = false;
    for (size_t i = 0; i < blocks.size();) {
        const Block& b = blocks[i];
        const bool solid = std::all_of(b.v.begin(), b.v.end(), [&](uint8_t x) { return x == b.v[0]; });
        if (solid) {
            size_t run = 1;
            while (i + run < blocks.size() && run <= 65535 && blocks[i + run].v == b.v) ++run;
            out.put(3, 2);
            out.put(b.v[0], 8);
            if (run > 1) {
                out.put(1, 1);
                out.put(static_cast<uint32_t>(run - 1), 16);
            } else {
                out.put(0, 1);
            }
            i += run;
            continue;
        }
        auto it = seen.find(b);
        if (it != seen.end()) {
            out.put(2, 2);
            out.put(static_cast<uint32_t>(it->second.position), 24);
            if (!it->second.localSet.empty()) {
                lastLocal = it->second.localSet;
                haveLocal = true;
            }
            ++i;
            continue;
        }
        const uint64_t start = out.position();
        std::vector<uint8_t> set;
        for (uint8_t v : b.v) set.push_back(static_cast<uint8_t>(code[v]));
        std::sort(set.begin(), set.end());
        set.erase(std::unique(set.begin(), set.end()), set.end());
        const int n = static_cast<int>(set.size());
        const int pLocal = bitWidth(n - 1);
        const uint64_t costGlobal = 64ull * pGlobal;
        const uint64_t costNew = 12 + static_cast<uint64_t>(n) * pGlobal + 64ull * pLocal;
        const uint64_t costReuse = 64ull * pLocal;
        out.put(0, 2);  // mode 0: packed values
        std::vector<uint8_t> newLocal;
        if (haveLocal && set == lastLocal && costReuse < costGlobal) {
            out.put(3, 2);
        } else if (n <= 63 && G <= 128 && costNew < costGlobal) {
            out.put(1, 2);
            out.put(static_cast<uint32_t>(n), 6);
            out.put(static_cast<uint32_t>(pGlobal - 1), 3);
            out.put(0, 3);
            uint8_t c = 0;
            for (uint8_t s : set) {
                putEscape(out, static_cast<uint8_t>(s - c), pGlobal);
                c = s;
            }
            lastLocal = set;
            haveLocal = true;
            newLocal = set;
        } else {
            out.put(0, 2);
            out.put(static_cast<uint32_t>(pGlobal - 1), 3);
            out.put(0, 3);
            for (uint8_t v : b.v) putEscape(out, code[v], pGlobal);
            if (start < (1u << 24)) seen[b] = {start, {}};
            ++i;
            continue;
        }
        out.put(static_cast<uint32_t>(pLocal - 1), 3);
        out.put(0, 3);
        for (uint8_t v : b.v) {
            int local = static_cast<int>(std::lower_bound(lastLocal.begin(), lastLocal.end(), code[v]) - lastLocal.begin());
            putEscape(out, local, pLocal);
        }
        // A block that reuses the last local palette depends on the decoder's
        // state, so only blocks that carry their own palette are referenced.
        if (!newLocal.empty() && start < (1u << 24)) seen[b] = {start, newLocal};
        ++i;
    }

    Bytes image(codecs::kBlockImageHeader, 0);
    codecs::putLe16(image.data(), static_cast<uint16_t>(codecs::kBlockImageHeader));
    image[3] = 1;
    codecs::putLe16(image.data() + 4, static_cast<uint16_t>(pic.width));
    codecs::putLe16(image.data() + 6, static_cast<uint16_t>(pic.height));
    codecs::putLe32(image.data() + 8, static_cast<uint32_t>(blocks.size() * 64));
    image.push_back(static_cast<uint8_t>(G - 1));
    image.insert(image.end(), palette.begin(), palette.end());
    image.insert(image.end(), out.bytes().begin(), out.bytes().end());
    return image;
}

Bytes makeCbmp(const std::vector<Pixels>& cels) {
    Bytes out(2 + 12 * cels.size(), 0);
    codecs::putLe16(out.data(), static_cast<uint16_t>(cels.size()));
    for (size_t i = 0; i < cels.size(); ++i) {
        while (out.size() % 4) out.push_back(0);
        uint8_t* e = out.data() + 2 + 12 * i;
        codecs::putLe16(e, static_cast<uint16_t>(cels[i].width));
        codecs::putLe16(e + 2, static_cast<uint16_t>(cels[i].height));
        codecs::putLe32(e + 4, static_cast<uint32_t>(out.size()));
        Bytes image = encodeBlockImage(cels[i]);
        out.insert(out.end(), image.begin(), image.end());
    }
    return out;
}

}  // namespace tavikres
