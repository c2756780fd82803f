/*
 * Builds sprite sets and picture files in memory and returns their bytes; nothing here touches the
 * disk. MakeSprite turns a bitmap into the record that WriteSpriteSet puts behind a 10-byte
 * header, with the sprites either plain or as one LZHUF block. WritePictureFile makes each picture
 * a record of its own, compressed separately and reached through a table of offsets at the front.
 */
#include "tools/story/writers.h"

#include <stdexcept>

#include "codecs/byteorder.h"
#include "story/engine/lzhuf.h"

namespace storytools {

std::vector<uint8_t> WriteSpriteSet(const std::string& kind, const std::vector<story::SpriteRecord>& sprites,
                                    uint16_t word1, uint16_t word2) {
    std::vector<uint8_t> body;
    for (const auto& s : sprites) {
        uint8_t h[story::kSpriteHeaderBytes];
        story::SpriteHeader::of(s).write(h);
        body.insert(body.end(), h, h + sizeof h);
        body.insert(body.end(), s.block.begin(), s.block.end());
    }
    std::vector<uint8_t> out(10);
    // The first four characters are copied unchecked, so kind must have at least four.
    std::copy(kind.begin(), kind.begin() + 4, out.begin());
    codecs::putLe16(&out[4], static_cast<uint16_t>(sprites.size()));
    codecs::putLe16(&out[6], word1);
    codecs::putLe16(&out[8], word2);
    // Every kind but UNCS is compressed; the header stays readable either way.
    if (kind == "UNCS") {
        out.insert(out.end(), body.begin(), body.end());
    } else {
        const auto block = story::LzhufEncodeLong(body.data(), body.size());
        out.insert(out.end(), block.begin(), block.end());
    }
    return out;
}

story::SpriteRecord MakeSprite(int width, int height, const std::vector<uint8_t>& pixels, uint8_t tint1, uint8_t tint2) {
    story::SpriteRecord r;
    // Rows are padded to an even width: 3 x 2 needs 4 x 2 = 8 bytes. The size is tested first, so
    // the encoder is not run on a bitmap that is too short.
    if (pixels.size() < static_cast<size_t>((width + 1) & ~1) * static_cast<size_t>(height) ||
        !story::EncodeSprite(r, width, height, pixels.data()))
        throw std::runtime_error("sprite of " + std::to_string(width) + " x " + std::to_string(height) + " cannot be made");
    r.tint1 = tint1;
    r.tint2 = tint2;
    return r;
}

std::vector<uint8_t> WritePictureFile(const std::string& kind, const std::vector<PictureIn>& pictures) {
    // The offset table is reserved at full size first, so that data can be appended while its
    // entries are filled in.
    std::vector<uint8_t> out(4 + 4 * pictures.size());
    std::copy(kind.begin(), kind.begin() + 4, out.begin());
    for (size_t i = 0; i < pictures.size(); ++i) {
        const PictureIn& p = pictures[i];
        std::vector<uint8_t> rec(story::kPictureHeader);
        codecs::putLe16(&rec[0], p.width);
        codecs::putLe16(&rec[2], p.height);
        // A short palette leaves the remaining entries at 0, and bytes past 768 are ignored.
        for (size_t k = 0; k < 768 && k < p.palette.size(); ++k) rec[4 + k] = p.palette[k];
        std::vector<uint8_t> data;
        if (p.width <= 64) {
            data = p.pixels;
        } else {
            // Row by row, so that no run crosses a row.
            for (size_t y = 0; y < p.height; ++y) {
                // The pixels must hold width x height bytes, as each row is taken straight from
                // its place in them.
                const auto row = story::PackPixels(p.pixels.data() + y * p.width, p.width);
                data.insert(data.end(), row.begin(), row.end());
            }
        }
        // The length is kept in 16 bits, so the stored or packed data has to stay below 65,536
        // bytes.
        codecs::putLe16(&rec[1540], static_cast<uint16_t>(data.size()));
        rec.insert(rec.end(), data.begin(), data.end());
        // Taken before the record is appended, so it is the record's start counted from the start
        // of the file: with two pictures the first lies at 4 + 2 x 4 = 12.
        codecs::putLe32(&out[4 + 4 * i], static_cast<uint32_t>(out.size()));
        if (kind == "LZPX") {
            const auto block = story::LzhufEncodeLong(rec.data(), rec.size());
            out.insert(out.end(), block.begin(), block.end());
        } else {
            uint8_t len[4];
            codecs::putLe32(len, static_cast<uint32_t>(rec.size()));
            out.insert(out.end(), len, len + 4);
            out.insert(out.end(), rec.begin(), rec.end());
        }
    }
    return out;
}

}  // namespace storytools
