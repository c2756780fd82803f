// The music and sound-effect driver: the timer interrupt at about 874 Hz, a
// ten-voice sequencer over byte-coded banks on the FM chip or the PC
// speaker, the 29.1 Hz tick count of the whole program; and the sound
// manager above it (banks, the music and effects switches).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace picture {

// --- driver -------------------------------------------------------------------
void InstallDriver();
void RemoveDriver();
bool DriverInstalled();
void SendSoundCommand(uint16_t n);
void SetMusicData(const uint8_t* bank, size_t size);  // null: no bank (silences)
void SetPatchTable(const uint8_t* table, size_t size);
void SetDataSize(size_t bytes);
void SetDevice(int device);  // 1 FM, 0 speaker
int GetDevice();
uint32_t GetTicks();
void SilenceAll();
bool DetectFm();

// Counters for tests: interrupts, music steps and BIOS chains since InstallDriver.
struct DriverCounts {
    uint64_t interrupts = 0, musicSteps = 0, biosChains = 0;
};
DriverCounts GetDriverCounts();
// Every FM register write (tests): register, value.
void SetFmTrace(std::function<void(uint8_t reg, uint8_t value)> trace);
// Every sound number sent to the driver (tests).
void SetSoundTrace(std::function<void(uint16_t number)> trace);

// --- sound manager -------------------------------------------------------------
void StartSound();
void LoadMusicBank(int bank);
void UnloadMusicBank(int bank);
void StopMusic();
void PlaySound(int n);
void SilenceSounds();
void PlaySoundIfIdle(int n);
bool MusicOn();
bool EffectsOn();
void ResetSoundManager();  // tests: both switches on, no bank

}  // namespace picture
