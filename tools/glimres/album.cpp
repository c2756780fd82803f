// The photo album's file written whole (see album.h).
#include "tools/glimres/album.h"

#include <algorithm>

namespace glimres {

std::vector<uint8_t> WriteAlbum(const std::vector<picture::AlbumPicture>& pages) {
    // Pictures beyond kAlbumPages are dropped without an error.
    const size_t n = std::min(pages.size(), static_cast<size_t>(picture::kAlbumPages));
    // One record more than there are pictures: three pictures take four. Record 0 stays zero until
    // SetAlbumPages is given the start of the buffer, after the pictures are encoded.
    std::vector<uint8_t> out((n + 1) * picture::kAlbumRecordSize, 0);
    std::vector<int> records;
    for (size_t i = 0; i < n; ++i) {
        records.push_back(static_cast<int>(i + 1));
        picture::EncodeAlbumPicture(pages[i], out.data() + (i + 1) * picture::kAlbumRecordSize);
    }
    picture::SetAlbumPages(out.data(), records);
    return out;
}

}  // namespace glimres
