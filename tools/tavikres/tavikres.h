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

// The records of conversations, places and scene scripts (native order).
struct Action {
    uint16_t code = 0, arg = 0;
    uint32_t value = 0;
};
struct Cond {
    uint16_t op = 0, arg = 0;
};
// CONV: speaker, picture, animation, then per record a tree id and up to
// three conditions (the list ends with tree id 0, which the writer adds).
struct ConvRecordDef {
    uint16_t tree;
    std::vector<Cond> conditions;
};
Bytes makeConv(uint16_t speaker, uint16_t picture, uint16_t animation, const std::vector<ConvRecordDef>& records);
// One TREE record: an empty text is a marker.
struct TreeRecordDef {
    uint16_t level = 0;
    Action action;
    Cond condition;
    uint16_t speech = 0;
    std::string text;
};
TreeRecordDef treeMarker();
Bytes makeTree(const std::vector<TreeRecordDef>& records);
Bytes makeScne(uint16_t picture, uint16_t hotSpots, uint16_t script, uint16_t days);
struct HotSpotDef {
    uint16_t left, right, top, bottom;
    Action action;
};
// The list ends with an all-zero hot spot, which the writer adds.
Bytes makeHspt(const std::vector<HotSpotDef>& spots);
struct ScriptRecordDef {
    uint16_t kind, arg;
    std::vector<Cond> conditions;  // at most three
};
Bytes makeScrp(const std::vector<ScriptRecordDef>& records);
struct SpriteStepDef {
    uint16_t sequence, duration, repeat, skip;
};
struct SpriteDef {
    uint16_t picture, animation, x, y;
    Action appear;
    int16_t appearSequence = -1, afterAppear = -1;
    Action click;
    int16_t clickSequence = -1, afterClick = -1;
    std::vector<SpriteStepDef> steps;
};
Bytes makeSprt(const SpriteDef& sprite);

}  // namespace tavikres
