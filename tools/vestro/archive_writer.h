// Builds the exhibit game's archive: the data file (.RES) and its index
// (.NDX), resources stored plain or packed in 32 KB chunks.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vestro {

class ArchiveWriter {
public:
    void add(uint16_t id, std::vector<uint8_t> bytes, bool packed);
    // The two files as bytes.
    void build(std::vector<uint8_t>& index, std::vector<uint8_t>& data) const;
    // Writes NAME.NDX and NAME.RES (NAME a host path without extension).
    bool write(const std::string& name, std::string& error) const;

    static std::vector<uint8_t> packChunks(const std::vector<uint8_t>& bytes);

private:
    struct Entry {
        std::vector<uint8_t> bytes;
        bool packed = false;
    };
    std::map<uint16_t, Entry> entries_;
};

bool WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);

}  // namespace vestro
