// Media objects: every sound the game plays (effects, speech, music) is a
// cached object with one set of playback operations, handed out by a media
// cache that can also pause, resume and set the volume of all its members.
// A cue table ('SNDQ') gives a tune its intro and its loop.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "trail/engine/objectcache.h"

namespace trail {

class MediaCache;

// Results of play and its relatives.
enum MediaResult : int { kMediaDone = 0, kMediaPlaying = 1, kMediaCannot = 3 };
// Answers of state().
enum MediaState : int { kMediaIdle = 0, kMediaBusy = 1, kMediaPaused = 2, kMediaNotReady = 3 };

class MediaObject : public CachedObject {
public:
    MediaObject(MediaCache* owner, uint32_t key);
    ~MediaObject() override;

    // A second holder of a key gets an object of its own, made afresh by the
    // cache: sharing one stream and voice would let holders garble and stop
    // each other's sound.
    CachedObject* clone() const override;
    // Such an object owns all it holds: giving it back stops and closes it.
    void disposeClone() override { close(); }
    void close() override;

    virtual int play(bool loop);
    virtual int pause();
    virtual int resume();
    virtual int stop() { return kMediaDone; }
    virtual int playAndWait();
    virtual int setVolume(uint16_t volume);
    virtual int getLevel() { return volume_; }
    virtual int playRange(int32_t /*start*/, int32_t /*loopStart*/, int32_t /*end*/, int /*flag*/) {
        return kMediaDone;
    }
    virtual int playCues(uint32_t startCue, uint32_t loopCue, uint32_t endCue, int flag);
    virtual int state() { return status_; }
    virtual int32_t position() { return 0; }
    virtual int groupPause() { return pause(); }
    virtual int groupResume() { return resume(); }

    // Takes ownership of a cue table (the bytes of an 'SNDQ' resource).
    void setCueTable(std::optional<std::vector<uint8_t>> table);
    bool hasCueTable() const { return cueTable_.has_value(); }

    uint32_t key() const { return key_; }
    uint16_t volume() const { return volume_; }
    bool loopFlag() const { return loop_; }

protected:
    // Lets time pass while playAndWait waits; false when it cannot.
    virtual bool waitForChange() { return false; }

    uint16_t status_ = 0;
    uint16_t volume_ = 255;
    bool pausedByPause_ = false;
    bool loop_ = false;

private:
    friend class MediaCache;
    std::optional<std::vector<uint8_t>> cueTable_;
    uint32_t key_;
    MediaCache* cache_;
};

class MediaCache : public ObjectCache {
public:
    MediaCache() : ObjectCache(nullptr) {}
    ~MediaCache() override;

    virtual void pauseAll();
    virtual void resumeAll();
    virtual void setVolumeAll(uint16_t volume);

    uint16_t volume() const { return volume_; }
    // The live media objects of this cache, oldest first.
    const std::vector<MediaObject*>& members() const { return members_; }

    // A fresh object for a key, as the first acquire makes it.
    MediaObject* createFresh(uint32_t key);

protected:
    // Subclasses make their objects here; null for keys they do not know.
    CachedObject* create(uint32_t key) override;

private:
    friend class MediaObject;
    uint16_t volume_ = 255;
    std::vector<MediaObject*> members_;
};

}  // namespace trail
