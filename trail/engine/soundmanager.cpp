/*
 * Turns a sound key into a playable object and ties each clip to the shared mixer.
 * SoundManager::create picks the clip type from the key's upper half, and play hands the mixer a
 * block, a file name, or one chunk buffer with a callback that refills it. A clip keeps the voice
 * id it was given, and stop, volume and state go through that id, so a voice that has ended is
 * simply not found. A voice must stop before the stream, file or resource feeding it is released.
 */
#include "trail/engine/soundmanager.h"

#include <cstdio>

#include "trail/engine/midiplayer.h"
#include "trail/engine/psnd.h"
#include "trail/engine/resourcefile.h"
#include "trail/engine/soundmixer.h"

namespace trail {

using namespace win16;

namespace {
constexpr const char* kServerClass = "QUOBMixedSndSrvrClass";
constexpr uint32_t kFileBuffer = 8192;
constexpr uint16_t kOverlap = 70;
}  // namespace

// --- The library's sounds ---------------------------------------------------

LibrarySounds::LibrarySounds(ResourceFile& library) : library_(library), alive_(std::make_shared<bool>(true)) {}

LibrarySounds::~LibrarySounds() { *alive_ = false; }

bool LibrarySounds::locateSound(uint16_t id, ResourceRange& out) {
    ResourceStream rs;
    if (!library_.openStream(makeTag("PSND"), id, rs) || !rs.file) return false;
    std::FILE* f = rs.file;
    std::shared_ptr<bool> alive = alive_;
    // The library's handle is shared: every read positions it first.
    out.reader = [f, alive](uint32_t offset, uint8_t* dst, uint32_t n) -> int32_t {
        // The flag is tested first because f must not be touched once LibrarySounds is gone. The
        // lambda shares ownership of the flag, so it can still read it then, and the caller gets
        // -1 as for a failed seek.
        if (!*alive || std::fseek(f, static_cast<long>(offset), SEEK_SET) != 0) return -1;
        return static_cast<int32_t>(std::fread(dst, 1, n, f));
    };
    out.start = rs.start;
    out.length = rs.length;
    ResourceFile* library = &library_;
    out.release = [library, f, alive] {
        if (*alive) library->closeStream(f);
    };
    return true;
}

bool LibrarySounds::readSound(uint16_t id, std::vector<uint8_t>& out) {
    return library_.readAll(makeTag("PSND"), id, out) == kResOk && !out.empty();
}

// --- Clips ---------------------------------------------------------------------

SoundClip::~SoundClip() {
    // The mixer must never call back into a clip that is gone.
    if (soundMixer().voiceStatus(voiceId_) != 0) soundMixer().stopVoice(voiceId_);
}

int SoundClip::play(bool loop) {
    loop_ = loop;
    return kMediaDone;
}

// The mixer's -1 is turned away here and voiceId_ keeps its former value. A new voice begins at
// shift 0, which is full volume, so the clip's own volume has to be applied to each one.
int SoundClip::started(int32_t voice) {
    if (voice < 1) return kMediaCannot;
    voiceId_ = voice;
    soundMixer().setVoiceVolume(voice, volume_);
    return kMediaPlaying;
}

int SoundClip::stop() {
    if (soundMixer().voiceStatus(voiceId_) != 0) soundMixer().stopVoice(voiceId_);
    return kMediaDone;
}

int SoundClip::setVolume(uint16_t volume) {
    if (soundMixer().voiceStatus(voiceId_) == 1) {
        volume_ = volume;
        soundMixer().setVoiceVolume(voiceId_, volume);
    }
    return kMediaDone;
}

int SoundClip::getLevel() { return soundMixer().outputLevel(); }

int SoundClip::state() {
    const int s = soundMixer().voiceStatus(voiceId_);
    return s == 1 || s == 2 ? s : kMediaIdle;
}

StreamedClip::StreamedClip(MediaCache* owner, uint32_t key, std::unique_ptr<SoundStream> stream)
    : SoundClip(owner, key), stream_(std::move(stream)), chunk_(kChunk) {}

int StreamedClip::play(bool loop) {
    loop_ = loop;
    if (!stream_) return kMediaCannot;
    stream_->seek(0);
    uint32_t n = kChunk;
    stream_->read(chunk_.data(), n);
    // A sound shorter than one chunk still plays; only a stream that gives
    // nothing at all cannot.
    if (n == 0) return kMediaCannot;
    // The mixer keeps the address of chunk_ and refill writes new bytes to the same place, so the
    // vector must not be resized while the voice lives.
    return started(soundMixer().playCallback(chunk_.data(), n, &StreamedClip::refillThunk, this));
}

uint32_t StreamedClip::refillThunk(void* self) { return static_cast<StreamedClip*>(self)->refill(); }

// Runs inside the mixer's mix when the voice has used up its chunk. At the end of a looping stream
// it rewinds: if the last read still gave 500 bytes, those go out and the next call reads on from
// the rewound place; if it gave 0, a second read follows at once, since returning 0 would end the
// voice.
uint32_t StreamedClip::refill() {
    uint32_t n = kChunk;
    const int r = stream_->read(chunk_.data(), n);
    if (r == kStreamEnd && loop_) {
        stream_->seek(0);
        if (n == 0) {
            n = kChunk;
            stream_->read(chunk_.data(), n);
        }
    }
    return n;
}

int StreamedClip::stop() { return SoundClip::stop(); }

int StreamedClip::playRange(int32_t start, int32_t loopStart, int32_t end, int flag) {
    if (stream_) stream_->setRegion(start, loopStart, end, flag);
    return kMediaDone;
}

int32_t StreamedClip::position() { return soundMixer().voicePosition(voiceId_); }

FileStreamedClip::FileStreamedClip(MediaCache* owner, uint32_t key, std::unique_ptr<SoundStream> stream,
                                   ResourceRange range)
    : StreamedClip(owner, key, std::move(stream)), range_(std::move(range)) {}

FileStreamedClip::~FileStreamedClip() {
    stop();
    if (range_.release) range_.release();
}

namespace {
std::unique_ptr<SoundStream> memoryStream(const std::vector<uint8_t>* block) {
    if (!block) return nullptr;
    return std::make_unique<ChunkedSoundStream>(
        std::make_unique<MemoryStream>(block->data(), static_cast<uint32_t>(block->size())));
}
}  // namespace

// The base is initialised before block_, so block.get() is still valid there. Moving the pointer
// afterwards leaves the vector and its bytes where they are.
MemoryStreamedClip::MemoryStreamedClip(MediaCache* owner, uint32_t key, std::unique_ptr<std::vector<uint8_t>> block)
    : StreamedClip(owner, key, memoryStream(block.get())), block_(std::move(block)) {}

WaveResourceClip::WaveResourceClip(MediaCache* owner, uint32_t key, uint16_t id) : SoundClip(owner, key) {
    char name[16];
    // FindResource takes a name made of # and decimal digits as a numeric id, so id 12 is looked
    // up as "#12".
    std::snprintf(name, sizeof name, "#%u", static_cast<unsigned>(id));
    const HRSRC found = FindResource(programInstance(), name, "WAVE");
    if (found) {
        resource_ = LoadResource(programInstance(), found);
        size_ = SizeofResource(programInstance(), found);
    }
}

WaveResourceClip::~WaveResourceClip() {
    stop();
    if (resource_) FreeResource(resource_);
}

int WaveResourceClip::play(bool loop) {
    loop_ = loop;
    const auto* bytes = resource_ ? static_cast<const uint8_t*>(LockResource(resource_)) : nullptr;
    if (!bytes) return kMediaCannot;
    return started(soundMixer().playBlock(bytes, size_));
}

int WaveResourceClip::stop() { return SoundClip::stop(); }

int WaveFileClip::play(bool loop) {
    loop_ = loop;
    char name[16];
    std::snprintf(name, sizeof name, "%u.wav", static_cast<unsigned>(file_));
    return started(soundMixer().playFile(name));
}

// --- The server and the manager ------------------------------------------------------

SoundServer::SoundServer() {
    WNDCLASS wc;
    wc.lpfnWndProc = &SoundMixer::serverWindowProc;
    wc.hInstance = programInstance();
    wc.lpszClassName = kServerClass;
    RegisterClass(&wc);
    window_ = CreateWindow(kServerClass, "", 0, 0, 0, 0, 0, HWND(), HMENU(), programInstance(), nullptr);
    soundMixer().startMixer(window_);
}

SoundServer::~SoundServer() {
    // The wave device sends its messages to this window, so the mixer closes the device first. The
    // class can be unregistered only once its window is gone.
    soundMixer().shutdownMixer();
    if (window_) DestroyWindow(window_);
    UnregisterClass(kServerClass, programInstance());
}

void SoundServer::pauseAll() {
    soundMixer().pauseOutput();
    MediaCache::pauseAll();
}

void SoundServer::resumeAll() {
    soundMixer().resumeOutput();
    MediaCache::resumeAll();
}

SoundManager::SoundManager(SoundResources* resources, bool speechless)
    : resources_(resources), speechless_(speechless) {}

// The purge belongs here because ~SoundServer runs next and shuts down the mixer, which the clips'
// destructors call.
SoundManager::~SoundManager() { purgeAll(); }

// Sound clips answer pause without doing anything; they fall silent when SoundServer closes the
// wave output. The loop matters for members that are not sound clips.
void SoundManager::pauseAll() {
    const auto all = members();
    for (MediaObject* m : all) m->pause();
    SoundServer::pauseAll();
}

void SoundManager::resumeAll() {
    const auto all = members();
    for (MediaObject* m : all) m->resume();
    SoundServer::resumeAll();
}

// Splits the key: 0x03EA0007 has kind 0x03EA, which is 1002 (kSoundEffect), and id 7. A missing
// PSND resource or an unknown kind gives null.
CachedObject* SoundManager::create(uint32_t key) {
    const uint16_t kind = static_cast<uint16_t>(key >> 16);
    const uint16_t id = static_cast<uint16_t>(key & 0xFFFF);
    switch (kind) {
    case kSoundEffect:
    case kSoundMusic: {
        if (kind == kSoundMusic && speechless_) return new MidiPlayer(this, key, id);
        ResourceRange range;
        if (!resources_ || !resources_->locateSound(id, range)) return nullptr;
        // The stream takes its reader and bounds from range before range is moved into the clip,
        // which needs it for release.
        auto file = std::make_unique<BufferedFileStream>(range.reader, range.start, range.length, kFileBuffer, kOverlap);
        auto stream = std::make_unique<ChunkedSoundStream>(std::move(file));
        return new FileStreamedClip(this, key, std::move(stream), std::move(range));
    }
    case kSoundSpeech: {
        auto block = std::make_unique<std::vector<uint8_t>>();
        if (!resources_ || !resources_->readSound(id, *block)) return nullptr;
        return new MemoryStreamedClip(this, key, std::move(block));
    }
    case kSoundWaveResource: return new WaveResourceClip(this, key, id);
    case kSoundWaveFile: return new WaveFileClip(this, key, id);
    default: return nullptr;
    }
}

void startTune(MediaObject& music, std::optional<std::vector<uint8_t>> cueTable, bool loopField, uint16_t volume) {
    if (cueTable) {
        music.setCueTable(std::move(cueTable));
        if (loopField)
            music.playCues(1, 2, 3, 0);
        else
            music.playCues(1, 1, 2, 0);
    }
    music.play(true);
    // Comes after play because a SoundClip accepts a volume only while its voice is active, and
    // ignores it otherwise.
    music.setVolume(volume);
}

}  // namespace trail
