// MMSYSTEM of our Windows 3.1 subset: wave output, the MCI sequencer device,
// sndPlaySound and the multimedia clock, on the layer's clock and the
// platform mixer.
//
// Notifications (MM_WOM_DONE when a buffer has played, MM_MCINOTIFY when a
// play ends) are posted to the callback window when the clock passes their
// time: at every call of these functions and from a layer timer, so a
// program's message loop receives them in time.
#pragma once

#include <cstdint>

#include "platform/win16/wintypes.h"

namespace win16 {

using MMRESULT = UINT;
using MCIERROR = DWORD;
using MCIDEVICEID = UINT;
using DWORD_PTR = uintptr_t;
using HWAVEOUT = Handle<struct HWAVEOUT_tag>;

enum : UINT {
    MMSYSERR_NOERROR = 0,
    MMSYSERR_ERROR = 1,
    MMSYSERR_BADDEVICEID = 2,
    MMSYSERR_NOTENABLED = 3,
    MMSYSERR_ALLOCATED = 4,
    MMSYSERR_INVALHANDLE = 5,
    MMSYSERR_NODRIVER = 6,
    MMSYSERR_NOMEM = 7,
    MMSYSERR_NOTSUPPORTED = 8,
    MMSYSERR_INVALFLAG = 10,
    MMSYSERR_INVALPARAM = 11,
    WAVERR_BADFORMAT = 32,
    WAVERR_STILLPLAYING = 33,
    WAVERR_UNPREPARED = 34,
};

// Messages to callback windows.
enum : UINT {
    MM_MCINOTIFY = 0x3B9,
    MM_WOM_OPEN = 0x3BB,
    MM_WOM_CLOSE = 0x3BC,
    MM_WOM_DONE = 0x3BD,
};

constexpr UINT WAVE_MAPPER = static_cast<UINT>(-1);
constexpr UINT MIDI_MAPPER = static_cast<UINT>(-1);

enum : DWORD {
    CALLBACK_NULL = 0x00000000,
    CALLBACK_WINDOW = 0x00010000,
    WAVE_FORMAT_QUERY = 0x0001,
};

constexpr WORD WAVE_FORMAT_PCM = 1;

struct WAVEFORMAT {
    WORD wFormatTag = 0;
    WORD nChannels = 0;
    DWORD nSamplesPerSec = 0;
    DWORD nAvgBytesPerSec = 0;
    WORD nBlockAlign = 0;
};

struct PCMWAVEFORMAT {
    WAVEFORMAT wf;
    WORD wBitsPerSample = 0;
};

enum : DWORD {
    WHDR_DONE = 0x01,
    WHDR_PREPARED = 0x02,
    WHDR_BEGINLOOP = 0x04,
    WHDR_ENDLOOP = 0x08,
    WHDR_INQUEUE = 0x10,
};

struct WAVEHDR {
    LPSTR lpData = nullptr;
    DWORD dwBufferLength = 0;
    DWORD dwBytesRecorded = 0;
    DWORD_PTR dwUser = 0;
    DWORD dwFlags = 0;
    DWORD dwLoops = 0;
    WAVEHDR* lpNext = nullptr;
    DWORD_PTR reserved = 0;
};

enum : UINT {
    TIME_MS = 0x0001,
    TIME_SAMPLES = 0x0002,
    TIME_BYTES = 0x0004,
};

struct MMTIME {
    UINT wType = TIME_BYTES;
    union {
        DWORD ms;
        DWORD sample;
        DWORD cb;
    } u{};
};

UINT waveOutGetNumDevs();
// Formats the device plays: PCM, 1 or 2 channels, 8 or 16 bits, 4,000 to 48,000 samples a second.
MMRESULT waveOutOpen(HWAVEOUT* out, UINT deviceId, const WAVEFORMAT* format, DWORD_PTR callback,
                     DWORD_PTR instance, DWORD flags);
MMRESULT waveOutClose(HWAVEOUT);
MMRESULT waveOutPrepareHeader(HWAVEOUT, WAVEHDR*, UINT size);
MMRESULT waveOutUnprepareHeader(HWAVEOUT, WAVEHDR*, UINT size);
MMRESULT waveOutWrite(HWAVEOUT, WAVEHDR*, UINT size);
MMRESULT waveOutPause(HWAVEOUT);
MMRESULT waveOutRestart(HWAVEOUT);
MMRESULT waveOutReset(HWAVEOUT);
MMRESULT waveOutGetPosition(HWAVEOUT, MMTIME*, UINT size);
// Volume: left in the low word, right in the high word, 0xFFFF full.
MMRESULT waveOutSetVolume(HWAVEOUT, DWORD volume);
MMRESULT waveOutGetVolume(HWAVEOUT, DWORD* volume);

// --- MCI -----------------------------------------------------------------

enum : UINT {
    MCI_OPEN = 0x0803,
    MCI_CLOSE = 0x0804,
    MCI_PLAY = 0x0806,
    MCI_SEEK = 0x0807,
    MCI_STOP = 0x0808,
    MCI_PAUSE = 0x0809,
    MCI_SET = 0x080D,
    MCI_STATUS = 0x0814,
    MCI_RESUME = 0x0855,
};

constexpr MCIDEVICEID MCI_ALL_DEVICE_ID = 0xFFFF;

enum : DWORD {
    MCI_NOTIFY = 0x00000001,
    MCI_WAIT = 0x00000002,
    MCI_FROM = 0x00000004,
    MCI_TO = 0x00000008,
    MCI_TRACK = 0x00000010,
    MCI_OPEN_SHAREABLE = 0x00000100,
    MCI_OPEN_ELEMENT = 0x00000200,
    MCI_OPEN_ALIAS = 0x00000400,
    MCI_OPEN_TYPE_ID = 0x00001000,
    MCI_OPEN_TYPE = 0x00002000,
    MCI_SEEK_TO_START = 0x00000100,
    MCI_SEEK_TO_END = 0x00000200,
    MCI_STATUS_ITEM = 0x00000100,
    MCI_SET_TIME_FORMAT = 0x00000400,
};

// Status items.
enum : DWORD {
    MCI_STATUS_LENGTH = 0x00000001,
    MCI_STATUS_POSITION = 0x00000002,
    MCI_STATUS_NUMBER_OF_TRACKS = 0x00000003,
    MCI_STATUS_MODE = 0x00000004,
    MCI_STATUS_MEDIA_PRESENT = 0x00000005,
    MCI_STATUS_TIME_FORMAT = 0x00000006,
    MCI_STATUS_READY = 0x00000007,
    MCI_SEQ_STATUS_TEMPO = 0x00004002,
    MCI_SEQ_STATUS_PORT = 0x00004003,
};

enum : DWORD {
    MCI_FORMAT_MILLISECONDS = 0,
    MCI_DEVTYPE_SEQUENCER = 523,
};

// Modes answered by MCI_STATUS_MODE.
enum : DWORD {
    MCI_MODE_NOT_READY = 524,
    MCI_MODE_STOP = 525,
    MCI_MODE_PLAY = 526,
    MCI_MODE_RECORD = 527,
    MCI_MODE_SEEK = 528,
    MCI_MODE_PAUSE = 529,
    MCI_MODE_OPEN = 530,
};

// wParam of MM_MCINOTIFY; lParam is the device id.
enum : WPARAM {
    MCI_NOTIFY_SUCCESSFUL = 0x0001,
    MCI_NOTIFY_SUPERSEDED = 0x0002,
    MCI_NOTIFY_ABORTED = 0x0004,
    MCI_NOTIFY_FAILURE = 0x0008,
};

enum : MCIERROR {
    MCIERR_INVALID_DEVICE_ID = 257,
    MCIERR_UNRECOGNIZED_COMMAND = 261,
    MCIERR_HARDWARE = 262,
    MCIERR_INVALID_DEVICE_NAME = 263,
    MCIERR_OUT_OF_MEMORY = 264,
    MCIERR_CANNOT_LOAD_DRIVER = 266,
    MCIERR_MISSING_PARAMETER = 273,
    MCIERR_UNSUPPORTED_FUNCTION = 274,
    MCIERR_FILE_NOT_FOUND = 275,
    MCIERR_OUTOFRANGE = 282,
    MCIERR_FLAGS_NOT_COMPATIBLE = 284,
    MCIERR_BAD_TIME_FORMAT = 293,
    MCIERR_INVALID_FILE = 296,
    MCIERR_NULL_PARAMETER_BLOCK = 297,
    MCIERR_SEQ_NOMIDIPRESENT = 343,
};

struct MCI_GENERIC_PARMS {
    DWORD_PTR dwCallback = 0;
};

struct MCI_OPEN_PARMS {
    DWORD_PTR dwCallback = 0;
    MCIDEVICEID wDeviceID = 0;
    LPCSTR lpstrDeviceType = nullptr;  // a name, or a type id with MCI_OPEN_TYPE_ID
    LPCSTR lpstrElementName = nullptr;
    LPCSTR lpstrAlias = nullptr;
};

struct MCI_PLAY_PARMS {
    DWORD_PTR dwCallback = 0;
    DWORD dwFrom = 0;
    DWORD dwTo = 0;
};

struct MCI_SEEK_PARMS {
    DWORD_PTR dwCallback = 0;
    DWORD dwTo = 0;
};

struct MCI_STATUS_PARMS {
    DWORD_PTR dwCallback = 0;
    DWORD dwReturn = 0;
    DWORD dwItem = 0;
    DWORD dwTrack = 0;
};

struct MCI_SET_PARMS {
    DWORD_PTR dwCallback = 0;
    DWORD dwTimeFormat = 0;
    DWORD dwAudio = 0;
};

// `params` points at the command's parameter block (dwCallback first).
MCIERROR mciSendCommand(MCIDEVICEID device, UINT message, DWORD flags, DWORD_PTR params);
BOOL mciGetErrorString(MCIERROR error, LPSTR buffer, UINT size);

// --- Sounds -------------------------------------------------------------------

enum : UINT {
    SND_SYNC = 0x0000,
    SND_ASYNC = 0x0001,
    SND_NODEFAULT = 0x0002,
    SND_MEMORY = 0x0004,
    SND_LOOP = 0x0008,
    SND_NOSTOP = 0x0010,
};

// Plays a RIFF WAVE sound from memory (SND_MEMORY) or a file; null stops the
// sound playing. FALSE when the sound cannot be read or played.
BOOL sndPlaySound(LPCSTR sound, UINT flags);

// --- Clock --------------------------------------------------------------------

// Milliseconds on the layer's clock.
DWORD timeGetTime();
// The clock's resolution is always a millisecond here: a period from 1 to
// 1000 ms is granted (TIMERR_NOERROR), any other refused (TIMERR_NOCANDO).
enum : UINT { TIMERR_NOERROR = 0, TIMERR_NOCANDO = 97 };
UINT timeBeginPeriod(UINT periodMs);
UINT timeEndPeriod(UINT periodMs);

// Posts the notifications that are due by now (the layer's timer and every
// function above call it; a message loop may call it too).
void mmPoll();

// For tests: closes every device and forgets the sound playing.
void mmResetForTest();
// For tests that measure the host's rendered sound: the layer runs on the
// host session's clock (as a program does), or again on its virtual one.
void mmBindHostClockForTest(bool on);
// For tests that measure sound: a fresh headless host session and audio
// output, the layer bound to the session's clock, no device open.
void mmStartHeadlessForTest();
// Closes every device and ends that session.
void mmEndHeadlessForTest();

}  // namespace win16
