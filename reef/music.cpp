// Songs and sounds.
#include "reef/music.h"

#include "platform/crt/crt.h"
#include "reef/main.h"

namespace reef {

using namespace win16;

// Plays one song over and over, and one resource sound at a time. musicPlaying says that a start
// was asked for, wDeviceID that a sequencer is open; the two can differ, as after a failed start.
// StopMusic saves the position in whereAmI, from which the next playMIDIFile starts, while
// MusicNotify answers the end of a song by playing it again from 0.
bool musicOn = true, musicPlaying = false, soundOn = true;
int curSong = 4;
uint32_t whereAmI = 0;
MCIDEVICEID wDeviceID = 0;

namespace {
HGLOBAL hSound;
int loadedSound = 0;
}  // namespace

void InitMusic() {
    musicOn = true;
    musicPlaying = false;
    curSong = 4;
    whereAmI = 0;
    hSound = HGLOBAL{};
    loadedSound = 0;
}

// Returns 1 when music is on but not marked as playing, even in state 5, where nothing is started.
int CheckMusic() {
    if (!musicOn || musicPlaying) return 0;
    if (mainWndState != 5) PlayMusic();
    return 1;
}

void PlayMusic() {
    if (musicPlaying || !musicOn) return;
    playMIDIFile(hWndMain, curSong);
    musicPlaying = true;  // even when the start failed: no retry until stopped
}

void StopMusic() {
    if (!musicPlaying) return;
    if (wDeviceID) {
        MCI_STATUS_PARMS st;
        st.dwItem = MCI_STATUS_POSITION;
        // The position has to be read before stopMIDIFile closes the device. If the query fails,
        // the older whereAmI stays.
        if (mciSendCommand(wDeviceID, MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&st)) == 0)
            whereAmI = st.dwReturn;
    }
    stopMIDIFile();
    musicPlaying = false;
}

void ChangeSong(int s) {
    StopMusic();
    // StopMusic may just have stored the old song's position, so the reset comes after it. Nothing
    // starts here; PlayMusic does that. A negative s picks one of 0 to 7 at random.
    whereAmI = 0;
    curSong = s < 0 ? crt::rand() % 8 : s;
}

MCIERROR playMIDIFile(HWND window, int s) {
    if (!musicOn) return 0;
    char name[64];
    // Song s is named by string s + 1, so song 0 is string 1.
    if (!LoadString(hInst, static_cast<UINT>(s + 1), name, sizeof name)) return MCIERR_INVALID_FILE;
    MCI_OPEN_PARMS open;
    open.lpstrDeviceType = "sequencer";
    open.lpstrElementName = name;
    if (MCIERROR e = mciSendCommand(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT | MCI_WAIT,
                                    reinterpret_cast<DWORD_PTR>(&open)))
        return e;
    wDeviceID = open.wDeviceID;
    MCI_STATUS_PARMS port;
    port.dwItem = MCI_SEQ_STATUS_PORT;
    // The layer answers the mapper as a 32-bit -1; the port is a 16-bit number.
    if (mciSendCommand(wDeviceID, MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&port)) != 0 ||
        (port.dwReturn & 0xFFFF) != 0xFFFF)
        return 0;
    MCI_PLAY_PARMS play;
    play.dwCallback = window.value;
    play.dwFrom = whereAmI;
    MCIERROR e = mciSendCommand(wDeviceID, MCI_PLAY, MCI_FROM | MCI_NOTIFY, reinterpret_cast<DWORD_PTR>(&play));
    if (e) stopMIDIFile();
    return e;
}

void PlayItAgainSam() {
    if (!wDeviceID) return;
    MCI_PLAY_PARMS play;
    play.dwCallback = hWndMain.value;
    play.dwFrom = 0;
    if (mciSendCommand(wDeviceID, MCI_PLAY, MCI_FROM | MCI_NOTIFY, reinterpret_cast<DWORD_PTR>(&play))) {
        MCI_GENERIC_PARMS g;
        mciSendCommand(wDeviceID, MCI_CLOSE, MCI_WAIT, reinterpret_cast<DWORD_PTR>(&g));
        wDeviceID = 0;
    }
}

void stopMIDIFile() {
    if (!wDeviceID) return;
    MCI_GENERIC_PARMS g;
    mciSendCommand(wDeviceID, MCI_STOP, MCI_WAIT, reinterpret_cast<DWORD_PTR>(&g));
    mciSendCommand(wDeviceID, MCI_CLOSE, MCI_WAIT, reinterpret_cast<DWORD_PTR>(&g));
    wDeviceID = 0;
}

void MusicNotify(WPARAM flags) {
    if (flags == MCI_NOTIFY_SUCCESSFUL) {
        PlayItAgainSam();
    } else if (flags == MCI_NOTIFY_FAILURE) {
        // While musicPlaying is set CheckMusic returns 0, so a song that fails is stopped and not
        // started again.
        if (!CheckMusic()) StopMusic();
    } else {
        StopMusic();
    }
}

void KillSounds() {
    // Asynchronous playback reads the locked resource itself, so the sound is silenced before its
    // memory is freed.
    sndPlaySound(nullptr, 0);
    if (hSound) FreeResource(hSound);
    hSound = HGLOBAL{};
    loadedSound = 0;
}

void PlaySound(int n) {
    if (!soundOn) return;
    KillSounds();
    HRSRC r = FindResource(hInst, MAKEINTRESOURCE(static_cast<WORD>(n)), "SOUND");
    if (!r) return;
    hSound = LoadResource(hInst, r);
    const void* p = hSound ? LockResource(hSound) : nullptr;
    if (!p) return;
    loadedSound = n;
    sndPlaySound(static_cast<LPCSTR>(p), SND_ASYNC | SND_MEMORY | SND_NODEFAULT);
}

int LoadedSound() { return loadedSound; }

}  // namespace reef
