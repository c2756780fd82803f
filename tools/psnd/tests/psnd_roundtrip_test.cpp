// The encoder against the engine's sound streams: everything written reads
// back exactly, linearly, from any seek point and around a loop.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <memory>
#include <vector>

#include "tools/psnd/psndwriter.h"
#include "trail/engine/psnd.h"
#include "trail/engine/stream.h"

namespace {

using trail::ChunkedSoundStream;

// A tone with noise, a silent stretch (solid blocks with repeats) and a
// length that is not a multiple of the block size.
std::vector<uint8_t> testSound(uint32_t n) {
    std::vector<uint8_t> s(n);
    uint32_t seed = 12345;
    for (uint32_t i = 0; i < n; ++i) {
        // Unsigned overflow wraps, so the noise is the same on every run.
        seed = seed * 1103515245 + 12345;
        const double tone = 60 * std::sin(i * 0.031) + 30 * std::sin(i * 0.17);
        const int noise = static_cast<int>((seed >> 16) % 9) - 4;
        // Tone and noise stay within 94 of 128, so the byte cannot wrap. With 20011 samples the
        // last of the 313 blocks holds only 43.
        s[i] = (i >= 3000 && i < 9000) ? 128 : static_cast<uint8_t>(std::lround(128 + tone) + noise);
    }
    return s;
}

struct Case {
    uint8_t order;
    bool markers;
    uint32_t seekEvery;
};

std::vector<Case> allCases() {
    std::vector<Case> c;
    // Five orders, with and without markers, with and without a seek table: 20 cases.
    for (uint8_t order = 0; order <= 4; ++order)
        for (bool markers : {false, true})
            for (uint32_t seekEvery : {0u, 8u}) c.push_back({order, markers, seekEvery});
    return c;
}

std::vector<uint8_t> readAll(ChunkedSoundStream& s, uint32_t chunk) {
    std::vector<uint8_t> out;
    std::vector<uint8_t> buf(chunk);
    for (;;) {
        // Reset on each pass, because read changes n to the number of samples delivered.
        uint32_t n = chunk;
        const int r = s.read(buf.data(), n);
        // Appended before the status is looked at, since the call that reports the end may also
        // bring the last samples.
        out.insert(out.end(), buf.begin(), buf.begin() + n);
        if (r != trail::kStreamGood) break;
    }
    return out;
}

// The resource sits inside a bigger file, as in the library.
struct FileImage {
    std::vector<uint8_t> bytes;
    uint32_t start = 0;
    uint32_t length = 0;
    int reads = 0;
    explicit FileImage(const std::vector<uint8_t>& resource) : start(777), length(static_cast<uint32_t>(resource.size())) {
        // The filler on both sides makes a read at a wrong offset return bytes that are not the
        // resource's.
        bytes.assign(start, 0xEE);
        bytes.insert(bytes.end(), resource.begin(), resource.end());
        bytes.insert(bytes.end(), 500, 0xEE);
    }
    std::unique_ptr<trail::Stream> stream() {
        // The callback keeps a pointer to this object, so the FileImage must outlive the stream;
        // the tests declare it first for that reason.
        return std::make_unique<trail::BufferedFileStream>(
            [this](uint32_t off, uint8_t* dst, uint32_t n) -> int32_t {
                ++reads;
                if (off > bytes.size()) return -1;
                // Reads near the end of the image are cut short and return the smaller count; one
                // exactly at the end returns 0.
                const uint32_t k = std::min<uint32_t>(n, static_cast<uint32_t>(bytes.size()) - off);
                std::memcpy(dst, bytes.data() + off, k);
                return static_cast<int32_t>(k);
            },
            start, length, 8192, 70);
    }
};

TEST(PsndRoundTrip, LinearDecodeGivesBackTheSamples) {
    const auto samples = testSound(20011);
    for (const Case& c : allCases()) {
        psnd::Options o;
        o.order = c.order;
        o.seekEvery = c.seekEvery;
        // 1500 is not a multiple of 64, so the first marker falls inside a block, at offset 28 of
        // block 23.
        if (c.markers) o.markers = psnd::markersEvery(20011, 1500);
        const auto resource = psnd::encode(samples, o);
        SCOPED_TRACE(testing::Message() << "order " << int(c.order) << " markers " << c.markers << " seek "
                                        << c.seekEvery);
        ChunkedSoundStream mem(std::make_unique<trail::MemoryStream>(resource.data(), resource.size()));
        ASSERT_EQ(mem.status(), 0);
        EXPECT_EQ(mem.order(), c.order);
        EXPECT_EQ(mem.sampleCount(), 20011u);
        EXPECT_EQ(readAll(mem, 2048), samples);
        FileImage file(resource);
        ChunkedSoundStream buffered(file.stream());
        ASSERT_EQ(buffered.status(), 0);
        // A chunk of 1000 ends in the middle of a block, unlike the 2048 used above, so the stream
        // has to carry part of a block over to the next call.
        EXPECT_EQ(readAll(buffered, 1000), samples);
    }
    // The codec packs: a tone at order 1 takes well under a byte a sample.
    psnd::Options o;
    EXPECT_LT(psnd::encode(samples, o).size(), samples.size() * 3 / 4);
}

TEST(PsndRoundTrip, SeekEqualsLinearDecodeFromThatPoint) {
    const auto samples = testSound(20011);
    // The points sit where an error of one would show: around the first block edge, around the
    // marker at 1500, at the edges of the silence, and at the last sample and the end. 4096 is
    // also a seek point when there is one every 8 blocks, or 512 samples.
    const uint32_t points[] = {0, 1, 63, 64, 65, 1499, 1500, 1501, 2047, 3000, 4096, 5000, 8999, 9000, 12345, 20000, 20010, 20011};
    for (const Case& c : allCases()) {
        psnd::Options o;
        o.order = c.order;
        o.seekEvery = c.seekEvery;
        if (c.markers) o.markers = psnd::markersEvery(20011, 1500);
        const auto resource = psnd::encode(samples, o);
        SCOPED_TRACE(testing::Message() << "order " << int(c.order) << " markers " << c.markers << " seek "
                                        << c.seekEvery);
        FileImage file(resource);
        ChunkedSoundStream s(file.stream());
        ASSERT_EQ(s.status(), 0);
        for (uint32_t p : points) {
            // Seek after some reading, so state left over from before matters.
            uint8_t junk[300];
            uint32_t n = sizeof junk;
            s.read(junk, n);
            s.seek(static_cast<int32_t>(p));
            EXPECT_EQ(s.tell(), static_cast<int32_t>(p));
            const auto rest = readAll(s, 777);
            // Seeking to 20011 is allowed and must leave nothing to read. The size check is fatal
            // because the comparison after it walks samples by the length of rest.
            ASSERT_EQ(rest.size(), samples.size() - p) << p;
            EXPECT_TRUE(std::equal(rest.begin(), rest.end(), samples.begin() + p)) << p;
        }
    }
}

// What a looping clip does: read chunks; at the end of the region seek to 0,
// which after the loop point has been passed is the loop point.
std::vector<uint8_t> playLooping(ChunkedSoundStream& s, size_t total) {
    std::vector<uint8_t> out;
    std::vector<uint8_t> buf(2048);
    s.seek(0);
    while (out.size() < total) {
        uint32_t n = 2048;
        const int r = s.read(buf.data(), n);
        out.insert(out.end(), buf.begin(), buf.begin() + n);
        if (r == trail::kStreamEnd) s.seek(0);
        // Any status other than good or end stops the loop, which could otherwise spin without new
        // data.
        if (r != trail::kStreamGood && r != trail::kStreamEnd) break;
    }
    // The last chunk may run past total, so the surplus is cut off.
    out.resize(std::min(out.size(), total));
    return out;
}

TEST(PsndRoundTrip, RegionPlaysTheIntroOnceThenLoopsExactly) {
    const auto samples = testSound(20011);
    for (const Case& c : allCases()) {
        psnd::Options o;
        o.order = c.order;
        o.seekEvery = c.seekEvery;
        // The region's start and loop point get markers of their own here; the cases without
        // markers must give the same output.
        if (c.markers) o.markers = {500, 7000, 15000};
        const auto resource = psnd::encode(samples, o);
        FileImage file(resource);
        ChunkedSoundStream s(file.stream());
        const int32_t start = 500, loop = 7000, end = 19001;
        s.setRegion(start, loop, end, 0);
        const auto got = playLooping(s, 60000);
        // The end is exclusive. The first pass gives 18501 samples and each later one 12001, so
        // 60000 samples wrap around the loop point four times.
        std::vector<uint8_t> want(samples.begin() + start, samples.begin() + end);
        while (want.size() < 60000) want.insert(want.end(), samples.begin() + loop, samples.begin() + end);
        want.resize(60000);
        EXPECT_EQ(got, want) << "order " << int(c.order);
    }
}

TEST(PsndRoundTrip, LoopPointOfZeroOrMinusOneNeverMovesTheStart) {
    const auto samples = testSound(5000);
    const auto resource = psnd::encode(samples, {});
    for (int32_t loop : {0, -1}) {
        ChunkedSoundStream s(std::make_unique<trail::MemoryStream>(resource.data(), resource.size()));
        s.setRegion(1000, loop, 3000, 0);
        const auto got = playLooping(s, 6000);
        std::vector<uint8_t> want;
        // Every pass covers the whole region of 2000 samples, so three make up the 6000 asked for.
        for (int i = 0; i < 3; ++i) want.insert(want.end(), samples.begin() + 1000, samples.begin() + 3000);
        EXPECT_EQ(got, want);
        EXPECT_EQ(s.regionStart(), 1000);
    }
}

TEST(PsndRoundTrip, CloneReadsIndependently) {
    const auto samples = testSound(3000);
    const auto resource = psnd::encode(samples, {});
    ChunkedSoundStream s(std::make_unique<trail::MemoryStream>(resource.data(), resource.size()));
    uint8_t buf[100];
    uint32_t n = sizeof buf;
    s.read(buf, n);
    // Cloned after 100 samples have been read, yet the copy must deliver the sound from its first
    // sample.
    auto copy = s.clone();
    ASSERT_TRUE(copy);
    // Only a reference to the concrete type; copy still owns the stream.
    auto& c = static_cast<ChunkedSoundStream&>(*copy);
    EXPECT_EQ(readAll(c, 512), samples);
}

}  // namespace

namespace {
// The tune the engine's sound tests play: a second and a half of a tone
// that changes every few hundred samples, order 2, with markers and seek
// points. Written again with CLASSICS_WRITE_GOLDEN set.
TEST(PsndRoundTrip, EngineTuneFixture) {
    // The stored file depends on every constant here and in the options below, so changing one
    // means writing the file again.
    std::vector<uint8_t> s(33075);
    for (uint32_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<uint8_t>(128 + std::lround((40 + (i / 300) % 60) * std::sin(i * (0.02 + 0.0005 * ((i / 700) % 20)))));
    psnd::Options o;
    o.order = 2;
    o.seekEvery = 16;
    o.markers = psnd::markersEvery(static_cast<uint32_t>(s.size()), 2500);
    const auto resource = psnd::encode(s, o);
    const std::string path = std::string(CLASSICS_SOURCE_DIR) + "/trail/engine/tests/golden/tune.psnd";
    // After writing, the test goes on to read the file back, so a failed write does not pass
    // unnoticed.
    if (std::getenv("CLASSICS_WRITE_GOLDEN")) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_TRUE(f);
        std::fwrite(resource.data(), 1, resource.size(), f);
        std::fclose(f);
    }
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_TRUE(f) << path;
    // One byte more than expected, so that a longer stored file is noticed; a shorter one shrinks
    // the vector. Either way the comparison fails on size. Equality is byte for byte, so an
    // encoder change that still decodes correctly but packs differently fails here too.
    std::vector<uint8_t> stored(resource.size() + 1);
    stored.resize(std::fread(stored.data(), 1, stored.size(), f));
    std::fclose(f);
    EXPECT_EQ(stored, resource);
}
}  // namespace
