/*
 * Looks up resources by four-letter tag and 16-bit id, either as loose files in override
 * directories or as entries of one library file, and hands them out as bytes or as an open stream.
 * The constructor finds and opens the library, and readDirectory then fills types_ and resources_,
 * which later lookups search. In mode 1 a loose file is tried before the library entry. read
 * passes what it loaded through the template registered for the tag, so templates have to be
 * registered before the reads that depend on them. lastError_ is shared by these calls:
 * kResUnusable sticks and turns later requests away, while other results are overwritten.
 */
#include "trail/engine/resourcefile.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "platform/win16/windows.h"
#include "trail/engine/byteorder.h"

namespace trail {

namespace fs = std::filesystem;

ResourceFile* gResourceFile = nullptr;
// openResourceLibrary sets this to 1 or 2 by which VERS resource exists. With neither present it
// keeps its earlier value, and closing the library does not reset it.
uint16_t gEdition = 0;

namespace {

constexpr size_t kHeaderSize = 88;
// A type entry is a 4-byte tag, a 2-byte first index and a 2-byte count.
constexpr size_t kTypeEntrySize = 8;
// The id sits at byte 4, the offset at 6 and the size at 10; the first four bytes of an entry are
// not used here.
constexpr size_t kResEntrySize = 14;
// The resource table was read into one 64 KB segment.
constexpr unsigned kMaxResources = 65535 / kResEntrySize;
constexpr unsigned kMaxTemplates = 20;
constexpr unsigned kMaxTemplateWords = 40;

bool sameNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // The casts matter because tolower is undefined for negative char values other than EOF.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// A short read counts as failure. Each call seeks from the start of the file, so it does not
// matter where an earlier read or a stream sharing the handle left the position.
bool readExact(std::FILE* f, uint64_t offset, void* dest, size_t n) {
    if (offset > static_cast<uint64_t>(INT64_MAX)) return false;
    if (std::fseek(f, static_cast<long>(offset), SEEK_SET) != 0) return false;
    return std::fread(dest, 1, n, f) == n;
}

// Returns 0 on failure, which makes entryFits refuse any entry with a nonzero offset or size.
uint64_t fileLength(std::FILE* f) {
    if (std::fseek(f, 0, SEEK_END) != 0) return 0;
    long n = std::ftell(f);
    return n < 0 ? 0 : static_cast<uint64_t>(n);
}

}  // namespace

// The highest byte becomes the first letter, so 0x41435453 gives "ACTS".
std::string tagText(ResTag tag) {
    std::string s(4, ' ');
    for (int i = 0; i < 4; ++i) {
        char c = static_cast<char>((tag >> (24 - 8 * i)) & 0xFF);
        s[i] = std::isprint(static_cast<unsigned char>(c)) ? c : '?';
    }
    return s;
}

// registerTemplate receives only a pointer to the ops, so each list must carry its own end marker.
// The 17 entries leave three free places under kMaxTemplates.
const std::vector<TemplateDef>& standardTemplates() {
    static const std::vector<TemplateDef> table = {
        {"ACTS", {-2, -2, -3, 0}},
        {"ANMS", {-2, -2, -2, -2, -2, -3, 0}},
        {"SCNE", {-2, -2, -2, -2, -2, 0}},
        {"HSPT", {-4, -2, -2, -2, -2, -2, -2, -3, -5, 0}},
        {"PRRS", {-4, -2, -2, -2, -2, -2, -2, -2, -2, -3, -5, 0}},
        {"SCRP", {-4, -2, -2, -2, -2, -2, -2, -2, -2, -2, -5, 0}},
        {"SPRT", {-2, -2, -2, -2, -2, -2, -3, -2, -2, -2, -2, -2, -3, -2, -2, -2, -4, -2, -2, -2, -2, -5, 0}},
        {"TREE", {-2, -4, -2, -2, -2, -2, -3, -2, -2, -2, -6, -5, 0}},
        {"CONV", {-2, -2, -2, -2, -2, -2, -2, -4, -2, -2, -2, -2, -2, -2, -2, -5, 0}},
        {"ASEQ", {-7, 0}},
        {"ACEL", {-7, 0}},
        {"WRLD", {-7, 0}},
        {"FNTL", {-2, 0}},
        {"CSTR", {-2, 0}},
        {"FMAP", {-7, 0}},
        {"SMAP", {-7, 0}},
        {"CMIN", {-7, 0}},
    };
    return table;
}

// Runs the ops over the data in place, with pos as the cursor. Swaps that would reach outside the
// data are skipped, though the cursor still moves. toNative tells whether the data is being
// converted to little-endian or away from it, which matters only for reading repeat counts.
void walkTemplate(const int16_t* ops, size_t opCount, uint8_t* data, size_t size, bool toNative) {
    if (opCount == 0 || ops[0] == kTplEnd) return;
    // This op is honoured only in first place; it swaps the whole buffer, and an odd last byte
    // stays as it is.
    if (ops[0] == kTplAllWords) {
        for (size_t pos = 0; pos + 2 <= size; pos += 2) swap16(data + pos);
        return;
    }
    // Positions are kept signed and wide so that a backward skip cannot wrap.
    int64_t pos = 0;
    const int64_t end = static_cast<int64_t>(size);
    size_t word = 0;
    size_t groupStart = 0;
    bool inGroup = false;
    int32_t count = 0;
    // Built-in templates never loop; the bound only guards a badly made one.
    uint64_t steps = 0;
    const uint64_t maxSteps = (static_cast<uint64_t>(size) + 64) * 64;
    while (word < opCount && ops[word] != kTplEnd && steps++ < maxSteps) {
        int16_t op = ops[word];
        bool jumped = false;
        switch (op) {
        case kTplSkip1:
            pos += 1;
            break;
        case kTplSwap16:
            if (pos >= 0 && pos + 2 <= end) swap16(data + pos);
            pos += 2;
            break;
        case kTplSwap32:
            if (pos >= 0 && pos + 4 <= end) swap32(data + pos);
            pos += 4;
            break;
        case kTplRepeat:
            // There is one count and one group start, so groups cannot nest: a second repeat op
            // replaces both.
            count = 0;
            if (pos >= 0 && pos + 2 <= end) {
                // The count has to be read while it is in little-endian order: before the swap
                // when converting away from it, after the swap when converting to it.
                if (!toNative) count = static_cast<int16_t>(getLe16(data + pos));
                swap16(data + pos);
                if (toNative) count = static_cast<int16_t>(getLe16(data + pos));
            }
            pos += 2;
            groupStart = word + 1;
            inGroup = true;
            break;
        case kTplEndGroup:
            // The test comes after the body, so a count of 3 runs it three times (2 and 1 jump
            // back, 0 goes on), and a count of 0 or less still passes through once.
            --count;
            if (inGroup && count > 0) {
                word = groupStart;
                jumped = true;
            }
            break;
        case kTplSkip256:
            pos += 256;
            break;
        case kTplSkipN:
            // The distance is the next word of the template and may be negative; the cursor stops
            // at 0. Advancing word here keeps the distance from being run as an op.
            if (word + 1 < opCount) {
                ++word;
                pos += ops[word];
                if (pos < 0) pos = 0;
            }
            break;
        default:
            break;
        }
        // Reaching the end of the data stops the walk, even inside a group. A record that ends
        // right after its repeat count therefore never enters the body.
        if (pos >= end) return;
        if (!jumped) ++word;
    }
}

LibraryPlaces& libraryPlaces() {
    // Built on the first call, so later changes to the environment are not seen. Callers get a
    // reference and can alter the places for later searches.
    static LibraryPlaces places{{}, drivesFromEnvironment(), nullptr};
    return places;
}

LibraryPlaces effectiveLibraryPlaces() {
    // Works on a copy, so the fallback directories are not stored in the shared places and are
    // worked out again on each call.
    LibraryPlaces places = libraryPlaces();
    if (places.currentDirs.empty()) {
        // The order here is the search order: the user root comes before the data root, and "." is
        // used only if both are empty.
        for (const std::string& root : {win16::userRoot(), win16::dataRoot()})
            if (!root.empty()) places.currentDirs.emplace_back(root);
        if (places.currentDirs.empty()) places.currentDirs.emplace_back(".");
    }
    return places;
}

std::vector<fs::path> drivesFromEnvironment() {
    std::vector<fs::path> dirs;
    const char* env = std::getenv("TAVIK_CD_PATH");
    if (!env) return dirs;
    std::string all(env);
    size_t start = 0;
    // Empty pieces are dropped, so "/a::/b" gives "/a" and "/b". An unset or empty variable gives
    // no directories.
    while (start <= all.size()) {
        size_t colon = all.find(':', start);
        if (colon == std::string::npos) colon = all.size();
        if (colon > start) dirs.emplace_back(all.substr(start, colon - start));
        start = colon + 1;
    }
    return dirs;
}

// Resolves the name one component at a time, taking either slash as separator. Returns an empty
// path when a component has no match.
fs::path findFileNoCase(const fs::path& root, const std::string& name) {
    fs::path current = root;
    std::error_code ec;
    size_t start = 0;
    while (start <= name.size()) {
        size_t sep = name.find_first_of("\\/", start);
        if (sep == std::string::npos) sep = name.size();
        std::string part = name.substr(start, sep - start);
        // Refusing "." and ".." keeps the name from climbing above root. Doubled, leading or
        // trailing separators give an empty part and fail as well.
        if (part.empty() || part == "." || part == "..") return {};
        fs::path exact = current / part;
        // The exact spelling wins over other spellings; the directory is scanned only if it is
        // absent, and then the first match is taken.
        if (fs::exists(exact, ec)) {
            current = exact;
        } else {
            fs::path found;
            // The error_code forms do not throw, so a directory that cannot be listed simply
            // counts as having no match.
            for (fs::directory_iterator it(current, ec), e; !ec && it != e; it.increment(ec)) {
                if (sameNoCase(it->path().filename().string(), part)) {
                    found = it->path();
                    break;
                }
            }
            if (found.empty()) return {};
            current = found;
        }
        start = sep + 1;
    }
    return current;
}

ResourceFile::ResourceFile(int mode, const char* libraryName, const char* overrideName,
                           const LibraryPlaces& places)
    : mode_(mode) {
    std::error_code ec;
    if (overrideName && *overrideName) {
        for (const fs::path& dir : places.currentDirs) {
            fs::path d = findFileNoCase(dir, overrideName);
            if (!d.empty() && fs::is_directory(d, ec)) overrideDirs_.push_back(d);
        }
    }
    // Stops at the first library that opens. A file that is found but cannot be opened leaves
    // file_ null, and the search goes on.
    auto tryDirs = [&](const std::vector<fs::path>& dirs) {
        for (const fs::path& dir : dirs) {
            if (file_) return;
            fs::path p = findFileNoCase(dir, libraryName);
            if (!p.empty() && fs::is_regular_file(p, ec)) openLibrary(p);
        }
    };
    tryDirs(places.currentDirs);
    if (!file_) tryDirs(places.driveDirs);
    // The user is asked once, and only the drive directories are tried again afterwards. Declining
    // makes the object unusable for good.
    if (!file_ && places.prompt) {
        if (!places.prompt->askRetry()) {
            lastError_ = kResUnusable;
            return;
        }
        tryDirs(places.driveDirs);
    }
    if (file_) readDirectory();
}

// Takes the paths as given, without a search. An object is returned even when the library could
// not be opened, so callers must check it.
std::unique_ptr<ResourceFile> ResourceFile::openPath(const fs::path& library, const fs::path& overrideDir) {
    std::unique_ptr<ResourceFile> f(new ResourceFile());
    if (!overrideDir.empty()) f->overrideDirs_.push_back(overrideDir);
    std::error_code ec;
    if (fs::is_regular_file(library, ec)) f->openLibrary(library);
    if (f->file_) f->readDirectory();
    return f;
}

// Streams that openStream took from the library share this handle and must not be used after this
// point.
ResourceFile::~ResourceFile() {
    if (file_) std::fclose(file_);
}

void ResourceFile::openLibrary(const fs::path& path) {
    file_ = std::fopen(path.c_str(), "rb");
    if (file_) {
        // Measured once at opening; entryFits checks entries against this value.
        fileSize_ = fileLength(file_);
        libraryPath_ = path;
    }
}

void ResourceFile::readDirectory() {
    uint8_t header[kHeaderSize];
    if (!readExact(file_, 0, header, sizeof header)) {
        lastError_ = kResUnusable;
        return;
    }
    // Counts are big-endian and signed, so 0x8000 and above turn negative and are refused below.
    const int16_t typeCount = static_cast<int16_t>(getBe16(header + 84));
    const int16_t resCount = static_cast<int16_t>(getBe16(header + 86));
    if (typeCount <= 0 || resCount <= 0 || static_cast<unsigned>(resCount) > kMaxResources) {
        lastError_ = kResUnusable;
        return;
    }
    // Both tables are read in one go, types first: 2 types and 10 resources take 16 + 140 = 156
    // bytes from offset 88.
    std::vector<uint8_t> raw(kTypeEntrySize * typeCount + kResEntrySize * resCount);
    if (!readExact(file_, kHeaderSize, raw.data(), raw.size())) {
        lastError_ = kResUnusable;
        return;
    }
    types_.resize(typeCount);
    for (int i = 0; i < typeCount; ++i) {
        const uint8_t* p = raw.data() + kTypeEntrySize * i;
        // The check that follows adds first and count in 32 bits, so two large 16-bit values
        // cannot wrap around and pass.
        types_[i] = {getBe32(p), getBe16(p + 4), getBe16(p + 6)};
        // A type whose resources lie outside the table is a damaged directory.
        if (static_cast<uint32_t>(types_[i].first) + types_[i].count > static_cast<uint32_t>(resCount)) {
            // Emptying types_ makes findEntry come up with nothing, so no half-read directory is
            // left in use.
            types_.clear();
            lastError_ = kResUnusable;
            return;
        }
    }
    resources_.resize(resCount);
    const uint8_t* table = raw.data() + kTypeEntrySize * typeCount;
    for (int i = 0; i < resCount; ++i) {
        const uint8_t* p = table + kResEntrySize * i;
        resources_[i] = {getBe16(p + 4), getBe32(p + 6), getBe32(p + 10)};
    }
}

ResTag ResourceFile::tagOfIndex(size_t i) const {
    for (const TypeEntry& t : types_) {
        if (i >= t.first && i < static_cast<size_t>(t.first) + t.count) return t.tag;
    }
    return makeTag("????");
}

// Tag ACTS with id 12 becomes "ACTS\12.ACT", which findFileNoCase splits at the backslash and
// matches in any case. The first override directory holding the file wins.
fs::path ResourceFile::looseFile(ResTag tag, uint16_t id) const {
    if (mode_ != 1 || overrideDirs_.empty()) return {};
    std::string t = tagText(tag);
    std::string name = t + "\\" + std::to_string(id) + "." + t.substr(0, 3);
    std::error_code ec;
    for (const fs::path& dir : overrideDirs_) {
        fs::path p = findFileNoCase(dir, name);
        if (!p.empty() && fs::is_regular_file(p, ec)) return p;
    }
    return {};
}

// Only the first type entry with this tag is searched. The indexes stay within resources_ because
// readDirectory refused types that reach past it.
const ResourceFile::ResEntry* ResourceFile::findEntry(ResTag tag, uint16_t id) const {
    for (const TypeEntry& t : types_) {
        if (t.tag != tag) continue;
        // Ids ascend as unsigned numbers within a type.
        size_t lo = t.first, hi = static_cast<size_t>(t.first) + t.count;
        // The half-open range [lo, hi) shrinks until the id is hit or nothing is left; a type with
        // a count of 0 skips the loop.
        while (lo < hi) {
            size_t mid = lo + (hi - lo) / 2;
            uint16_t mid_id = resources_[mid].id;
            if (mid_id == id) return &resources_[mid];
            if (mid_id < id)
                lo = mid + 1;
            else
                hi = mid;
        }
        return nullptr;
    }
    return nullptr;
}

bool ResourceFile::entryFits(const ResEntry& e) const {
    // Widening before the addition keeps offset 0xFFFFFFF0 plus size 0x20 from wrapping to 0x10
    // and passing.
    return static_cast<uint64_t>(e.offset) + e.size <= fileSize_;
}

// dest must hold capacity bytes; a resource larger than that fails before anything is written. A
// read that fails halfway can leave part of the data in dest.
int16_t ResourceFile::read(ResTag tag, uint16_t id, void* dest, uint32_t capacity) {
    if (lastError_ == kResUnusable) return kResUnusable;
    uint8_t* out = static_cast<uint8_t*>(dest);
    fs::path loose = looseFile(tag, id);
    if (!loose.empty()) {
        std::error_code ec;
        uintmax_t len = fs::file_size(loose, ec);
        // Once a loose file's length is known it decides the outcome: if it then fails to open or
        // read, the library is not tried instead.
        if (!ec) {
            if (len > capacity) return lastError_ = kResReadFailed;
            std::FILE* f = std::fopen(loose.c_str(), "rb");
            if (!f) return lastError_ = kResReadFailed;
            bool ok = std::fread(out, 1, len, f) == len;
            std::fclose(f);
            if (!ok) return lastError_ = kResReadFailed;
            applyTemplate(tag, out, len);
            return lastError_ = kResOk;
        }
    }
    if (!file_) return lastError_ = kResMissing;
    const ResEntry* e = findEntry(tag, id);
    if (!e) return lastError_ = kResMissing;
    if (!entryFits(*e) || e->size > capacity) return lastError_ = kResReadFailed;
    if (!readExact(file_, e->offset, out, e->size)) return lastError_ = kResReadFailed;
    // The template runs only after a complete read, over the resource's own size rather than the
    // whole capacity.
    applyTemplate(tag, out, e->size);
    return lastError_ = kResOk;
}

int16_t ResourceFile::readAll(ResTag tag, uint16_t id, std::vector<uint8_t>& out) {
    out.clear();
    uint32_t n = size(tag, id);
    // An entry of length 0 leaves kResOk behind, so it is turned into kResMissing here; other
    // errors from size are passed on.
    if (n == 0) return lastError_ == kResOk ? (lastError_ = kResMissing) : lastError_;
    out.resize(n);
    int16_t r = read(tag, id, out.data(), n);
    if (r != kResOk) out.clear();
    return r;
}

uint32_t ResourceFile::size(ResTag tag, uint16_t id) {
    if (lastError_ == kResUnusable) return 0;
    fs::path loose = looseFile(tag, id);
    if (!loose.empty()) {
        std::error_code ec;
        uintmax_t len = fs::file_size(loose, ec);
        if (!ec && len > 0 && len <= UINT32_MAX) {
            lastError_ = kResOk;
            return static_cast<uint32_t>(len);
        }
    }
    const ResEntry* e = file_ ? findEntry(tag, id) : nullptr;
    if (!e) {
        lastError_ = kResMissing;
        return 0;
    }
    // An entry past the end of the file cannot be read; saying so here keeps
    // callers from allocating what a damaged directory claims.
    if (!entryFits(*e)) {
        lastError_ = kResReadFailed;
        return 0;
    }
    lastError_ = kResOk;
    return e->size;
}

// Leaves lastError_ alone and does not check that the entry fits in the file, so a 1 does not
// promise that read will succeed.
int ResourceFile::exists(ResTag tag, uint16_t id) {
    if (lastError_ == kResUnusable) return 0;
    if (!looseFile(tag, id).empty()) return 1;
    return file_ && findEntry(tag, id) ? 1 : 0;
}

// Delivers the bytes as stored, without applying a template. The result must go back through
// closeStream, which tells a loose file's own handle from the shared library handle.
int ResourceFile::openStream(ResTag tag, uint16_t id, ResourceStream& out) {
    out = {};
    if (lastError_ == kResUnusable) return 0;
    fs::path loose = looseFile(tag, id);
    if (!loose.empty()) {
        std::error_code ec;
        uintmax_t len = fs::file_size(loose, ec);
        // Unlike in read, a loose file that cannot be opened falls through to the library entry.
        std::FILE* f = ec || len > UINT32_MAX ? nullptr : std::fopen(loose.c_str(), "rb");
        if (f) {
            out = {f, 0, static_cast<uint32_t>(len)};
            lastError_ = kResOk;
            return 1;
        }
    }
    const ResEntry* e = file_ ? findEntry(tag, id) : nullptr;
    if (!e) {
        lastError_ = kResMissing;
        return 0;
    }
    if (!entryFits(*e)) {
        lastError_ = kResReadFailed;
        return 0;
    }
    // This handle is shared with read, which moves its position, so users of the stream have to
    // seek from the entry's offset themselves.
    out = {file_, e->offset, e->size};
    lastError_ = kResOk;
    return 1;
}

void ResourceFile::closeStream(std::FILE* file) {
    if (file && file != file_) std::fclose(file);
}

// Copies the ops, so the caller's array need not outlive the call. Templates beyond the twentieth
// are ignored, and for a tag registered twice applyTemplate uses the earlier one.
void ResourceFile::registerTemplate(ResTag tag, const int16_t* ops) {
    if (templates_.size() >= kMaxTemplates) return;
    Template t{tag, {}};
    for (unsigned i = 0; i < kMaxTemplateWords; ++i) {
        t.ops.push_back(ops[i]);
        if (ops[i] == kTplEnd) break;
    }
    // A list with no end marker within 40 words loses its last word to one, so a stored template
    // is always terminated.
    if (t.ops.back() != kTplEnd) t.ops.back() = kTplEnd;
    templates_.push_back(std::move(t));
}

// Data whose tag has no template keeps its stored byte order.
void ResourceFile::applyTemplate(ResTag tag, uint8_t* data, size_t size) const {
    for (const Template& t : templates_) {
        if (t.tag == tag) {
            walkTemplate(t.ops.data(), t.ops.size(), data, size, true);
            return;
        }
    }
}

void registerStandardTemplates(ResourceFile& file) {
    for (const TemplateDef& def : standardTemplates()) {
        // Puts the first letter in the highest byte, matching the big-endian tags of the
        // directory. The uint8_t casts prevent a negative char from spreading its sign into the
        // other letters.
        ResTag tag = static_cast<ResTag>(static_cast<uint8_t>(def.tag[0])) << 24 |
                     static_cast<ResTag>(static_cast<uint8_t>(def.tag[1])) << 16 |
                     static_cast<ResTag>(static_cast<uint8_t>(def.tag[2])) << 8 |
                     static_cast<uint8_t>(def.tag[3]);
        file.registerTemplate(tag, def.ops.data());
    }
}

// Returns 1 when the library is ready, 0 when none was found and -1 when one was found but is
// damaged. Expects gResourceFile to be null on entry, since the pointer is overwritten.
int openResourceLibrary(std::string* damagedPath) {
    gResourceFile = new ResourceFile(1, "TAVIKRES", "Resource");
    if (gResourceFile->lastError() != kResOk) {
        const bool damaged = gResourceFile->hasLibrary();
        // The path has to be copied before closeResourceLibrary deletes the object that holds it.
        if (damaged && damagedPath) *damagedPath = gResourceFile->libraryPath().string();
        closeResourceLibrary();
        return damaged ? -1 : 0;
    }
    registerStandardTemplates(*gResourceFile);
    // Id 1 is tested first, so a library holding both VERS resources counts as edition 1.
    if (gResourceFile->exists(makeTag("VERS"), 1))
        gEdition = 1;
    else if (gResourceFile->exists(makeTag("VERS"), 2))
        gEdition = 2;
    return 1;
}

void closeResourceLibrary() {
    delete gResourceFile;
    // With the pointer null, ResourceHandle::load gives an empty handle, and closing again does
    // nothing.
    gResourceFile = nullptr;
}

// Drops the earlier contents first. After a failure tag and id are set but data is empty and size
// is 0, because size is filled in only after a full read.
void ResourceHandle::load(ResTag t, uint16_t i) {
    *this = ResourceHandle{};
    tag = t;
    id = i;
    if (!gResourceFile) return;
    uint32_t n = gResourceFile->size(t, i);
    if (n == 0) return;
    data.resize(n);
    if (gResourceFile->read(t, i, data.data(), n) != kResOk) {
        data.clear();
        return;
    }
    size = n;
}

void ResourceHandle::free() { *this = ResourceHandle{}; }

ResourceBlock::ResourceBlock(ResTag tag, uint16_t id, ResourceFile* file) : tag_(tag), id_(id) {
    if (!file) return;
    uint32_t n = file->size(tag, id);
    if (n == 0) return;
    // CBMP data gets four zero bytes after its end that size_ does not count: 100 bytes are held
    // in 104, with size_ at 100.
    const uint32_t spare = tag == makeTag("CBMP") ? 4 : 0;
    bytes_.assign(static_cast<size_t>(n) + spare, 0);
    if (file->read(tag, id, bytes_.data(), n) != kResOk) {
        bytes_.clear();
        return;
    }
    size_ = n;
    // Cleared only after a complete read, so every early return above leaves the block without
    // this mark of success.
    missing_ = false;
}

ResourceBlock::ResourceBlock(ResTag tag, uint16_t id, std::vector<uint8_t> bytes)
    : tag_(tag), id_(id), bytes_(std::move(bytes)) {
    // Size and missing_ are taken before the padding is added; otherwise an empty CBMP would hold
    // four bytes and pass as present.
    size_ = static_cast<uint32_t>(bytes_.size());
    missing_ = bytes_.empty();
    if (tag == makeTag("CBMP")) bytes_.resize(bytes_.size() + 4, 0);
}

// A missing block returns null and takes no lock. The pointer leads into the block's own storage
// and is valid no longer than the block.
uint8_t* ResourceBlock::lock() {
    if (missing_) return nullptr;
    ++locks_;
    return bytes_.data();
}

void ResourceBlock::unlock() {
    // Surplus unlocks are ignored, and reaching zero does not release the bytes.
    if (locks_ > 0) --locks_;
}

}  // namespace trail
