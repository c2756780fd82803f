// The trail game's packed resource library TAVIKRES and its loose-file
// override directory `Resource`.
//
// The library is big-endian: an 88-byte header (type count at 84, resource
// count at 86), a type table of 8-byte entries (tag, count, first index), a
// resource table of 14-byte entries (4 unused bytes, id, size, offset), and
// the resource data. Resources whose tag has a byte-swap template reach the
// caller in native (little-endian) order; the others are delivered as stored.
//
// Where the library is looked for: the program's current directory (the
// user directory, then the data directory), then, in place of the CD-ROM
// drives of the machine the game was written for, each directory named in the
// environment variable TAVIK_CD_PATH (separated by ':'), in order. When none
// holds it, the library prompt (dialog 3000, Retry or Quit) is asked once;
// Retry searches the TAVIK_CD_PATH directories again, and when that fails too
// the reader goes on with loose files only.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace trail {

// A four-character tag, first character in the high byte: 'CBMP' is
// makeTag("CBMP").
using ResTag = uint32_t;
constexpr ResTag makeTag(const char (&s)[5]) {
    return static_cast<ResTag>(static_cast<uint8_t>(s[0])) << 24 |
           static_cast<ResTag>(static_cast<uint8_t>(s[1])) << 16 |
           static_cast<ResTag>(static_cast<uint8_t>(s[2])) << 8 | static_cast<uint8_t>(s[3]);
}
std::string tagText(ResTag tag);

// Results of the reader (also its last error).
enum : int16_t {
    kResOk = 0,
    kResUnusable = -1,   // the library is unusable; sticky
    kResReadFailed = -2, // seek or read failed, or the entry lies past the file's end
    kResMissing = -6,    // neither a loose file nor a library entry
};

// Byte-swap template operations.
enum : int16_t {
    kTplEnd = 0,
    kTplSkip1 = -1,
    kTplSwap16 = -2,
    kTplSwap32 = -3,
    kTplRepeat = -4,
    kTplEndGroup = -5,
    kTplSkip256 = -6,
    kTplAllWords = -7,
    kTplSkipN = -8,
};

struct TemplateDef {
    const char* tag;
    std::vector<int16_t> ops;  // ends with 0
};

// The 17 templates start-up registers, in their order.
const std::vector<TemplateDef>& standardTemplates();

// Applies one template to data of a size, in place. `toNative` is true when
// reading (the repeat counts are taken after conversion) and false when
// writing a library (the counts are taken before). Never touches anything
// outside the data; stops at the end of the data.
void walkTemplate(const int16_t* ops, size_t opCount, uint8_t* data, size_t size, bool toNative);

// The dialog 3000 "No Data File": true for Retry, false for Quit. The dialog
// itself comes with the game's dialogs; on Quit it posts the quit message.
class LibraryPrompt {
public:
    virtual ~LibraryPrompt() = default;
    virtual bool askRetry() = 0;
};

// Where the library and the override directory are looked for.
struct LibraryPlaces {
    std::vector<std::filesystem::path> currentDirs;  // the current directory (overlay order)
    std::vector<std::filesystem::path> driveDirs;    // in place of CD-ROM drives
    LibraryPrompt* prompt = nullptr;                 // none: no dialog, go on with loose files
};

// The places start-up uses. A program or test may set them; left with no
// current directories, the program's current directory is taken from the
// Windows layer's file roots (the user directory, then the data directory;
// the process's own current directory when neither is set), and the drives
// from TAVIK_CD_PATH.
LibraryPlaces& libraryPlaces();
LibraryPlaces effectiveLibraryPlaces();
std::vector<std::filesystem::path> drivesFromEnvironment();

// Finds a file under a root by a relative DOS-style name (`\` or `/`
// separators), each component compared without regard to case. Components
// that could leave the root ("..", ".", empty) are refused.
std::filesystem::path findFileNoCase(const std::filesystem::path& root, const std::string& name);

// A resource opened for reading piecewise (streamed sound).
struct ResourceStream {
    std::FILE* file = nullptr;  // the library's own handle, or a loose file the caller closes
    uint32_t start = 0;
    uint32_t length = 0;
};

class ResourceFile {
public:
    struct TypeEntry {
        ResTag tag;
        uint16_t count;
        uint16_t first;
    };
    struct ResEntry {
        uint16_t id;
        uint32_t size;
        uint32_t offset;
    };

    // Searches for the library as start-up does (mode 1 consults the override
    // directory first; overrideName may be null for none).
    ResourceFile(int mode, const char* libraryName, const char* overrideName,
                 const LibraryPlaces& places = effectiveLibraryPlaces());
    // Opens one library file as it is: no search, no dialog, no override
    // directory unless given. A missing file leaves the reader without a library.
    static std::unique_ptr<ResourceFile> openPath(const std::filesystem::path& library,
                                                  const std::filesystem::path& overrideDir = {});
    ~ResourceFile();
    ResourceFile(const ResourceFile&) = delete;
    ResourceFile& operator=(const ResourceFile&) = delete;

    int16_t lastError() const { return lastError_; }
    bool hasLibrary() const { return file_ != nullptr; }
    // The library file found (empty when none was).
    const std::filesystem::path& libraryPath() const { return libraryPath_; }

    // Reads the whole resource into dest (capacity bytes) and applies the tag's
    // template. A resource larger than the capacity is a read failure (-2).
    int16_t read(ResTag tag, uint16_t id, void* dest, uint32_t capacity);
    // Reads the whole resource into a vector (empty on failure).
    int16_t readAll(ResTag tag, uint16_t id, std::vector<uint8_t>& out);
    uint32_t size(ResTag tag, uint16_t id);
    int exists(ResTag tag, uint16_t id);
    int openStream(ResTag tag, uint16_t id, ResourceStream& out);
    void closeStream(std::FILE* file);

    void registerTemplate(ResTag tag, const int16_t* ops);
    void applyTemplate(ResTag tag, uint8_t* data, size_t size) const;

    // The directory as read (native order): for listing.
    const std::vector<TypeEntry>& types() const { return types_; }
    const std::vector<ResEntry>& resources() const { return resources_; }
    // The tag of resource table entry i (the first type that covers it).
    ResTag tagOfIndex(size_t i) const;

private:
    ResourceFile() = default;
    void openLibrary(const std::filesystem::path& path);
    void readDirectory();
    std::filesystem::path looseFile(ResTag tag, uint16_t id) const;
    const ResEntry* findEntry(ResTag tag, uint16_t id) const;
    bool entryFits(const ResEntry& e) const;

    int mode_ = 1;
    int16_t lastError_ = kResOk;
    std::FILE* file_ = nullptr;
    uint64_t fileSize_ = 0;
    std::filesystem::path libraryPath_;
    std::vector<std::filesystem::path> overrideDirs_;  // searched in order
    std::vector<TypeEntry> types_;
    std::vector<ResEntry> resources_;
    struct Template {
        ResTag tag;
        std::vector<int16_t> ops;
    };
    std::vector<Template> templates_;
};

// The one reader of the game, and the edition word: 1 the full edition, 2 the
// speech-less edition, 0 when the library holds no VERS resource.
extern ResourceFile* gResourceFile;
extern uint16_t gEdition;

// Makes gResourceFile at start-up, registers the 17 templates and sets the
// edition. Returns 1 when the library is open, 0 when the player chose to
// quit at the No Data File dialog, -1 when a library was found but its header
// or directory is unusable (its path in `damagedPath` when given).
int openResourceLibrary(std::string* damagedPath = nullptr);
void closeResourceLibrary();
void registerStandardTemplates(ResourceFile& file);

// One resource read whole.
struct ResourceHandle {
    std::vector<uint8_t> data;  // empty when the resource was missing
    ResTag tag = 0;
    uint16_t id = 0;
    uint32_t size = 0;

    void load(ResTag tag, uint16_t id);
    void free();
};

// A block holding one resource read whole, with its tag and id. CBMP blocks
// carry 4 zero bytes behind the data for the block decoder. A missing resource
// leaves the block empty (missing() true, size 0).
class ResourceBlock {
public:
    ResourceBlock(ResTag tag, uint16_t id, ResourceFile* file = gResourceFile);
    // A block over bytes already in memory (tests, tools).
    ResourceBlock(ResTag tag, uint16_t id, std::vector<uint8_t> bytes);
    uint8_t* lock();
    void unlock();
    bool missing() const { return missing_; }
    uint32_t size() const { return size_; }  // the resource's size, spare bytes excluded
    const uint8_t* data() const { return bytes_.data(); }
    uint8_t* data() { return bytes_.data(); }
    ResTag tag() const { return tag_; }
    uint16_t id() const { return id_; }

private:
    ResTag tag_;
    uint16_t id_;
    std::vector<uint8_t> bytes_;
    uint32_t size_ = 0;
    bool missing_ = true;
    int locks_ = 0;
};

}  // namespace trail
