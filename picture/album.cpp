// The album store (see album.h).
#include "picture/album.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "picture/albumfile.h"
#include "picture/msgbox.h"
#include "picture/resources.h"
#include "platform/dos/exec.h"
#include "platform/dos/files.h"
#include "platform/dos/machine.h"
#include "platform/dos/system.h"

namespace picture {

namespace {

// Keeps one open album at a time in g_store: a file handle and a heap copy of record 0, the index.
// Each picture operation opens the file, works out the page list from the index, reads or writes
// whole records and closes again, so no handle is held between calls. g_currentPage outlives those
// calls and selects the page that reading, rewriting and deleting act on. A page number is a place
// in the index, and the record number found there says where the picture lies in the file.
constexpr const char* kAlbumName = "album.dat";
constexpr int kOpenRetries = 10;
constexpr uint64_t kRetryUs = 5000;

struct Store {
    // A handle below 0 means no file is open; CloseAlbum and WriteAlbumIndex test for it.
    int handle = -1;
    uint8_t* index = nullptr;
    bool write = false;
};
Store g_store;
int16_t g_currentPage = 0;

int16_t indexWord(int position) {
    return static_cast<int16_t>(g_store.index[position * 2] | g_store.index[position * 2 + 1] << 8);
}

// Reads through g_store.index, so the album must be open.
std::vector<int> pages() { return AlbumPagesOf(g_store.index); }

// Closes the file and frees the index before the message, since the box waits for a key and the
// program ends after it.
[[noreturn]] void cannotOpen() {
    CloseAlbum();
    ShowMessageBox("Can't open Photo Album file.", "", "", "     Press any key.", "");
    dos::exitProgram(1);
}

bool atRecord(int record) {
    return dos::seekFile(g_store.handle, static_cast<int32_t>(record * kAlbumRecordSize), dos::SeekFrom::Start).ok();
}

bool writeRecord(int record, const uint8_t* bytes) {
    if (!atRecord(record)) return false;
    dos::Result<size_t> n = dos::writeFile(g_store.handle, bytes, kAlbumRecordSize);
    return n && *n == kAlbumRecordSize;
}

}  // namespace

int16_t& CurrentPage() { return g_currentPage; }

// Closing first means a second open can't leak the earlier handle or index. The index starts
// zeroed, which already makes it a valid empty list for a new file.
void OpenAlbum(bool write) {
    CloseAlbum();
    g_store.index = static_cast<uint8_t*>(mycalloc(1, kAlbumRecordSize));
    if (!g_store.index) FatalBox("  Sorry, out of memory.", 8);
    g_store.write = write;
    const uint8_t mode = write ? dos::kReadWrite | dos::kDenyAll : dos::kRead | dos::kDenyWrite;
    dos::Result<int> h = dos::openFile(kAlbumName, mode);
    // Only a write open that is refused access is tried again: ten attempts in all, with nine
    // waits of 5000 between them.
    for (int i = 1; write && i < kOpenRetries && !h && h.error() == dos::kAccessDenied; ++i) {
        dos::machine().waitUntil(dos::machine().nowUs() + kRetryUs);
        h = dos::openFile(kAlbumName, mode);
    }
    if (!h) {
        // Only an album that is not there is made afresh: one held by
        // another program, or unreadable, keeps every picture it has.
        if (h.error() != dos::kFileNotFound) cannotOpen();
        h = dos::createFile(kAlbumName);
        if (!h) cannotOpen();
        g_store.handle = *h;
        if (!writeRecord(0, g_store.index)) cannotOpen();
        return;
    }
    g_store.handle = *h;
    // A short index leaves the rest of the buffer at 0.
    dos::readFile(g_store.handle, g_store.index, kAlbumRecordSize);
    // What is written back is the index as far as it is sound.
    if (write) SetAlbumPages(g_store.index, pages());
}

// Resetting both fields makes a repeated close skip the handle, which OpenAlbum relies on when it
// calls this first.
void CloseAlbum() {
    if (g_store.handle >= 0) dos::closeFile(g_store.handle);
    g_store.handle = -1;
    myfree(g_store.index);
    g_store.index = nullptr;
}

void WriteAlbumIndex() {
    if (g_store.handle >= 0 && g_store.index) writeRecord(0, g_store.index);
}

// Works on the index in memory only; the picture's record keeps its bytes until another picture
// reuses the number. For position 97, words 98 and 99 move down (4 bytes) and word 99 is cleared;
// for 99 nothing moves.
void RemoveIndexEntry(int position) {
    if (!g_store.index || position < 1 || position > kAlbumPages) return;
    std::memmove(g_store.index + position * 2, g_store.index + (position + 1) * 2,
                 static_cast<size_t>(kAlbumPages - position) * 2);
    g_store.index[kAlbumPages * 2] = g_store.index[kAlbumPages * 2 + 1] = 0;
}

bool AddPicture(const uint8_t* record) {
    OpenAlbum(true);
    std::vector<int> list = pages();
    if (static_cast<int>(list.size()) == kAlbumPages) {
        // Full: the oldest page makes room.
        RemoveIndexEntry(1);
        // The list must lose the same page as the index, because the index is rebuilt from the
        // list below. No disk check is needed here, as the dropped page's record is reused.
        list.erase(list.begin());
    } else {
        dos::Result<dos::DiskFree> free = dos::diskFree(0);
        if (!free || free->freeBytes() < kAlbumRecordSize) {
            CloseAlbum();
            ShowMessageBox("", "  The disk is too full", "  to keep this picture.", "", "     Press any key.");
            return false;
        }
    }
    // Takes the lowest record number no page names. With pages naming 1, 2, 4 the new picture goes
    // to record 3 and becomes page 4. At most 98 of the 99 numbers are taken here, so the search
    // ends in range.
    int r = 1;
    while (std::find(list.begin(), list.end(), r) != list.end()) ++r;
    list.push_back(r);
    SetAlbumPages(g_store.index, list);
    g_currentPage = static_cast<int16_t>(list.size());
    // The picture is written before the index, so a failed picture write leaves the index on disk
    // without a page for it.
    const bool ok = writeRecord(r, record) && writeRecord(0, g_store.index);
    CloseAlbum();
    return ok;
}

void DeleteCurrentPicture() {
    if (g_currentPage == 0) return;
    OpenAlbum(true);
    if (g_currentPage <= static_cast<int>(pages().size())) {
        RemoveIndexEntry(g_currentPage);
        // A 0 at this place after the shift means the last page was deleted, so the current page
        // steps back: 5 of 5 becomes 4, and 1 of 1 becomes the cover. Deleting page 2 of 5 stays
        // on 2, now the former page 3.
        if (indexWord(g_currentPage) == 0) --g_currentPage;
        WriteAlbumIndex();
    }
    CloseAlbum();
}

int CountPictures() {
    OpenAlbum(false);
    const int n = static_cast<int>(pages().size());
    CloseAlbum();
    return n;
}

// The buffer must hold a whole record of 1004 bytes. On a short read it may already be partly
// overwritten.
int ReadCurrentPicture(uint8_t* buffer) {
    if (g_currentPage < 1 || g_currentPage > kAlbumPages) return 1;
    OpenAlbum(false);
    const std::vector<int> list = pages();
    bool ok = g_currentPage <= static_cast<int>(list.size()) && atRecord(list[static_cast<size_t>(g_currentPage - 1)]);
    if (ok) {
        dos::Result<size_t> n = dos::readFile(g_store.handle, buffer, kAlbumRecordSize);
        ok = n && *n == kAlbumRecordSize;
    }
    CloseAlbum();
    return ok ? 0 : 1;
}

// Only the record changes; the page keeps its record number, so the index needs no writing.
int RewriteCurrentPicture(const uint8_t* buffer) {
    if (g_currentPage < 1 || g_currentPage > kAlbumPages) return 1;
    OpenAlbum(true);
    const std::vector<int> list = pages();
    const bool ok = g_currentPage <= static_cast<int>(list.size()) && writeRecord(list[static_cast<size_t>(g_currentPage - 1)], buffer);
    CloseAlbum();
    return ok ? 0 : 1;
}

}  // namespace picture
