// General MIDI through FluidSynth and the SoundFont the system provides.
//
// `SongPlayer` plays a parsed Standard MIDI File as a mixer source: play from
// a song position, pause, stop, all stamped with the layer's clock. It renders
// the song's events at their output frames itself, so the music is the same
// however often the program reaches an entry point.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "platform/audio/mixer.h"
#include "platform/audio/smf.h"

typedef struct _fluid_hashtable_t fluid_settings_t;
typedef struct _fluid_synth_t fluid_synth_t;

namespace audio {

// The SoundFont used by default.
const std::string& defaultSoundFont();

class MidiSynth {
public:
    // Loads the SoundFont; ok() tells whether a synthesiser is available.
    MidiSynth(int rate, const std::string& soundFont);
    ~MidiSynth();
    MidiSynth(const MidiSynth&) = delete;
    MidiSynth& operator=(const MidiSynth&) = delete;

    bool ok() const { return synth_ != nullptr; }
    void send(uint8_t status, uint8_t data1, uint8_t data2);
    void allSoundsOff();
    void reset();
    // Adds `frames` stereo frames into `acc`.
    void render(int32_t* acc, size_t frames);

private:
    fluid_settings_t* settings_ = nullptr;
    fluid_synth_t* synth_ = nullptr;
    std::vector<float> left_, right_;
};

class SongPlayer : public Source {
public:
    SongPlayer(std::shared_ptr<const Song> song, std::string soundFont = defaultSoundFont());

    // False when no synthesiser could be set up (no SoundFont, no library).
    bool ok();

    // Plays from song position `fromUs` at layer time `atUs`.
    void play(uint64_t atUs, uint64_t fromUs);
    // Stops at `atUs`, keeping the position (a later play can go on from it).
    void stop(uint64_t atUs);

    bool playing(uint64_t atUs) const;
    // Song position at `atUs` (clamped to the song's length).
    uint64_t position(uint64_t atUs) const;
    uint64_t lengthUs() const { return song_->lengthUs; }
    // Layer time at which the song reaches its end when nothing changes
    // (only meaningful while playing).
    uint64_t endsAtUs() const;

    void prepare(int rate) override;
    void render(int32_t* acc, size_t frames, uint64_t first) override;

private:
    struct State {
        bool playing = false;
        uint64_t anchorUs = 0;  // layer time of the play
        uint64_t fromUs = 0;    // song position at anchorUs (or where it stopped)
    };
    struct Command {
        uint64_t atUs;
        bool play;
        uint64_t fromUs;
    };
    void apply(State& s, const Command& c) const;
    void renderSpan(int32_t* acc, uint64_t from, uint64_t to);
    size_t firstEventAt(uint64_t songUs) const;

    std::shared_ptr<const Song> song_;
    std::string soundFont_;
    std::unique_ptr<MidiSynth> synth_;
    bool triedSynth_ = false;
    State logical_;
    State render_;
    size_t next_ = 0;  // next song event to send (rendering side)
    std::deque<Command> pending_;
};

}  // namespace audio
