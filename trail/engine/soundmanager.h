// The sound manager: the game's one media cache. A sound is acquired by its
// key (kind << 16 | id), played and given back. Effects and music are
// compressed 'PSND' resources streamed from the resource library file,
// speech is read whole into memory, and the speech-less edition's music is a
// numbered MIDI file. Sound clips play through the game's mixer.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/win16/windows.h"
#include "trail/engine/mediaobject.h"
#include "trail/engine/stream.h"

namespace trail {

enum SoundKind : uint16_t {
    kSoundWaveResource = 1000,
    kSoundEffect = 1002,
    kSoundWaveFile = 1003,
    kSoundSpeech = 1005,
    kSoundMusic = 1006,
};

constexpr uint32_t soundKey(uint16_t kind, uint16_t id) { return (static_cast<uint32_t>(kind) << 16) | id; }

// A resource's bytes inside a file: how to read them and where they lie.
// `release` hands the file back to the resource reader when the clip ends.
struct ResourceRange {
    FileReader reader;
    uint32_t start = 0;
    uint32_t length = 0;
    std::function<void()> release;
};

// What the sound manager needs of the resource library.
class SoundResources {
public:
    virtual ~SoundResources() = default;
    // The byte range of the 'PSND' resource `id` in its file; false when missing.
    virtual bool locateSound(uint16_t id, ResourceRange& out) = 0;
    // The whole 'PSND' resource `id`; false when missing.
    virtual bool readSound(uint16_t id, std::vector<uint8_t>& out) = 0;
};

class ResourceFile;

// The sounds of the resource library (or its loose files). It must not
// outlive the library; clips still holding a range after it is gone read
// nothing more.
class LibrarySounds : public SoundResources {
public:
    explicit LibrarySounds(ResourceFile& library);
    ~LibrarySounds() override;
    bool locateSound(uint16_t id, ResourceRange& out) override;
    bool readSound(uint16_t id, std::vector<uint8_t>& out) override;

private:
    ResourceFile& library_;
    std::shared_ptr<bool> alive_;
};

class SoundClip : public MediaObject {
public:
    using MediaObject::MediaObject;
    ~SoundClip() override;

    int play(bool loop) override;
    int pause() override { return kMediaDone; }
    int resume() override { return kMediaDone; }
    int stop() override;
    int playAndWait() override { return kMediaCannot; }
    int setVolume(uint16_t volume) override;
    int getLevel() override;
    int state() override;
    int groupPause() override { return kMediaDone; }
    int groupResume() override { return kMediaDone; }

    int32_t voiceId() const { return voiceId_; }

protected:
    // Starts the voice's volume and keeps its id; 1, or 3 when no voice was free.
    int started(int32_t voice);
    int32_t voiceId_ = 0;
};

class StreamedClip : public SoundClip {
public:
    static constexpr uint32_t kChunk = 2048;
    StreamedClip(MediaCache* owner, uint32_t key, std::unique_ptr<SoundStream> stream);
    ~StreamedClip() override { stop(); }

    int play(bool loop) override;
    int stop() override;
    int playRange(int32_t start, int32_t loopStart, int32_t end, int flag) override;
    int32_t position() override;
    // Fills the chunk buffer again for the mixer; 0 ends the voice.
    virtual uint32_t refill();

    SoundStream* stream() { return stream_.get(); }

private:
    static uint32_t refillThunk(void* self);
    std::unique_ptr<SoundStream> stream_;
    std::vector<uint8_t> chunk_;
};

class FileStreamedClip : public StreamedClip {
public:
    FileStreamedClip(MediaCache* owner, uint32_t key, std::unique_ptr<SoundStream> stream, ResourceRange range);
    ~FileStreamedClip() override;

private:
    ResourceRange range_;
};

class MemoryStreamedClip : public StreamedClip {
public:
    // The clip owns the resource bytes its stream reads.
    MemoryStreamedClip(MediaCache* owner, uint32_t key, std::unique_ptr<std::vector<uint8_t>> block);

private:
    std::unique_ptr<std::vector<uint8_t>> block_;
};

// A program resource of type "WAVE" named "#<id>", played as it is stored.
class WaveResourceClip : public SoundClip {
public:
    WaveResourceClip(MediaCache* owner, uint32_t key, uint16_t id);
    ~WaveResourceClip() override;
    int play(bool loop) override;
    int stop() override;

private:
    win16::HGLOBAL resource_;
    uint32_t size_ = 0;
};

// The file "<id>.wav" of the current directory, its bytes played from the first.
class WaveFileClip : public SoundClip {
public:
    WaveFileClip(MediaCache* owner, uint32_t key, uint16_t id) : SoundClip(owner, key), file_(id) {}
    int play(bool loop) override;

private:
    uint16_t file_;
};

class SoundServer : public MediaCache {
public:
    SoundServer();
    ~SoundServer() override;
    void pauseAll() override;
    void resumeAll() override;
    win16::HWND window() const { return window_; }

private:
    win16::HWND window_;
};

class SoundManager : public SoundServer {
public:
    SoundManager(SoundResources* resources, bool speechless);
    ~SoundManager() override;
    void pauseAll() override;
    void resumeAll() override;
    bool speechless() const { return speechless_; }

protected:
    CachedObject* create(uint32_t key) override;

private:
    SoundResources* resources_;
    bool speechless_;
};

// Starts a tune as the screen manager does: its cue table (the bytes of the
// 'SNDQ' resource of the same id, when there is one) gives the intro and the
// loop, cues 1, 2, 3 for a tune whose loop field is 1, else 1, 1, 2; then it
// plays looping at the music volume.
void startTune(MediaObject& music, std::optional<std::vector<uint8_t>> cueTable, bool loopField, uint16_t volume);

}  // namespace trail
