// links: picture_engine
// The photo album over a fuzzed album.dat: counting its pages, reading each
// (never past page 99, never a record cut short), then deleting a page and
// adding a picture, after which the index must be sound.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/dos_scratch.h"
#include "picture/album.h"
#include "picture/albumfile.h"
#include "picture/msgbox.h"
#include "picture/resources.h"
#include "platform/dos/files.h"
#include "platform/dos/machine.h"
#include "platform/host/host.h"

namespace {
void quiet(int, const char*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace picture;
    if (size > 8 * kAlbumRecordSize) return 0;
    dos::Machine machine(fuzzing::scratchMachineConfig("fuzz_glimmrpd_album"));
    dos::Machine::Scope scope(machine);
    dos::Result<int> h = dos::createFile("ALBUM.DAT");
    if (!h) return 0;
    dos::writeFile(*h, data, size);
    dos::closeFile(*h);
    InitFarHeap(1 << 20);
    SetErrorBoxHook(quiet);
    try {
        const int pages = CountPictures();
        if (pages < 0 || pages > kAlbumPages) __builtin_trap();
        std::vector<uint8_t> buffer(kAlbumRecordSize);
        for (int page = 0; page <= pages + 1; ++page) {
            CurrentPage() = static_cast<int16_t>(page);
            if (ReadCurrentPicture(buffer.data()) == 0) {
                const AlbumPicture p = DecodeAlbumPicture(buffer.data());
                if (p.objects.size() > kAlbumObjects || p.stamps.size() > kAlbumStamps) __builtin_trap();
            }
        }
        CurrentPage() = static_cast<int16_t>(size % 4);
        DeleteCurrentPicture();
        AddPicture(buffer.data());
        std::vector<uint8_t> index(kAlbumRecordSize);
        h = dos::openFile("ALBUM.DAT", dos::kRead);
        if (h) {
            dos::readFile(*h, index.data(), index.size());
            dos::closeFile(*h);
            if (static_cast<int>(AlbumPagesOf(index.data()).size()) != CountPictures()) __builtin_trap();
        }
    } catch (const host::ProgramExit&) {
        // The program's own message for an album it cannot open.
    }
    SetErrorBoxHook(nullptr);
    CloseAlbum();
    return 0;
}
