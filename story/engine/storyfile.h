// The story files: the story maker's own format (.QVR), written and read
// whole, and the reading program's export (.QJV), read back by the tools
// and the tests. Both are little-endian with no magic number; the reader
// checks every field against what the editor can hold, so a damaged or
// hostile file is refused with the reason instead of being trusted.
//
// .QVR: the header (border, title music, ending music); the three title
// texts (length, for the first its font word, the text bytes, one style
// byte per text byte); the page count with the title page; the title
// page's objects (count, capacity, 20-byte records); then per story page
// its six header words, its text as above and its objects.
//
// .QJV: format byte 1, the plain flag, title music, ending music, page
// count; per page a 32-bit length and the page picture (256 x 171 pixels)
// plain or as one LZHUF block.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "story/engine/document.h"

namespace story {

// A text as stored: its bytes and one style byte each (font in the high
// nibble, colour in the low).
struct StoredText {
    std::vector<uint8_t> text, styles;
    bool operator==(const StoredText&) const = default;
};

struct StoredPage {
    PageHeader header;
    StoredText text;
    uint16_t capacity = 0;
    std::vector<ObjectRecord> objects;
    bool operator==(const StoredPage&) const = default;
};

// A whole story as its file holds it.
struct StoredStory {
    StoryHeader header;
    int16_t titleFont = 0;  // the top title box's font word
    std::array<StoredText, 3> title;
    uint16_t titleCapacity = kListCapacity;
    std::vector<ObjectRecord> titleObjects;
    std::vector<StoredPage> pages;  // the story pages, page 1 first
    int pageCount() const { return static_cast<int>(pages.size()) + 1; }
};

// What the editor can hold, against which a file is checked: the
// characters each text box holds (its capacity; typing stops one short of
// it, but a story written elsewhere may fill it) and the entries of each
// object set.
struct StoryLimits {
    std::array<int, 3> titleChars{255, 255, 255};
    int stripChars = 504, fullChars = 2268;
    std::array<int, 8> setEntries{};
};
constexpr int kMaxSetEntries = 130;    // a set's name list holds at most this many
constexpr int kSoundEffects = 42;       // 0 none, 1-41
constexpr int kBorderStyles = 12;       // 0 none, 1-11
constexpr int kMoods = 15;              // 0 none, 1-14
constexpr int kFonts = 9;
constexpr int kSceneSets = 4;
// The limits of the editor's own boxes, every set as large as a set can be.
StoryLimits BoxLimits();

std::vector<uint8_t> EncodeStory(const StoredStory& story);
// Reads a whole file; empty on success, else what is wrong with it (the
// story is then partly filled and must not be used).
std::string DecodeStory(const uint8_t* data, size_t size, const StoryLimits& limits, StoredStory& out);

// A name of 1 to 8 characters with none of < > , space . " + ? * / \ : = |
// [ ]. The file-name field of the save chooser keeps only keys that leave
// such a name (an empty field included, while it is being typed).
bool IsValidFileName(const std::string& name);

// The printer choice file QVR.PRN: printer number and port (1-3). A short
// file gives printer 0 (the kit's installed one); a bad port gives 1.
struct PrinterChoice {
    int printer = 0;
    int port = 1;
};
PrinterChoice ParsePrinterChoice(const uint8_t* data, size_t size);
// The choice as written: a printer outside 1..printers or a port outside
// 1..3 is stored as 1.
std::array<uint8_t, 4> PrinterChoiceBytes(PrinterChoice choice, int printers);

// The export.
constexpr int kReaderWidth = 256, kReaderHeight = 171;
constexpr size_t kReaderPageBytes = static_cast<size_t>(kReaderWidth) * kReaderHeight;  // 43,776
struct ReaderStory {
    bool plain = true;
    int titleMusic = 0, endingMusic = 0;
    std::vector<std::vector<uint8_t>> pages;  // each as stored (plain or LZHUF)
};
// Checks the header and that every page is whole; a compressed page must
// decode to exactly one picture. Empty on success, else the reason.
std::string DecodeReaderStory(const uint8_t* data, size_t size, ReaderStory& out);
// A page's pixels, decoded when compressed; empty when damaged.
std::vector<uint8_t> ReaderPagePixels(const ReaderStory& story, size_t page);

}  // namespace story
