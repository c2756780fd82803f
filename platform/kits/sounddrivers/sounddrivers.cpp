/*
 * Numbered driver calls become actions on a device of the DOS machine, which plays MIDI events
 * through the FM or speaker ports while sampled effects go to the mixer as a PCM stream. Settings
 * are stored first and judged by function 16, which attaches the device; songs and effects need
 * that start. From then on the machine's clock drives the music: nextDueUs names the next moment
 * of interest, and advance handles what is due and starts the song over at its end. Functions 17
 * and 11 silence both kinds of sound, and 11 also detaches the device.
 */
#include "platform/kits/sounddrivers/sounddrivers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "platform/audio/output.h"
#include "platform/audio/pcm.h"
#include "platform/audio/smf.h"
#include "platform/dos/machine.h"

namespace sounddrivers {

// One log shared by all drivers of the process; it grows until a caller clears it.
std::vector<DriverCall>& CallLog() {
    static std::vector<DriverCall> log;
    return log;
}

namespace {

constexpr int kVoices = 9;
// Programs 0 to 127 are the melodic ones; drum note n uses entry 128 + n.
constexpr int kPrograms = 256;
// Channels count from 0 here, so this is MIDI channel 10.
constexpr int kDrumChannel = 9;
// The operators of the nine two-operator voices.
constexpr uint8_t kModulator[kVoices] = {0, 1, 2, 8, 9, 10, 16, 17, 18};

// Equal temperament around note 69 = 440 Hz; twelve notes up doubles it, so 81 gives 880 Hz.
double noteHz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// The cards' ports, interrupt lines and DMA channels the set-up program offers.
bool settingsOffered(Card card, uint16_t port, uint16_t irq, uint16_t dma) {
    auto in = [](uint16_t v, std::initializer_list<uint16_t> list) {
        return std::find(list.begin(), list.end(), v) != list.end();
    };
    // The Sound Blaster's DMA channel is not checked, and the AdLib card and the speaker accept
    // any settings.
    switch (card) {
    case Card::Sbl: return in(port, {0x210, 0x220, 0x230, 0x240, 0x250, 0x260}) && in(irq, {2, 3, 5, 7});
    case Card::SbPro: return in(port, {0x220, 0x240}) && in(irq, {2, 5, 7, 10}) && in(dma, {0, 1, 3});
    default: return true;
    }
}

}  // namespace

// The song player: a device of the DOS machine that plays the song's events
// at their times and starts the song again at its end.
struct SoundDriver::State : dos::Device {
    Card card;
    // Null while detached; code that reaches the ports depends on it being set.
    dos::Machine* machine = nullptr;
    uint16_t port = 0x220, irq = 7, dma = 1;
    bool started = false;

    // Pointers into the caller's memory, not copies, so an instrument must stay in place while
    // notes can still use it.
    std::array<const uint8_t*, kPrograms> instruments{};
    std::optional<audio::Song> song;
    uint64_t songStartUs = 0;
    size_t next = 0;
    std::array<uint8_t, 16> programs{};

    // A note of -1 marks a free voice; `since` is the start time by which the oldest voice is
    // found when none is free.
    struct Voice {
        int channel = -1, note = -1;
        uint64_t since = 0;
    };
    std::array<Voice, kVoices> voices{};
    // Speaker: the notes held, highest wins.
    std::vector<std::pair<int, int>> held;  // channel, note

    std::shared_ptr<audio::PcmStream> effect;

    explicit State(Card c) : card(c) {}
    // Without this the machine would keep a pointer to a destroyed device.
    ~State() override { detach(); }

    uint64_t now() const { return machine ? machine->nowUs() : 0; }

    // A repeated start finds the machine already set and does not add the device twice.
    void attach() {
        if (machine) return;
        machine = &dos::machine();
        machine->addDevice(this);
    }
    // Silencing comes first because it writes to the ports and reads the clock, both of which need
    // the machine pointer.
    void detach() {
        silenceMusic();
        stopEffect();
        if (machine) machine->removeDevice(this);
        machine = nullptr;
    }

    // ---- FM ----
    void fm(uint8_t reg, uint8_t value) {
        // The chip takes the register number at the first port and the value at the second, so the
        // two writes stay together in this order.
        machine->outb(0x388, reg);
        machine->outb(0x389, value);
    }
    void keyOff(int v) {
        // This register holds the key-on bit along with the block and the top bits of the
        // frequency; zero ends the note and lets it go into its release.
        fm(static_cast<uint8_t>(0xB0 + v), 0);
        voices[static_cast<size_t>(v)] = Voice{};
    }
    void fmNoteOn(int channel, int note, int velocity) {
        int program = channel == kDrumChannel ? 128 + note : programs[static_cast<size_t>(channel)];
        const uint8_t* ins = instruments[static_cast<size_t>(program & 0xFF)];
        // A note whose instrument was never given is dropped without taking a voice.
        if (!ins) return;
        // A free voice, or the one sounding longest.
        int v = 0;
        for (int i = 0; i < kVoices; ++i) {
            if (voices[static_cast<size_t>(i)].note < 0) {
                v = i;
                break;
            }
            if (voices[static_cast<size_t>(i)].since < voices[static_cast<size_t>(v)].since) v = i;
        }
        // The key must go off before the new note: a voice taken from a sounding note would
        // otherwise see no fresh key-on, and its envelope would not restart.
        keyOff(v);
        // The carrier's registers lie three above the modulator's. Instrument bytes 0 to 4 go to
        // the modulator and 5 to 9 to the carrier, in the order of `regs`.
        uint8_t mod = kModulator[v], car = static_cast<uint8_t>(mod + 3);
        static const uint8_t regs[5] = {0x20, 0x40, 0x60, 0x80, 0xE0};
        for (int k = 0; k < 5; ++k) {
            fm(static_cast<uint8_t>(regs[k] + mod), ins[k]);
            uint8_t value = ins[5 + k];
            // The low six bits are attenuation, so a softer note gets a larger value: velocity 127
            // adds 0, velocity 64 adds 63 / 4 = 15. The sum is capped at 0x3F so it can't spill
            // into the top two bits, which are kept.
            if (regs[k] == 0x40) {
                int level = (value & 0x3F) + (127 - std::clamp(velocity, 0, 127)) / 4;
                value = static_cast<uint8_t>((value & 0xC0) | std::min(level, 0x3F));
            }
            fm(static_cast<uint8_t>(regs[k] + car), value);
        }
        fm(static_cast<uint8_t>(0xC0 + v), ins[10]);
        // Byte 11, when not 0, fixes the pitch whatever note is asked, as suits drums. Otherwise
        // byte 12 is a signed shift in semitones.
        int played = ins[11] ? ins[11] : note + static_cast<int8_t>(ins[12]);
        double hz = noteHz(std::clamp(played, 0, 127));
        int block = 0;
        // The frequency number must fit ten bits, and each block step doubles the pitch. For 440
        // Hz it starts near 9280 and is halved four times to 580, giving block 4; registers 0xA0
        // and 0xB0 then get 0x44 and 0x32.
        double fnum = hz * (1 << 20) / 49716.0;
        while (fnum >= 1024 && block < 7) {
            fnum /= 2;
            ++block;
        }
        int f = std::min(static_cast<int>(fnum + 0.5), 1023);
        fm(static_cast<uint8_t>(0xA0 + v), static_cast<uint8_t>(f));
        // Written last, since its 0x20 bit starts the note with all that was set before.
        fm(static_cast<uint8_t>(0xB0 + v), static_cast<uint8_t>(0x20 | (block << 2) | (f >> 8)));
        // Keeps the note as asked, not the pitch played, so that the song's note-off finds it.
        voices[static_cast<size_t>(v)] = Voice{channel, note, now()};
    }
    // Ends each voice that holds this note. If the voice has since been taken for another note,
    // nothing matches and the newer note plays on.
    void fmNoteOff(int channel, int note) {
        for (int v = 0; v < kVoices; ++v)
            if (voices[static_cast<size_t>(v)].channel == channel && voices[static_cast<size_t>(v)].note == note) keyOff(v);
    }

    // ---- speaker ----
    void speakerUpdate() {
        int top = -1;
        for (auto [c, n] : held) top = std::max(top, n);
        if (top < 0) {
            // Clears only the timer gate and speaker bits; the port's other bits serve other
            // purposes.
            machine->outb(0x61, static_cast<uint8_t>(machine->inb(0x61) & ~3));
            return;
        }
        uint32_t divisor = static_cast<uint32_t>(1193182.0 / noteHz(top));
        // The timer's count has 16 bits: 440 Hz needs 2711, but note 0 would need about 145900 and
        // is held at 0xFFFF.
        divisor = std::clamp<uint32_t>(divisor, 1, 0xFFFF);
        // Selects timer channel 2 as a square wave, low byte first, which fixes the order of the
        // next two writes.
        machine->outb(0x43, 0xB6);
        machine->outb(0x42, static_cast<uint8_t>(divisor));
        machine->outb(0x42, static_cast<uint8_t>(divisor >> 8));
        machine->outb(0x61, static_cast<uint8_t>(machine->inb(0x61) | 3));
    }

    void noteOn(int channel, int note, int velocity) {
        if (card == Card::Speaker) {
            held.emplace_back(channel, note);
            speakerUpdate();
        } else {
            fmNoteOn(channel, note, velocity);
        }
    }
    void noteOff(int channel, int note) {
        if (card == Card::Speaker) {
            // Removes every equal pair, so a note struck twice ends with one note-off, while the
            // same note held by another channel keeps sounding.
            std::erase(held, std::make_pair(channel, note));
            speakerUpdate();
        } else {
            fmNoteOff(channel, note);
        }
    }

    void silenceMusic() {
        if (!machine) return;
        if (card == Card::Speaker) {
            held.clear();
            speakerUpdate();
        } else {
            for (int v = 0; v < kVoices; ++v)
                if (voices[static_cast<size_t>(v)].note >= 0) keyOff(v);
        }
    }

    // ---- the song ----
    bool startSong(FarData data) {
        std::string error;
        if (!data.bytes) return false;
        std::optional<audio::Song> parsed = audio::parseSmf(data.bytes, data.size, error);
        // Checked before the old song is stopped, so unusable data leaves it playing. A length of
        // zero must be refused because advance would repeat such a song without end.
        if (!parsed || parsed->events.empty() || parsed->lengthUs == 0) return false;
        stopSong();
        song = std::move(parsed);
        programs.fill(0);
        songStartUs = now();
        next = 0;
        // Enables waveform selection, without which the instruments' 0xE0 values have no effect.
        if (card != Card::Speaker) fm(0x01, 0x20);
        return true;
    }
    // The song ends at once: every voice keyed off with its operators at
    // full attenuation and the fastest release, so no release tail is heard.
    // The next note sets its voice's levels again.
    void stopSong() {
        song.reset();
        silenceMusic();
        if (!machine || card == Card::Speaker) return;
        // Covers free voices as well, since one keyed off earlier may still be fading.
        for (int v = 0; v < kVoices; ++v) {
            uint8_t mod = kModulator[v];
            for (uint8_t op : {mod, static_cast<uint8_t>(mod + 3)}) {
                fm(static_cast<uint8_t>(0x40 + op), 0x3F);
                fm(static_cast<uint8_t>(0x80 + op), 0xFF);
            }
        }
    }

    // Once the events are used up, the song's end is still due, so that advance is called to
    // repeat it.
    std::optional<uint64_t> nextDueUs() const override {
        if (!song) return std::nullopt;
        if (next < song->events.size()) return songStartUs + song->events[next].us;
        return songStartUs + song->lengthUs;
    }

    void advance(uint64_t nowUs) override {
        while (song) {
            if (next >= song->events.size()) {
                uint64_t end = songStartUs + song->lengthUs;
                if (nowUs < end) return;
                // The song starts again where it ended.
                silenceMusic();
                // Counting from the planned end, not from nowUs, keeps late calls from adding up:
                // a 400 ms song noticed at 403 ms still restarts at 400. The channels' programs
                // carry over into the repeat.
                songStartUs = end;
                next = 0;
                continue;
            }
            const audio::MidiEvent& e = song->events[next];
            if (songStartUs + e.us > nowUs) return;
            ++next;
            int channel = e.status & 0x0F;
            switch (e.status & 0xF0) {
            case 0x90:
                // In MIDI a note-on with velocity 0 is a note-off.
                if (e.data2) noteOn(channel, e.data1, e.data2);
                else noteOff(channel, e.data1);
                break;
            case 0x80: noteOff(channel, e.data1); break;
            case 0xC0: programs[static_cast<size_t>(channel)] = e.data1 & 0x7F; break;
            default: break;
            }
        }
    }

    // ---- effects ----
    void playEffect(FarData data, uint16_t length, uint16_t rate, uint16_t repeats) {
        // The old effect stops even when the new data turns out to be unusable.
        stopEffect();
        size_t n = std::min<size_t>(length, data.size);
        if (!data.bytes || n == 0 || rate == 0) return;
        audio::PcmFormat format;
        format.rate = rate;
        effect = std::make_shared<audio::PcmStream>(format);
        audio::output().add(effect);
        // The samples are copied, so the caller's memory is needed only during this call; the
        // repeats share the one copy.
        auto samples = std::make_shared<const std::vector<uint8_t>>(data.bytes, data.bytes + n);
        uint64_t at = now();
        // A repeat count of 0 plays once, just as 1 does.
        for (int i = 0; i < std::max<int>(1, repeats); ++i) effect->queue(at, samples);
    }
    void stopEffect() {
        if (!effect) return;
        effect->reset(now());
        audio::output().remove(effect.get());
        effect.reset();
    }
    bool effectSounding() const { return effect && effect->played(now()) < effect->queuedEnd(); }
};

std::unique_ptr<SoundDriver> SoundDriver::ForImage(uint16_t id) {
    switch (id) {
    case 32000: return std::make_unique<SoundDriver>(Card::Adlib);
    case 32001: return std::make_unique<SoundDriver>(Card::Sbl);
    case 32002: return std::make_unique<SoundDriver>(Card::SbPro);
    case 32003: return std::make_unique<SoundDriver>(Card::Speaker);
    default: return nullptr;
    }
}

SoundDriver::SoundDriver(Card card) : card_(card), state_(std::make_unique<State>(card)) {}
// Defined here because State is incomplete in the header; destroying it detaches the device and
// ends all sound.
SoundDriver::~SoundDriver() = default;

bool SoundDriver::SongPlaying() const { return state_->song.has_value(); }
bool SoundDriver::EffectPlaying() const { return state_->effectSounding(); }

uint32_t SoundDriver::Call(uint16_t function, std::initializer_list<uint16_t> args, FarData data) {
    CallLog().push_back(DriverCall{function, std::vector<uint16_t>(args)});
    // An argument left out reads as 0.
    auto arg = [&](size_t i) -> uint16_t { return i < args.size() ? args.begin()[i] : 0; };
    State& s = *state_;
    switch (function) {
    case 0: return 0x00010000;  // the driver's version, passed on to function 9
    case 12: s.port = arg(0); return 0;
    case 13: s.irq = arg(0); return 0;
    case 14: s.dma = arg(0); return 0;
    case 16:
        if (!settingsOffered(card_, s.port, s.irq, s.dma)) return kFailed;
        s.attach();
        s.started = true;
        return 0;
    case 15:
        // A number out of range or a short instrument is ignored, and the answer is 0 all the
        // same.
        if (arg(0) < kPrograms && data.bytes && data.size >= kInstrumentSize)
            s.instruments[arg(0)] = data.bytes;
        return 0;
    case 18:
        // Fails before function 16 has succeeded, as the song needs the attached machine.
        if (!s.started || !s.startSong(data)) return kFailed;
        return 0;
    case 19: s.stopSong(); return 0;
    case 11:
    case 17:
        s.stopSong();
        s.stopEffect();
        if (function == 11) {
            s.detach();
            s.started = false;
        }
        return 0;
    case 50:
        // Where effects can't play, the call is ignored but still answers 0.
        if (card_ != Card::Adlib && s.started) s.playEffect(data, arg(0), arg(1), arg(2));
        return 0;
    case 51: s.stopEffect(); return 0;
    case 55: return s.effectSounding() ? 0 : kFailed;
    default: return 0;  // 9, 10, 21, 30, 48, 49: nothing to do here
    }
}

}  // namespace sounddrivers
