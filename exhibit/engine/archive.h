// The resource archive: vestro.RES with the resources one after another and
// vestro.NDX, 16-byte records sorted by id; compressed resources are chunks
// of at most 32 KB packed with the bit-stream scheme of LzUnpack.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "exhibit/engine/bytefile.h"

namespace exhibit {

struct ArchiveRecord {
    uint16_t id = 0xFFFF;
    uint8_t unused = 0;
    uint8_t flags = 0;  // bit 7: compressed
    uint32_t offset = 0;
    uint32_t unused2 = 0;
    uint32_t size = 0;
    static constexpr size_t kSize = 16;
    bool packed() const { return flags & 0x80; }
};

constexpr uint32_t kChunkSize = 32768;
constexpr int kNotFound = 8;

// How the archive's files are opened (the game: through DOS; the tools: host
// paths). Returns null when the file does not open.
using FileOpener = std::function<std::unique_ptr<ByteFile>(const std::string& name)>;
void SetFileOpener(FileOpener opener);
std::unique_ptr<ByteFile> OpenDataFile(const std::string& name);

// The name with its extension replaced (or appended when the last `.` lies
// before a `:` or `\`, or there is none).
std::string ReplaceExtension(const std::string& name, const std::string& extension);

void OpenArchive(const std::string& name);
void CloseArchive();
bool ArchiveOpen();
int FindResource(uint16_t id);
const ArchiveRecord& CachedRecord(int slot);
uint32_t ResourceSize(uint16_t id);
// Reads `length` bytes of the resource; `destination` must hold `length` bytes.
void LoadResource(uint16_t id, uint8_t* destination, uint32_t skip, uint32_t length);
void LoadWholeResource(uint16_t id, uint8_t* destination);
// Counts index searches (for the cache tests).
uint32_t IndexSearches();

// Decompresses one chunk from the file's current position. Every write is
// bounded by `unpackedSize` and every back-reference by the output so far; a
// damaged stream ends the program with a message.
void LzUnpack(ByteFile& file, uint8_t* destination, uint32_t packedSize, uint32_t unpackedSize);

enum class LzStatus { Ok, InputEnded, BadDistance, BadLength };
// The decoder on a buffer: fills exactly `outSize` bytes or reports why not.
LzStatus LzDecode(const uint8_t* in, size_t inSize, uint8_t* out, uint32_t outSize);

}  // namespace exhibit
