/*
 * Hands out objects by key and keeps one entry for each holder, so the number of entries with a
 * key is its count of holders. acquire adds an entry, and release removes it and decides whether
 * the object was the last of its key. A cache with a parent only keeps records: the parent makes,
 * clones and deletes the objects.
 */
#include "trail/engine/objectcache.h"

#include "trail/engine/shell.h"

namespace trail {

CachedObject* ObjectCache::acquire(uint32_t key) {
    if (parent_) {
        CachedObject* object = parent_->acquire(key);
        if (object) {
            object->owner = this;  // given back through this cache, which keeps the record
            entries_.push_back({object, key, 1});
        }
        return object;
    }
    CachedObject* object = nullptr;
    auto it = entries_.begin();
    while (it != entries_.end() && it->key != key) ++it;
    if (it == entries_.end()) {
        object = create(key);
        if (object && !object->owner) object->owner = this;
    } else if (it->inUse) {
        object = it->object->clone();
        if (object) object->owner = this;
    }
    if (object) entries_.push_back({object, key, 1});
    // The counter runs from 1 to 10, and the eleventh request resets it and checks. Requests that
    // gave no object count too.
    if (++requests_ > 10) {
        requests_ = 0;
        checkMemory();
    }
    return object;
}

void ObjectCache::release(CachedObject* object) {
    auto it = entries_.begin();
    while (it != entries_.end() && it->object != object) ++it;
    if (it == entries_.end()) return;
    // The key is copied because the entry is overwritten below.
    const uint32_t key = it->key;
    // Counted before the removal, so the object itself is included: of two holders, the first
    // release counts 2 and calls disposeClone, the second counts 1 and calls close.
    int holders = 0;
    for (const Entry& e : entries_)
        if (e.inUse && e.key == key) ++holders;
    // The last entry moves into the released one's place.
    *it = entries_.back();
    entries_.pop_back();
    if (parent_) {
        parent_->release(object);
        return;
    }
    if (holders <= 1) {
        object->close();
        delete object;
    } else {
        object->disposeClone();
        delete object;
    }
}

void ObjectCache::purgeAll() {
    // Each release moves the last entry to the front, so objects do not go in the order they were
    // made.
    while (!entries_.empty()) {
        const size_t before = entries_.size();
        release(entries_.front().object);
        if (entries_.size() >= before) entries_.erase(entries_.begin());  // never loop on a stuck entry
    }
}

void ObjectCache::checkMemory() {
    if (entries_.empty()) return;
    shell().setCursor(1);
    const win16::DWORD largest = win16::GlobalCompact(2000000);
    shell().setCursor(0);
    if (largest < 250000)
        shell().warning("Low Memory",
                        "The Tavik Trail is running dangerously low on memory.\nTry shutting down other applications.");
}

// The object is deleted on either path, so the caller's pointer is dead afterwards; null is
// ignored.
void releaseCached(CachedObject* object, bool) {
    if (!object) return;
    if (object->owner) {
        object->owner->release(object);
        return;
    }
    object->close();
    delete object;
}

}  // namespace trail
