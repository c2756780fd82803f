// The maths game's packed resource libraries ("data.qbl", "sound.qbl"): a
// little-endian directory read once, binary searches by tag and signed id,
// and optional loose files that take precedence over the library.
//
// Every table, offset and size is checked against the file: a directory that
// does not fit, or an entry that lies outside the file, leaves the library
// unusable (status -1) or the resource unread (-2), never a read outside.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace frimble {

// A tag as a number: the four letters in file order, the first the most
// significant ('RSND' is 0x52534E44).
using QuobTag = uint32_t;
constexpr QuobTag makeTag(const char (&t)[5]) {
    return static_cast<QuobTag>(static_cast<uint8_t>(t[0])) << 24 |
           static_cast<QuobTag>(static_cast<uint8_t>(t[1])) << 16 |
           static_cast<QuobTag>(static_cast<uint8_t>(t[2])) << 8 | static_cast<uint8_t>(t[3]);
}
std::string tagLetters(QuobTag tag);

// The files a library reads: through the Windows layer in the game, from a
// host directory in the tools.
class QuobFile {
public:
    virtual ~QuobFile() = default;
    virtual bool seek(uint32_t offset) = 0;
    // Bytes read, which may be fewer than asked at the end.
    virtual size_t read(void* buffer, size_t bytes) = 0;
    virtual uint64_t length() = 0;
};
class QuobFiles {
public:
    virtual ~QuobFiles() = default;
    virtual std::unique_ptr<QuobFile> open(const std::string& name) = 0;
    // Ordinary files whose names start with `prefix` in the directory `dir`
    // (names as the program writes them, with backslashes).
    virtual int countFiles(const std::string& dir) = 0;
};
// Files of the Windows layer (the program's directory).
QuobFiles& layerFiles();
// Files under a host directory, names taken as they stand (tools, tests).
std::unique_ptr<QuobFiles> hostFiles(const std::string& directory);
// One file held in memory under `name` (benchmarks, fuzzing).
std::unique_ptr<QuobFiles> memoryFiles(std::string name, std::vector<uint8_t> bytes);

enum : int16_t {
    kQuobOk = 0,
    kQuobMissing = -1,    // library missing or unreadable
    kQuobReadFailed = -2, // seek or read failure
    kQuobNotFound = -6,   // no such resource
    kQuobNoType = -8,     // no such type
};

class CQUOBLib {
public:
    // mode 1: loose files first; 2: the library only.
    CQUOBLib(int mode, const std::string& fileName, const std::string& looseDir, QuobFiles& files = layerFiles());

    int16_t Status() const { return status_; }
    int16_t Read(QuobTag tag, int16_t id, void* buffer, uint32_t capacity);
    int32_t GetSize(QuobTag tag, int16_t id);
    int32_t Count(QuobTag tag);
    int FindType(QuobTag tag) const;
    int FindResource(QuobTag tag, int16_t id) const;

    struct TypeEntry {
        QuobTag tag;
        uint16_t count;
        uint16_t first;
    };
    struct ResourceEntry {
        int16_t id;
        uint32_t size;
        uint32_t offset;
    };
    // The directory as read, for listing.
    const std::vector<TypeEntry>& types() const { return types_; }
    const std::vector<ResourceEntry>& resources() const { return resources_; }
    // Which type entry a resource entry belongs to (-1: none).
    int typeOfResource(int index) const;
    // The loose file name of a resource: DIR\TAG\ID.TAG (three letters).
    std::string looseName(QuobTag tag, int16_t id) const;

private:
    void readDirectory();

    QuobFiles& files_;
    std::string fileName_;
    std::string looseDir_;
    int mode_;
    int16_t status_ = kQuobOk;
    std::unique_ptr<QuobFile> file_;
    std::vector<TypeEntry> types_;
    std::vector<ResourceEntry> resources_;
};

// The program's two libraries (null when not open).
extern CQUOBLib* gDataLib;
extern CQUOBLib* gSoundLib;

// Bytes kept zero past a data resource's end (readers look a little ahead)
// and past a text's.
constexpr uint32_t kDataSlack = 4;

// One resource loaded whole from the library of its kind: 'RSND' from the
// sound library, everything else from the data library.
class CRsrc {
public:
    CRsrc(QuobTag tag, int16_t id, bool loadNow = true);
    virtual ~CRsrc() = default;
    // False (with the reason in error()) when the resource cannot be found or
    // read; the game ends with that message.
    virtual bool Load();
    virtual int32_t GetSize() const;
    // Swaps the bytes of every 16-bit word; false for an odd size.
    bool SwapWords();

    QuobTag tag() const { return tag_; }
    int16_t id() const { return id_; }
    uint8_t* data() { return memory_.data(); }
    const uint8_t* data() const { return memory_.data(); }
    // The bytes as stored (without the zero bytes after them).
    uint32_t storedSize() const { return stored_; }
    bool loaded() const { return loaded_; }
    const std::string& error() const { return error_; }

protected:
    virtual uint32_t slack() const { return kDataSlack; }

private:
    QuobTag tag_;
    int16_t id_;
    std::vector<uint8_t> memory_;
    uint32_t stored_ = 0;
    bool loaded_ = false;
    std::string error_;
};

// A text resource, terminated by the byte kept after it.
class CRsrcString : public CRsrc {
public:
    CRsrcString(QuobTag tag, int16_t id);
    const char* text() const { return reinterpret_cast<const char*>(data()); }

protected:
    uint32_t slack() const override { return 1; }
};

// Loads a resource or ends the program with its message.
void LoadOrDie(CRsrc& resource);

}  // namespace frimble
