#include "story/engine/music.h"

namespace story {

// The music kit comes with its own files; until then nothing sounds.
bool MusicPlaying() { return false; }
void PlayMusic(int, bool) {}
void StopMusic() {}
void ShutdownMusic() {}
void LoadOpeningMusic() {}
void FreeOpeningMusic() {}

}  // namespace story
