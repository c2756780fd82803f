// The photo album's file (see albumfile.h).
#include "picture/albumfile.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace picture {

namespace {

// Converts between the album's raw 1004-byte records and page lists or AlbumPicture values,
// without touching any file. The two helpers here read and store 16-bit words low byte first, and
// the other functions work through them. Reading stops a list at its first unusable entry, while
// writing clears the record first, so a list shorter than its limit ends itself with zeros.
int16_t word(const uint8_t* p, size_t at) { return static_cast<int16_t>(p[at] | p[at + 1] << 8); }
void put(uint8_t* p, size_t at, int16_t v) {
    p[at] = static_cast<uint8_t>(v);
    p[at + 1] = static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8);
}

}  // namespace

// Index words 3, 1, 3, 5 give pages {3, 1}: the second 3 repeats a record and ends the list, so
// the 5 is not reached.
std::vector<int> AlbumPagesOf(const uint8_t* index) {
    std::vector<int> pages;
    std::array<bool, kAlbumPages + 1> named{};
    for (int p = 1; p <= kAlbumPages; ++p) {
        const int r = word(index, static_cast<size_t>(p) * 2);
        if (r < 1 || r > kAlbumPages || named[static_cast<size_t>(r)]) break;
        named[static_cast<size_t>(r)] = true;
        pages.push_back(r);
    }
    return pages;
}

// Page i of the vector goes to word i + 1, so word 0 stays zero. The vector must not be built from
// a reference into index, which is cleared first.
void SetAlbumPages(uint8_t* index, const std::vector<int>& pages) {
    std::memset(index, 0, kAlbumRecordSize);
    for (size_t i = 0; i < pages.size() && i < static_cast<size_t>(kAlbumPages); ++i)
        put(index, (i + 1) * 2, static_cast<int16_t>(pages[i]));
}

// The stamps take 100 x 6 bytes from 4 to 603 and the objects 40 x 10 bytes from 604 to 1003,
// which fills the record exactly.
AlbumPicture DecodeAlbumPicture(const uint8_t* record) {
    AlbumPicture p;
    p.screen = word(record, 0);
    p.borderStyle = word(record, 2);
    for (int i = 0; i < kAlbumStamps; ++i) {
        const size_t at = kAlbumStampsAt + static_cast<size_t>(i) * 6;
        const AlbumStamp s{word(record, at), word(record, at + 2), word(record, at + 4)};
        if (s.id == 0) break;
        p.stamps.push_back(s);
    }
    for (int i = 0; i < kAlbumObjects; ++i) {
        const size_t at = kAlbumObjectsAt + static_cast<size_t>(i) * 10;
        const AlbumObject o{word(record, at), word(record, at + 2), word(record, at + 4), word(record, at + 6),
                            word(record, at + 8)};
        if (o.frameSet == 0) break;
        p.objects.push_back(o);
    }
    return p;
}

// An entry whose id or frame set is 0 would end its list when read back, hiding those after it.
void EncodeAlbumPicture(const AlbumPicture& p, uint8_t* record) {
    std::memset(record, 0, kAlbumRecordSize);
    put(record, 0, p.screen);
    put(record, 2, p.borderStyle);
    for (size_t i = 0; i < p.stamps.size() && i < static_cast<size_t>(kAlbumStamps); ++i) {
        const size_t at = kAlbumStampsAt + i * 6;
        put(record, at, p.stamps[i].id);
        put(record, at + 2, p.stamps[i].y);
        put(record, at + 4, p.stamps[i].x);
    }
    for (size_t i = 0; i < p.objects.size() && i < static_cast<size_t>(kAlbumObjects); ++i) {
        const size_t at = kAlbumObjectsAt + i * 10;
        const AlbumObject& o = p.objects[i];
        const int16_t words[5] = {o.frameSet, o.frame, o.y, o.x, o.mode};
        for (size_t k = 0; k < 5; ++k) put(record, at + k * 2, words[k]);
    }
}

}  // namespace picture
