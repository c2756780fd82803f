/*
 * Picks single entries out of little-endian animation tables by index. Outputs are reset before
 * the checks, so a failed lookup leaves defaults rather than stale values.
 */
#include "trail/engine/animdata.h"

#include "trail/engine/byteorder.h"

namespace trail {

bool acelHotSpot(const uint8_t* data, size_t size, int cel, int16_t& h, int16_t& v) {
    h = v = 0;
    if (!data || size < 2 || cel < 0) return false;
    // Cel 3 starts at byte 2 + 4 x 3 = 14, so the table must hold at least 18 bytes.
    size_t at = 2 + 4 * static_cast<size_t>(cel);
    if (at + 4 > size) return false;
    h = static_cast<int16_t>(getLe16(data + at));
    v = static_cast<int16_t>(getLe16(data + at + 2));
    return true;
}

bool aseqSequence(const uint8_t* data, size_t size, int sequence, SequenceEntry& out) {
    out = {};
    // The size check below cannot replace the count check: an index past the last sequence could
    // still land inside the data, on frame entries.
    if (!data || size < 2 || sequence < 0 || sequence >= getLe16(data)) return false;
    size_t at = 2 + 8 * static_cast<size_t>(sequence);
    if (at + 8 > size) return false;
    out.firstFrame = getLe16(data + at);
    out.nextSequence = getLe16(data + at + 2);
    out.defaultDelay = getLe16(data + at + 4);
    out.frames = getLe16(data + at + 6);
    return true;
}

uint32_t aseqFrameTableOffset(const uint8_t* data, size_t size) {
    if (!data || size < 2) return 0;
    return 8u * getLe16(data) + 2;
}

bool aseqFrame(const uint8_t* data, size_t size, uint32_t tableOffset, int frame, FrameEntry& out) {
    out = {};
    if (!data || frame < 0) return false;
    // With 3 sequences the table offset is 26 and frame 0 starts at 28.
    size_t at = static_cast<size_t>(tableOffset) + 2 + 12 * static_cast<size_t>(frame);
    if (at + 12 > size) return false;
    out.cel = getLe16(data + at);
    out.stepH = static_cast<int16_t>(getLe16(data + at + 2));
    out.stepV = static_cast<int16_t>(getLe16(data + at + 4));
    // Bytes 6 and 7 of the entry are skipped.
    out.delay = getLe16(data + at + 8);
    out.toggle = getLe16(data + at + 10);
    return true;
}

}  // namespace trail
