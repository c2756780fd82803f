// Music and sound effects: the mood music, the page turn, the effects and
// the opening tune, played by the music kit on the configured device.
#pragma once

namespace story {

// The kit's operations as the program uses them.
bool MusicPlaying();
// 0 starts the loaded song (repeating when asked), n >= 1 effect n.
void PlayMusic(int n, bool repeat = false);
void StopMusic();
void ShutdownMusic();

// Loads the opening tune (aopenab.cmp for the device) into its buffer.
void LoadOpeningMusic();
// Gives the opening tune's buffer back.
void FreeOpeningMusic();

}  // namespace story
