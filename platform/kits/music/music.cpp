/*
 * Plays multi-voice tunes from a block of bytes on the PC speaker, the Tandy chip, an FM chip or
 * an MPU-401, through the machine's ports. Load checks the device and copies the data; Play then
 * sets up the voices and runs the first Tick. After that the caller must keep calling Tick, which
 * counts down the voices' waits and runs their commands, and these end in sound and silence, where
 * the devices differ. A single Kit holds all the state, so one tune plays at a time.
 */
#include "platform/kits/music/music.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "platform/dos/machine.h"

namespace music {

namespace {

// Low byte first. A read past the end gives 0, which the callers treat as an absent table or
// track.
uint16_t word(const std::vector<uint8_t>& d, size_t at) {
    return at + 2 <= d.size() ? static_cast<uint16_t>(d[at] | (d[at + 1] << 8)) : 0;
}

// Equal temperament with note 69 at 440 Hz; 12 notes up doubles it, so 81 is 880 Hz.
double noteHz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

void out(uint16_t port, uint8_t value) { dos::machine().outb(port, value); }
uint8_t in(uint16_t port) { return dos::machine().inb(port); }

// --- the devices --------------------------------------------------------

void fm(uint8_t reg, uint8_t value) {
    out(0x388, reg);
    out(0x389, value);
}

// The FM chip answers when its timer 1 runs out and sets the status.
bool probeFm() {
    fm(4, 0x60);
    fm(4, 0x80);
    const uint8_t before = in(0x388);
    // Timer 1 counts up from 0xFF, so it runs out after a single step; 0x21 starts it with timer 2
    // masked.
    fm(2, 0xFF);
    fm(4, 0x21);
    uint8_t after = 0;
    for (int i = 0; i < 200; ++i) after = in(0x388);
    fm(4, 0x60);
    fm(4, 0x80);
    // Only the top three bits count: all clear before, then the interrupt and timer 1 flags, 0xC0.
    return (before & 0xE0) == 0 && (after & 0xE0) == 0xC0;
}

// The MPU-401 acknowledges a reset and takes UART mode.
bool probeMpu() {
    for (uint8_t command : {uint8_t{0xFF}, uint8_t{0x3F}}) {
        out(0x331, command);
        bool ack = false;
        // Bit 7 of the status is clear when a byte is waiting. Bytes other than 0xFE are read away
        // and polling goes on, up to 100 times.
        for (int i = 0; i < 100 && !ack; ++i)
            if (!(in(0x331) & 0x80)) ack = in(0x330) == 0xFE;
        if (!ack) return false;
    }
    return true;
}

void midi(uint8_t a, uint8_t b, uint8_t c, bool three = true) {
    out(0x330, a);
    out(0x330, b);
    if (three) out(0x330, c);
}

// Two-operator patches for the FM chip, chosen by instrument / 32:
// modulator and carrier values of 20h, 40h, 60h, 80h, E0h, then C0h.
const uint8_t kPatches[4][11] = {
    {0x01, 0x4F, 0xF1, 0x53, 0x00, 0x01, 0x00, 0xF1, 0x53, 0x00, 0x00},  // organ
    {0x02, 0x1A, 0xF2, 0x24, 0x00, 0x01, 0x00, 0xF2, 0x26, 0x00, 0x08},  // piano
    {0x21, 0x19, 0x9F, 0x0F, 0x00, 0x21, 0x00, 0x86, 0x0F, 0x00, 0x0C},  // flute
    {0x31, 0x1C, 0xF4, 0x5A, 0x01, 0x21, 0x00, 0xF2, 0x3A, 0x00, 0x0E},  // strings
};
// Register offset of a channel's modulator; its carrier is 3 higher. That is why the offsets jump
// from 0x02 to 0x08: 0x03 to 0x05 are carriers.
const uint8_t kOperator[9] = {0x00, 0x01, 0x02, 0x08, 0x09, 0x0A, 0x10, 0x11, 0x12};

// --- the kit ------------------------------------------------------------

struct Voice {
    // Offset in Kit::data of the next byte to read.
    size_t pos = 0;
    bool active = false;
    uint32_t wait = 0;
    int note = -1;  // sounding note, -1 none
    int instrument = 0, volume = 100;
};

struct Kit {
    std::vector<uint8_t> data;
    int device = kNoDevice;
    uint16_t format = 0;
    int tunes = 0;
    bool playing = false, repeat = false;
    int tune = 0;
    // Sixteenths of a tick for one unit of delay, so 16 means one tick a unit.
    uint32_t speed = 16;
    int transpose = 0;
    int voiceCount = 0;
    std::array<Voice, kMaxVoices> voices{};
    bool speakerOn = false;
};

Kit& kit() {
    static Kit k;
    return k;
}

void sound(int v, int note) {
    Kit& k = kit();
    // Voice::note stays untransposed. silence repeats this same sum for MIDI, so that the note-off
    // matches the note-on.
    note = std::clamp(note + k.transpose, 12, 120);
    const Voice& voice = k.voices[static_cast<size_t>(v)];
    switch (k.device) {
    case kSpeaker: {
        // The timer's divisor: note 69 gives 1193182 / 440 = 2711, or 0x0A97, sent as 0x97 and
        // then 0x0A.
        const uint32_t d = static_cast<uint32_t>(1193182.0 / noteHz(note));
        out(0x43, 0xB6);
        out(0x42, static_cast<uint8_t>(d));
        out(0x42, static_cast<uint8_t>(d >> 8));
        out(0x61, static_cast<uint8_t>(in(0x61) | 3));
        k.speakerOn = true;
        break;
    }
    case kTandy: {
        if (v > 2) return;
        // The chip takes ten bits, hence the cap at 1023 for low notes. Note 69 gives 254, split
        // into the low four bits, 0xE, and the upper six, 0x0F.
        const uint32_t n = std::min<uint32_t>(static_cast<uint32_t>(3579545.0 / (32 * noteHz(note))), 1023);
        out(0xC0, static_cast<uint8_t>(0x80 | (v << 5) | (n & 0x0F)));
        out(0xC0, static_cast<uint8_t>((n >> 4) & 0x3F));
        // The chip wants attenuation, where 0 is loudest: volume 100 becomes 15 - 12 = 3.
        out(0xC0, static_cast<uint8_t>(0x90 | (v << 5) | (15 - std::clamp(voice.volume / 8, 0, 15))));
        break;
    }
    case kAdLib: {
        const uint8_t* p = kPatches[(voice.instrument / 32) & 3];
        const uint8_t op = kOperator[v];
        static const uint8_t kRegs[5] = {0x20, 0x40, 0x60, 0x80, 0xE0};
        for (int i = 0; i < 5; ++i) {
            fm(static_cast<uint8_t>(kRegs[i] + op), p[i]);
            uint8_t carrier = p[5 + i];
            // The patch's own carrier level is replaced by the voice's volume, again as
            // attenuation: 127 gives 0, 100 gives 13 and 0 gives 63.
            if (kRegs[i] == 0x40) carrier = static_cast<uint8_t>(std::min(63, (127 - voice.volume) / 2));
            fm(static_cast<uint8_t>(kRegs[i] + op + 3), carrier);
        }
        fm(static_cast<uint8_t>(0xC0 + v), p[10]);
        // Halved into the octave block until it fits ten bits. Note 69 starts near 9280 and ends
        // as 580 in block 4.
        double f = noteHz(note) * (1 << 20) / 49716.0;
        int block = 0;
        while (f >= 1024 && block < 7) {
            f /= 2;
            ++block;
        }
        // Rounding can lift a value just below 1024 to 1024, which would not fit.
        const int fnum = std::min(static_cast<int>(f + 0.5), 1023);
        fm(static_cast<uint8_t>(0xA0 + v), static_cast<uint8_t>(fnum));
        // Bit 0x20 starts the note, so this comes after the patch and the low pitch byte are in
        // place.
        fm(static_cast<uint8_t>(0xB0 + v), static_cast<uint8_t>(0x20 | (block << 2) | (fnum >> 8)));
        break;
    }
    case kMpu401:
        // Program and volume go out with each note, so a change of either is heard from the
        // voice's next note on.
        midi(static_cast<uint8_t>(0xC0 | v), static_cast<uint8_t>(voice.instrument & 0x7F), 0, false);
        midi(static_cast<uint8_t>(0xB0 | v), 7, static_cast<uint8_t>(voice.volume & 0x7F));
        midi(static_cast<uint8_t>(0x90 | v), static_cast<uint8_t>(note), 100);
        break;
    default: break;
    }
}

void silence(int v) {
    Kit& k = kit();
    Voice& voice = k.voices[static_cast<size_t>(v)];
    const int note = voice.note;
    // Cleared before the speaker's search below, or the note being ended could be found as still
    // held.
    voice.note = -1;
    if (note < 0) return;
    switch (k.device) {
    case kSpeaker: {
        // The speaker plays the highest note still held.
        int top = -1, topVoice = -1;
        for (int i = 0; i < k.voiceCount; ++i)
            if (k.voices[static_cast<size_t>(i)].note > top) top = k.voices[static_cast<size_t>(i)].note, topVoice = i;
        if (topVoice >= 0) {
            sound(topVoice, top);
        } else {
            out(0x61, static_cast<uint8_t>(in(0x61) & ~3));
            k.speakerOn = false;
        }
        break;
    }
    case kTandy:
        if (v <= 2) out(0xC0, static_cast<uint8_t>(0x9F | (v << 5)));
        break;
    case kAdLib: fm(static_cast<uint8_t>(0xB0 + v), 0); break;
    case kMpu401: midi(static_cast<uint8_t>(0x80 | v), static_cast<uint8_t>(std::clamp(note + k.transpose, 12, 120)), 0); break;
    default: break;
    }
}

void silenceAll() {
    Kit& k = kit();
    for (int v = 0; v < kMaxVoices; ++v) {
        if (k.voices[static_cast<size_t>(v)].note >= 0) silence(v);
        k.voices[static_cast<size_t>(v)].active = false;
    }
    if (!dos::hasMachine()) return;
    if (k.device == kSpeaker && k.speakerOn) out(0x61, static_cast<uint8_t>(in(0x61) & ~3));
    if (k.device == kTandy)
        for (int v = 0; v < 4; ++v) out(0xC0, static_cast<uint8_t>(0x9F | (v << 5)));
    // At once: the FM carriers fully damped and every MIDI note cut.
    if (k.device == kAdLib)
        for (int v = 0; v < kMaxVoices; ++v) {
            // Damps the carrier at 0x40 + 3 so that no release tail is heard; sound writes the
            // level again with the next note.
            fm(static_cast<uint8_t>(0x43 + kOperator[v]), 0x3F);
            fm(static_cast<uint8_t>(0xB0 + v), 0);
        }
    if (k.device == kMpu401)
        for (int v = 0; v < kMaxVoices; ++v) midi(static_cast<uint8_t>(0xB0 | v), 120, 0);
    k.speakerOn = false;
}

// The tune's header offset, or 0 when tune n is not in the data.
size_t tuneHeader(int n) {
    const Kit& k = kit();
    if (n < 0 || n >= k.tunes) return 0;
    const size_t ref = 8 + 4 * static_cast<size_t>(n);
    // A reference is an offset word followed by a segment word: offset 4 with segment 2 means byte
    // 36.
    const size_t at = size_t{word(k.data, ref + 2)} * 16 + word(k.data, ref);
    return at + 10 <= k.data.size() ? at : 0;
}

// Header words are voice count, track table, speed, transposition and table of starting values.
// Returns false when the tune is absent or no voice has a track.
bool startTune(int n) {
    Kit& k = kit();
    const size_t h = tuneHeader(n);
    if (!h) return false;
    const size_t tracks = word(k.data, h + 2), starts = word(k.data, h + 8);
    k.speed = std::max<uint32_t>(word(k.data, h + 4), 1);
    k.transpose = static_cast<int16_t>(word(k.data, h + 6));
    k.voiceCount = std::min<int>({word(k.data, h), VoicesOf(k.format), kMaxVoices});
    // This forgets the sounding notes, so they must be silenced first: Play calls Stop, and a
    // repeat comes only after the tracks have ended.
    for (int v = 0; v < kMaxVoices; ++v) k.voices[static_cast<size_t>(v)] = Voice{};
    bool any = false;
    for (int v = 0; v < k.voiceCount; ++v) {
        Voice& voice = k.voices[static_cast<size_t>(v)];
        const size_t track = word(k.data, tracks + 2 * static_cast<size_t>(v));
        if (!track || track >= k.data.size()) continue;
        if (starts) {
            const uint16_t s = word(k.data, starts + 2 * static_cast<size_t>(v));
            // Instrument in the low byte, volume in the high: 0x6405 is instrument 5 at volume
            // 100. Without this table the defaults 0 and 100 stay.
            voice.instrument = s & 0x7F;
            voice.volume = (s >> 8) & 0x7F;
        }
        voice.pos = track;
        voice.active = true;
        any = true;
    }
    k.tune = n;
    return any;
}

// Runs a voice's commands until one waits; false when its track ended.
void runVoice(int v) {
    Kit& k = kit();
    Voice& voice = k.voices[static_cast<size_t>(v)];
    // At most 256 commands a tick, so a track whose delays are all 0 cannot hang the caller.
    for (int guard = 0; voice.active && voice.wait == 0 && guard < 256; ++guard) {
        const auto take = [&]() -> int { return voice.pos < k.data.size() ? k.data[voice.pos++] : -1; };
        const int command = take();
        int param = 0;
        if (command == kNoteOn || command == kInstrument || command == kVolume || command == kSpeed) param = take();
        if (command < 0 || command == kEnd || param < 0) {
            silence(v);
            voice.active = false;
            break;
        }
        switch (command) {
        case kNoteOn:
            silence(v);
            voice.note = param & 0x7F;
            sound(v, voice.note);
            break;
        case kNoteOff: silence(v); break;
        case kInstrument: voice.instrument = param & 0x7F; break;
        case kVolume: voice.volume = param & 0x7F; break;
        // Speed is shared by all voices. It already applies to the delay that follows this
        // command, but not to waits that are running.
        case kSpeed: k.speed = std::max(param, 1); break;
        default: break;  // 0 and unknown commands do nothing
        }
        const int delay = take();
        if (delay < 0) {
            silence(v);
            voice.active = false;
            break;
        }
        // Delay 10 at speed 24 waits 15 ticks. The division rounds down, so delay 1 at speed 8
        // gives 0 and the next command runs at once.
        voice.wait = static_cast<uint32_t>(delay) * k.speed / 16;
    }
}

}  // namespace

// Bit 7 is ignored: 0x81 counts as format 1 and has 3 voices.
int VoicesOf(uint16_t format) {
    switch (format & 0x7F) {
    case 1: return 3;
    case 2: return 2;
    default: return 9;
    }
}

bool Load(const uint8_t* data, size_t size, int device) {
    Kit& k = kit();
    // Stops while the old device is still set, so its notes are cut there. A later refusal leaves
    // the kit empty with no device.
    Stop();
    k.data.clear();
    k.tunes = 0;
    k.device = kNoDevice;
    if (device != kSpeaker && device != kTandy && device != kAdLib && device != kMpu401) return false;
    if (!data || size < 8) return false;
    if (device == kAdLib && !probeFm()) return false;
    if (device == kMpu401 && !probeMpu()) return false;
    k.data.assign(data, data + size);
    k.device = device;
    k.format = word(k.data, 6);
    // Never more tunes than the reference table has room for: 20 bytes hold at most (20 - 8) / 4 =
    // 3.
    k.tunes = std::min<int>(word(k.data, 4), static_cast<int>((size - 8) / 4));
    if (device == kAdLib) fm(1, 0x20);  // waveform select on
    return true;
}

bool IsPlaying() { return kit().playing; }

void Play(int n, bool repeat) {
    Kit& k = kit();
    Stop();
    if (k.data.empty() || !startTune(n)) return;
    k.playing = true;
    k.repeat = repeat;
    Tick();  // the first notes sound at once
}

void Stop() {
    Kit& k = kit();
    // speakerOn is tested too, so a speaker left sounding is turned off even when no tune is
    // playing.
    if (k.playing || k.speakerOn) silenceAll();
    k.playing = false;
}

void Shutdown() {
    Stop();
    Kit& k = kit();
    k.data.clear();
    k.tunes = 0;
    k.device = kNoDevice;
}

void Tick() {
    Kit& k = kit();
    if (!k.playing) return;
    bool any = false;
    for (int v = 0; v < k.voiceCount; ++v) {
        Voice& voice = k.voices[static_cast<size_t>(v)];
        if (!voice.active) continue;
        // The tick that brings the wait to 0 also runs the next command, so a wait of 3 ends on
        // the third tick.
        if (voice.wait > 0) --voice.wait;
        runVoice(v);
        any = any || voice.active;
    }
    if (any) return;
    // The restarted voices have no wait, but their first commands run on the next Tick, not in
    // this one.
    if (k.repeat && startTune(k.tune)) return;
    silenceAll();
    k.playing = false;
}

}  // namespace music
