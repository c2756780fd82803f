/*
 * Wraps the DOS file calls so that disk trouble comes back as a plain failure or ends the program
 * with a message. Whatever sets CriticalErrorFlag during a disk call, takeCritical reads and
 * clears it right after, and OpenFile and SafeWrite then give up. The room checks rest on
 * FreeBytes and ClusterBytes, which fall back to fixed values when the drive cannot be queried.
 * CopyFile joins these parts: OpenFile for both ends, SafeWrite for the pieces, and removal of an
 * incomplete destination. Data files take a stricter path through OpenDataFile, where failure ends
 * the program.
 */
#include "story/engine/fileutil.h"

#include <algorithm>
#include <cstring>

#include "platform/dos/crt.h"
#include "platform/dos/files.h"
#include "platform/dos/machine.h"
#include "platform/dos/paths.h"
#include "platform/dos/system.h"
#include "story/engine/app.h"
#include "story/engine/dialogs.h"
#include "story/engine/editorlink.h"
#include "story/engine/pageview.h"
#include "story/engine/undo.h"
#include "story/engine/events.h"

namespace story {

namespace {

// Takes and clears the flag.
bool takeCritical() {
    // Clearing matters as much as reading: a flag left set would make the next open or write fail
    // for an error already dealt with.
    const bool set = CriticalErrorFlag();
    CriticalErrorFlag() = false;
    return set;
}

// The drive and directory of a path ("A:\STORIES\"), its name and extension.
struct PathParts {
    std::string drive, dir, name, ext;
};

// "A:\TALES\X.QJV" becomes "A:", "\TALES\", "X" and ".QJV"; joined again, the parts give the path
// back. The directory is cut off before the dot is looked for, so a dot in a directory name does
// no harm.
PathParts split(const std::string& path) {
    PathParts p;
    std::string rest = path;
    if (rest.size() >= 2 && rest[1] == ':') {
        p.drive = rest.substr(0, 2);
        rest = rest.substr(2);
    }
    const size_t cut = rest.find_last_of('\\');
    if (cut != std::string::npos) {
        p.dir = rest.substr(0, cut + 1);
        rest = rest.substr(cut + 1);
    }
    const size_t dot = rest.find('.');
    p.name = rest.substr(0, dot);
    if (dot != std::string::npos) p.ext = rest.substr(dot);
    return p;
}

// Rounds up: at 1024 a cluster, 0 bytes take 0 clusters, 1 byte takes 1 and 1025 take 2. The
// cluster size must not be 0.
uint32_t clusters(uint32_t bytes, uint32_t cluster) { return (bytes + cluster - 1) / cluster; }

// The screen as it was before the alert.
void redraw() { RedrawScreen(); }

}  // namespace

bool& CriticalErrorFlag() {
    static bool flag = false;
    return flag;
}

int DriveOf(const std::string& path) {
    // 'A' is 65, so A: gives 1; the letter is upper-cased first so that "a:" gives the same.
    if (path.size() >= 2 && path[1] == ':') return dos::upperDos(path.substr(0, 1))[0] - 64;
    return dos::currentDrive() + 1;
}

dos::crt::File* OpenFile(const std::string& path, const char* mode) {
    if (dos::upperDos(mode) == "WB") {
        const int drive = DriveOf(path);
        const PathParts parts = split(path);
        if (drive == 1 || drive == 2) {
            // A floppy: one byte written and taken back shows a missing or
            // write-protected disk before the real file is touched.
            dos::Result<dos::crt::UniqueFile> probe = dos::crt::createUniqueFile(parts.drive + parts.dir, "QVRTMP");
            if (probe) {
                const char x = 'X';
                dos::writeFile(probe->handle, &x, 1);
                dos::closeFile(probe->handle);
                dos::deleteFile(probe->path);
            }
            if (takeCritical()) return nullptr;
        }
        // A new file needs at least one free cluster. An existing one is let through even on a
        // full disk, because opening it "wb" empties it and frees its space.
        if (!dos::fileExists(path) && FreeBytes(drive) < ClusterBytes(drive)) return nullptr;
    }
    for (int attempt = 0; attempt < 5; ++attempt) {
        dos::crt::File* f = dos::crt::fopen(path, mode);
        // The flag is looked at even when a stream came back: once the user has given up, the file
        // is closed and no further attempt is made. Only failures without the flag are retried, up
        // to five times.
        if (takeCritical()) {
            if (f) dos::crt::fclose(f);
            return nullptr;
        }
        if (f) return f;
    }
    return nullptr;
}

dos::crt::File* OpenDataFile(const std::string& path) {
    if (!dos::fileExists(path))
        ExitWithMessage(("Could not find " + path + ". Make sure the file is in the Fablorn directory.").c_str(), 1);
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (dos::crt::File* f = dos::crt::fopen(path, "rb")) return f;
        // 60 ticks are about a second, which spaces out the five attempts.
        Delay(60);
    }
    ExitWithMessage(("Fablorn could not open " + path + ".").c_str(), 1);
}

std::vector<uint8_t> ReadDataFile(const std::string& path) {
    dos::crt::File* f = OpenDataFile(path);
    std::vector<uint8_t> out;
    uint8_t buf[16384];
    size_t n;
    while ((n = dos::crt::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
    // fread returns 0 at the end of the file and on an error alike, so ferror must decide, and it
    // must be asked before the stream is closed.
    const bool bad = dos::crt::ferror(f) != 0;
    dos::crt::fclose(f);
    if (bad) ExitWithMessage(("Fablorn could not open " + path + ".").c_str(), 1);
    return out;
}

HeapFile ReadDataFileToHeap(const std::string& path) {
    // The block first: running out of memory ends the program with no file open.
    HeapFile out;
    out.size = FileSize(path);
    // An empty file still gets a block of one byte, so the handle is real while size stays 0. A
    // missing file also gives size 0 here, and OpenDataFile then ends the program.
    out.handle = AllocHandle(std::max<uint32_t>(out.size, 1));
    out.generation = VmGeneration();
    dos::crt::File* f = OpenDataFile(path);
    const size_t n = dos::crt::fread(LockHandle(out.handle), 1, out.size, f);
    UnlockHandle(out.handle);
    const bool bad = dos::crt::ferror(f) != 0 || n != out.size;
    dos::crt::fclose(f);
    if (bad) ExitWithMessage(("Fablorn could not open " + path + ".").c_str(), 1);
    return out;
}

HeapFile CopyToHeap(std::span<const uint8_t> bytes) {
    HeapFile out;
    out.size = static_cast<uint32_t>(bytes.size());
    out.handle = AllocHandle(std::max<uint32_t>(out.size, 1));
    out.generation = VmGeneration();
    if (!bytes.empty()) std::memcpy(LockHandle(out.handle), bytes.data(), bytes.size());
    UnlockHandle(out.handle);
    return out;
}

// The room check treats the data as added at the end of the file. With 1024-byte clusters, a
// 1000-byte file growing by 100 goes from 1 cluster to 2 and needs 1024 bytes free; growing by 20
// needs none. The stream's position is restored before writing.
bool SafeWrite(const void* buffer, size_t size, size_t count, dos::crt::File* stream, int drive) {
    const uint32_t c = ClusterBytes(drive);
    const long here = dos::crt::ftell(stream);
    dos::crt::fseek(stream, 0, 2);
    const uint32_t length = static_cast<uint32_t>(std::max(dos::crt::ftell(stream), 0L));
    dos::crt::fseek(stream, here, 0);
    const uint32_t before = clusters(length, c), after = clusters(length + static_cast<uint32_t>(size * count), c);
    if (after > before && FreeBytes(drive) < c * (after - before)) return false;
    const size_t written = dos::crt::fwrite(buffer, size, count, stream);
    // Flushing sends the buffered bytes to DOS now, so that a disk error sets the flag before it
    // is tested and not in some later call.
    dos::crt::fflush(stream);
    if (takeCritical()) return false;
    return written == count;
}

uint32_t FreeBytes(int drive) {
    dos::Result<dos::DiskFree> f = dos::diskFree(drive);
    return f ? f->freeBytes() : 0;
}

uint32_t ClusterBytes(int drive) {
    dos::Result<dos::DiskFree> f = dos::diskFree(drive);
    // The fallback of 8000 gives the cluster arithmetic a usable divisor when the drive cannot be
    // queried.
    return f && f->sectorsPerCluster ? uint32_t{f->bytesPerSector} * f->sectorsPerCluster : 8000;
}

bool HasFreeSpace(uint32_t bytes, const std::string& path) { return FreeBytes(DriveOf(path)) >= bytes; }

uint32_t FileSize(const std::string& path) {
    dos::FindData data;
    if (dos::findFirst(path, 0, data) != dos::kOk) return 0;
    return data.size;
}

bool CopyFile(std::vector<uint8_t>* buffer, const std::string& destination, const std::string& source) {
    const PathParts from = split(source), to = split(destination);
    dos::crt::File* in = OpenFile(source, "rb");
    if (!in) {
        ShowAlert("Could not find file " + from.name + from.ext + " for copying. Make sure it is at " + from.drive + from.dir +
                  ".");
        redraw();
        return false;
    }
    dos::crt::File* out = OpenFile(destination, "wb");
    if (!out) {
        dos::crt::fclose(in);
        ShowAlert("Could not create file " + destination + " to copy to. Make sure you have write access and space available at " +
                  to.drive + to.dir + ".");
        redraw();
        return false;
    }
    dos::crt::fseek(in, 0, 2);
    const long length = dos::crt::ftell(in);
    dos::crt::fseek(in, 0, 0);
    // An empty source counts as a failure without a message, and the destination just created is
    // removed.
    if (length <= 0) {
        dos::crt::fclose(in);
        dos::crt::fclose(out);
        dos::deleteFile(destination);
        return false;
    }
    std::vector<uint8_t> own;
    std::vector<uint8_t>& piece = buffer && !buffer->empty() ? *buffer : own;
    if (&piece == &own) own.resize(static_cast<size_t>(length));
    bool ok = true;
    const int drive = DriveOf(destination);
    for (long left = length; left > 0 && ok;) {
        // A 100,000-byte file with a 64,000-byte buffer goes in pieces of 64,000 and 36,000. A
        // short read ends the loop just as a failed write does.
        const size_t n = std::min(static_cast<size_t>(left), piece.size());
        ok = dos::crt::fread(piece.data(), 1, n, in) == n && SafeWrite(piece.data(), 1, n, out, drive);
        left -= static_cast<long>(n);
    }
    if (!ok) {
        ShowAlert("Could not write to file " + destination + ". Make sure you have disk space available at " + to.drive + to.dir +
                  ".");
        redraw();
    }
    dos::crt::fclose(in);
    // Closing can still fail on the last data, so its result counts. The destination is deleted
    // only after it is closed.
    if (dos::crt::fclose(out) != 0) ok = false;
    if (!ok) dos::deleteFile(destination);
    return ok;
}


}  // namespace story
