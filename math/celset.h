// Cel sets: 'RLES' run-length cel images (stored big-endian), with the
// hot spots of 'ACEL' and the animation sequences of 'ASEQ'.
//
// Every table is checked when the resource is loaded: a cel whose rows lie
// outside the resource, or whose size is negative, makes the set unusable;
// cel, sequence and frame numbers are checked where they are used.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "math/blitters.h"

namespace frimble {

struct CelRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

class CRLE {
public:
    // The cel images of one 'RLES' resource in memory, as stored.
    CRLE(int16_t id, int transparent, std::vector<uint8_t> stored);
    // Loads 'RLES' id from the data library.
    CRLE(int16_t id, int transparent);

    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }
    int16_t id() const { return id_; }
    int count() const { return static_cast<int>(cels_.size()); }
    // Sets the current cel; false (and no cel) for a number outside the set.
    bool SetCel(int k);
    int cel() const { return current_; }
    // Height and width of the current cel (0, 0 without one).
    int height() const;
    int width() const;

    // Draws the current cel with its top-left corner at (left, top) of the
    // work buffer, only the part inside clip (and inside the buffer).
    void DrawClipped(const Bitmap& work, bool mirrored, int left, int top, const CelRect& clip) const;
    void Draw(const Bitmap& work, bool mirrored, int left, int top) const;
    // Decodes the current cel top-down into rows rowStride bytes apart, each
    // at most width bytes. key, fill, recolour: -1 for none.
    void DecodeTo(uint8_t* dest, int rowStride, int key, int fill, int recolour) const;

private:
    struct Cel {
        int height, width;
        uint32_t offset, length;
    };
    void parse(int16_t id);

    int16_t id_;
    int transparent_;
    std::vector<uint8_t> data_;
    std::vector<Cel> cels_;
    int current_ = -1;
    bool ok_ = false;
    std::string error_;
};

struct HotSpot {
    int16_t x, y;
};
struct SequenceEntry {
    int16_t firstFrame, next, delay, frames;
};
struct FrameEntry {
    int16_t cel, dx, dy, sound, delay;
};

// The hot spots and sequences of a cel set, converted from the stored order.
struct CelTables {
    std::vector<HotSpot> hotSpots;
    std::vector<SequenceEntry> sequences;
    std::vector<FrameEntry> frames;
};
// Reads 'ACEL' and 'ASEQ' as stored (big-endian). False with a message for an
// odd size or a table that does not fit; every sequence's frames must lie in
// the frame table and every frame's cel below celCount.
bool ParseCelTables(const std::vector<uint8_t>& acel, const std::vector<uint8_t>& aseq, int celCount,
                    CelTables& out, std::string& error);

}  // namespace frimble
