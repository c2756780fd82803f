/*
 * Checks streams by setting a position, asking getBuffer for the current run and comparing its
 * length, bytes and tell() with worked values. File supplies the reader over a pattern in which a
 * byte's value gives its offset modulo 256, so a returned byte shows where in the file it came
 * from. The cases cover clamping at both ends, run lengths over a long file, a region with its own
 * start and end, and a reader that fails.
 */
#include "trail/engine/stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

namespace trail {
namespace {

struct File {
    std::vector<uint8_t> bytes;
    int reads = 0;
    // iota counts in uint8_t, so the pattern wraps every 256 bytes: offset 1000 holds 232.
    explicit File(size_t n) : bytes(n) { std::iota(bytes.begin(), bytes.end(), 0); }
    FileReader reader() {
        // The lambda keeps a pointer to this File, so the File must outlive the stream that reads
        // through it.
        return [this](uint32_t off, uint8_t* dst, uint32_t n) -> int32_t {
            ++reads;
            // Must come before the subtraction, which would wrap to a huge count for an offset
            // past the end.
            if (off >= bytes.size()) return 0;
            const uint32_t k = std::min<uint32_t>(n, static_cast<uint32_t>(bytes.size() - off));
            std::memcpy(dst, bytes.data() + off, k);
            return static_cast<int32_t>(k);
        };
    }
};

TEST(MemoryStream, SeekBeyondTheSizeStandsAtTheEnd) {
    const uint8_t data[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    MemoryStream s(data, sizeof data);
    const uint8_t* p = nullptr;
    uint32_t n = 0;
    EXPECT_EQ(s.seek(4), kStreamGood);
    EXPECT_EQ(s.getBuffer(p, n), kStreamGood);
    EXPECT_EQ(n, 6u);
    EXPECT_EQ(*p, 5);
    EXPECT_EQ(s.seek(11), kStreamEnd);
    EXPECT_EQ(s.tell(), 10);
    EXPECT_EQ(s.getBuffer(p, n), kStreamEnd);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(s.seek(-3), kStreamEnd);
    EXPECT_EQ(s.tell(), 0);
}

TEST(BufferedFileStream, RangeShorterThanAHalfEndsAtItsBytes) {
    File f(1000);
    // The stream covers 50 bytes from file offset 100, so the first byte is 100 and the run stops
    // at 50 though the file goes on.
    BufferedFileStream s(f.reader(), 100, 50, 8192, 70);
    const uint8_t* p = nullptr;
    uint32_t n = 0;
    ASSERT_EQ(s.getBuffer(p, n), kStreamGood);
    EXPECT_EQ(n, 50u);
    EXPECT_EQ(p[0], 100);
    EXPECT_EQ(s.skip(50), kStreamGood);
    EXPECT_EQ(s.getBuffer(p, n), kStreamEnd);
    EXPECT_EQ(s.skip(10), kStreamEnd);  // clamped to the end
    EXPECT_EQ(s.tell(), 50);
}

TEST(BufferedFileStream, HalvesOverlapSoReadersGetContiguousRuns) {
    File f(20000);
    BufferedFileStream s(f.reader(), 0, 20000, 8192, 70);
    uint32_t pos = 0;
    while (pos < 20000) {
        const uint8_t* p = nullptr;
        uint32_t n = 0;
        ASSERT_EQ(s.getBuffer(p, n), kStreamGood) << pos;
        // A run may drop below 70 bytes only near the end: at 19960 the least allowed is 40.
        ASSERT_GE(n, std::min<uint32_t>(70, 20000 - pos));
        for (uint32_t i = 0; i < n; ++i) ASSERT_EQ(p[i], static_cast<uint8_t>(pos + i));
        const uint32_t step = std::min<uint32_t>(n, 1000);
        s.skip(static_cast<int32_t>(step));
        pos += step;
        EXPECT_EQ(s.tell(), static_cast<int32_t>(pos));
    }
}

TEST(BufferedFileStream, ReadAheadWrapsToTheRegionStart) {
    File f(30000);
    BufferedFileStream s(f.reader(), 0, 30000, 8192, 70);
    s.setStart(1000);
    s.setEnd(9000);
    const uint8_t* q = nullptr;
    uint32_t m = 0;
    s.seek(6000);  // abs 7000; the read-ahead half would start past the end
    ASSERT_EQ(s.getBuffer(q, m), kStreamGood);
    // Positions count from the region start: 1000 + 6000 = 7000, whose byte is 7000 % 256 = 88.
    EXPECT_EQ(q[0], static_cast<uint8_t>(7000));
    const int before = f.reads;
    EXPECT_EQ(s.seek(0), kStreamGood);  // the region start, already buffered
    EXPECT_LE(f.reads, before + 1);     // at most the next read-ahead
    const uint8_t* p = nullptr;
    uint32_t n = 0;
    ASSERT_EQ(s.getBuffer(p, n), kStreamGood);
    EXPECT_EQ(p[0], static_cast<uint8_t>(1000));
}

TEST(BufferedFileStream, FailedReadEndsTheData) {
    BufferedFileStream s([](uint32_t, uint8_t*, uint32_t) -> int32_t { return -1; }, 0, 5000, 8192, 70);
    const uint8_t* p = nullptr;
    uint32_t n = 0;
    EXPECT_EQ(s.getBuffer(p, n), kStreamEnd);
    EXPECT_EQ(n, 0u);
}

}  // namespace
}  // namespace trail
