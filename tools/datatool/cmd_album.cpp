// datatool album: the picture program's photo album.
//   album FILE   "pages N", then per page in index order
//                "page P record R screen S border B objects O stamps T"
//                (lists counted to their first zero id)
#include <cstdio>
#include <string>
#include <vector>

#include "picture/albumfile.h"
#include "tools/datatool/datatool.h"

namespace {

int fail(const std::string& message) {
    std::fprintf(stderr, "datatool album: %s\n", message.c_str());
    return 1;
}

int runAlbum(const std::vector<std::string>& args) {
    using namespace picture;
    if (args.size() != 1) return fail("usage: album FILE");
    std::vector<uint8_t> bytes;
    if (!datatool::readAll(args[0], bytes)) return fail("cannot read " + args[0]);
    if (bytes.empty() || bytes.size() % kAlbumRecordSize != 0) return fail("not an album: its length is not whole records");
    const std::vector<int> pages = AlbumPagesOf(bytes.data());
    // A sound index names distinct records 1 to 99 up to its first 0, with 0 after it.
    const size_t used = pages.size();
    for (size_t p = used + 1; p < kAlbumRecordSize / 2; ++p)
        if (bytes[p * 2] || bytes[p * 2 + 1]) return fail("the index is damaged at word " + std::to_string(p));
    for (int r : pages)
        if (static_cast<size_t>(r + 1) * kAlbumRecordSize > bytes.size())
            return fail("page record " + std::to_string(r) + " is past the end of the file");
    std::printf("pages %zu\n", used);
    for (size_t i = 0; i < used; ++i) {
        const AlbumPicture pic = DecodeAlbumPicture(bytes.data() + static_cast<size_t>(pages[i]) * kAlbumRecordSize);
        std::printf("page %zu record %d screen %d border %d objects %zu stamps %zu\n", i + 1, pages[i], pic.screen,
                    pic.borderStyle, pic.objects.size(), pic.stamps.size());
    }
    return 0;
}

}  // namespace

DATATOOL_COMMAND(album, "album", "the picture program's photo album: its pages", runAlbum);
