/*
 * Reads tagged, numbered resources from an archive, with loose files tried first when the library
 * is in mode 1. The library reaches files through a QuobFiles, so the same code works over Windows
 * file calls, a host directory or a block of memory. Its constructor loads the archive's directory
 * once; later calls search that directory by type and then by id, and seek to the data. CRsrc asks
 * one of two global libraries for the size, makes a buffer and then has it filled.
 */
#include "math/qbllib.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "codecs/byteorder.h"
#include "platform/win16/windows.h"

namespace frimble {

using namespace win16;

using codecs::getLe16;
using codecs::getLe32;

CQUOBLib* gDataLib = nullptr;
CQUOBLib* gSoundLib = nullptr;

namespace {

// The two counts at 84 and 86 end the header. A type entry is 4 + 2 + 2 bytes, a resource entry 4
// + 2 + 4 + 4.
constexpr size_t kHeaderSize = 88;
constexpr size_t kTypeEntrySize = 8;
constexpr size_t kResourceEntrySize = 14;

// The tag as the directory orders it: the four bytes read little-endian.
uint32_t storedOrder(QuobTag tag) {
    // 'GRAD' is 0x47524144 and becomes 0x44415247, while 'GSUB' becomes 0x42555347, so 'GSUB'
    // sorts before 'GRAD'.
    return (tag >> 24) | ((tag >> 8) & 0xFF00) | ((tag << 8) & 0xFF0000) | (tag << 24);
}

class LayerFile : public QuobFile {
public:
    explicit LayerFile(HFILE f) : f_(f) {}
    ~LayerFile() override { _lclose(f_); }
    bool seek(uint32_t offset) override {
        return _llseek(f_, static_cast<LONG>(offset), 0) == static_cast<LONG>(offset);
    }
    size_t read(void* buffer, size_t bytes) override {
        size_t got = 0;
        auto* out = static_cast<uint8_t*>(buffer);
        while (got < bytes) {
            // Long reads go in pieces of at most 32,768 bytes: 70,000 bytes are read as 32,768,
            // 32,768 and 4,464. An error or a short piece ends the loop, and callers see the
            // failure as a total below what they asked for.
            UINT chunk = static_cast<UINT>(std::min<size_t>(bytes - got, 0x8000));
            UINT n = _lread(f_, out + got, chunk);
            if (n == static_cast<UINT>(HFILE_ERROR) || n == 0) break;
            got += n;
            if (n < chunk) break;
        }
        return got;
    }
    // Seeks to the end and back. The old position must be restored, because CQUOBLib::Read asks a
    // loose file's length and then reads it without a seek.
    uint64_t length() override {
        LONG here = _llseek(f_, 0, 1);
        LONG end = _llseek(f_, 0, 2);
        _llseek(f_, here, 0);
        return end < 0 ? 0 : static_cast<uint64_t>(end);
    }

private:
    HFILE f_;
};

class LayerFiles : public QuobFiles {
public:
    std::unique_ptr<QuobFile> open(const std::string& name) override {
        HFILE f = _lopen(name.c_str(), OF_READ);
        if (f == HFILE_ERROR) return nullptr;
        return std::make_unique<LayerFile>(f);
    }
    // The game opens both libraries without loose files, so loose files are
    // never counted through the layer.
    int countFiles(const std::string&) override { return 0; }
};

class HostFile : public QuobFile {
public:
    explicit HostFile(std::ifstream in) : in_(std::move(in)) {}
    bool seek(uint32_t offset) override {
        // A read that ran past the end leaves the stream in a failed state, in which seekg would
        // do nothing.
        in_.clear();
        in_.seekg(offset);
        return static_cast<bool>(in_);
    }
    size_t read(void* buffer, size_t bytes) override {
        in_.read(static_cast<char*>(buffer), static_cast<std::streamsize>(bytes));
        return static_cast<size_t>(in_.gcount());
    }
    uint64_t length() override {
        in_.clear();
        auto here = in_.tellg();
        in_.seekg(0, std::ios::end);
        auto end = in_.tellg();
        in_.seekg(here);
        return end < 0 ? 0 : static_cast<uint64_t>(end);
    }

private:
    std::ifstream in_;
};

std::string hostName(const std::string& name) {
    std::string s = name;
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

class HostFiles : public QuobFiles {
public:
    explicit HostFiles(std::string dir) : dir_(std::move(dir)) {}
    std::unique_ptr<QuobFile> open(const std::string& name) override {
        std::filesystem::path p = std::filesystem::path(dir_) / hostName(name);
        std::error_code ec;
        if (!std::filesystem::is_regular_file(p, ec)) return nullptr;
        std::ifstream in(p, std::ios::binary);
        if (!in) return nullptr;
        return std::make_unique<HostFile>(std::move(in));
    }
    int countFiles(const std::string& dir) override {
        std::error_code ec;
        int n = 0;
        // The error_code forms make a missing directory count as 0 files instead of throwing.
        for (auto it = std::filesystem::directory_iterator(std::filesystem::path(dir_) / hostName(dir), ec);
             !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
            if (it->is_regular_file(ec)) ++n;
        }
        return n;
    }

private:
    std::string dir_;
};

class MemoryFile : public QuobFile {
public:
    explicit MemoryFile(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
    bool seek(uint32_t offset) override {
        if (offset > bytes_.size()) return false;
        at_ = offset;
        return true;
    }
    size_t read(void* buffer, size_t n) override {
        // Cannot wrap below zero, since seek refuses offsets past the end and at_ so never exceeds
        // the size.
        n = std::min(n, bytes_.size() - at_);
        std::memcpy(buffer, bytes_.data() + at_, n);
        at_ += n;
        return n;
    }
    uint64_t length() override { return bytes_.size(); }

private:
    // Refers to the bytes held by the MemoryFiles that opened it, which must therefore outlive
    // this file.
    const std::vector<uint8_t>& bytes_;
    size_t at_ = 0;
};

class MemoryFiles : public QuobFiles {
public:
    MemoryFiles(std::string name, std::vector<uint8_t> bytes) : name_(std::move(name)), bytes_(std::move(bytes)) {}
    std::unique_ptr<QuobFile> open(const std::string& name) override {
        if (name != name_) return nullptr;
        return std::make_unique<MemoryFile>(bytes_);
    }
    int countFiles(const std::string&) override { return 0; }

private:
    std::string name_;
    std::vector<uint8_t> bytes_;
};

}  // namespace

QuobFiles& layerFiles() {
    static LayerFiles files;
    return files;
}

std::unique_ptr<QuobFiles> hostFiles(const std::string& directory) { return std::make_unique<HostFiles>(directory); }

std::unique_ptr<QuobFiles> memoryFiles(std::string name, std::vector<uint8_t> bytes) {
    return std::make_unique<MemoryFiles>(std::move(name), std::move(bytes));
}

std::string tagLetters(QuobTag tag) {
    std::string s(4, ' ');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(tag >> (24 - 8 * i));
    return s;
}

CQUOBLib::CQUOBLib(int mode, const std::string& fileName, const std::string& looseDir, QuobFiles& files)
    : files_(files), fileName_(fileName), looseDir_(looseDir), mode_(mode) {
    if (!looseDir_.empty() && looseDir_.back() != '\\') looseDir_ += '\\';
    file_ = files_.open(fileName_);
    if (file_) {
        readDirectory();
    } else {
        // In mode 1 loose files alone can serve, so an archive that does not open is no failure
        // there.
        status_ = mode_ == 1 ? kQuobOk : kQuobMissing;
    }
}

// The status starts as missing and turns to ok only at the end, so each early return leaves the
// library refusing requests. The tables are built in locals and moved in together, so a damaged
// directory never leaves a partial index.
void CQUOBLib::readDirectory() {
    status_ = kQuobMissing;
    uint8_t header[kHeaderSize];
    if (!file_->seek(0) || file_->read(header, kHeaderSize) != kHeaderSize) return;
    const int typeCount = static_cast<int16_t>(getLe16(header + 84));
    const int resCount = static_cast<int16_t>(getLe16(header + 86));
    if (typeCount <= 0 || resCount <= 0) return;
    // Both counts are positive 16-bit values here, at most 32,767 each, so the table stays within
    // 720,874 bytes.
    std::vector<uint8_t> table(typeCount * kTypeEntrySize + resCount * kResourceEntrySize);
    if (file_->read(table.data(), table.size()) != table.size()) return;
    std::vector<TypeEntry> types;
    for (int t = 0; t < typeCount; ++t) {
        const uint8_t* e = table.data() + t * kTypeEntrySize;
        TypeEntry te{static_cast<QuobTag>(e[0]) << 24 | static_cast<QuobTag>(e[1]) << 16 |
                         static_cast<QuobTag>(e[2]) << 8 | e[3],
                     getLe16(e + 4), getLe16(e + 6)};
        // Each type's entries must lie inside the resource table.
        if (te.first + te.count > resCount) return;
        types.push_back(te);
    }
    std::vector<ResourceEntry> resources;
    for (int r = 0; r < resCount; ++r) {
        const uint8_t* e = table.data() + typeCount * kTypeEntrySize + r * kResourceEntrySize;
        ResourceEntry re{static_cast<int16_t>(getLe16(e + 4)), getLe32(e + 6), getLe32(e + 10)};
        resources.push_back(re);
    }
    types_ = std::move(types);
    resources_ = std::move(resources);
    status_ = kQuobOk;
}

// A binary search, which needs the archive's type entries to ascend by storedOrder and not by
// their letters. Returns -1 for an unknown tag.
int CQUOBLib::FindType(QuobTag tag) const {
    const uint32_t key = storedOrder(tag);
    auto it = std::lower_bound(types_.begin(), types_.end(), key,
                               [](const TypeEntry& e, uint32_t k) { return storedOrder(e.tag) < k; });
    if (it == types_.end() || it->tag != tag) return -1;
    return static_cast<int>(it - types_.begin());
}

// Searches only the type's own slice, whose ids must ascend as signed numbers. The result is an
// index into the whole resource table, not into the slice.
int CQUOBLib::FindResource(QuobTag tag, int16_t id) const {
    int t = FindType(tag);
    if (t < 0) return -1;
    auto first = resources_.begin() + types_[t].first;
    auto last = first + types_[t].count;
    auto it = std::lower_bound(first, last, id, [](const ResourceEntry& e, int16_t k) { return e.id < k; });
    if (it == last || it->id != id) return -1;
    return static_cast<int>(it - resources_.begin());
}

int CQUOBLib::typeOfResource(int index) const {
    for (size_t t = 0; t < types_.size(); ++t) {
        if (index >= types_[t].first && index < types_[t].first + types_[t].count) return static_cast<int>(t);
    }
    return -1;
}

// For 'GRAD' and id 300 this gives GRAD\300.GRA below the loose directory.
std::string CQUOBLib::looseName(QuobTag tag, int16_t id) const {
    std::string letters = tagLetters(tag);
    return looseDir_ + letters + "\\" + std::to_string(id) + "." + letters.substr(0, 3);
}

int16_t CQUOBLib::Read(QuobTag tag, int16_t id, void* buffer, uint32_t capacity) {
    if (status_ == kQuobMissing) return kQuobMissing;
    if (mode_ == 1) {
        if (auto loose = files_.open(looseName(tag, id))) {
            uint64_t n = loose->length();
            // A loose file that is too long for the buffer or cannot be read in full fails the
            // call; the archive's copy is not tried instead.
            if (n > capacity || loose->read(buffer, n) != n) return status_ = kQuobReadFailed;
            return status_ = kQuobOk;
        }
        if (!file_) return status_ = kQuobNotFound;
    }
    int r = FindResource(tag, id);
    if (r < 0) return status_ = kQuobNotFound;
    const ResourceEntry& e = resources_[r];
    // The capacity is tested before anything is read, so the buffer is never overrun.
    if (e.size > capacity || !file_->seek(e.offset) || file_->read(buffer, e.size) != e.size)
        return status_ = kQuobReadFailed;
    return status_ = kQuobOk;
}

int32_t CQUOBLib::GetSize(QuobTag tag, int16_t id) {
    if (status_ == kQuobMissing) return kQuobMissing;
    if (mode_ == 1) {
        if (auto loose = files_.open(looseName(tag, id))) {
            uint64_t n = loose->length();
            if (n > 0 && n < 0x7FFFFFFF) {
                status_ = kQuobOk;
                return static_cast<int32_t>(n);
            }
        }
        if (!file_) return status_ = kQuobNotFound;
    }
    int r = FindResource(tag, id);
    if (r < 0) return status_ = kQuobNotFound;
    // A size beyond what a resource can be is taken as damage.
    if (resources_[r].size > 0x7FFFFFF0u) return status_ = kQuobReadFailed;
    status_ = kQuobOk;
    // The limit above keeps this cast from turning negative, which callers would take for an error
    // code.
    return static_cast<int32_t>(resources_[r].size);
}

int32_t CQUOBLib::Count(QuobTag tag) {
    if (status_ == kQuobMissing) return kQuobMissing;
    if (mode_ == 1) {
        int n = files_.countFiles(looseDir_ + tagLetters(tag));
        // Loose files replace the archive's count and are not added to it: 3 loose and 10 archived
        // give 3.
        if (n > 0) return n;
    }
    int t = FindType(tag);
    if (t < 0) return status_ = kQuobNoType;
    return types_[t].count;
}

CRsrc::CRsrc(QuobTag tag, int16_t id, bool loadNow) : tag_(tag), id_(id) {
    if (loadNow) Load();
}

namespace {

CQUOBLib* libraryOf(QuobTag tag) { return tag == makeTag("RSND") ? gSoundLib : gDataLib; }

// The format must take four characters and then one integer, in that order.
std::string describe(const char* what, QuobTag tag, int16_t id) {
    std::string letters = tagLetters(tag);
    char text[160];
    std::snprintf(text, sizeof text, what, letters[0], letters[1], letters[2], letters[3], id);
    return text;
}

}  // namespace

// Gives the buffer size and not the stored size: except for 'RSND', slack() bytes are added.
// Negative codes pass through unchanged, so a caller must test for them first.
int32_t CRsrc::GetSize() const {
    CQUOBLib* lib = libraryOf(tag_);
    if (!lib) return kQuobMissing;
    int32_t n = lib->GetSize(tag_, id_);
    if (n < 0) return n;
    return tag_ == makeTag("RSND") ? n : n + static_cast<int32_t>(slack());
}

// Takes the slack off again to find the stored size: with 100 stored bytes and a slack of 2,
// GetSize gives 102, the buffer holds 102 and stored_ is 100. A failed reload leaves the resource
// marked as not loaded, with the reason in error_.
bool CRsrc::Load() {
    loaded_ = false;
    int32_t size = GetSize();
    if (size < 0) {
        error_ = describe("Unable to find QUOB resource: Type=%c%c%c%c, ID=%d.", tag_, id_);
        return false;
    }
    CQUOBLib* lib = libraryOf(tag_);
    const uint32_t extra = tag_ == makeTag("RSND") ? 0 : slack();
    stored_ = static_cast<uint32_t>(size) - extra;
    try {
        memory_.assign(static_cast<size_t>(size), 0);
    } catch (const std::bad_alloc&) {
        char text[160];
        std::string letters = tagLetters(tag_);
        std::snprintf(text, sizeof text, "Unable to allocate %ld bytes for QUOB resource: Type=%c%c%c%c, ID=%d.",
                      static_cast<long>(size), letters[0], letters[1], letters[2], letters[3], id_);
        error_ = text;
        return false;
    }
    // Only stored_ is offered as capacity, so the slack bytes keep the zeros from assign.
    if (lib->Read(tag_, id_, memory_.data(), stored_) != kQuobOk) {
        error_ = describe("Unable to load QUOB resource: Type=%c%c%c%c, ID=%d.", tag_, id_);
        return false;
    }
    loaded_ = true;
    return true;
}

// Swaps each byte pair in place, 01 02 03 04 becoming 02 01 04 03, so a second call would undo the
// first. An odd size cannot be paired and unloads the resource.
bool CRsrc::SwapWords() {
    if (stored_ % 2 != 0) {
        error_ = describe("Unable to load QUOB resource: Type=%c%c%c%c, ID=%d.", tag_, id_);
        loaded_ = false;
        return false;
    }
    for (uint32_t i = 0; i + 1 < stored_; i += 2) std::swap(memory_[i], memory_[i + 1]);
    return true;
}

// Loads in its own body, then puts a zero after the stored bytes to end the text; a failed load
// skips that step.
CRsrcString::CRsrcString(QuobTag tag, int16_t id) : CRsrc(tag, id, false) {
    Load();
    if (storedSize() + slack() > 0 && loaded()) data()[storedSize()] = 0;
}

// FatalAppExit ends the program, so code after this call can count on a loaded resource.
void LoadOrDie(CRsrc& resource) {
    if (!resource.loaded() && !resource.Load()) FatalAppExit(0, resource.error().c_str());
}

}  // namespace frimble
