// The music and sound-effect driver and the sound manager (see sound.h).
#include "picture/sound.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

#include "picture/resources.h"
#include "platform/dos/machine.h"

namespace picture {

namespace {

constexpr int kVoices = 10, kConductor = 9;
// Counts of timer interrupts. With a divisor of 0x0555 (1365) the timer runs at 1193182 / 1365,
// about 874 Hz: a music step about 73 times a second, a tick about 29 times, and the old handler
// about 18.2 times, its usual rate.
constexpr int kMusicDivider = 12, kTickDivider = 30, kBiosDivider = 48;
constexpr uint16_t kDivisor = 0x0555;
constexpr size_t kDefaultDataSize = 641;
constexpr int kMaxCallDepth = 4, kRingSize = 16;

// Register offset of each channel's modulator; its carrier is 3 higher. Channel 3, for instance,
// has its levels in 0x48 and 0x4B.
constexpr uint8_t kModulatorOffset[9] = {0, 1, 2, 8, 9, 10, 16, 17, 18};
// One octave of frequency numbers. Each step is about a semitone, and twice the first entry comes
// just after the last, so an octave up is the same number with block raised by one.
constexpr uint16_t kFNumbers[12] = {308, 327, 346, 367, 388, 412, 436, 462, 489, 519, 549, 582};
constexpr uint8_t kBuiltInPatches[] = {
    6, 0, 17, 0, 28, 0,  // offsets of patches 0, 1, 2
    0x01, 0x01, 0x08, 0x01, 0x00, 0x18, 0x00, 0x54, 0xF2, 0x60, 0x46,
    0x12, 0x11, 0x06, 0x01, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0x12, 0x11, 0x06, 0x01, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
};

constexpr uint8_t kBend0[32] = {0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16,
                                17, 18, 19, 20, 21, 22, 23, 25, 26, 27, 28, 29, 30, 31, 32, 33};
constexpr uint8_t kBend13[32] = {0, 2, 4, 6, 8, 11, 13, 17, 18, 19, 21, 23, 26, 29, 32, 35,
                                 36, 37, 39, 41, 44, 47, 50, 53, 54, 55, 57, 59, 62, 65, 68, 71};
constexpr uint8_t kBendLast[14] = {33, 36, 38, 40, 42, 45, 48, 50, 53, 57, 60, 63, 68, 71};

// j is the size of the bend, 0-31. For table 5 the share is (45 - 33) / 38, about 0.316, so entry
// 16 is 17 + 19 * 0.316 = 23; entry 31 comes out as the table's kBendLast value.
uint8_t bendEntry(int table, int j) {
    if (table == 0) return kBend0[j];
    if (table == 13) return kBend13[j];
    // The tables between rise from the first to the last in the share that
    // their last entries give.
    const double share = (kBendLast[table] - 33) / 38.0;
    return static_cast<uint8_t>(std::lround(kBend0[j] + (kBend13[j] - kBend0[j]) * share));
}

// The high nibble is the octave and the low one the semitone: 0x47 gives 293.665 * 2^(7/12), or
// 440 Hz. Low nibbles 12-15 have their own table, and five notes have fixed values in place of the
// computed one.
uint16_t speakerHz(uint8_t note) {
    static const uint16_t kHigh[8][4] = {{35, 36, 36, 37},       {70, 71, 72, 72},       {140, 142, 143, 145},
                                         {280, 283, 286, 290},   {559, 565, 570, 579},   {1119, 1130, 1145, 1157},
                                         {2220, 2223, 2228, 2237}, {4150, 4175, 4192, 4230}};
    const int r = (note >> 4) & 7, c = note & 15;
    if (c >= 12) return kHigh[r][c - 12];
    if (r == 0 && c == 7) return 27;
    if (r == 5 && c == 10) return 1046;
    if (r == 6 && c == 2) return 1328;
    if (r == 7 && c == 10) return 4116;
    if (r == 7 && c == 11) return 4130;
    return static_cast<uint16_t>(std::lround(293.665 * std::pow(2.0, (r - 4) + c / 12.0)));
}

enum class Effect1 { None, Vibrato, Glide };

// State of one voice. A duration of 0 means idle, and pointer is an offset into the bank, not an
// address. The speeds and the tempo are added to 8-bit accumulators, and their action happens only
// when the sum passes 255.
struct Voice {
    int baseLevel = 0;
    uint16_t pointer = 0;
    int duration = 0;
    int repeat = 0;
    int octaveOffset = 0;
    int priority = 0;
    int depth = 0;
    std::array<uint16_t, kMaxCallDepth> stack{};
    int transpose = 0;
    int glideSpeed = 0, glideAcc = 0;
    int16_t glideStep = 0;
    int16_t vibratoOffset = 0;
    int vibratoShift = 0, halfCycle = 0, halfReload = 0, delayReload = 0, vibratoSpeed = 0, vibratoAcc = 0,
        delayCount = 0;
    int volumeOffset = 0;
    int releasePoint = 0;
    int detune = 0;
    // Starting both at 0xFF makes the first sum 0x1FE, so a new voice is counted in its first
    // music step.
    uint8_t tempo = 0xFF, tempoAcc = 0xFF;
    uint16_t fNumber = 0;
    int block = 0;
    bool keyOn = false;
    Effect1 effect1 = Effect1::None;
    bool sweepOn = false;
    int articulation = 0;
    uint8_t modLevel = 0, carLevel = 0;
    int levelOffset = 0;
    bool additive = false;
    int modShift = 0, carShift = 0, velocity = 0;
    int secondRelease = 1;
    int randomMask = 0;
    int sweepSpeed = 0, sweepAcc = 0, sweepLength = 0, sweepIndex = 0, sweepRegister = 0;
    uint16_t sweepTable = 0;
    bool followsTempo = false;
    bool beatWasZero = false;  // command 29's wait
    uint8_t note = 0;
    int bend = 0;
    uint16_t speakerFreq = 0;
};

struct Driver {
    bool installed = false;
    dos::InterruptHandler previous;
    int musicDivider = kMusicDivider, tickDivider = kTickDivider, biosDivider = kBiosDivider;
    uint32_t ticks = 0;
    std::array<uint16_t, kRingSize> ring{};
    int ringWrite = 0, ringRead = 0, ringCount = 0;
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
    const uint8_t* patches = kBuiltInPatches;
    size_t patchSize = sizeof kBuiltInPatches;
    int device = 0;
    bool musicActive = false;
    uint8_t globalTempo = 0;
    uint8_t beatAcc = 0;
    int beatLength = 0, beatCountdown = 0, beatCounter = 0;
    uint8_t rhythm = 0;
    bool rhythmMode = false;
    uint16_t seed = 0x1234;
    bool conductorWaiting = false;
    std::array<Voice, kVoices> voices{};
    DriverCounts counts;
    std::function<void(uint8_t, uint8_t)> trace;
    std::function<void(uint16_t)> soundTrace;
};

Driver& drv() {
    static Driver d;
    return d;
}

dos::Machine& m() { return dos::machine(); }

// Adds a constant and rotates right by three bits: 0x1234 becomes 0xA47C, then 0x948F. SilenceAll
// restores the seed, so the sequence then repeats.
uint16_t nextRandom() {
    Driver& d = drv();
    const uint16_t s = static_cast<uint16_t>(d.seed + 0x9248);
    d.seed = static_cast<uint16_t>(s >> 3 | s << 13);
    return d.seed;
}

void fmWrite(uint8_t reg, uint8_t value) {
    if (drv().trace) drv().trace(reg, value);
    m().outb(0x388, reg);
    // The reads only pass time: the chip needs a short pause after the register number and a
    // longer one after the value.
    for (int i = 0; i < 4; ++i) m().inb(0x388);
    m().outb(0x389, value);
    for (int i = 0; i < 23; ++i) m().inb(0x388);
}

void speakerOff() { m().outb(0x61, static_cast<uint8_t>(m().inb(0x61) & ~3)); }

void speakerTone(uint32_t hz) {
    // Below 19 Hz the divisor would not fit 16 bits: 1193182 / 18 is 66287.
    if (hz < 19) hz = 19;
    const uint32_t divisor = std::min<uint32_t>(65535, 1193182 / hz);
    m().outb(0x43, 0xB6);
    m().outb(0x42, static_cast<uint8_t>(divisor));
    m().outb(0x42, static_cast<uint8_t>(divisor >> 8));
    m().outb(0x61, static_cast<uint8_t>(m().inb(0x61) | 3));
}

bool fm() { return drv().device == 1; }

void resetVoice(Voice& v) {
    v = Voice{};
    v.tempo = 0xFF;
    v.tempoAcc = 0xFF;
    v.secondRelease = 1;
}

// The number's low byte goes to 0xA0 + n; its top two bits share 0xB0 + n with block and key-on.
// For 436 in block 4 with the key on, the bytes are 0xB4 and 0x31. The speaker gets a tone only
// while the key is on.
void writeFrequency(int n, Voice& v) {
    if (n >= 9) return;
    if (fm()) {
        fmWrite(static_cast<uint8_t>(0xA0 + n), static_cast<uint8_t>(v.fNumber));
        fmWrite(static_cast<uint8_t>(0xB0 + n),
                static_cast<uint8_t>((v.keyOn ? 0x20 : 0) | (v.block & 7) << 2 | ((v.fNumber >> 8) & 3)));
    } else if (v.keyOn) {
        speakerTone(v.speakerFreq);
    }
}

void keyOff(int n, Voice& v) {
    speakerOff();
    // In rhythm mode channels 6-8 belong to the drums, so their keys are not released here. The
    // speaker is switched off before that test, whichever voice asks.
    if (n >= 9 || (drv().rhythmMode && n >= 6)) return;
    v.keyOn = false;
    if (fm()) writeFrequency(n, v);
}

void keyOn(int n, Voice& v) {
    v.keyOn = true;
    // The vibrato step is a share of the note's own frequency number, so its depth stays in
    // proportion to the pitch: 436 with shift 3 gives 436 >> 6 = 6.
    v.vibratoOffset = static_cast<int16_t>(v.fNumber >> std::clamp(9 - v.vibratoShift, 0, 15));
    v.delayCount = v.delayReload;
    writeFrequency(n, v);
}

void setNoteFrequency(int, Voice& v, uint8_t noteByte) {
    v.note = noteByte;
    const int raw = noteByte & 15;
    // octaveOffset counts in units of 16, like the octave in the note's high nibble. A transposed
    // semitone carries at most one octave: 0x47 with transpose 7 is 14, which becomes semitone 2
    // of octave 5.
    int octave = ((noteByte >> 4) & 7) + v.octaveOffset / 16;
    int semitone = raw + v.transpose;
    if (semitone > 11) {
        semitone -= 12;
        ++octave;
    } else if (semitone < 0) {
        semitone += 12;
        --octave;
    }
    semitone = std::clamp(semitone, 0, 11);
    int f = kFNumbers[semitone] + v.detune;
    int bendHz = 0;
    // A bend outside the tables (beyond 31 units, or on semitones 12..15) is left out.
    if (v.bend > 0 && v.bend <= 31 && raw + 2 <= 13) bendHz = bendEntry(raw + 2, v.bend);
    else if (v.bend < 0 && v.bend >= -31 && raw <= 11) bendHz = -bendEntry(raw, -v.bend);
    f += bendHz;
    v.fNumber = static_cast<uint16_t>(std::clamp(f, 0, 1023));
    v.block = std::clamp(octave, 0, 7);
    v.speakerFreq = static_cast<uint16_t>(std::max(19, speakerHz(noteByte & 0x7F) + v.detune + bendHz));
}

// Levels are attenuations: 0 is loudest, 63 quietest. The offsets add to the patch's level, while
// velocity takes some off: a velocity of 100 with shift 2 gives (100 << 3) >> 8 = 3 steps louder.
// The top two bits, key scaling, pass unchanged.
void writeLevels(int n, Voice& v) {
    if (n >= 9 || !fm()) return;
    auto clampLevel = [](int x) {
        // As a byte, a small negative sum lands at 128 or more and means full volume; 64-127 is
        // beyond the register's range and becomes 63.
        const uint8_t b = static_cast<uint8_t>(x);
        return b >= 128 ? 0 : b >= 64 ? 63 : b;
    };
    int car = (v.carLevel & 0x3F) + v.volumeOffset + v.baseLevel + v.levelOffset;
    if (v.carShift) car -= (v.velocity << (v.carShift + 1)) >> 8;
    int mod = v.modLevel & 0x3F;
    // With the additive connection the modulator is heard directly, so the volume has to act on it
    // as well.
    if (v.additive) mod += v.volumeOffset + v.baseLevel + v.levelOffset;
    if (v.modShift) mod -= (v.velocity << (v.modShift + 1)) >> 8;
    fmWrite(static_cast<uint8_t>(0x43 + kModulatorOffset[n]), static_cast<uint8_t>((v.carLevel & 0xC0) | clampLevel(car)));
    fmWrite(static_cast<uint8_t>(0x40 + kModulatorOffset[n]), static_cast<uint8_t>((v.modLevel & 0xC0) | clampLevel(mod)));
}

// The table begins with two-byte offsets, one per patch, each leading to 11 register bytes. The
// levels and the connection are kept in the voice because writeLevels combines them with the
// offsets each time. A number or patch outside the table leaves the voice as it was.
void loadPatch(int n, Voice& v, int patch) {
    Driver& d = drv();
    if (n >= 9 || !d.patches) return;
    const size_t at = static_cast<size_t>(patch) * 2;
    if (at + 1 >= d.patchSize) return;
    const size_t offset = d.patches[at] | d.patches[at + 1] << 8;
    if (offset + 11 > d.patchSize) return;  // a patch outside its table
    const uint8_t* p = d.patches + offset;
    const uint8_t mo = kModulatorOffset[n];
    v.modLevel = p[5];
    v.carLevel = p[6];
    v.additive = p[2] & 1;
    if (!fm()) return;
    fmWrite(static_cast<uint8_t>(0x20 + mo), p[0]);
    fmWrite(static_cast<uint8_t>(0x23 + mo), p[1]);
    fmWrite(static_cast<uint8_t>(0xC0 + n), p[2]);
    fmWrite(static_cast<uint8_t>(0xE0 + mo), p[3]);
    fmWrite(static_cast<uint8_t>(0xE3 + mo), p[4]);
    writeLevels(n, v);
    fmWrite(static_cast<uint8_t>(0x60 + mo), p[7]);
    fmWrite(static_cast<uint8_t>(0x63 + mo), p[8]);
    fmWrite(static_cast<uint8_t>(0x80 + mo), p[9]);
    fmWrite(static_cast<uint8_t>(0x83 + mo), p[10]);
}

// Sets the envelope rates to their fastest, then releases and re-keys the channel at frequency 0,
// which clears out what the earlier sound left in it.
void prepareChannel(int n) {
    if (!fm() || n >= 9) return;
    const uint8_t mo = kModulatorOffset[n];
    fmWrite(static_cast<uint8_t>(0x60 + mo), 0xFF);
    fmWrite(static_cast<uint8_t>(0x63 + mo), 0xFF);
    fmWrite(static_cast<uint8_t>(0x80 + mo), 0xFF);
    fmWrite(static_cast<uint8_t>(0x83 + mo), 0xFF);
    fmWrite(static_cast<uint8_t>(0xB0 + n), 0);
    fmWrite(static_cast<uint8_t>(0xB0 + n), 0x20);
}

// The first 512 bytes of a bank are the offsets of its 256 sounds, so no instruction may lie
// there. This also makes a pointer of 0 invalid.
bool validAddress(size_t at, size_t bytes) {
    const Driver& d = drv();
    return d.data && at >= 512 && at + bytes <= d.dataSize;
}

void stopVoice(int n, Voice& v) {
    v.priority = 0;
    v.pointer = 0;
    v.duration = 0;
    keyOff(n, v);
}

// Sound n has its offset at bytes 2n and 2n + 1; sound 18 reads 36 and 37. The offset leads to the
// voice number, the priority, then the instructions. A sound of equal priority replaces the one
// playing; a lower one is dropped.
void startSound(uint16_t number) {
    Driver& d = drv();
    const size_t at = static_cast<size_t>(number & 0xFF) * 2;
    if (!d.data || at + 1 >= d.dataSize) return;
    const size_t header = d.data[at] | d.data[at + 1] << 8;
    if (!validAddress(header, 2)) return;
    const int voice = d.data[header], priority = d.data[header + 1];
    if (voice >= kVoices) return;  // FFh, or a voice that is not there
    Voice& v = d.voices[static_cast<size_t>(voice)];
    if (priority < v.priority) return;
    resetVoice(v);
    v.priority = priority;
    v.pointer = static_cast<uint16_t>(header + 2);
    // The next counted step brings this to 0, and that is what makes sequencer call execute.
    v.duration = 1;
    d.musicActive = true;
    if (voice != kConductor && !(d.rhythmMode && voice >= 6)) prepareChannel(voice);
}

// Called for an active voice whether or not the music step counts against its tempo, so effects
// keep their own pace.
void runEffects(int n, Voice& v) {
    Driver& d = drv();
    if (v.effect1 == Effect1::Vibrato) {
        if (v.delayCount > 0) {
            --v.delayCount;
        } else {
            const int sum = v.vibratoAcc + v.vibratoSpeed;
            v.vibratoAcc = sum & 0xFF;
            if (sum > 0xFF) {
                v.fNumber = static_cast<uint16_t>(std::clamp(v.fNumber + v.vibratoOffset, 0, 1023));
                v.speakerFreq = static_cast<uint16_t>(std::max(19, v.speakerFreq + v.vibratoOffset));
                writeFrequency(n, v);
                // The first half-swing takes one step more than the instruction's byte and the
                // later ones twice the byte: with 4, 5 steps away from the note, then 8 back
                // through it, then 8 again.
                if (--v.halfCycle <= 0) {
                    v.vibratoOffset = static_cast<int16_t>(-v.vibratoOffset);
                    v.halfCycle = v.halfReload;
                }
            }
        }
    } else if (v.effect1 == Effect1::Glide) {
        const int sum = v.glideAcc + v.glideSpeed;
        v.glideAcc = sum & 0xFF;
        if (sum > 0xFF) {
            int f = v.fNumber + v.glideStep;
            // Halving the number and raising block keeps the pitch: 800 becomes 400 one block up.
            // Without this a long glide would stop at the limit of 1023.
            if (f > 0x2DE && v.block < 7) {
                f /= 2;
                ++v.block;
            } else if (f < 0x184 && v.block > 0) {
                f *= 2;
                --v.block;
            }
            v.fNumber = static_cast<uint16_t>(std::clamp(f, 0, 1023));
            v.speakerFreq = static_cast<uint16_t>(std::max(19, v.speakerFreq + v.glideStep));
            writeFrequency(n, v);
        }
    }
    if (v.sweepOn && n < 9) {
        const int sum = v.sweepAcc + v.sweepSpeed;
        v.sweepAcc = sum & 0xFF;
        if (sum > 0xFF) {
            if (--v.sweepIndex < 0) v.sweepIndex = v.sweepLength;
            const size_t at = static_cast<size_t>(v.sweepTable) + static_cast<size_t>(v.sweepIndex);
            if (validAddress(at, 1) && fm())
                fmWrite(static_cast<uint8_t>(v.sweepRegister + kModulatorOffset[n]), d.data[at]);
            else if (!validAddress(at, 1)) v.sweepOn = false;  // a table outside the bank
        }
    }
}

// Sets how long to wait and when to release. With 48 steps and articulation 6 the release point is
// 36 remaining, so the key goes up after 12. A random mask lengthens the wait by up to its own
// value and leaves the release point alone.
void setDuration(Voice& v, int dur) {
    if (v.randomMask) dur += nextRandom() & v.randomMask;
    else if (v.articulation) v.releasePoint = (dur >> 3) * v.articulation;
    v.duration = dur;
}

// Runs instructions of voice n until one sets a non-zero duration.
void execute(int n, Voice& v) {
    Driver& d = drv();
    for (int guard = 0; guard < 4096; ++guard) {
        if (!validAddress(v.pointer, 1)) {
            stopVoice(n, v);
            return;
        }
        const uint8_t* p = d.data + v.pointer;
        const uint8_t low = p[0];
        // Bytes below 0x80 are notes: the note, its duration and, if a velocity shift is set, the
        // velocity. The pointer is moved on before the wait, so the voice resumes after the note.
        // A duration of 0 goes straight to the next instruction.
        if (low < 0x80) {
            if (!validAddress(v.pointer, v.modShift || v.carShift ? 3 : 2)) {
                stopVoice(n, v);
                return;
            }
            setNoteFrequency(n, v, low);
            keyOn(n, v);
            v.pointer = static_cast<uint16_t>(v.pointer + 2);
            if (v.modShift || v.carShift) {
                v.velocity = d.data[v.pointer];
                v.pointer = static_cast<uint16_t>(v.pointer + 1);
                writeLevels(n, v);
            }
            setDuration(v, p[1]);
            if (v.duration) return;
            continue;
        }
        const int cmd = low - 0x80;
        // Bytes the command takes in all (a missing one stops the voice).
        static constexpr int kOneByte[] = {5, 6, 18, 39, 54, 58, 59, 63, 64, 67};
        const bool oneByte = std::find(std::begin(kOneByte), std::end(kOneByte), cmd) != std::end(kOneByte);
        int length = oneByte ? 1 : 2;
        switch (cmd) {
        case 1: case 4: case 10: case 11: case 44: case 45: case 53: length = 3; break;
        case 5: length = 3; break;
        case 13: length = 6; break;
        case 17: length = 4; break;
        case 21: length = 5; break;
        case 63: length = 2; break;
        case 65: length = 2 + 2 + 6; break;
        case 68: case 69: case 70: length = 2 + std::popcount(static_cast<unsigned>(p[1] & 0x1F) & (cmd == 68 || cmd == 69 ? 0x1F : 0)); break;
        case 73: length = 3; break;
        default: break;
        }
        if (!validAddress(v.pointer, static_cast<size_t>(length))) {
            stopVoice(n, v);
            return;
        }
        const int op = oneByte ? 0 : p[1];
        auto at16 = [&](int i) { return static_cast<uint16_t>(p[i] | p[i + 1] << 8); };
        // The default is the following instruction. Jumps replace it; a command that returns to
        // wait has to store the pointer itself if it is to move on, as the line after the switch
        // is then not reached.
        uint16_t next = static_cast<uint16_t>(v.pointer + length);
        switch (cmd) {
        case 0: v.repeat = op; break;
        case 1:
            // Command 0 sets the count and this one closes the loop: a count of 3 plays the
            // passage three times, jumping back twice.
            if (--v.repeat != 0) next = at16(1);
            break;
        case 2: startSound(static_cast<uint16_t>(op)); break;
        case 3: v.secondRelease = op; break;
        case 4: next = at16(1); break;
        case 5: {
            if (v.depth >= kMaxCallDepth) {
                stopVoice(n, v);  // deeper than the stack holds
                return;
            }
            const uint16_t target = at16(1);
            v.stack[static_cast<size_t>(v.depth++)] = next;
            // For other voices this is a subroutine call. The conductor instead starts the sound
            // at the target on that sound's own voice, whatever its priority, and keeps its return
            // address stacked until a voice ends.
            if (n == kConductor) {
                // The target is a sound: its voice starts there; the conductor waits.
                if (!validAddress(target, 2)) {
                    stopVoice(n, v);
                    return;
                }
                const int voice = d.data[target];
                if (voice < kConductor) {
                    Voice& w = d.voices[static_cast<size_t>(voice)];
                    resetVoice(w);
                    w.priority = d.data[target + 1];
                    w.pointer = static_cast<uint16_t>(target + 2);
                    w.duration = 1;
                    prepareChannel(voice);
                    d.conductorWaiting = true;
                }
                v.pointer = next;
                v.duration = 1;
                return;
            }
            next = target;
            break;
        }
        case 6:
            // A return with an empty stack ends the voice. If the conductor is waiting, the first
            // voice to end this way sends it back to its stacked address; a voice stopped by
            // command 8 does not wake it.
            if (v.depth == 0) {
                stopVoice(n, v);
                if (d.conductorWaiting && n != kConductor) {
                    Voice& c = d.voices[kConductor];
                    d.conductorWaiting = false;
                    if (c.depth > 0) c.pointer = c.stack[static_cast<size_t>(--c.depth)];
                    c.duration = 1;
                }
                return;
            }
            next = v.stack[static_cast<size_t>(--v.depth)];
            break;
        case 7: v.octaveOffset = op; break;
        case 8: stopVoice(n, v); return;
        case 9:
            v.pointer = next;
            setDuration(v, op);
            if (v.duration) return;
            continue;
        case 10: if (fm()) fmWrite(p[1], p[2]); break;
        case 11:
            setNoteFrequency(n, v, static_cast<uint8_t>(op & 0x7F));
            writeFrequency(n, v);
            v.pointer = next;
            setDuration(v, p[2]);
            if (v.duration) return;
            continue;
        case 12: v.transpose = static_cast<int8_t>(op); break;
        case 13:
            v.sweepOn = true;
            v.sweepSpeed = op;
            v.sweepLength = p[2];
            v.sweepIndex = p[2];
            v.sweepRegister = p[3];
            v.sweepTable = at16(4);
            break;
        case 14: {
            // Stops the voice without a key-off, so an FM note already sounding is left as it is.
            // Numbers above 9 mean the voice itself.
            Voice& w = op <= 9 ? d.voices[static_cast<size_t>(op)] : v;
            w.duration = 0;
            w.priority = 0;
            w.pointer = 0;
            if (&w == &v) return;
            break;
        }
        case 16: loadPatch(n, v, op); break;
        case 17:
            v.effect1 = Effect1::Glide;
            v.glideSpeed = op;
            v.glideStep = static_cast<int16_t>(at16(2));
            break;
        case 18: v.effect1 = Effect1::None; break;
        case 19: v.detune = static_cast<int8_t>(op); break;
        case 21:
            v.effect1 = Effect1::Vibrato;
            v.vibratoSpeed = op;
            v.vibratoShift = p[2] & 15;
            v.halfCycle = p[3] + 1;
            v.halfReload = 2 * p[3];
            v.delayReload = p[4];
            break;
        case 26: v.priority = op; break;
        case 28:
            d.beatLength = d.beatCountdown = op / 2;
            d.beatAcc = 0xFF;
            d.beatCounter = 0;
            break;
        case 29: {
            // Waits on this instruction until the masked beat counter has been 0 and then is not.
            const bool zero = (d.beatCounter & op) == 0;
            if (zero) v.beatWasZero = true;
            if (!zero && v.beatWasZero) {
                v.beatWasZero = false;
                break;
            }
            v.duration = 1;
            return;
        }
        case 30: v.volumeOffset = op; writeLevels(n, v); break;
        case 32: v.pointer = next; v.duration = op; if (op) return; continue;
        case 33:
            keyOn(n, v);
            v.pointer = next;
            v.duration = op;
            if (op) return;
            continue;
        case 36: v.articulation = op & 7; break;
        case 38: d.globalTempo = static_cast<uint8_t>(op); break;
        case 39: v.sweepOn = false; break;
        case 41: v.tempo = static_cast<uint8_t>(op); break;
        case 43: v.levelOffset = static_cast<int8_t>(op); writeLevels(n, v); break;
        case 44:
        case 45:
            if (op < kVoices) {
                Voice& w = d.voices[static_cast<size_t>(op)];
                w.baseLevel = cmd == 44 ? static_cast<int8_t>(p[2]) : w.baseLevel + static_cast<int8_t>(p[2]);
                writeLevels(op, w);
            }
            break;
        case 46:
        case 47: {
            const uint8_t bit = cmd == 46 ? 0x80 : 0x40;
            d.rhythm = static_cast<uint8_t>((op & 1) ? d.rhythm | bit : d.rhythm & ~bit);
            if (fm()) fmWrite(0xBD, d.rhythm);
            break;
        }
        case 48: v.volumeOffset += static_cast<int8_t>(op); writeLevels(n, v); break;
        case 51:
            if (op < kVoices) {
                // Resets a voice in mid-note: the carrier is muted, its release is set to the
                // fastest and the key goes up. A voice that names itself now has pointer 0, so it
                // must return and not store next.
                Voice& w = d.voices[static_cast<size_t>(op)];
                speakerOff();
                resetVoice(w);
                if (op < 9 && fm()) {
                    const uint8_t mo = kModulatorOffset[op];
                    fmWrite(static_cast<uint8_t>(0xC0 + op), 0);
                    fmWrite(static_cast<uint8_t>(0x43 + mo), 0x3F);
                    fmWrite(static_cast<uint8_t>(0x83 + mo), 0xFF);
                    fmWrite(static_cast<uint8_t>(0xB0 + op), 0);
                }
                if (&w == &v) return;
            }
            break;
        case 53:
            v.fNumber = static_cast<uint16_t>(std::clamp(v.fNumber + (nextRandom() & p[2]), 0, 1023));
            writeFrequency(n, v);
            break;
        case 54: v.effect1 = Effect1::None; break;
        case 57:
            v.bend = static_cast<int8_t>(op);
            setNoteFrequency(n, v, v.note);
            writeFrequency(n, v);
            break;
        case 58: v.tempo = d.globalTempo; break;
        case 59: case 64: break;
        case 60: v.randomMask = op; break;
        // A tempo of 0 would never make the accumulator overflow and the voice would stand still,
        // hence the floor of 1.
        case 61: v.tempo = static_cast<uint8_t>(std::clamp(v.tempo + static_cast<int8_t>(op), 1, 255)); break;
        case 63: break;
        case 65:
            // Bit 5 turns on the chip's rhythm mode, in which channels 6-8 become drums. The
            // operands are three patch numbers, then a block byte and a frequency byte for each of
            // the three channels.
            d.rhythmMode = true;
            d.rhythm |= 0x20;
            for (int i = 0; i < 3; ++i) loadPatch(6 + i, d.voices[static_cast<size_t>(6 + i)], i == 0 ? op : p[1 + i]);
            if (fm()) {
                for (int i = 0; i < 3; ++i) {
                    fmWrite(static_cast<uint8_t>(0xB6 + i), static_cast<uint8_t>(p[4 + 2 * i] & 0x2F));
                    fmWrite(static_cast<uint8_t>(0xA6 + i), p[5 + 2 * i]);
                }
                fmWrite(0xBD, d.rhythm);
            }
            break;
        case 66:
            if (fm()) {
                // A drum starts when its bit goes from 0 to 1, so the bits are first written as
                // cleared; otherwise striking the same drum twice would sound once.
                d.rhythm = static_cast<uint8_t>(d.rhythm & ~(op & 0x1F));
                fmWrite(0xBD, d.rhythm);
                d.rhythm = static_cast<uint8_t>(d.rhythm | (op & 0x1F));
                fmWrite(0xBD, d.rhythm);
            }
            break;
        case 67:
            d.rhythmMode = false;
            d.rhythm &= 0xC0;
            if (fm()) fmWrite(0xBD, d.rhythm);
            break;
        case 68: case 69: {
            static constexpr uint8_t kDrumRegs[5] = {0x51, 0x55, 0x52, 0x54, 0x53};
            // Level bytes follow in the order of the bits set: op 0x05 puts p[2] in 0x51 and p[3]
            // in 0x52.
            int k = 2;
            for (int b = 0; b < 5; ++b)
                if (op & (1 << b)) {
                    if (fm()) fmWrite(kDrumRegs[b], static_cast<uint8_t>(p[k] & 0x3F));
                    ++k;
                }
            break;
        }
        case 70: break;
        case 72: v.followsTempo = op != 0; break;
        case 73: v.modShift = op; v.carShift = p[2]; break;
        default:
            stopVoice(n, v);  // not a command of the driver
            return;
        }
        v.pointer = next;
    }
    stopVoice(n, v);  // a voice that never waits would hold the interrupt for ever
}

void processRing() {
    Driver& d = drv();
    // Without a bank the queued numbers are thrown away, so they do not start up in whatever bank
    // is set next.
    if (!d.data) {
        d.ringRead = d.ringWrite;
        d.ringCount = 0;
        return;
    }
    while (d.ringCount > 0) {
        const uint16_t n = d.ring[static_cast<size_t>(d.ringRead)];
        d.ringRead = (d.ringRead + 1) % kRingSize;
        --d.ringCount;
        startSound(n);
    }
}

void sequencer() {
    Driver& d = drv();
    if (!d.musicActive || !d.data) return;
    // Runs from 9 down, so a voice started by the conductor plays its first instruction within the
    // same step.
    for (int n = kVoices - 1; n >= 0; --n) {
        Voice& v = d.voices[static_cast<size_t>(n)];
        if (n == kConductor && v.depth != 0 && d.conductorWaiting) continue;
        if (v.duration == 0) continue;
        if (v.followsTempo) v.tempo = d.globalTempo;
        // The tempo is a fraction of 256: at 0x80 every second step counts, so a duration of 10
        // lasts 20 music steps.
        const int sum = v.tempoAcc + v.tempo;
        v.tempoAcc = static_cast<uint8_t>(sum);
        if (sum <= 0xFF) {
            runEffects(n, v);
            continue;
        }
        --v.duration;
        if (v.duration != 0) {
            if (v.duration == v.releasePoint || (n < 9 && v.duration == v.secondRelease)) keyOff(n, v);
            runEffects(n, v);
            continue;
        }
        runEffects(n, v);
        execute(n, v);
    }
}

void beat() {
    Driver& d = drv();
    // With a globalTempo of 128 and a beatLength of 24 the counter rises every 48 music steps;
    // command 29 reads it. At tempo 0 it stands still.
    const int sum = d.beatAcc + d.globalTempo;
    d.beatAcc = static_cast<uint8_t>(sum);
    if (sum > 0xFF && d.beatLength > 0 && --d.beatCountdown <= 0) {
        d.beatCountdown = d.beatLength;
        ++d.beatCounter;
    }
}

void TimerIsr(dos::InterruptCall& call) {
    Driver& d = drv();
    ++d.counts.interrupts;
    if (--d.musicDivider == 0) {
        d.musicDivider = kMusicDivider;
        ++d.counts.musicSteps;
        processRing();
        sequencer();
        beat();
    }
    if (--d.tickDivider == 0) {
        d.tickDivider = kTickDivider;
        ++d.ticks;
    }
    if (--d.biosDivider == 0) {
        d.biosDivider = kBiosDivider;
        ++d.counts.biosChains;
        // The old timer handler sends its own end of interrupt, so this path returns without the
        // one below.
        if (d.previous) d.previous(call);
        return;
    }
    m().outb(0x20, 0x20);
}

// --- sound manager state --------------------------------------------------

constexpr uint16_t kFmBanks[13] = {30, 1900, 2000, 2100, 2200, 2300, 2400, 2500, 2600, 2700, 2800, 2900, 0};
constexpr uint16_t kSpeakerBanks[13] = {30, 1500, 2000, 2100, 2200, 2300, 2400, 2500, 2600, 2700, 2800, 2900, 0};

struct Manager {
    bool available = false;
    // forced is set by a forced sound and stays set until the effects are switched off or the
    // manager is reset; PlaySoundIfIdle sends nothing meanwhile.
    bool music = true, effects = true, forced = false;
    int current = -1;
};

Manager& mgr() {
    static Manager s;
    return s;
}

// The whole time passes, a key or click meanwhile or not: the silence sent
// before a bank change must reach the driver while the old bank is in place,
// or it would silence the new bank's first sound.
void waitMs(int ms) {
    dos::Machine& machine = m();
    const uint64_t until = machine.nowUs() + static_cast<uint64_t>(ms) * 1000;
    while (machine.nowUs() < until) machine.waitUntil(until);
}

}  // namespace

// The old vector is saved before TimerIsr goes in because the handler chains to it, and the timer
// is sped up only once the handler that divides the rate is there. Pair each call with
// RemoveDriver: a second call in a row would save TimerIsr as its own predecessor.
void InstallDriver() {
    Driver& d = drv();
    d.previous = m().getVector(0x08);
    d.counts = DriverCounts{};
    m().setVector(0x08, TimerIsr);
    SilenceAll();
    if (d.dataSize == 0) d.dataSize = kDefaultDataSize;
    m().outb(0x43, 0x36);
    m().outb(0x40, kDivisor & 0xFF);
    m().outb(0x40, kDivisor >> 8);
    speakerOff();
    d.ringRead = d.ringWrite = d.ringCount = 0;
    d.installed = true;
}

void RemoveDriver() {
    Driver& d = drv();
    if (!d.installed) return;
    m().setVector(0x08, d.previous);
    SilenceAll();
    // A divisor of 0 counts as 65536 and gives back the usual 18.2 interrupts a second.
    m().outb(0x43, 0x36);
    m().outb(0x40, 0);
    m().outb(0x40, 0);
    d.installed = false;
}

bool DriverInstalled() { return drv().installed; }

void SendSoundCommand(uint16_t n) {
    Driver& d = drv();
    if (d.soundTrace) d.soundTrace(n);
    if (d.ringCount >= kRingSize) return;  // a 17th unread sound is dropped
    d.ring[static_cast<size_t>(d.ringWrite)] = n;
    d.ringWrite = (d.ringWrite + 1) % kRingSize;
    ++d.ringCount;
}

// The driver keeps the pointer and reads through it at interrupt time, so the bank has to stay in
// memory until it is replaced or set to null. Null also stops the voices at once, without going
// through the ring.
void SetMusicData(const uint8_t* bank, size_t size) {
    Driver& d = drv();
    d.data = bank;
    if (bank) d.dataSize = size;
    else SilenceAll();
}

void SetPatchTable(const uint8_t* table, size_t size) {
    Driver& d = drv();
    d.patches = table ? table : kBuiltInPatches;
    d.patchSize = table ? size : sizeof kBuiltInPatches;
}

void SetDataSize(size_t bytes) { drv().dataSize = bytes; }
void SetDevice(int device) { drv().device = device ? 1 : 0; }
int GetDevice() { return drv().device; }
uint32_t GetTicks() { return drv().ticks; }
DriverCounts GetDriverCounts() { return drv().counts; }
void SetFmTrace(std::function<void(uint8_t, uint8_t)> trace) { drv().trace = std::move(trace); }
void SetSoundTrace(std::function<void(uint16_t)> trace) { drv().soundTrace = std::move(trace); }

// With musicActive false the sequencer rests until startSound sets it again. Register 0x01 gets
// bit 5 so that the waveforms a patch selects take effect.
void SilenceAll() {
    Driver& d = drv();
    d.musicActive = false;
    d.seed = 0x1234;
    d.conductorWaiting = false;
    d.rhythmMode = false;
    if (fm()) {
        fmWrite(0x01, 0x20);
        fmWrite(0x08, 0);
        fmWrite(0xBD, 0);
    }
    d.rhythm = 0;
    for (int n = kVoices - 1; n >= 0; --n) {
        if (n < 9 && fm()) {
            fmWrite(static_cast<uint8_t>(0x40 + kModulatorOffset[n]), 0x3F);
            fmWrite(static_cast<uint8_t>(0x43 + kModulatorOffset[n]), 0x3F);
        }
        resetVoice(d.voices[static_cast<size_t>(n)]);
    }
    speakerOff();
}

// Tests for the chip by its timer 1: with the timers reset the status must have its top three bits
// clear, and after timer 1 is started they must read 0xC0. The 200 reads give the timer time to
// run out. These writes bypass fmWrite, so a trace does not show them.
bool DetectFm() {
    auto reg = [](uint8_t r, uint8_t v) {
        m().outb(0x388, r);
        for (int i = 0; i < 4; ++i) m().inb(0x388);
        m().outb(0x389, v);
        for (int i = 0; i < 23; ++i) m().inb(0x388);
    };
    reg(0x04, 0x60);
    reg(0x04, 0x80);
    const uint8_t s1 = m().inb(0x388);
    reg(0x02, 0xFF);
    reg(0x04, 0x21);
    uint8_t s2 = 0;
    for (int i = 0; i < 200; ++i) s2 = m().inb(0x388);
    reg(0x04, 0x60);
    reg(0x04, 0x80);
    return (s1 & 0xE0) == 0 && (s2 & 0xE0) == 0xC0;
}

void StartSound() {
    InstallDriver();
    const bool card = DetectFm() || DetectFm();
    SetDevice(card ? 1 : 0);
    mgr().available = true;
}

void LoadMusicBank(int bank) {
    Manager& s = mgr();
    if (bank < 0 || bank > 12 || bank == s.current) return;
    if (s.current >= 0) {
        SendSoundCommand(0);
        speakerOff();
        waitMs(150);
        UnloadMusicBank(s.current);
    }
    if (fm()) {
        if (kFmBanks[bank] && ResourceExists(kADLI, kFmBanks[bank])) {
            loadres(kADLI, kFmBanks[bank]);
            if (ResourceExists(kPTCH, kFmBanks[bank])) loadres(kPTCH, kFmBanks[bank]);
        }
    } else if (kSpeakerBanks[bank] && ResourceExists(kPSND, kSpeakerBanks[bank])) {
        loadres(kPSND, kSpeakerBanks[bank]);
    }
    // Recorded even if no resource was found, so asking for the same bank again does nothing until
    // it is unloaded or another is chosen.
    s.current = bank;
}

void UnloadMusicBank(int bank) {
    if (bank < 0 || bank > 12) return;
    if (kFmBanks[bank]) {
        purgres(kADLI, kFmBanks[bank]);
        purgres(kPTCH, kFmBanks[bank]);
    }
    if (kSpeakerBanks[bank]) purgres(kPSND, kSpeakerBanks[bank]);
    if (mgr().current == bank) mgr().current = -1;
}

void StopMusic() {
    SilenceSounds();
    if (mgr().current >= 0) UnloadMusicBank(mgr().current);
}

// 1000 toggles the music and 1001 the effects; other numbers from 0 to 32767 play while music is
// on, and the rest play while effects are on, cut to their low 15 bits, so that 32786 becomes
// sound 18.
void PlaySound(int n) {
    Manager& s = mgr();
    if (n == 1000) {
        if (s.music) {
            SendSoundCommand(1);
            s.music = false;
        } else {
            s.music = true;
            SendSoundCommand(2);
        }
        return;
    }
    if (n == 1001) {
        if (!s.available) return;
        if (s.effects) {
            SendSoundCommand(0);
            // Gives the queued silence about three music steps to be taken from the ring.
            waitMs(50);
            s.effects = false;
            s.forced = false;
        } else {
            s.effects = true;
        }
        return;
    }
    if (n >= 0 && n <= 32767) {
        if (s.music) SendSoundCommand(static_cast<uint16_t>(n));
        return;
    }
    if (n < 0 || n > 32767) {
        if (s.effects) {
            s.forced = true;
            SendSoundCommand(static_cast<uint16_t>(n & 0x7FFF));
        }
    }
}

void SilenceSounds() { SendSoundCommand(0); }

void PlaySoundIfIdle(int n) {
    Manager& s = mgr();
    if (s.forced || !s.effects) return;
    PlaySound(n);
}

bool MusicOn() { return mgr().music; }
bool EffectsOn() { return mgr().effects; }

void ResetSoundManager() {
    mgr() = Manager{};
    // A new run starts the driver afresh: its dividers' phase too.
    Driver& d = drv();
    // An installed driver keeps its saved vector, device and divider counts, since the handler is
    // still running from them; only the bank, the patches and the ticks go back to their start.
    if (!d.installed) {
        d = Driver{};
        return;
    }
    d.data = nullptr;
    d.dataSize = 0;
    d.patches = kBuiltInPatches;
    d.patchSize = sizeof kBuiltInPatches;
    d.ticks = 0;
}

}  // namespace picture
