/*
 * Tests how a media object and its cache work together, using fakes that report every play, stop,
 * range and creation to a shared Log. A test acquires objects by key from FakeCache, drives them
 * directly or through the cache's pauseAll, resumeAll and setVolumeAll, then checks the log and
 * the object's own state. Objects go back through releaseCached, which stops one that is still
 * playing.
 */
#include "trail/engine/mediaobject.h"

#include <gtest/gtest.h>

#include <vector>

namespace trail {
namespace {

struct Log {
    std::vector<std::vector<int32_t>> ranges;
    int plays = 0, stops = 0, made = 0;
};

class FakeMedia : public MediaObject {
public:
    FakeMedia(MediaCache* c, uint32_t key, Log* log) : MediaObject(c, key), log_(log) {}
    int play(bool loop) override {
        // Hands the loop flag to the base, whose loopFlag() the resume test reads back after a
        // restart. The base's result is dropped.
        MediaObject::play(loop);
        ++log_->plays;
        playing = true;
        return kMediaPlaying;
    }
    int stop() override {
        ++log_->stops;
        playing = false;
        return kMediaDone;
    }
    int state() override { return playing ? kMediaBusy : kMediaIdle; }
    int playRange(int32_t a, int32_t b, int32_t c, int) override {
        // Only the three resolved positions are kept; the fourth argument is not logged.
        log_->ranges.push_back({a, b, c});
        return kMediaDone;
    }
    bool playing = false;

private:
    Log* log_;
};

class FakeCache : public MediaCache {
public:
    explicit FakeCache(Log* log) : log_(log) {}
    // Each test declares its Log before the cache, so the log outlives whatever this purge still
    // stops.
    ~FakeCache() override { purgeAll(); }

protected:
    CachedObject* create(uint32_t key) override {
        ++log_->made;
        // Key 0 counts in made but yields no object, which stands for a failed creation.
        return key == 0 ? nullptr : new FakeMedia(this, key, log_);
    }

private:
    Log* log_;
};

// Builds a cue table as bytes: per entry the position, then the cue number, each 32 bits with the
// low byte first. For example {900, 2} becomes 84 03 00 00 02 00 00 00 in hex.
std::vector<uint8_t> cues(const std::vector<std::pair<uint32_t, uint32_t>>& entries) {
    std::vector<uint8_t> t;
    for (auto [position, cue] : entries)
        for (uint32_t v : {position, cue})
            for (int i = 0; i < 4; ++i) t.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return t;
}

TEST(MediaObject, PlayCuesFindsTheRegionInTheCueTable) {
    Log log;
    FakeCache cache(&log);
    auto* m = static_cast<FakeMedia*>(cache.acquire(5));
    EXPECT_EQ(m->playCues(1, 2, 3, 0), kMediaCannot);  // no table
    m->setCueTable(std::vector<uint8_t>{});
    EXPECT_EQ(m->playCues(1, 2, 3, 0), kMediaCannot);  // empty table
    EXPECT_TRUE(log.ranges.empty());
    m->setCueTable(cues({{100, 1}, {900, 2}, {400, 1}, {5000, 3}}));
    EXPECT_EQ(m->playCues(1, 2, 3, 0), kMediaDone);
    EXPECT_EQ(log.ranges.back(), (std::vector<int32_t>{400, 900, 5000}));  // the later cue 1 wins
    m->setCueTable(cues({{100, 1}, {700, 2}}));
    // The same cue may serve as start and loop point: cue 1 gives 100 twice, and cue 2 ends the
    // range at 700.
    EXPECT_EQ(m->playCues(1, 1, 2, 0), kMediaDone);
    EXPECT_EQ(log.ranges.back(), (std::vector<int32_t>{100, 100, 700}));
    EXPECT_EQ(m->playCues(1, 4, 2, 0), kMediaDone);  // the loop cue may be missing
    EXPECT_EQ(log.ranges.back(), (std::vector<int32_t>{100, -1, 700}));
    EXPECT_EQ(m->playCues(1, 2, 3, 0), kMediaCannot);  // no end cue
    m->close();
    EXPECT_FALSE(m->hasCueTable());
    releaseCached(m);
}

TEST(MediaObject, ResumeRestartsOnlyWhatPauseStopped) {
    Log log;
    FakeCache cache(&log);
    auto* m = static_cast<FakeMedia*>(cache.acquire(5));
    // Pausing an idle object must leave nothing for resume to restart, so plays stays 0 below.
    m->pause();  // not playing
    EXPECT_EQ(m->resume(), kMediaDone);
    EXPECT_EQ(log.plays, 0);
    m->play(true);
    cache.pauseAll();
    EXPECT_FALSE(m->playing);
    cache.resumeAll();
    EXPECT_TRUE(m->playing);
    EXPECT_TRUE(m->loopFlag());
    // One play came from the test and one from resumeAll.
    EXPECT_EQ(log.plays, 2);
    releaseCached(m);
}

TEST(MediaObject, SetVolumeAllKeepsEachMembersVolume) {
    Log log;
    FakeCache cache(&log);
    auto* a = static_cast<FakeMedia*>(cache.acquire(5));
    auto* b = static_cast<FakeMedia*>(cache.acquire(6));
    a->setVolume(40);
    cache.setVolumeAll(100);
    EXPECT_EQ(cache.volume(), 100);
    EXPECT_EQ(a->volume(), 40);
    // b was never given a volume and still reads 255 after the cache's own went to 100.
    EXPECT_EQ(b->volume(), 255);
    releaseCached(a);
    releaseCached(b);
}

TEST(MediaObject, EachHolderOfAKeyGetsItsOwnObject) {
    Log log;
    FakeCache cache(&log);
    auto* first = static_cast<FakeMedia*>(cache.acquire(5));
    auto* second = static_cast<FakeMedia*>(cache.acquire(5));
    ASSERT_NE(first, second);
    EXPECT_EQ(log.made, 2);  // made afresh, not a copy sharing the first's data
    first->play(false);
    second->play(false);
    releaseCached(first);  // stops and closes only the first
    EXPECT_EQ(log.stops, 1);
    EXPECT_TRUE(second->playing);
    EXPECT_EQ(cache.members().size(), 1u);
    releaseCached(second);
    EXPECT_EQ(log.stops, 2);
    EXPECT_TRUE(cache.members().empty());
    EXPECT_EQ(cache.acquire(0), nullptr);
}

}  // namespace
}  // namespace trail
