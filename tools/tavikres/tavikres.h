// Writers for the trail game's resource library TAVIKRES and every format in
// it: the exact inverses of the engine's readers (trail/engine).
//
// Payloads are handed to the library writer in native (little-endian) order,
// as the game sees them after reading; the writer applies each tag's byte-swap
// template in reverse, so the library holds them big-endian as the reader
// expects. Tags without a template (CBMP, RLEA, VERS...) are stored as given.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "trail/engine/animdata.h"
#include "trail/engine/fonts.h"
#include "trail/engine/resourcefile.h"

namespace tavikres {

using Bytes = std::vector<uint8_t>;

// How a library lays out its directory: the trail game's (big-endian, types
// in the order first added, ids ascending unsigned, payloads swapped by their
// templates) or the maths game's (little-endian, types ascending by the tag
// read little-endian, ids ascending signed, payloads stored as given).
enum class LibraryLayout { Trail, Math };

class LibraryWriter {
public:
    explicit LibraryWriter(LibraryLayout layout = LibraryLayout::Trail) : layout_(layout) {}
    // Adds (or replaces) a resource given in native order.
    void add(trail::ResTag tag, uint16_t id, Bytes native);
    // The library file: types in the order they were first added, ids
    // ascending (unsigned) within each type.
    Bytes build() const;
    bool write(const std::filesystem::path& file) const;
    // Writes one resource as a loose override file DIR/TAG/ID.TAG (the
    // first three tag characters as extension), in stored (big-endian) form.
    static bool writeLoose(const std::filesystem::path& dir, trail::ResTag tag, uint16_t id, const Bytes& native);
    // The stored form of a native payload.
    static Bytes toStored(trail::ResTag tag, Bytes native);

private:
    struct Item {
        trail::ResTag tag;
        uint16_t id;
        Bytes native;
    };
    std::vector<Item> items_;
    LibraryLayout layout_;
};

// An 8-bit picture: width x height pixels, rows top first, no padding.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> data;
    uint8_t at(int x, int y) const { return data[static_cast<size_t>(y) * width + x]; }
};

// Encodes a picture as one block-coded image (header, global palette, bit
// stream). Uses solid blocks with repeats, references to identical earlier
// blocks, and packed values over the global palette or a local palette.
Bytes encodeBlockImage(const Pixels& picture);

// A CBMP cel set.
Bytes makeCbmp(const std::vector<Pixels>& cels);
// A CSTR string list (native order).
Bytes makeCstr(const std::vector<std::string>& strings);
// An ACEL hot-spot table (native order): {h, v} per cel.
Bytes makeAcel(const std::vector<std::array<int16_t, 2>>& hotSpots);
// An ASEQ sequence table (native order).
Bytes makeAseq(const std::vector<trail::SequenceEntry>& sequences, const std::vector<trail::FrameEntry>& frames);
// An RLEA cel set (big-endian, as stored): value 0 is transparent.
Bytes makeRlea(const std::vector<Pixels>& cels);
// An FNTL font list (native order).
Bytes makeFntl(const std::vector<trail::FontListEntry>& fonts);
// A VERS resource: the edition number.
Bytes makeVers(uint16_t edition);

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
};
// A RIFF palette file ("RIFF" ... "PAL " "data"), 256 entries.
Bytes makeRiffPalette(const std::array<Rgb, 256>& palette);
// An 8-bit device-independent bitmap: the BITMAPINFOHEADER, 256 colours and
// the rows bottom-up, each padded to 4 bytes; with the 14-byte file header
// in front when `fileHeader` is set.
Bytes makeDib(const Pixels& picture, const std::array<Rgb, 256>& palette, bool fileHeader);

}  // namespace tavikres
