// Music and sound effects: the mood music, the page turn, the effects and
// the opening tune, decoded from the .cmp file of the configured device
// (its first letter: I speaker, T Tandy, A AdLib, M MPU-401) and played by
// the music kit.
#pragma once

#include <string>

namespace story {

constexpr size_t kMusicBufferBytes = 13000;
constexpr size_t kOpeningTuneBytes = 4788;

// The kit's operations as the program uses them.
bool MusicPlaying();
// 0 starts the loaded song (repeating when asked), n >= 1 effect n.
void PlayMusic(int n, bool repeat = false);
void StopMusic();
// The file of mood music n (1-14; "aspooky.cmp"...); empty for 0.
const char* MoodFile(int n);
void ShutdownMusic();
// The kit's tick, from the timer interrupt.
void MusicTick();

// The file `name` of the device (its first letter replaced) decoded into
// at most `capacity` bytes and handed to the kit; false when the device
// has no music, its probe fails or the file decodes past the buffer. A
// missing file ends the program.
bool LoadMusicFile(const std::string& name, size_t capacity);
// The device letter of the configured device, 0 for none.
char DeviceLetter();
void PlayMoodMusic(int n);
void PlayPageTurn();
void PlayEffect(int n);
// Loads the opening tune (aopenab.cmp) for the opening to start.
void LoadOpeningMusic();
void FreeOpeningMusic();

}  // namespace story
