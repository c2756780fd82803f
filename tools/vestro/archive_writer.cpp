/*
 * Builds an archive as two files: payloads joined end to end, and an index of 16-byte records that
 * point into them. Entries collect in memory through add, build produces both buffers, and write
 * saves them under one base name.
 */
#include "tools/vestro/archive_writer.h"

#include <cstdio>

#include "exhibit/engine/archive.h"
#include "exhibit/engine/bytefile.h"
#include "tools/vestro/lzpack.h"

namespace vestro {

void ArchiveWriter::add(uint16_t id, std::vector<uint8_t> bytes, bool packed) {
    // An empty payload is stored unpacked, because packChunks would produce no chunk for it.
    bool pack = packed && !bytes.empty();
    entries_[id] = Entry{std::move(bytes), pack};
}

// Each chunk is compressed separately behind an 8-byte head giving its unpacked and then its
// packed size. The last chunk holds whatever remains.
std::vector<uint8_t> ArchiveWriter::packChunks(const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> out;
    for (size_t at = 0; at < bytes.size(); at += exhibit::kChunkSize) {
        size_t n = std::min<size_t>(exhibit::kChunkSize, bytes.size() - at);
        std::vector<uint8_t> packed = LzPack(bytes.data() + at, n);
        uint8_t head[8];
        exhibit::WriteU32(head, static_cast<uint32_t>(n));
        exhibit::WriteU32(head + 4, static_cast<uint32_t>(packed.size()));
        out.insert(out.end(), head, head + 8);
        out.insert(out.end(), packed.begin(), packed.end());
    }
    return out;
}

void ArchiveWriter::build(std::vector<uint8_t>& index, std::vector<uint8_t>& data) const {
    index.clear();
    data.clear();
    for (const auto& [id, e] : entries_) {
        uint8_t rec[16] = {};
        exhibit::WriteU16(rec, id);
        rec[3] = e.packed ? 0x80 : 0x00;
        // The offset is the data size before this payload is appended, so the record must be made
        // first.
        exhibit::WriteU32(rec + 4, static_cast<uint32_t>(data.size()));
        // This is the unpacked length even for a packed entry, whose stored length differs.
        exhibit::WriteU32(rec + 12, static_cast<uint32_t>(e.bytes.size()));
        index.insert(index.end(), rec, rec + 16);
        if (e.packed) {
            std::vector<uint8_t> chunks = packChunks(e.bytes);
            data.insert(data.end(), chunks.begin(), chunks.end());
        } else {
            data.insert(data.end(), e.bytes.begin(), e.bytes.end());
        }
    }
}

bool WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
    std::string temp = path + ".tmp";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) {
        error = "cannot create " + temp;
        return false;
    }
    // An empty file counts as written without calling fwrite.
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        // On failure the temporary file is removed and the target is not replaced.
        std::remove(temp.c_str());
        error = "cannot write " + path;
        return false;
    }
    return true;
}

bool ArchiveWriter::write(const std::string& name, std::string& error) const {
    std::vector<uint8_t> index, data;
    build(index, data);
    // The data file goes first, and if it fails the index is not touched.
    return WriteFileAtomically(name + ".RES", data, error) && WriteFileAtomically(name + ".NDX", index, error);
}

}  // namespace vestro
