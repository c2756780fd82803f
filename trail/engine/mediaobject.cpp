/*
 * Gives playable sounds their common behaviour and lets a cache act on its sounds as a group. An
 * object enters its cache's members_ when constructed and leaves it when destroyed, while a dying
 * cache clears the back pointers of those still alive. play here only notes the loop flag; a
 * derived class has to make the sound.
 */
#include "trail/engine/mediaobject.h"

#include <algorithm>

namespace trail {

MediaObject::MediaObject(MediaCache* owner, uint32_t key) : key_(key), cache_(owner) {
    this->owner = owner;
    if (cache_) cache_->members_.push_back(this);
}

MediaObject::~MediaObject() {
    if (cache_) std::erase(cache_->members_, this);
}

CachedObject* MediaObject::clone() const { return cache_ ? cache_->createFresh(key_) : nullptr; }

void MediaObject::close() {
    cueTable_.reset();
    stop();
}

int MediaObject::play(bool loop) {
    loop_ = loop;
    return kMediaDone;
}

int MediaObject::pause() {
    // Noted before stop() changes the state, and only for a sound that was busy, so resume() does
    // not start one that was silent.
    if (state() == kMediaBusy) pausedByPause_ = true;
    return stop();
}

int MediaObject::resume() {
    if (!pausedByPause_) return kMediaDone;
    pausedByPause_ = false;
    return play(loop_);
}

// Waits only if play() reports kMediaPlaying; the base version returns kMediaDone, so the call
// comes straight back.
int MediaObject::playAndWait() {
    const int r = play(false);
    if (r != kMediaPlaying) return r;
    // A busy wait needs something that lets time pass; an object without
    // one returns rather than spin forever.
    while (state() == kMediaBusy && waitForChange()) {
    }
    return kMediaDone;
}

int MediaObject::setVolume(uint16_t volume) {
    volume_ = volume;
    return status_;
}

void MediaObject::setCueTable(std::optional<std::vector<uint8_t>> table) { cueTable_ = std::move(table); }

// Looks the cues up in entries of eight bytes, position then cue number, both low byte first: 10
// 27 00 00 01 00 00 00 puts cue 1 at 10000. The last of duplicate cues wins and leftover bytes are
// ignored. Start and end must be found; a missing loop cue is passed on as -1.
int MediaObject::playCues(uint32_t startCue, uint32_t loopCue, uint32_t endCue, int flag) {
    if (!cueTable_) return kMediaCannot;
    const size_t count = cueTable_->size() / 8;
    if (count == 0) return kMediaCannot;
    int64_t start = -1, loop = -1, end = -1;
    const uint8_t* p = cueTable_->data();
    for (size_t i = 0; i < count; ++i, p += 8) {
        const uint32_t position = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
        const uint32_t cue = p[4] | (p[5] << 8) | (p[6] << 16) | (static_cast<uint32_t>(p[7]) << 24);
        if (cue == startCue) start = position;
        if (cue == loopCue) loop = position;
        if (cue == endCue) end = position;
    }
    if (start < 0 || end < 0) return kMediaCannot;
    // Positions beyond what a 32-bit signed region can hold are out of any sound.
    auto narrow = [](int64_t v) { return static_cast<int32_t>(std::min<int64_t>(v, INT32_MAX)); };
    playRange(narrow(start), loop < 0 ? -1 : narrow(loop), narrow(end), flag);
    return kMediaDone;
}

// ---------------------------------------------------------------------------

MediaCache::~MediaCache() {
    // Objects still alive outlive their cache only at shutdown; they must not
    // reach back into it.
    for (MediaObject* m : members_) m->cache_ = nullptr;
}

CachedObject* MediaCache::create(uint32_t) { return nullptr; }

MediaObject* MediaCache::createFresh(uint32_t key) { return dynamic_cast<MediaObject*>(create(key)); }

void MediaCache::pauseAll() {
    // Walks a copy, because an object created during the calls would add itself to members_ and
    // could invalidate the loop.
    const auto all = members_;
    for (MediaObject* m : all) m->groupPause();
}

void MediaCache::resumeAll() {
    const auto all = members_;
    for (MediaObject* m : all) m->groupResume();
}

void MediaCache::setVolumeAll(uint16_t volume) {
    volume_ = volume;
    const auto all = members_;
    // Each object is handed its own volume again, after volume_ has changed, so the individual
    // settings survive a change for the group.
    for (MediaObject* m : all) m->setVolume(m->volume());
}

}  // namespace trail
