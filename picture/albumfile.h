// The photo album's file, album.dat: 1004-byte records, little-endian 16-bit
// words. Record 0 is the index: words 1 to 99 name, page by page, the record
// (1 to 99) of each picture, ending at the first 0. Records 1 to 99 hold one
// picture each: the scene's screen, a border style, 100 stamps (id, y, x)
// and 40 objects (frame set, frame, y, x, drawing mode), each list ending at
// its first zero id.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace picture {

constexpr size_t kAlbumRecordSize = 1004;
constexpr int kAlbumPages = 99, kAlbumStamps = 100, kAlbumObjects = 40;
constexpr size_t kAlbumStampsAt = 4, kAlbumObjectsAt = 604;

struct AlbumStamp {
    int16_t id = 0, y = 0, x = 0;
};
struct AlbumObject {
    int16_t frameSet = 0, frame = 0, y = 0, x = 0, mode = 0;
};
struct AlbumPicture {
    int16_t screen = 0, borderStyle = 0;
    std::vector<AlbumStamp> stamps;    // to the first zero id, at most 100
    std::vector<AlbumObject> objects;  // to the first zero id, at most 40
};

// The index's pages as far as they are sound: each word from 1 on names a
// record 1 to 99 that no page before it named; the first 0, or a word that
// breaks that, ends the list.
std::vector<int> AlbumPagesOf(const uint8_t* index);
// The index words of `pages`, the rest zero.
void SetAlbumPages(uint8_t* index, const std::vector<int>& pages);

AlbumPicture DecodeAlbumPicture(const uint8_t* record);
// The whole 1004 bytes: lists past their limits are cut, the rest is zero.
void EncodeAlbumPicture(const AlbumPicture& picture, uint8_t* record);

}  // namespace picture
