// Sprites and pictures: the sprite-set files (.act), the picture files
// (.pic), the run-length code of a sprite, and the blitter that draws it.
//
// A sprite is a code stream and a pixel stream. Each code byte has a count
// in bits 0-5; 40h copies that many pixels from the pixel stream, clear it
// skips them (transparency); 80h starts a new row; 00h ends the sprite.
//
// Every reader checks the file against itself: counts, lengths and offsets
// past the data, sprites past the table, pictures past their buffer all end
// in the program's own message, never in a write past a buffer.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "story/engine/lzhuf.h"

namespace story {

constexpr int kMaxSprites = 1100;
constexpr int kMaxSpriteSets = 25;
constexpr size_t kSpriteHeaderBytes = 20;

// The sprite's record (SpriteRecord), with its block: code stream then pixels.
struct SpriteRecord {
    uint16_t width = 0;
    uint8_t height = 0;
    uint16_t left = 0, right = 0;  // leftmost and rightmost opaque column
    uint8_t top = 0, bottom = 0;   // first and last opaque row
    uint8_t tint1 = 0, tint2 = 0;  // header words 7 and 8 (low bytes)
    uint16_t codeLength = 0, pixelLength = 0;
    // Where the two streams are: a block of the handle heap (the program's
    // sprite table and the editor's records), or the record's own bytes (a
    // set read whole, a sprite made by the encoder). Neither: the record is
    // free.
    uint32_t handle = 0;
    std::vector<uint8_t> block;
    const uint8_t* code() const { return block.data(); }
    const uint8_t* pixels() const { return block.data() + codeLength; }
    size_t streamBytes() const { return size_t{codeLength} + pixelLength; }
};

// The 20-byte header of a sprite in a file: ten little-endian words.
struct SpriteHeader {
    std::array<uint16_t, 10> words{};
    void fill(SpriteRecord& r) const;
    static SpriteHeader of(const SpriteRecord& r);
    void write(uint8_t* out) const;
    static SpriteHeader read(const uint8_t* in);
};

// The three header words of a set file after its kind.
struct SpriteSetInfo {
    std::string kind;  // "LZST", "LZSP", "UNCS"
    uint16_t count = 0;
    uint16_t word1 = 0, word2 = 0;
};

// The sprites of one set file, read whole. Empty error: read.
struct SpriteSetFile {
    SpriteSetInfo info;
    std::vector<SpriteRecord> sprites;
    std::vector<uint32_t> offsets;  // UNCS: each sprite's header offset
    std::string error;
};
// Reads a set from its file's bytes; `path` is for messages. A compressed
// set is decoded through `window` (at least kSetWindowBytes; the program
// passes buffer A's pixels), or through a window of its own.
constexpr size_t kSetWindowBytes = LzhufDecodeChunked::kChunkArea + LzhufDecodeChunked::kChunkSlack;
SpriteSetFile ReadSpriteSet(const std::vector<uint8_t>& file, const std::string& path, uint8_t* window = nullptr);
// The index of an UNCS file: each sprite's header offset (LoadIndexFile).
SpriteSetFile ReadIndex(const std::vector<uint8_t>& file, const std::string& path);
// One sprite at `offset` of a file (SprFromFile); empty block on failure.
bool SpriteAt(const std::vector<uint8_t>& file, uint32_t offset, SpriteRecord& out);

// The global sprite table: sets loaded one after the other, their sprites
// numbered from 0 in load order.
class SpriteTable {
public:
    // Adds a set; returns its number, or -1 with `error` set when the table
    // would pass 1,100 sprites or 25 sets.
    int add(SpriteSetFile&& set, const std::string& path, std::string& error);
    // FlushActs: frees the sets from the last down to set n.
    void flush(int n);
    int spriteCount() const { return static_cast<int>(sprites_.size()); }
    int setCount() const { return static_cast<int>(sets_.size()); }
    int firstOf(int set) const { return sets_[static_cast<size_t>(set)].first; }
    SpriteRecord& operator[](int n) { return sprites_[static_cast<size_t>(n)]; }
    const SpriteRecord& operator[](int n) const { return sprites_[static_cast<size_t>(n)]; }

private:
    struct Set {
        int first, count;
        uint16_t word1, word2;
        uint32_t heap;  // the heap's generation its blocks belong to; 0: none
    };
    std::vector<SpriteRecord> sprites_;
    std::vector<Set> sets_;
};

// EncodeSprite: the code and pixel streams of a plain bitmap (rows of
// `width` taken to the next even number; 0 is transparent). False (and
// nothing changed) when the streams pass 20,000 bytes or the height 255.
bool EncodeSprite(SpriteRecord& r, int width, int height, const uint8_t* pixels);

// ScaleSprite: the sprite (its streams in its own bytes) scaled to
// `percent` of its size by nearest neighbour and encoded again. False (and
// nothing changed) when the new and the old bitmaps together pass `limit`
// bytes, the new size is empty, or the encoder refuses it.
bool ScaleSprite(SpriteRecord& r, int percent, size_t limit);

// A target of the blitter: rows of `width` pixels.
struct Canvas {
    uint8_t* pixels;
    int width, height;
};
struct ClipRect {
    int left = 0, top = 0, right = 320, bottom = 199;  // right exclusive, bottom inclusive
};
// DrawSprite: draws `r` with its top-left corner at (x, y), clipped to
// `clip` (and the canvas), left-right reversed when mirrored. The streams
// are the record's own bytes, or the ones given.
void DrawSprite(const SpriteRecord& r, Canvas target, const ClipRect& clip, int x, int y, bool mirrored);
void DrawSpriteStreams(const SpriteRecord& r, const uint8_t* code, const uint8_t* pixels, Canvas target, const ClipRect& clip,
                       int x, int y, bool mirrored);

// A sprite decoded once into rows of opaque spans, for an image drawn again
// and again (an object's kept image): drawing it is a copy per span, with
// no code stream to walk, and a mirrored one has its own spans. It draws
// exactly what the sprite's streams do.
struct SpriteSpans {
    struct Span {
        uint16_t column = 0, length = 0;  // in the sprite, within its width
        uint32_t pixel = 0;               // the span's first pixel in `pixels`
    };
    struct Face {
        std::vector<uint32_t> rows;  // row y's spans: spans[rows[y]] up to spans[rows[y + 1]]
        std::vector<Span> spans;
        std::vector<uint8_t> pixels;
    };
    int width = 0, height = 0;
    Face plain, mirrored;
};
SpriteSpans DecodeSpans(const SpriteRecord& r);
// DrawSprite of the decoded sprite: the same pixels, the same clipping.
void DrawSpans(const SpriteSpans& s, Canvas target, const ClipRect& clip, int x, int y, bool mirrored);

// A picture: size, first palette (6-bit values as stored), pixels.
struct Picture {
    uint16_t width = 0, height = 0;
    std::array<uint8_t, 768> palette{};
    std::vector<uint8_t> pixels;
    std::string error;
};
constexpr size_t kPictureHeader = 1542;
// Picture n of a .pic file's bytes; pictures are at most `maxPixels`.
Picture ReadPicture(const std::vector<uint8_t>& file, int n, const std::string& path, size_t maxPixels = 64000);
// The same into memory of the caller's: the stored record goes into
// `scratch` (of `scratchBytes`; a record that does not fit is refused) and
// the pixels into `out` (of `maxPixels`); `pic.pixels` stays empty.
Picture ReadPictureInto(const std::vector<uint8_t>& file, int n, const std::string& path, uint8_t* scratch, size_t scratchBytes,
                        uint8_t* out, size_t maxPixels);
// Unpacks a packed pixel block into exactly width x height pixels; false
// when it runs short or past.
bool UnpackPixels(const uint8_t* in, size_t length, uint8_t* out, size_t count);
// Packs rows (the writer's side of UnpackPixels).
std::vector<uint8_t> PackPixels(const uint8_t* in, size_t count);

}  // namespace story
