// Object caches: pictures and sounds are shared objects handed out under a
// 32-bit key. The first request for a key makes the object; later requests get
// a clone sharing its data; the last holder to give its object back closes and
// deletes the data. Every eleventh request to a cache checks the free memory.
#pragma once

#include <cstdint>
#include <vector>

#include "trail/engine/foundation.h"

namespace trail {

class ObjectCache;

class CachedObject : public RootObject {
public:
    // An idle object could be kept as discardable; caches here never keep idle
    // objects, so these answer as the base does.
    virtual bool makePurgeable() { return false; }
    virtual bool reclaim() { return false; }
    virtual bool isPurged() { return true; }
    // A new object sharing everything this one points to.
    virtual CachedObject* clone() const = 0;
    // Called on a holder whose data others still share, just before it is
    // deleted: it lets go of the shared data so its deletion frees none of it.
    virtual void disposeClone() {}
    // Releases what the object holds, before its destructor.
    virtual void close() {}

    uint16_t objectSize = 0;
    uint32_t userWord = 0;
    ObjectCache* owner = nullptr;
};

class ObjectCache : public RootObject {
public:
    explicit ObjectCache(ObjectCache* parent = nullptr) : parent_(parent) {}
    ~ObjectCache() override = default;

    CachedObject* acquire(uint32_t key);
    void release(CachedObject* object);
    void purgeAll();
    void checkMemory();

    size_t entryCount() const { return entries_.size(); }
    // How many holders the object of a key has (0: none made).
    uint16_t holders(uint32_t key) const {
        uint16_t n = 0;
        for (const Entry& e : entries_) n = static_cast<uint16_t>(n + (e.inUse && e.key == key));
        return n;
    }
    uint16_t requestCounter() const { return requests_; }

protected:
    // Makes a new object for a key; null when it cannot.
    virtual CachedObject* create(uint32_t /*key*/) { return nullptr; }

private:
    struct Entry {
        CachedObject* object;
        uint32_t key;
        uint16_t inUse;
    };
    ObjectCache* parent_;
    std::vector<Entry> entries_;
    uint16_t requests_ = 0;
};

// Gives an object back to its cache, or closes and deletes an object made
// outside any cache. The keep flag has no effect.
void releaseCached(CachedObject* object, bool keep = false);

}  // namespace trail
