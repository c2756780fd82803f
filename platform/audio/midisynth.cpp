/*
 * Wraps a FluidSynth instance and plays a parsed song through it at exact output frames.
 * SongPlayer keeps its play state twice: play and stop change `logical_` at once, which answers
 * position queries, and queue the same command, which render applies to `render_` when its frame
 * comes. Between commands, renderSpan sends the song's events as they fall due. Without a
 * synthesiser nothing is heard, but the song's position still advances.
 */
#include "platform/audio/midisynth.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <fstream>

namespace audio {

const std::string& defaultSoundFont() {
    static const std::string path = "/usr/share/sounds/sf2/TimGM6mb.sf2";
    return path;
}

namespace {
// The static initialiser runs once per process, however many synthesisers are made. A null handler
// drops that level's messages; errors keep theirs.
void quietLogs() {
    static const bool done = [] {
        fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
        fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
        fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
        return true;
    }();
    (void)done;
}
}  // namespace

MidiSynth::MidiSynth(int rate, const std::string& soundFont) {
    quietLogs();
    // When the file cannot be opened, `synth_` stays null and the other methods do nothing.
    if (!std::ifstream(soundFont, std::ios::binary)) return;
    settings_ = new_fluid_settings();
    if (!settings_) return;
    fluid_settings_setnum(settings_, "synth.sample-rate", rate);
    fluid_settings_setnum(settings_, "synth.gain", 0.4);
    // FluidSynth's own locking is off, so calls on one instance must not overlap between threads.
    fluid_settings_setint(settings_, "synth.threadsafe-api", 0);
    fluid_settings_setint(settings_, "synth.cpu-cores", 1);
    synth_ = new_fluid_synth(settings_);
    if (synth_ && fluid_synth_sfload(synth_, soundFont.c_str(), 1) == FLUID_FAILED) {
        delete_fluid_synth(synth_);
        synth_ = nullptr;
    }
}

MidiSynth::~MidiSynth() {
    // The synthesiser goes first because it still uses the settings.
    if (synth_) delete_fluid_synth(synth_);
    if (settings_) delete_fluid_settings(settings_);
}

void MidiSynth::send(uint8_t status, uint8_t d1, uint8_t d2) {
    if (!synth_) return;
    const int ch = status & 0x0F;
    switch (status & 0xF0) {
    case 0x80: fluid_synth_noteoff(synth_, ch, d1); break;
    case 0x90:
        // In MIDI a note-on with velocity 0 is a note-off.
        if (d2 == 0)
            fluid_synth_noteoff(synth_, ch, d1);
        else
            fluid_synth_noteon(synth_, ch, d1, d2);
        break;
    case 0xA0: fluid_synth_key_pressure(synth_, ch, d1, d2); break;
    case 0xB0: fluid_synth_cc(synth_, ch, d1, d2); break;
    case 0xC0: fluid_synth_program_change(synth_, ch, d1); break;
    case 0xD0: fluid_synth_channel_pressure(synth_, ch, d1); break;
    // Two 7-bit halves, low one first: 0 and 64 give 8192, the centre (no bend).
    case 0xE0: fluid_synth_pitch_bend(synth_, ch, d1 | (d2 << 7)); break;
    default: break;
    }
}

void MidiSynth::allSoundsOff() {
    // Channel -1 means every channel.
    if (synth_) fluid_synth_all_sounds_off(synth_, -1);
}

void MidiSynth::reset() {
    if (synth_) fluid_synth_system_reset(synth_);
}

void MidiSynth::render(int32_t* acc, size_t frames) {
    if (!synth_ || frames == 0) return;
    left_.assign(frames, 0.0f);
    right_.assign(frames, 0.0f);
    fluid_synth_write_float(synth_, static_cast<int>(frames), left_.data(), 0, 1, right_.data(), 0, 1);
    // Float to 16-bit scale without dither, so renders are repeatable.
    for (size_t i = 0; i < frames; ++i) {
        // Clamped before scaling, so 1.2 adds 32767; the sum with other sources is clamped later,
        // by the mixer.
        acc[i * 2] += static_cast<int32_t>(std::lrintf(std::clamp(left_[i], -1.0f, 1.0f) * 32767.0f));
        acc[i * 2 + 1] += static_cast<int32_t>(std::lrintf(std::clamp(right_[i], -1.0f, 1.0f) * 32767.0f));
    }
}

// A null song becomes an empty one, so `song_` can be dereferenced everywhere without a check.
SongPlayer::SongPlayer(std::shared_ptr<const Song> song, std::string soundFont)
    : song_(song ? std::move(song) : std::make_shared<const Song>()), soundFont_(std::move(soundFont)) {}

// Builds the synthesiser on first need. A failed attempt is remembered, so the SoundFont is not
// looked for again on every block.
bool SongPlayer::ok() {
    if (!synth_ && !triedSynth_) {
        triedSynth_ = true;
        synth_ = std::make_unique<MidiSynth>(rate_, soundFont_);
    }
    return synth_ && synth_->ok();
}

void SongPlayer::prepare(int rate) {
    // A new synthesiser would lose its programs and controllers, so one already built for this
    // rate is kept.
    if (rate != rate_ || !synth_) {
        Source::prepare(rate);
        synth_ = std::make_unique<MidiSynth>(rate_, soundFont_);
        triedSynth_ = true;
    }
}

void SongPlayer::apply(State& s, const Command& c) const {
    if (c.play) {
        s.playing = true;
        s.anchorUs = c.atUs;
        s.fromUs = std::min(c.fromUs, song_->lengthUs);
    } else if (s.playing) {
        // Started from 2,000,000 at layer time 5,000,000, a stop at 6,500,000 leaves the position
        // at 3,500,000. A stop stamped before the play adds nothing instead of wrapping.
        const uint64_t pos = s.fromUs + (c.atUs > s.anchorUs ? c.atUs - s.anchorUs : 0);
        s.fromUs = std::min(pos, song_->lengthUs);
        s.playing = false;
    }
}

void SongPlayer::play(uint64_t atUs, uint64_t fromUs) {
    Command c{atUs, true, fromUs};
    apply(logical_, c);
    pending_.push_back(c);
}

void SongPlayer::stop(uint64_t atUs) {
    Command c{atUs, false, 0};
    apply(logical_, c);
    pending_.push_back(c);
}

// The flag stays set when the song runs out; the position reaching the length is what ends it.
bool SongPlayer::playing(uint64_t atUs) const { return logical_.playing && position(atUs) < song_->lengthUs; }

uint64_t SongPlayer::position(uint64_t atUs) const {
    if (!logical_.playing) return logical_.fromUs;
    const uint64_t pos = logical_.fromUs + (atUs > logical_.anchorUs ? atUs - logical_.anchorUs : 0);
    return std::min(pos, song_->lengthUs);
}

// The subtraction cannot wrap, since apply keeps `fromUs` within the song's length.
uint64_t SongPlayer::endsAtUs() const { return logical_.anchorUs + (song_->lengthUs - logical_.fromUs); }

// Binary search, so the events must be sorted by time. Of several at the same time it finds the
// first; past the last event it gives the event count.
size_t SongPlayer::firstEventAt(uint64_t songUs) const {
    const auto& ev = song_->events;
    return static_cast<size_t>(
        std::lower_bound(ev.begin(), ev.end(), songUs, [](const MidiEvent& e, uint64_t t) { return e.us < t; }) -
        ev.begin());
}

void SongPlayer::renderSpan(int32_t* acc, uint64_t from, uint64_t to) {
    uint64_t at = from;
    if (render_.playing) {
        const auto& ev = song_->events;
        while (next_ < ev.size()) {
            // Events before `fromUs` were skipped when `next_` was set, so the difference is not
            // negative. With the song started from 2,000,000 at layer time 5,000,000, an event at
            // 3,000,000 falls at 6,000,000, which is frame 264600 at 44100 Hz.
            const uint64_t layerUs = render_.anchorUs + (ev[next_].us - render_.fromUs);
            const uint64_t f = std::max(frameAtUs(layerUs, rate_), at);
            if (f >= to) break;
            synth_->render(acc + (at - from) * 2, f - at);
            at = f;
            synth_->send(ev[next_].status, ev[next_].data1, ev[next_].data2);
            ++next_;
        }
    }
    // Runs even when stopped, so that the tails of released notes can fade out.
    synth_->render(acc + (at - from) * 2, to - at);
}

void SongPlayer::render(int32_t* acc, size_t frames, uint64_t first) {
    if (!ok()) {
        // The logical state already holds these commands; keeping them would only make the queue
        // grow.
        pending_.clear();
        return;
    }
    const uint64_t last = first + frames;
    uint64_t at = first;
    while (!pending_.empty()) {
        const Command c = pending_.front();
        const uint64_t due = std::max(frameAtUs(c.atUs, rate_), at);
        if (due >= last) break;
        renderSpan(acc + (at - first) * 2, at, due);
        at = due;
        pending_.pop_front();
        const bool wasPlaying = render_.playing;
        apply(render_, c);
        if (c.play) {
            // A play that resumes after a stop needs no silencing here, because the stop did it.
            if (wasPlaying || render_.fromUs == 0) synth_->allSoundsOff();
            // Events exactly at `fromUs` are left to renderSpan, so none is sent twice.
            next_ = firstEventAt(render_.fromUs);
            // Starting inside the song: bring programs and controllers up to
            // that point, without the notes.
            for (size_t i = 0; i < next_; ++i) {
                const MidiEvent& e = song_->events[i];
                const uint8_t kind = e.status & 0xF0;
                if (kind == 0xB0 || kind == 0xC0 || kind == 0xE0) synth_->send(e.status, e.data1, e.data2);
            }
        } else {
            synth_->allSoundsOff();
        }
    }
    renderSpan(acc + (at - first) * 2, at, last);
}

}  // namespace audio
