// The music kit: plays songs and sound effects of its own format on the
// device the program names (the PC speaker, the Tandy sound chip, an AdLib
// card's FM chip at 388h or an MPU-401 at 330h), timed by a tick the
// program calls 50 times a second from its timer interrupt.
//
// Song data (all words little-endian; docs/music.md has the whole format):
//   0  4 bytes  free (the writers put "QMUS")
//   4  word     number of tunes N (tune 0 is the song; in an effects file
//               tune n is effect n)
//   6  word     device format: bits 0-6 the voice arrangement (0: 9 voices,
//               1: 3, 2: 2, 3: 9, 4: 9); bit 7 is free
//   8  N x 4    per tune: offset, then paragraph, of its header
// Tune header: word 0 voices, word 2 offset of the track table (a word a
// voice, 0 silent), word 4 speed (kit ticks per delay unit x 16), word 6
// transposition (signed semitones), word 8 offset of the start table (a
// word a voice: instrument, then volume). Offsets count from the data's
// start.
// Tracks: a command byte, its parameters, then a delay byte (ticks to the
// next command, 0 at once): 0 nothing; 2 note on (note); 4 note off; 6
// instrument (0-127); 8 volume (0-127); 10 speed (x 16); 12 end.
#pragma once

#include <cstddef>
#include <cstdint>

namespace music {

enum Device : int { kSpeaker = 0, kTandy = 1, kAdLib = 4, kMpu401 = 8, kOther = 16, kNoDevice = 32 };
enum Command : uint8_t { kNop = 0, kNoteOn = 2, kNoteOff = 4, kInstrument = 6, kVolume = 8, kSpeed = 10, kEnd = 12 };
constexpr int kTicksPerSecond = 50;
constexpr int kMaxVoices = 9;

// Takes a song for the device (a copy is kept). The FM chip and the MPU-401
// are probed and set up first; false, and nothing loaded, when the device
// does not answer, has no music or the data does not hold together.
bool Load(const uint8_t* data, size_t size, int device);
bool IsPlaying();
// 0 starts the song, n >= 1 effect n; `repeat` starts it again at its end.
void Play(int n, bool repeat = false);
// Silences the device at once.
void Stop();
// Stops and forgets the song; the device stays silent and idle.
void Shutdown();
// Advances the playing tune by one tick (1/50 s).
void Tick();

// The number of voices of a device format.
int VoicesOf(uint16_t format);

}  // namespace music
