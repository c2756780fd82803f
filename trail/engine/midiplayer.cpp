/*
 * Plays music through the Windows MCI commands. MidiPlayer opens a sequencer device on a numbered
 * file, and MciPlayer drives whatever device its subclass opened. The first player alive creates a
 * hidden window and the last one destroys it. A looping play asks MCI to notify that window at the
 * end, and the window procedure then starts the same device again without going through the player
 * object.
 */
#include "trail/engine/midiplayer.h"

#include <cstdio>

#include "platform/win16/windows.h"

namespace trail {

using namespace win16;

namespace {
constexpr const char* kClassName = "QUOBSndClass";
HWND sharedWindow;
int livePlayers = 0;

DWORD_PTR params(void* p) { return reinterpret_cast<DWORD_PTR>(p); }
}  // namespace

HWND MciPlayer::notifyWindow() { return sharedWindow; }

LRESULT MciPlayer::notifyWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Only a successful end restarts the tune. A notification that was aborted, as by a stop, or
    // superseded by a newer request has another code and is just swallowed.
    if (message == MM_MCINOTIFY) {
        // A play that ended by itself starts again from the top, notifying
        // once more: so every looping player loops for ever.
        if (wParam == MCI_NOTIFY_SUCCESSFUL) {
            MCI_PLAY_PARMS p;
            p.dwCallback = hwnd.value;
            p.dwFrom = 0;
            // The low word of lParam is the id of the device that finished, so one window can
            // serve all players.
            mciSendCommand(static_cast<MCIDEVICEID>(lParam & 0xFFFF), MCI_PLAY, MCI_FROM | MCI_NOTIFY, params(&p));
        }
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

MciPlayer::MciPlayer(MediaCache* owner, uint32_t key) : MediaObject(owner, key) {
    if (livePlayers == 0) {
        WNDCLASS wc;
        wc.lpfnWndProc = &MciPlayer::notifyWindowProc;
        wc.hInstance = programInstance();
        wc.lpszClassName = kClassName;
        RegisterClass(&wc);
        sharedWindow = CreateWindow(kClassName, "", 0, 0, 0, 0, 0, HWND(), HMENU(), programInstance(), nullptr);
    }
    ++livePlayers;
}

MciPlayer::~MciPlayer() {
    // A device id of 0 means that nothing was opened. The device is stopped and closed before the
    // window can go, so it has no window left to notify in vain.
    if (device_) {
        MCI_GENERIC_PARMS p;
        mciSendCommand(device_, MCI_STOP, MCI_WAIT, params(&p));
        mciSendCommand(device_, MCI_CLOSE, 0, params(&p));
        device_ = 0;
    }
    // The window must be destroyed before its class, since a class with a living window cannot be
    // unregistered.
    if (--livePlayers == 0) {
        DestroyWindow(sharedWindow);
        sharedWindow = HWND();
        UnregisterClass(kClassName, programInstance());
    }
}

// Returns as soon as the play is started, so kMediaDone does not mean that the tune has ended.
// Without the loop MCI_NOTIFY is left out, and the window never hears of the end.
int MciPlayer::play(bool loop) {
    loop_ = loop;
    MCI_PLAY_PARMS p;
    p.dwCallback = sharedWindow.value;
    p.dwFrom = 0;
    mciSendCommand(device_, MCI_PLAY, MCI_FROM | (loop ? static_cast<DWORD>(MCI_NOTIFY) : 0u), params(&p));
    return kMediaDone;
}

// Pausing remembers whether the music was playing, so that coming back
// from the background resumes only music that was playing, not music the
// player had switched off.
int MciPlayer::pause() {
    // A second pause finds the device already paused, sends nothing and keeps the mark.
    if (state() == kMediaBusy) {
        pausedByPause_ = true;
        MCI_GENERIC_PARMS p;
        mciSendCommand(device_, MCI_PAUSE, 0, params(&p));
    }
    return kMediaDone;
}

// Plays on from where it paused; a looping tune asks for the notification
// again so that it keeps looping.
int MciPlayer::resume() {
    if (!pausedByPause_) return kMediaDone;
    pausedByPause_ = false;
    MCI_PLAY_PARMS p;
    p.dwCallback = sharedWindow.value;
    // No MCI_FROM is given, so the device goes on from its present position and dwFrom is not
    // read.
    mciSendCommand(device_, MCI_PLAY, loop_ ? static_cast<DWORD>(MCI_NOTIFY) : 0u, params(&p));
    return kMediaDone;
}

int MciPlayer::stop() {
    // Without this, a resume after the stop would start music that was stopped while paused.
    pausedByPause_ = false;
    MCI_GENERIC_PARMS p;
    mciSendCommand(device_, MCI_STOP, 0, params(&p));
    return kMediaDone;
}

// MCI_WAIT holds the caller until the tune ends; no notification is asked for, so this play does
// not loop.
int MciPlayer::playAndWait() {
    MCI_PLAY_PARMS p;
    p.dwFrom = 0;
    mciSendCommand(device_, MCI_PLAY, MCI_FROM | MCI_WAIT, params(&p));
    return kMediaDone;
}

int MciPlayer::state() {
    MCI_STATUS_PARMS p;
    p.dwItem = MCI_STATUS_MODE;
    // The mode is asked of the device each time; a failed query counts as idle.
    if (mciSendCommand(device_, MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT, params(&p)) != 0) return kMediaIdle;
    if (p.dwReturn > 0xFFFF) return kMediaIdle;
    switch (p.dwReturn) {
    case MCI_MODE_NOT_READY: return kMediaNotReady;
    case MCI_MODE_PLAY: return kMediaBusy;
    case MCI_MODE_PAUSE: return kMediaPaused;
    default: return kMediaIdle;
    }
}

MidiPlayer::MidiPlayer(MediaCache* owner, uint32_t key, uint16_t id) : MciPlayer(owner, key) {
    char element[16];
    // The longest name, "65535.mid", takes ten bytes with its terminator and fits the buffer.
    std::snprintf(element, sizeof element, "%u.mid", static_cast<unsigned>(id));
    MCI_OPEN_PARMS p;
    p.lpstrDeviceType = "sequencer";
    p.lpstrElementName = element;
    // When the open fails device_ stays 0, which the destructor tests.
    if (mciSendCommand(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT, params(&p)) == 0) device_ = p.wDeviceID;
}

}  // namespace trail
