// Music (songs through the MCI sequencer, resumed where they stopped) and
// sounds (the program's "SOUND" resources through sndPlaySound).
#pragma once

#include <cstdint>

#include "platform/win16/mmsystem.h"
#include "platform/win16/windows.h"

namespace reef {

extern bool musicOn, musicPlaying, soundOn;
extern int curSong;
extern uint32_t whereAmI;
extern win16::MCIDEVICEID wDeviceID;

void InitMusic();
int CheckMusic();
void PlayMusic();
void StopMusic();
void ChangeSong(int s);
win16::MCIERROR playMIDIFile(win16::HWND window, int s);
void PlayItAgainSam();
void stopMIDIFile();
void MusicNotify(win16::WPARAM flags);  // MM_MCINOTIFY
void PlaySound(int n);
void KillSounds();
// The number of the sound loaded last (0 none), for tests.
int LoadedSound();

}  // namespace reef
