// The export for the reading program (.QJV): every page of the story
// rendered into a picture of the page area, stored plain or, when the
// drive lacks the room, LZHUF-compressed; then the reading program's files
// and the chosen music copied beside it. The story itself is not changed.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dos/crt.h"

namespace story {

// Writes the export into the open file; false when a write failed (the
// caller throws the file away), true also when the user declined the
// compression (Cancelled set: nothing more is said).
bool WriteReaderStory(dos::crt::File* file, const std::string& path);
bool& ExportCancelled();
// True when the drive of `path` has room for every page plain.
bool ChooseCompression(const std::string& path);
// Page n as the reading program shows it: 256 x 171 pixels (the page area
// without the page buttons) into `out`. The shown page must be fetched
// back afterwards (the export and the printing do).
void RenderPage(int n, uint8_t* out);
void CopyReaderFiles(const std::string& path);

}  // namespace story
