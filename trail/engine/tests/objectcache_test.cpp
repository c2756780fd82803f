/*
 * Tests how an object cache shares one piece of data among the holders of a key and when that data
 * ends. Cache makes a Picture for a new key, later requests get clones pointing at the same Data,
 * and the last release closes and deletes it. A recording Shell counts the low memory warnings
 * raised as requests add up.
 */
#include "trail/engine/objectcache.h"

#include <gtest/gtest.h>

#include <memory>

#include "trail/engine/shell.h"

using namespace trail;

namespace {

// Data shared by an object and its clones; counts how it ends.
struct Data {
    int closes = 0;
    // Points at a flag outside this struct, so a test can still read it once the data is gone.
    bool* deleted;
};

struct Picture : CachedObject {
    std::shared_ptr<int> life;  // alive while any holder exists
    Data* data;
    explicit Picture(Data* d) : data(d) {}
    CachedObject* clone() const override { return new Picture(*this); }
    // Clearing the pointer makes the destructor skip the shared data, so a disposed copy cannot
    // delete what others still use.
    void disposeClone() override { data = nullptr; }
    void close() override {
        if (data) ++data->closes;
    }
    ~Picture() override {
        if (data) *data->deleted = true, delete data;
    }
};

struct Cache : ObjectCache {
    int made = 0;
    bool deleted = false;
    using ObjectCache::ObjectCache;
    CachedObject* create(uint32_t key) override {
        if (key == 0) return nullptr;
        ++made;
        deleted = false;
        return new Picture(new Data{0, &deleted});
    }
};

struct Recorder : Shell {
    int warnings = 0;
    void warning(const char*, const char*) override { ++warnings; }
};

}  // namespace

TEST(ObjectCache, ClonesShareUntilTheLastHolder) {
    win16::resetForTest();
    Cache cache;
    CachedObject* a = cache.acquire(7);
    CachedObject* b = cache.acquire(7);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(cache.made, 1);
    // Taken from b because a goes first. It may be read only until b is released, after which only
    // the cache's flag is checked.
    Data* shared = static_cast<Picture*>(b)->data;
    releaseCached(a);  // frees only its copy
    EXPECT_FALSE(cache.deleted);
    EXPECT_EQ(shared->closes, 0);
    releaseCached(b);  // the last holder closes and deletes the data
    EXPECT_TRUE(cache.deleted);
    EXPECT_EQ(cache.entryCount(), 0u);
    CachedObject* c = cache.acquire(7);  // made anew
    EXPECT_EQ(cache.made, 2);
    // Ends the data although c was never released, so c must not be used afterwards.
    cache.purgeAll();
    EXPECT_TRUE(cache.deleted);
    (void)c;
}

TEST(ObjectCache, NullCreateRecordsNothingAndStrangersAreIgnored) {
    win16::resetForTest();
    Cache cache;
    EXPECT_EQ(cache.acquire(0), nullptr);
    EXPECT_EQ(cache.entryCount(), 0u);
    bool deleted = false;
    Picture stranger(nullptr);
    // The object lives on the stack, so release must leave one it does not know alone.
    cache.release(&stranger);
    auto* loose = new Picture(new Data{0, &deleted});
    releaseCached(loose);  // made outside any cache: closed and deleted
    EXPECT_TRUE(deleted);
}

TEST(ObjectCache, MemoryCheckEveryEleventhRequestWithoutParent) {
    win16::resetForTest();
    Recorder recorder;
    setShell(&recorder);
    win16::setFreeSpaceForTest(100000);
    Cache parent;
    Cache child(&parent);
    // This is request 1 and the loop adds 2 to 10, so no check has come due yet.
    CachedObject* held = parent.acquire(1);
    for (int i = 0; i < 9; ++i) releaseCached(parent.acquire(2));
    EXPECT_EQ(recorder.warnings, 0);
    releaseCached(parent.acquire(2));  // the 11th request
    EXPECT_EQ(recorder.warnings, 1);
    // These are requests 12 to 41 on the parent; checks at 22 and 33 raise the count from 1 to 3.
    for (int i = 0; i < 30; ++i) releaseCached(child.acquire(3));  // the parent counts these
    EXPECT_EQ(recorder.warnings, 3);
    EXPECT_EQ(child.requestCounter(), 0);
    win16::setFreeSpaceForTest(0);
    // Requests 42 to 52 include the check at 44, which gives no warning when the free space reads
    // 0.
    for (int i = 0; i < 11; ++i) releaseCached(parent.acquire(2));
    EXPECT_EQ(recorder.warnings, 3);
    releaseCached(held);
    // The recorder is local, so the shell pointer must be cleared before it goes out of scope.
    setShell(nullptr);
}
