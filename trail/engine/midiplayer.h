// The speech-less edition's music: numbered standard MIDI files played
// through the MCI sequencer. All MCI players share one hidden window that
// turns the device's "play finished" notification into a loop.
#pragma once

#include <cstdint>

#include "platform/win16/mmsystem.h"
#include "trail/engine/mediaobject.h"

namespace trail {

class MciPlayer : public MediaObject {
public:
    MciPlayer(MediaCache* owner, uint32_t key);
    ~MciPlayer() override;

    int play(bool loop) override;
    int pause() override;
    int resume() override;
    int stop() override;
    int playAndWait() override;
    int state() override;
    int groupPause() override { return kMediaDone; }
    int groupResume() override { return kMediaDone; }

    win16::MCIDEVICEID device() const { return device_; }
    // The shared notification window (none while no MCI player lives).
    static win16::HWND notifyWindow();
    static win16::LRESULT notifyWindowProc(win16::HWND, win16::UINT, win16::WPARAM, win16::LPARAM);

protected:
    win16::MCIDEVICEID device_ = 0;
};

class MidiPlayer : public MciPlayer {
public:
    // Opens the sequencer on the file "<id>.mid" of the current directory.
    MidiPlayer(MediaCache* owner, uint32_t key, uint16_t id);
};

}  // namespace trail
