// The sound-driver interface: the driver chosen in VESTRO.CFG, its
// instrument banks, the module's song and the sound effects. The driver's
// image is loaded from the archive as the game always did, but only its id
// decides which of the platform's native drivers answers the calls.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "exhibit/engine/memory.h"

namespace exhibit {

bool DriverLoaded();
// Calls driver function n (nothing, 0, without a driver). `far` is a locked
// block the call passes by address (0: none).
uint32_t CallDriver(uint16_t n, std::initializer_list<uint16_t> args, Handle far = 0, uint32_t farSize = 0);

Handle LoadDriver(uint16_t id);
int StartDriver(uint16_t port, uint16_t dma, uint16_t irq);
void StopDriver();
void StopDriverIfLoaded();
void FreeDriver(Handle h);
// Forgets the driver without calls (the program's memory is going away).
void ForgetDriver();

void SetMusicParams(uint16_t a, uint16_t b);
// 0 when the bank is missing or shorter than 128 instruments.
Handle LoadBank(uint16_t id, uint16_t firstProgram);
void FreeBank(Handle h);
Handle LoadSong(uint16_t id);
Handle PlaySong(Handle h);
void StopSong(Handle h);
void FreeSong(Handle h);
Handle CurrentSong();

void MusicSwitchOn();
void MusicSwitchOff();
void EffectsSwitchOn();
void EffectsSwitchOff();

// 0 when effects are off, the id is -1, the resource is missing or too
// short for its header, or memory does not suffice.
Handle LoadEffect(uint16_t id);
void PlayEffect(Handle h, uint16_t parameter);
void StopEffect(Handle h);
void FreeEffect(Handle h);
bool EffectPlaying();

}  // namespace exhibit
