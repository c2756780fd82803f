// The maths game's sound: one effect at a time straight through the wave
// device ('RSND' resources of the sound library), and one looping MIDI tune
// per scene through the MCI sequencer ("<scene id>.mid").
#pragma once

#include <cstdint>
#include <memory>

#include "platform/win16/mmsystem.h"
#include "platform/win16/windows.h"

namespace frimble {

class CRsrc;

// The rate an effect plays at: 7418 samples a second for the ids strictly
// between 2300 and 2699 or 2800 and 2899, else 11025.
uint32_t EffectRate(int16_t id);

// Opens the sequencer without a tune: false (music off for this run) when
// there is no MIDI device.
bool ProbeMidi();

class CSndEffect {
public:
    explicit CSndEffect(int16_t id);
    ~CSndEffect();
    // 0 when the effect started, 3 when it did not (sound off, the device
    // busy or unavailable, no such effect).
    int Play();
    int Stop();
    bool IsPlaying() const;
    int16_t id() const { return id_; }

private:
    int16_t id_;
    std::unique_ptr<CRsrc> resource_;
};

class CMusic {
public:
    explicit CMusic(int16_t sceneId);
    ~CMusic();
    // Plays from the start; with `loop`, again from the start at every end.
    int Play(bool loop);
    int Stop();
};

// The id of the effect last made (-1 after one is stopped or deleted).
int16_t CurrentSoundId();
// MM_WOM_DONE: the effect has played; its header and the device go.
void OnWaveDone();
// MM_MCINOTIFY: a tune that ended plays again from its start.
void OnMciNotify(win16::WPARAM code, win16::MCIDEVICEID device);
void SetSoundOn(int on);
void SetMusicOn(int on);
void PauseSound();
void ResumeSound();
// Back to the state of a new run (tests run the game again in one process).
void ResetSound();

}  // namespace frimble
