/*
 * Reads sprite sets, sprite indexes, single sprites and pictures from data files, and ends the
 * program with a message when a reader reports an error. Whole sets go into the one table behind
 * Sprites(). For a set that stays on disk, LoadIndexFile gives the header offsets, and SprFromFile
 * takes one such offset with the same path. Loading a set, a sprite or a picture can use buffer
 * A's pixels as work space, so what buffer A showed may be gone after a load.
 */
#include "story/engine/datafiles.h"

#include <algorithm>

#include "story/engine/app.h"
#include "story/engine/display.h"
#include "story/engine/fileutil.h"

namespace story {

namespace {
[[noreturn]] void fail(const std::string& message) { ExitWithMessage(message.c_str(), 1); }
}  // namespace

SpriteTable& Sprites() {
    static SpriteTable t;
    return t;
}

std::string ProblemReading(const std::string& path) {
    return "Problem reading file " + path + ".\nMake sure Fablorn is installed using INSTALL.EXE found on Disk 1.";
}

namespace {
std::string problem(const std::string& path) { return ProblemReading(path); }
}  // namespace

int LoadSpriteSet(const std::string& path) {
    // A compressed set is decoded through buffer A's pixels.
    Offscreen& a = BufferA();
    // The work space is passed on when buffer A has at least kSetWindowBytes; a smaller or still
    // empty buffer gives null instead.
    SpriteSetFile set = ReadSpriteSet(ReadDataFile(path), path, a.pixels.size() >= kSetWindowBytes ? a.pixels.data() : nullptr);
    if (!set.error.empty()) fail(set.error);
    std::string error;
    // The set is moved into the table, so its error has to be looked at before this line.
    const int n = Sprites().add(std::move(set), path, error);
    if (n < 0) fail(error);
    return n;
}

void FlushActs(int n) { Sprites().flush(n); }

int LoadIndexFile(std::vector<uint32_t>& offsets, const std::string& path) {
    SpriteSetFile set = ReadIndex(ReadDataFile(path), path);
    if (!set.error.empty()) fail(set.error);
    offsets = std::move(set.offsets);
    return static_cast<int>(offsets.size());
}

namespace {

// One sprite's header and streams from their place in a set file; empty
// when the file ends first.
std::vector<uint8_t> spriteBytes(const std::string& path, uint32_t offset) {
    dos::crt::File* f = OpenDataFile(path);
    std::vector<uint8_t> bytes(kSpriteHeaderBytes);
    bool ok = dos::crt::fseek(f, static_cast<long>(offset), 0) == 0 &&
              dos::crt::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The header tells how long the streams are, so the read takes two steps. The resize keeps the
    // header already read: with 300 stream bytes the vector becomes kSpriteHeaderBytes + 300 long.
    if (ok) {
        SpriteRecord r;
        SpriteHeader::read(bytes.data()).fill(r);
        bytes.resize(kSpriteHeaderBytes + r.streamBytes());
        ok = dos::crt::fread(bytes.data() + kSpriteHeaderBytes, 1, r.streamBytes(), f) == r.streamBytes();
    }
    dos::crt::fclose(f);
    if (!ok) bytes.clear();
    return bytes;
}

}  // namespace

void SprFromFile(const std::string& path, uint32_t offset, SpriteRecord& record, VmHandle handle) {
    SpriteRecord read;
    if (!SpriteAt(spriteBytes(path, offset), 0, read)) fail(problem(path));
    const size_t bytes = read.streamBytes();
    uint8_t* to = nullptr;
    Offscreen& a = BufferA();
    // Handle 0 means "none given". Testing it first keeps it from matching a buffer A whose own
    // handle is 0.
    const bool inBufferA = handle && handle == a.handle;
    if (inBufferA) {
        // Nothing is locked: buffer A stays locked for the whole run.
        const size_t at = &record == PreviewRecord() ? kPreviewOffset : 0;
        // The offset is compared with the size first, because the unsigned subtraction after it
        // would wrap round.
        if (at > a.pixels.size() || bytes > a.pixels.size() - at) fail(problem(path));
        to = a.pixels.data() + at;
    } else if (handle) {
        // The caller's block must hold both streams.
        to = LockHandle(handle);
        if (VmHandleSize(handle) < bytes) {
            UnlockHandle(handle);
            fail(problem(path));
        }
    } else {
        // A block made here is known through record.handle alone once the function returns, so
        // whoever holds the record has to free it.
        handle = AllocHandle(static_cast<uint32_t>(bytes));
        to = LockHandle(handle);
    }
    std::copy_n(read.block.data(), bytes, to);
    if (!inBufferA) UnlockHandle(handle);
    read.block = {};
    read.handle = handle;
    record = std::move(read);
}

void LoadPicture(const std::string& path, Offscreen& buffer, bool append, bool setPalette, int n) {
    const size_t start = append ? size_t{buffer.width} * buffer.height : 0;
    // When the rows in use already reach the end of the pixels, min makes the room 0 instead of a
    // huge wrapped number.
    const size_t room = buffer.pixels.size() - std::min(start, buffer.pixels.size());
    Offscreen& a = BufferA();
    // The stored record goes into buffer A's pixels, the picture into the
    // buffer (through a block of its own when that is buffer A itself).
    std::vector<uint8_t> own;
    uint8_t* scratch = a.pixels.data();
    size_t scratchBytes = a.pixels.size();
    if (&buffer == &a || a.pixels.empty()) {
        own.resize(kPixelArea);
        scratch = own.data();
        scratchBytes = own.size();
    }
    std::vector<uint8_t> unpacked(&buffer == &a ? room : 0);
    uint8_t* out = &buffer == &a ? unpacked.data() : buffer.pixels.data() + start;
    const Picture pic = ReadPictureInto(ReadDataFile(path), n, path, scratch, scratchBytes, out, room);
    if (!pic.error.empty()) fail(pic.error);
    if (setPalette) SetPicturePalette(pic.palette.data());
    if (append) {
        // Appending adds rows below the old ones: a buffer of 320 by 100 takes the new picture at
        // pixel 32000, and a picture 60 high makes it 320 by 160.
        buffer.height = static_cast<uint16_t>(buffer.height + pic.height);
    } else {
        buffer.width = pic.width;
        buffer.height = pic.height;
    }
    // `start` was worked out before the height changed, so it still marks the first free row.
    if (&buffer == &a) std::copy_n(unpacked.begin(), size_t{pic.width} * pic.height, buffer.pixels.begin() + static_cast<long>(start));
}

}  // namespace story
