// The animation tables of cel animations, as read after the byte-swap
// templates: ACEL (a cel count, then per cel its hot spot h, v) and ASEQ (a
// sequence count, 8-byte sequence entries, a frame count, 12-byte frames).
// Every access is checked against the data: an entry outside it is absent.
#pragma once

#include <cstddef>
#include <cstdint>

namespace trail {

struct SequenceEntry {
    uint16_t firstFrame = 0;
    uint16_t nextSequence = 255;
    uint16_t defaultDelay = 0;
    uint16_t frames = 0;
};

struct FrameEntry {
    uint16_t cel = 0;
    int16_t stepH = 0;
    int16_t stepV = 0;
    uint16_t delay = 0;
    uint16_t toggle = 0;
};

// Hot spot of a cel; false (and 0, 0) when the table does not hold it.
bool acelHotSpot(const uint8_t* data, size_t size, int cel, int16_t& h, int16_t& v);
bool aseqSequence(const uint8_t* data, size_t size, int sequence, SequenceEntry& out);
// The frame table starts at 8 x sequence count + 2 (its own count word first).
uint32_t aseqFrameTableOffset(const uint8_t* data, size_t size);
bool aseqFrame(const uint8_t* data, size_t size, uint32_t tableOffset, int frame, FrameEntry& out);

}  // namespace trail
