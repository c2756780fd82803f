// The album store: the photo album's file, album.dat of the program's
// directory (albumfile.h), opened for one operation at a time.
#pragma once

#include <cstdint>

namespace picture {

// The page shown on the album screen (0 the cover), also the page of a
// picture just added.
int16_t& CurrentPage();

// Opens the file and reads the index; a file that does not exist is made
// with an empty index. A file that cannot be opened or made: the message
// box, then the end of the program (code 1), the file as it was.
void OpenAlbum(bool write);
void CloseAlbum();
void WriteAlbumIndex();
// Shifts the index words after `position` down by one; word 99 becomes 0.
void RemoveIndexEntry(int position);

// Stores a 1004-byte picture as the last page (a full album drops its
// oldest); false, after a message box, when the disk has no room for it.
bool AddPicture(const uint8_t* record);
void DeleteCurrentPicture();
int CountPictures();
// 0 on success, 1 when the page has no picture or its record cannot be read whole.
int ReadCurrentPicture(uint8_t* buffer);
int RewriteCurrentPicture(const uint8_t* buffer);

}  // namespace picture
