// Our Windows 3.1 subset: the one header a program includes.
//
// KERNEL (start-up, memory, resources, libraries, files, profiles), USER
// (windows, messages, menus, cursors, message boxes) and GDI (the 640 x 480
// 256-colour screen, palettes, bitmaps, drawing, text), under the API's own
// names in namespace win16. Each area lives in a file of its own beside this
// header; MMSYSTEM is declared in mmsystem.h.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/win16/resdata.h"
#include "platform/win16/wintypes.h"

namespace win16 {

using HFILE = int;
using FARPROC = void (*)();
using TIMERPROC = void (*)(HWND, UINT, UINT, DWORD);
using WNDENUMPROC = BOOL (*)(HWND, LPARAM);

constexpr HFILE HFILE_ERROR = -1;

struct SIZE {
    int cx = 0, cy = 0;
};
constexpr UINT HINSTANCE_ERROR = 32;

// ===========================================================================
// KERNEL

// --- Start-up --------------------------------------------------------------

using WinMainProc = std::function<int(HINSTANCE, HINSTANCE, LPSTR, int)>;

// Runs a WinMain-style entry: sets up the file roots from the host session,
// takes the per-user instance lock (a second run gets a previous-instance
// handle), and calls `entry` with the command line joined from `args` (the
// program's own arguments, without argv[0]). `moduleName` is the program's
// module name (e.g. "TAVIK"): its executable is C:\<moduleName>\<moduleName>.EXE.
int runWinMain(const std::string& moduleName, const std::vector<std::string>& args, const WinMainProc& entry);

// The program's own resources, as its compiled resource script holds them.
void registerProgramResources(const CompiledResource* table, size_t count);
// The instance handle of the running program.
HINSTANCE programInstance();

// Resets every table of the layer (windows, objects, memory, modules): for tests.
void resetForTest();

DWORD GetTickCount();
DWORD GetCurrentTime();
DWORD GetVersion();
int GetModuleFileName(HINSTANCE, LPSTR buffer, int size);
HINSTANCE GetModuleHandle(LPCSTR name);
UINT GetWindowsDirectory(LPSTR buffer, UINT size);
UINT GetSystemDirectory(LPSTR buffer, UINT size);
void FatalAppExit(UINT, LPCSTR message);
void Yield();
// The program waits `ms` milliseconds without taking messages (a retry's
// pause): the clock moves on, the virtual one too in headless runs.
void waitMs(DWORD ms);

// --- Memory ----------------------------------------------------------------

enum : UINT {
    GMEM_FIXED = 0x0000,
    GMEM_MOVEABLE = 0x0002,
    GMEM_NOCOMPACT = 0x0010,
    GMEM_NODISCARD = 0x0020,
    GMEM_ZEROINIT = 0x0040,
    GMEM_MODIFY = 0x0080,
    GMEM_DISCARDABLE = 0x0100,
    GMEM_NOT_BANKED = 0x1000,
    GMEM_SHARE = 0x2000,
    GMEM_DDESHARE = 0x2000,
    GMEM_NOTIFY = 0x4000,
    GMEM_DISCARDED = 0x4000,
    GMEM_LOCKCOUNT = 0x00FF,
    GHND = GMEM_MOVEABLE | GMEM_ZEROINIT,
    GPTR = GMEM_FIXED | GMEM_ZEROINIT,
    LMEM_FIXED = 0x0000,
    LMEM_MOVEABLE = 0x0002,
    LMEM_ZEROINIT = 0x0040,
    LHND = LMEM_MOVEABLE | LMEM_ZEROINIT,
    LPTR = LMEM_FIXED | LMEM_ZEROINIT,
};

HGLOBAL GlobalAlloc(UINT flags, DWORD bytes);
HGLOBAL GlobalReAlloc(HGLOBAL, DWORD bytes, UINT flags);
HGLOBAL GlobalFree(HGLOBAL);
LPVOID GlobalLock(HGLOBAL);
BOOL GlobalUnlock(HGLOBAL);
DWORD GlobalSize(HGLOBAL);
UINT GlobalFlags(HGLOBAL);
HGLOBAL GlobalDiscard(HGLOBAL);
HGLOBAL GlobalHandle(const void* pointer);  // the block a locked pointer lies in
DWORD GlobalCompact(DWORD wanted);
DWORD GetFreeSpace(UINT);
HLOCAL LocalAlloc(UINT flags, UINT bytes);
HLOCAL LocalFree(HLOCAL);
LPVOID LocalLock(HLOCAL);
BOOL LocalUnlock(HLOCAL);
UINT LocalSize(HLOCAL);
HLOCAL LocalReAlloc(HLOCAL, UINT bytes, UINT flags);
// Tests: the figure GlobalCompact and GetFreeSpace answer (0 = plenty).
void setFreeSpaceForTest(DWORD bytes);

// --- Resources and libraries ------------------------------------------------

inline LPCSTR RT_ID(WORD n) { return MAKEINTRESOURCE(n); }
#define WIN16_RT(n) ::win16::MAKEINTRESOURCE(n)

HRSRC FindResource(HINSTANCE, LPCSTR name, LPCSTR type);
HGLOBAL LoadResource(HINSTANCE, HRSRC);
LPVOID LockResource(HGLOBAL);
BOOL UnlockResource(HGLOBAL);
BOOL FreeResource(HGLOBAL);
DWORD SizeofResource(HINSTANCE, HRSRC);
int LoadString(HINSTANCE, UINT id, LPSTR buffer, int size);

HINSTANCE LoadLibrary(LPCSTR fileName);
void FreeLibrary(HINSTANCE);
FARPROC GetProcAddress(HINSTANCE, LPCSTR name);

// A library compiled into the process: its resources, and its entry (LibMain,
// called once on the first load; FALSE refuses the load) and exit procedure
// (WEP, called when the last FreeLibrary unloads it).
struct BuiltinLibrary {
    std::string moduleName;  // e.g. "KWDEMODL"; LoadLibrary matches it by base name
    const CompiledResource* resources = nullptr;
    size_t count = 0;
    std::function<int(HINSTANCE, WORD dataSeg, WORD heapSize, LPSTR cmdLine)> libMain;
    std::function<int(int exitType)> wep;
};
void registerBuiltinLibrary(BuiltinLibrary library);

// All resources a module holds, in table order (datatool and tests).
const std::vector<ResourceEntry>* moduleResources(HINSTANCE);

// --- Files -----------------------------------------------------------------

enum : UINT {
    OF_READ = 0x0000,
    OF_WRITE = 0x0001,
    OF_READWRITE = 0x0002,
    OF_SHARE_COMPAT = 0x0000,
    OF_SHARE_EXCLUSIVE = 0x0010,
    OF_SHARE_DENY_WRITE = 0x0020,
    OF_SHARE_DENY_READ = 0x0030,
    OF_SHARE_DENY_NONE = 0x0040,
    OF_PARSE = 0x0100,
    OF_DELETE = 0x0200,
    OF_VERIFY = 0x0400,
    OF_CANCEL = 0x0800,
    OF_CREATE = 0x1000,
    OF_PROMPT = 0x2000,
    OF_EXIST = 0x4000,
    OF_REOPEN = 0x8000,
};
constexpr int READ = 0, WRITE = 1, READ_WRITE = 2;

struct OFSTRUCT {
    BYTE cBytes = 0;
    BYTE fFixedDisk = 0;
    WORD nErrCode = 0;
    BYTE reserved[4] = {};
    char szPathName[128] = {};
};

HFILE _lopen(LPCSTR path, int mode);
HFILE _lcreat(LPCSTR path, int attribute);
// DOS's create-new: makes the file and opens it for reading and writing under
// the share mode, or fails when the file already exists, so two programs
// creating one file at once never empty what the first one wrote.
HFILE CreateNewFile(LPCSTR path, UINT share);
UINT _lread(HFILE, void* buffer, UINT bytes);
UINT _lwrite(HFILE, const void* buffer, UINT bytes);
LONG _llseek(HFILE, LONG offset, int origin);
HFILE _lclose(HFILE);
HFILE OpenFile(LPCSTR path, OFSTRUCT* of, UINT style);
// The C run-time's current directory: the program's start directory as a
// DOS path; null when it does not fit the buffer.
char* _getcwd(char* buffer, int size);
// Changing the current directory or drive: the program's own directory and
// the root of C: are the same place here, the overlay's root, and the only
// one a program can change to (0); anything else is refused (-1).
int _chdir(const char* path);
int _chdrive(int drive);  // 1 = A:
// The free space of a drive (0 the current one, 3 = C:), as the C run-time
// reports it: the user directory's file system in 512-byte sectors, 8 to a
// cluster. 0 on success.
struct diskfree_t {
    unsigned total_clusters = 0;
    unsigned avail_clusters = 0;
    unsigned sectors_per_cluster = 0;
    unsigned bytes_per_sector = 0;
};
unsigned _dos_getdiskfree(unsigned drive, diskfree_t* out);
// The date and the time of day, as DOS reports them, on the layer's clock:
// with a window the local time; headless a fixed moment (4 September 1995,
// 12:00) when the program started, moving with the virtual clock.
struct _dosdate_t {
    unsigned char day = 1, month = 1;
    unsigned short year = 1980;
    unsigned char dayofweek = 0;  // 0 Sunday
};
struct _dostime_t {
    unsigned char hour = 0, minute = 0, second = 0, hsecond = 0;
};
void _dos_getdate(_dosdate_t* out);
void _dos_gettime(_dostime_t* out);
// For tests: the moment (seconds since 1970, read as local time) the clock
// shows when the program starts, in either back end; negative: as above.
void setStartTimeForTest(long long seconds);
// For tests: the free bytes every drive reports (negative: the real ones;
// -2: the query fails).
void setDiskFreeForTest(long long bytes);
// For tests: the colour depth GetDeviceCaps(BITSPIXEL) reports (8 by default).
void setBitsPixelForTest(int bits);

// The path mapping. A DOS path (drive letter, backslashes, any case) names a
// file under the overlay of the data directory (read-only) and the user
// directory (writes). C:\, the program's directory and the current directory
// are all the overlay's root. Nothing outside the two roots can be named.
void setFileRoots(const std::string& dataDir, const std::string& userDir);
// The name of the program's directory below C:\ (its module name).
void setProgramDirectory(const std::string& name);
const std::string& dataRoot();
const std::string& userRoot();
// The host file a DOS path reads: the user directory's copy first, then the
// data directory's; empty when neither exists or the path is not allowed.
std::string hostPathForRead(const std::string& dosPath);
// The host file a write to a DOS path goes to (in the user directory), its
// directories made; empty when the path is not allowed.
std::string hostPathForWrite(const std::string& dosPath);
// Reads a whole file through the mapping.
bool readWholeFile(const std::string& dosPath, std::vector<uint8_t>& out);
// Writes a user's file (a host path, as hostPathForWrite gives) through a
// temporary file beside it, renamed into place once every byte, the flush and
// the close succeeded: a failed write leaves the old file as it was. The new
// file keeps the old one's mode. `openFailed` tells a file that could not be
// made from one that could not be written.
bool writeFileReplacing(const std::string& hostPath, std::span<const uint8_t> bytes, bool* openFailed = nullptr);
// The free bytes of the file system that holds a host directory; none when it
// cannot be told. setDiskFreeForTest's figure stands in for it in tests.
std::optional<uint64_t> freeSpaceOf(const std::string& hostDirectory);

// --- Profiles --------------------------------------------------------------

int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, int size, LPCSTR file);
UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR file);
BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file);
int GetProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, int size);
UINT GetProfileInt(LPCSTR section, LPCSTR key, int defaultValue);
BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value);

// ===========================================================================
// USER

// --- Window styles, classes, creation -------------------------------------

enum : DWORD {
    WS_OVERLAPPED = 0x00000000,
    WS_POPUP = 0x80000000,
    WS_CHILD = 0x40000000,
    WS_MINIMIZE = 0x20000000,
    WS_VISIBLE = 0x10000000,
    WS_DISABLED = 0x08000000,
    WS_CLIPSIBLINGS = 0x04000000,
    WS_CLIPCHILDREN = 0x02000000,
    WS_MAXIMIZE = 0x01000000,
    WS_CAPTION = 0x00C00000,
    WS_BORDER = 0x00800000,
    WS_DLGFRAME = 0x00400000,
    WS_VSCROLL = 0x00200000,
    WS_HSCROLL = 0x00100000,
    WS_SYSMENU = 0x00080000,
    WS_THICKFRAME = 0x00040000,
    WS_GROUP = 0x00020000,
    WS_TABSTOP = 0x00010000,
    WS_MINIMIZEBOX = 0x00020000,
    WS_MAXIMIZEBOX = 0x00010000,
    WS_OVERLAPPEDWINDOW = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX,
    WS_POPUPWINDOW = WS_POPUP | WS_BORDER | WS_SYSMENU,
    WS_EX_DLGMODALFRAME = 0x0001,
    WS_EX_NOPARENTNOTIFY = 0x0004,
    WS_EX_TOPMOST = 0x0008,
};

enum : UINT {
    CS_VREDRAW = 0x0001,
    CS_HREDRAW = 0x0002,
    CS_DBLCLKS = 0x0008,
    CS_OWNDC = 0x0020,
    CS_CLASSDC = 0x0040,
    CS_PARENTDC = 0x0080,
    CS_NOCLOSE = 0x0200,
    CS_SAVEBITS = 0x0800,
    CS_BYTEALIGNCLIENT = 0x1000,
    CS_BYTEALIGNWINDOW = 0x2000,
    CS_GLOBALCLASS = 0x4000,
};

constexpr int CW_USEDEFAULT = static_cast<int>(0x8000) - 0x10000;  // (short)0x8000

struct WNDCLASS {
    UINT style = 0;
    WNDPROC lpfnWndProc = nullptr;
    int cbClsExtra = 0;
    int cbWndExtra = 0;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName = nullptr;
    LPCSTR lpszClassName = nullptr;
};

struct CREATESTRUCT {
    LPVOID lpCreateParams = nullptr;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy = 0, cx = 0, y = 0, x = 0;
    LONG style = 0;
    LPCSTR lpszName = nullptr;
    LPCSTR lpszClass = nullptr;
    DWORD dwExStyle = 0;
};

ATOM RegisterClass(const WNDCLASS*);
BOOL UnregisterClass(LPCSTR className, HINSTANCE);
BOOL GetClassInfo(HINSTANCE, LPCSTR className, WNDCLASS* out);
HWND CreateWindow(LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width, int height, HWND parent,
                  HMENU menu, HINSTANCE, LPVOID param);
HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width, int height,
                    HWND parent, HMENU menu, HINSTANCE, LPVOID param);
BOOL DestroyWindow(HWND);
BOOL IsWindow(HWND);

enum : int {
    SW_HIDE = 0,
    SW_SHOWNORMAL = 1,
    SW_NORMAL = 1,
    SW_SHOWMINIMIZED = 2,
    SW_SHOWMAXIMIZED = 3,
    SW_MAXIMIZE = 3,
    SW_SHOWNOACTIVATE = 4,
    SW_SHOW = 5,
    SW_MINIMIZE = 6,
    SW_SHOWMINNOACTIVE = 7,
    SW_SHOWNA = 8,
    SW_RESTORE = 9,
};
BOOL ShowWindow(HWND, int command);
BOOL IsWindowVisible(HWND);
BOOL IsIconic(HWND);
BOOL MoveWindow(HWND, int x, int y, int width, int height, BOOL repaint);

enum : UINT {
    SWP_NOSIZE = 0x0001,
    SWP_NOMOVE = 0x0002,
    SWP_NOZORDER = 0x0004,
    SWP_NOREDRAW = 0x0008,
    SWP_NOACTIVATE = 0x0010,
    SWP_FRAMECHANGED = 0x0020,
    SWP_SHOWWINDOW = 0x0040,
    SWP_HIDEWINDOW = 0x0080,
};
inline const HWND HWND_TOP{};
inline const HWND HWND_BOTTOM{1};
// No window is topmost here, so "not topmost" places a window at the top.
inline const HWND HWND_NOTOPMOST{0xFFFE};
BOOL SetWindowPos(HWND, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL BringWindowToTop(HWND);
BOOL UpdateWindow(HWND);
BOOL EnableWindow(HWND, BOOL enable);
BOOL IsWindowEnabled(HWND);
BOOL GetClientRect(HWND, RECT*);
BOOL GetWindowRect(HWND, RECT*);
void ClientToScreen(HWND, POINT*);
void ScreenToClient(HWND, POINT*);
BOOL GetCursorPos(POINT*);
BOOL SetCursorPos(int x, int y);
HWND WindowFromPoint(POINT);
HWND GetParent(HWND);
HWND GetDesktopWindow();
HWND GetDlgItem(HWND parent, int id);
int GetDlgCtrlID(HWND);
BOOL EnumWindows(WNDENUMPROC, LPARAM);
BOOL EnumChildWindows(HWND, WNDENUMPROC, LPARAM);
HWND GetLastActivePopup(HWND);
HWND SetActiveWindow(HWND);
HWND GetActiveWindow();
// The host window lost or regained the input focus (the message pump calls
// this on the host's focus events): the application is deactivated and the
// focus window loses the focus, and later the window that was active is
// reactivated and the focus window has the focus again.
void hostWindowFocus(bool gained);
HWND SetFocus(HWND);
HWND GetFocus();
HWND SetCapture(HWND);
void ReleaseCapture();
HWND GetCapture();
BOOL SetWindowText(HWND, LPCSTR);
int GetWindowText(HWND, LPSTR, int);
int GetWindowTextLength(HWND);
HWND FindWindow(LPCSTR className, LPCSTR title);
int GetClassName(HWND, LPSTR, int);

enum : int {
    GWL_WNDPROC = -4,
    GWW_HINSTANCE = -6,
    GWW_HWNDPARENT = -8,
    GWW_ID = -12,
    GWL_STYLE = -16,
    GWL_EXSTYLE = -20,
    GCW_HBRBACKGROUND = -10,
    GCW_HCURSOR = -12,
    GCW_HICON = -14,
    GCW_STYLE = -26,
    GCL_WNDPROC = -24,
};
LONG GetWindowLong(HWND, int index);
LONG SetWindowLong(HWND, int index, LONG value);
WORD GetWindowWord(HWND, int index);
WORD SetWindowWord(HWND, int index, WORD value);
WNDPROC GetWindowProc(HWND);
WNDPROC SetWindowProc(HWND, WNDPROC);
WORD GetClassWord(HWND, int index);
WORD SetClassWord(HWND, int index, WORD value);
LONG GetClassLong(HWND, int index);

// --- System metrics and colours -------------------------------------------

enum : int {
    SM_CXSCREEN = 0,
    SM_CYSCREEN = 1,
    SM_CXVSCROLL = 2,
    SM_CYHSCROLL = 3,
    SM_CYCAPTION = 4,
    SM_CXBORDER = 5,
    SM_CYBORDER = 6,
    SM_CXDLGFRAME = 7,
    SM_CYDLGFRAME = 8,
    SM_CYVTHUMB = 9,
    SM_CXHTHUMB = 10,
    SM_CXICON = 11,
    SM_CYICON = 12,
    SM_CXCURSOR = 13,
    SM_CYCURSOR = 14,
    SM_CYMENU = 15,
    SM_CXFULLSCREEN = 16,
    SM_CYFULLSCREEN = 17,
    SM_CYKANJIWINDOW = 18,
    SM_MOUSEPRESENT = 19,
    SM_CYVSCROLL = 20,
    SM_CXHSCROLL = 21,
    SM_DEBUG = 22,
    SM_SWAPBUTTON = 23,
    SM_CXMIN = 28,
    SM_CYMIN = 29,
    SM_CXSIZE = 30,
    SM_CYSIZE = 31,
    SM_CXFRAME = 32,
    SM_CYFRAME = 33,
    SM_CXMINTRACK = 34,
    SM_CYMINTRACK = 35,
    SM_CXDOUBLECLK = 36,
    SM_CYDOUBLECLK = 37,
};
int GetSystemMetrics(int index);

enum : int {
    COLOR_SCROLLBAR = 0,
    COLOR_BACKGROUND = 1,
    COLOR_ACTIVECAPTION = 2,
    COLOR_INACTIVECAPTION = 3,
    COLOR_MENU = 4,
    COLOR_WINDOW = 5,
    COLOR_WINDOWFRAME = 6,
    COLOR_MENUTEXT = 7,
    COLOR_WINDOWTEXT = 8,
    COLOR_CAPTIONTEXT = 9,
    COLOR_ACTIVEBORDER = 10,
    COLOR_INACTIVEBORDER = 11,
    COLOR_APPWORKSPACE = 12,
    COLOR_HIGHLIGHT = 13,
    COLOR_HIGHLIGHTTEXT = 14,
    COLOR_BTNFACE = 15,
    COLOR_BTNSHADOW = 16,
    COLOR_GRAYTEXT = 17,
    COLOR_BTNTEXT = 18,
    COLOR_INACTIVECAPTIONTEXT = 19,
    COLOR_BTNHIGHLIGHT = 20,
};
COLORREF GetSysColor(int index);

// --- Messages ---------------------------------------------------------------

enum : UINT {
    WM_NULL = 0x0000,
    WM_CREATE = 0x0001,
    WM_DESTROY = 0x0002,
    WM_MOVE = 0x0003,
    WM_SIZE = 0x0005,
    WM_ACTIVATE = 0x0006,
    WM_SETFOCUS = 0x0007,
    WM_KILLFOCUS = 0x0008,
    WM_ENABLE = 0x000A,
    WM_SETREDRAW = 0x000B,
    WM_SETTEXT = 0x000C,
    WM_GETTEXT = 0x000D,
    WM_GETTEXTLENGTH = 0x000E,
    WM_PAINT = 0x000F,
    WM_CLOSE = 0x0010,
    WM_QUERYENDSESSION = 0x0011,
    WM_QUIT = 0x0012,
    WM_QUERYOPEN = 0x0013,
    WM_ERASEBKGND = 0x0014,
    WM_SYSCOLORCHANGE = 0x0015,
    WM_ENDSESSION = 0x0016,
    WM_SHOWWINDOW = 0x0018,
    WM_CTLCOLOR = 0x0019,
    WM_ACTIVATEAPP = 0x001C,
    WM_CANCELMODE = 0x001F,
    WM_SETCURSOR = 0x0020,
    WM_MOUSEACTIVATE = 0x0021,
    WM_CHILDACTIVATE = 0x0022,
    WM_GETMINMAXINFO = 0x0024,
    WM_DRAWITEM = 0x002B,
    WM_MEASUREITEM = 0x002C,
    WM_SETFONT = 0x0030,
    WM_GETFONT = 0x0031,
    WM_NCCREATE = 0x0081,
    WM_NCDESTROY = 0x0082,
    WM_NCCALCSIZE = 0x0083,
    WM_NCHITTEST = 0x0084,
    WM_NCPAINT = 0x0085,
    WM_NCACTIVATE = 0x0086,
    WM_GETDLGCODE = 0x0087,
    WM_NCMOUSEMOVE = 0x00A0,
    WM_NCLBUTTONDOWN = 0x00A1,
    WM_NCLBUTTONUP = 0x00A2,
    WM_NCLBUTTONDBLCLK = 0x00A3,
    WM_NCRBUTTONDOWN = 0x00A4,
    WM_NCRBUTTONUP = 0x00A5,
    WM_KEYFIRST = 0x0100,
    WM_KEYDOWN = 0x0100,
    WM_KEYUP = 0x0101,
    WM_CHAR = 0x0102,
    WM_DEADCHAR = 0x0103,
    WM_SYSKEYDOWN = 0x0104,
    WM_SYSKEYUP = 0x0105,
    WM_SYSCHAR = 0x0106,
    WM_KEYLAST = 0x0108,
    WM_INITDIALOG = 0x0110,
    WM_COMMAND = 0x0111,
    WM_SYSCOMMAND = 0x0112,
    WM_TIMER = 0x0113,
    WM_HSCROLL = 0x0114,
    WM_VSCROLL = 0x0115,
    WM_INITMENU = 0x0116,
    WM_INITMENUPOPUP = 0x0117,
    WM_MENUSELECT = 0x011F,
    WM_MENUCHAR = 0x0120,
    WM_ENTERIDLE = 0x0121,
    WM_MOUSEFIRST = 0x0200,
    WM_MOUSEMOVE = 0x0200,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_LBUTTONDBLCLK = 0x0203,
    WM_RBUTTONDOWN = 0x0204,
    WM_RBUTTONUP = 0x0205,
    WM_RBUTTONDBLCLK = 0x0206,
    WM_MBUTTONDOWN = 0x0207,
    WM_MBUTTONUP = 0x0208,
    WM_MBUTTONDBLCLK = 0x0209,
    WM_MOUSELAST = 0x0209,
    WM_PARENTNOTIFY = 0x0210,
    WM_QUERYNEWPALETTE = 0x030F,
    WM_PALETTEISCHANGING = 0x0310,
    WM_PALETTECHANGED = 0x0311,
    WM_USER = 0x0400,
};

enum : UINT { WA_INACTIVE = 0, WA_ACTIVE = 1, WA_CLICKACTIVE = 2 };
enum : UINT { PM_NOREMOVE = 0, PM_REMOVE = 1, PM_NOYIELD = 2 };
enum : UINT { MK_LBUTTON = 1, MK_RBUTTON = 2, MK_SHIFT = 4, MK_CONTROL = 8, MK_MBUTTON = 0x10 };
enum : int {
    HTERROR = -2,
    HTTRANSPARENT = -1,
    HTNOWHERE = 0,
    HTCLIENT = 1,
    HTCAPTION = 2,
    HTSYSMENU = 3,
    HTMENU = 5,
    HTMINBUTTON = 8,
    HTMAXBUTTON = 9,
    HTBORDER = 18,
};
enum : UINT {
    SC_SIZE = 0xF000,
    SC_MOVE = 0xF010,
    SC_MINIMIZE = 0xF020,
    SC_MAXIMIZE = 0xF030,
    SC_CLOSE = 0xF060,
    SC_KEYMENU = 0xF100,
    SC_RESTORE = 0xF120,
    SC_TASKLIST = 0xF130,
};

BOOL GetMessage(MSG*, HWND, UINT filterMin, UINT filterMax);
BOOL PeekMessage(MSG*, HWND, UINT filterMin, UINT filterMax, UINT remove);
BOOL PostMessage(HWND, UINT, WPARAM, LPARAM);
BOOL PostAppMessage(HINSTANCE, UINT, WPARAM, LPARAM);
LRESULT SendMessage(HWND, UINT, WPARAM, LPARAM);
LRESULT DispatchMessage(const MSG*);
BOOL TranslateMessage(const MSG*);
void PostQuitMessage(int exitCode);
LRESULT DefWindowProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CallWindowProc(WNDPROC, HWND, UINT, WPARAM, LPARAM);
BOOL WaitMessage();
DWORD GetMessageTime();
DWORD GetMessagePos();
BOOL InSendMessage();
BOOL GetInputState();

UINT SetTimer(HWND, UINT id, UINT elapseMs, TIMERPROC);
BOOL KillTimer(HWND, UINT id);

// --- Keyboard ---------------------------------------------------------------

enum : int {
    VK_LBUTTON = 0x01,
    VK_RBUTTON = 0x02,
    VK_CANCEL = 0x03,
    VK_MBUTTON = 0x04,
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_CLEAR = 0x0C,
    VK_RETURN = 0x0D,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_MENU = 0x12,
    VK_PAUSE = 0x13,
    VK_CAPITAL = 0x14,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21,
    VK_NEXT = 0x22,
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_SELECT = 0x29,
    VK_PRINT = 0x2A,
    VK_EXECUTE = 0x2B,
    VK_SNAPSHOT = 0x2C,
    VK_INSERT = 0x2D,
    VK_DELETE = 0x2E,
    VK_HELP = 0x2F,
    VK_NUMPAD0 = 0x60,
    VK_MULTIPLY = 0x6A,
    VK_ADD = 0x6B,
    VK_SEPARATOR = 0x6C,
    VK_SUBTRACT = 0x6D,
    VK_DECIMAL = 0x6E,
    VK_DIVIDE = 0x6F,
    VK_F1 = 0x70,
    VK_F2,
    VK_F3,
    VK_F4,
    VK_F5,
    VK_F6,
    VK_F7,
    VK_F8,
    VK_F9,
    VK_F10,
    VK_F11,
    VK_F12,
    VK_NUMLOCK = 0x90,
    VK_SCROLL = 0x91,
};
int GetKeyState(int vk);
int GetAsyncKeyState(int vk);
// The virtual key of a PC scan code (set 1, E0 keys | 0x100); 0 when none.
int virtualKeyOfScanCode(uint16_t scancode);

// --- Painting ---------------------------------------------------------------

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase = 0;
    RECT rcPaint;
    BOOL fRestore = 0;
    BOOL fIncUpdate = 0;
    BYTE rgbReserved[16] = {};
};
HDC BeginPaint(HWND, PAINTSTRUCT*);
void EndPaint(HWND, const PAINTSTRUCT*);
void InvalidateRect(HWND, const RECT*, BOOL erase);
void ValidateRect(HWND, const RECT*);
void InvalidateRgn(HWND, HRGN, BOOL erase);
void ValidateRgn(HWND, HRGN);
int GetUpdateRgn(HWND, HRGN, BOOL erase);
BOOL GetUpdateRect(HWND, RECT*, BOOL erase);
HDC GetDC(HWND);
HDC GetWindowDC(HWND);
int ReleaseDC(HWND, HDC);

// --- Cursors and icons ------------------------------------------------------

inline LPCSTR IDC_ARROW = MAKEINTRESOURCE(32512);
inline LPCSTR IDC_IBEAM = MAKEINTRESOURCE(32513);
inline LPCSTR IDC_WAIT = MAKEINTRESOURCE(32514);
inline LPCSTR IDC_CROSS = MAKEINTRESOURCE(32515);
inline LPCSTR IDC_UPARROW = MAKEINTRESOURCE(32516);
inline LPCSTR IDC_SIZE = MAKEINTRESOURCE(32640);
inline LPCSTR IDC_ICON = MAKEINTRESOURCE(32641);
inline LPCSTR IDI_APPLICATION = MAKEINTRESOURCE(32512);
inline LPCSTR IDI_HAND = MAKEINTRESOURCE(32513);
inline LPCSTR IDI_QUESTION = MAKEINTRESOURCE(32514);
inline LPCSTR IDI_EXCLAMATION = MAKEINTRESOURCE(32515);
inline LPCSTR IDI_ASTERISK = MAKEINTRESOURCE(32516);

HCURSOR LoadCursor(HINSTANCE, LPCSTR name);
HCURSOR SetCursor(HCURSOR);
HCURSOR GetCursor();
BOOL DestroyCursor(HCURSOR);
int ShowCursor(BOOL show);
HICON LoadIcon(HINSTANCE, LPCSTR name);
BOOL DestroyIcon(HICON);
BOOL DrawIcon(HDC, int x, int y, HICON);
// The hot spot and image of a cursor (tests and the host's pointer).
struct CursorImage {
    int width = 0, height = 0, hotX = 0, hotY = 0;
    std::vector<uint8_t> mask;   // 1 where the image is transparent (AND mask)
    std::vector<uint32_t> rgb;   // 0xRRGGBB (where transparent, white inverts the screen)
    int systemId = 0;             // 32512... for the system cursors
};
const CursorImage* cursorImage(HCURSOR);

// --- Message boxes ----------------------------------------------------------

enum : UINT {
    MB_OK = 0x0000,
    MB_OKCANCEL = 0x0001,
    MB_ABORTRETRYIGNORE = 0x0002,
    MB_YESNOCANCEL = 0x0003,
    MB_YESNO = 0x0004,
    MB_RETRYCANCEL = 0x0005,
    MB_TYPEMASK = 0x000F,
    MB_ICONHAND = 0x0010,
    MB_ICONSTOP = 0x0010,
    MB_ICONERROR = 0x0010,
    MB_ICONQUESTION = 0x0020,
    MB_ICONEXCLAMATION = 0x0030,
    MB_ICONWARNING = 0x0030,
    MB_ICONASTERISK = 0x0040,
    MB_ICONINFORMATION = 0x0040,
    MB_ICONMASK = 0x00F0,
    MB_DEFBUTTON1 = 0x0000,
    MB_DEFBUTTON2 = 0x0100,
    MB_DEFBUTTON3 = 0x0200,
    MB_DEFMASK = 0x0F00,
    MB_APPLMODAL = 0x0000,
    MB_SYSTEMMODAL = 0x1000,
    MB_TASKMODAL = 0x2000,
    MB_NOFOCUS = 0x8000,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
void MessageBeep(UINT type);
// Every MessageBox call: caption, text, type and the answer (tests read it).
struct MessageBoxRecord {
    std::string caption, text;
    UINT type = 0;
    int result = 0;
};
const std::vector<MessageBoxRecord>& messageBoxLog();
int messageBeepCount();

// --- Buttons ------------------------------------------------------------------

constexpr DWORD BS_PUSHBUTTON = 0x00;
constexpr DWORD BS_DEFPUSHBUTTON = 0x01;
constexpr DWORD BS_CHECKBOX = 0x02;
constexpr DWORD BS_AUTOCHECKBOX = 0x03;
constexpr DWORD BS_RADIOBUTTON = 0x04;
constexpr DWORD BS_3STATE = 0x05;
constexpr DWORD BS_AUTO3STATE = 0x06;
constexpr DWORD BS_GROUPBOX = 0x07;
constexpr DWORD BS_USERBUTTON = 0x08;
constexpr DWORD BS_AUTORADIOBUTTON = 0x09;
constexpr DWORD BS_OWNERDRAW = 0x0B;
constexpr DWORD BS_LEFTTEXT = 0x20;  // the check box or radio button right of its text
enum : UINT {
    BN_CLICKED = 0,
    BN_PAINT = 1,
    BN_HILITE = 2,
    BN_UNHILITE = 3,
    BN_DISABLE = 4,
    BN_DOUBLECLICKED = 5,
    BM_GETCHECK = WM_USER + 0,
    BM_SETCHECK = WM_USER + 1,
    BM_GETSTATE = WM_USER + 2,
    BM_SETSTATE = WM_USER + 3,
    BM_SETSTYLE = WM_USER + 4,
};
// BM_GETSTATE: the check (0, 1, 2 for the third state) in the low bits.
enum : UINT { BST_CHECKMASK = 0x0003, BST_PUSHED = 0x0004, BST_FOCUS = 0x0008 };

// --- Static controls -----------------------------------------------------------

constexpr DWORD SS_LEFT = 0x00;
constexpr DWORD SS_CENTER = 0x01;
constexpr DWORD SS_RIGHT = 0x02;
constexpr DWORD SS_ICON = 0x03;
constexpr DWORD SS_BLACKRECT = 0x04;
constexpr DWORD SS_GRAYRECT = 0x05;
constexpr DWORD SS_WHITERECT = 0x06;
constexpr DWORD SS_BLACKFRAME = 0x07;
constexpr DWORD SS_GRAYFRAME = 0x08;
constexpr DWORD SS_WHITEFRAME = 0x09;
constexpr DWORD SS_USERITEM = 0x0A;
constexpr DWORD SS_SIMPLE = 0x0B;
constexpr DWORD SS_LEFTNOWORDWRAP = 0x0C;
constexpr DWORD SS_TYPEMASK = 0x1F;
constexpr DWORD SS_NOPREFIX = 0x80;
enum : UINT { STM_SETICON = WM_USER + 0, STM_GETICON = WM_USER + 1 };

// --- Dialogs -------------------------------------------------------------------

constexpr DWORD DS_ABSALIGN = 0x01;
constexpr DWORD DS_SYSMODAL = 0x02;
constexpr DWORD DS_LOCALEDIT = 0x20;
constexpr DWORD DS_SETFONT = 0x40;
constexpr DWORD DS_MODALFRAME = 0x80;
constexpr DWORD DS_NOIDLEMSG = 0x100;

// Messages of the dialog manager and of owner-drawn controls.
enum : UINT {
    WM_NEXTDLGCTL = 0x0028,
    WM_DELETEITEM = 0x002D,
    WM_VKEYTOITEM = 0x002E,
    WM_CHARTOITEM = 0x002F,
    WM_COMPAREITEM = 0x0039,
    DM_GETDEFID = WM_USER + 0,
    DM_SETDEFID = WM_USER + 1,
};
constexpr WORD DC_HASDEFID = 0x534B;  // high word of DM_GETDEFID's answer when there is a default

// WM_GETDLGCODE answers: what a control takes for itself.
enum : UINT {
    DLGC_WANTARROWS = 0x0001,
    DLGC_WANTTAB = 0x0002,
    DLGC_WANTALLKEYS = 0x0004,
    DLGC_WANTMESSAGE = 0x0004,
    DLGC_HASSETSEL = 0x0008,
    DLGC_DEFPUSHBUTTON = 0x0010,
    DLGC_UNDEFPUSHBUTTON = 0x0020,
    DLGC_RADIOBUTTON = 0x0040,
    DLGC_WANTCHARS = 0x0080,
    DLGC_STATIC = 0x0100,
    DLGC_BUTTON = 0x2000,
};

// WM_CTLCOLOR: wParam the control's device context, lParam the control in
// the low word and its kind in the high word; the answer is a brush.
enum : UINT {
    CTLCOLOR_MSGBOX = 0,
    CTLCOLOR_EDIT = 1,
    CTLCOLOR_LISTBOX = 2,
    CTLCOLOR_BTN = 3,
    CTLCOLOR_DLG = 4,
    CTLCOLOR_SCROLLBAR = 5,
    CTLCOLOR_STATIC = 6,
};

// The dialog's own words, at these offsets of its window extra bytes.
enum : int { DWL_MSGRESULT = 0, DWL_DLGPROC = 4, DWL_USER = 8 };
constexpr int DLGWINDOWEXTRA = 30;

// Owner-drawn controls and menu items.
enum : UINT { ODT_MENU = 1, ODT_LISTBOX = 2, ODT_COMBOBOX = 3, ODT_BUTTON = 4 };
enum : UINT { ODA_DRAWENTIRE = 0x0001, ODA_SELECT = 0x0002, ODA_FOCUS = 0x0004 };
enum : UINT { ODS_SELECTED = 0x0001, ODS_GRAYED = 0x0002, ODS_DISABLED = 0x0004, ODS_CHECKED = 0x0008, ODS_FOCUS = 0x0010 };

struct DRAWITEMSTRUCT {
    UINT CtlType = 0;
    UINT CtlID = 0;
    UINT itemID = 0;
    UINT itemAction = 0;
    UINT itemState = 0;
    HWND hwndItem;
    HDC hDC;
    RECT rcItem;
    DWORD itemData = 0;
};
struct MEASUREITEMSTRUCT {
    UINT CtlType = 0;
    UINT CtlID = 0;
    UINT itemID = 0;
    UINT itemWidth = 0;
    UINT itemHeight = 0;
    DWORD itemData = 0;
};
struct DELETEITEMSTRUCT {
    UINT CtlType = 0;
    UINT CtlID = 0;
    UINT itemID = 0;
    HWND hwndItem;
    DWORD itemData = 0;
};
struct COMPAREITEMSTRUCT {
    UINT CtlType = 0;
    UINT CtlID = 0;
    HWND hwndItem;
    UINT itemID1 = 0;
    DWORD itemData1 = 0;
    UINT itemID2 = 0;
    DWORD itemData2 = 0;
};

// The dotted rectangle of the focus (drawn by inverting: a second call takes it away).
void DrawFocusRect(HDC, const RECT*);

// Dialogs from templates: a resource of type RT_DIALOG, or the template's
// bytes in memory. DialogBox runs the dialog modally with its owner disabled
// and returns what EndDialog was given (-1 when the dialog could not be
// made); CreateDialog makes a modeless one, which IsDialogMessage serves.
int DialogBox(HINSTANCE, LPCSTR templateName, HWND owner, DLGPROC);
int DialogBoxParam(HINSTANCE, LPCSTR templateName, HWND owner, DLGPROC, LPARAM initParam);
int DialogBoxIndirect(HINSTANCE, const void* templateBytes, size_t size, HWND owner, DLGPROC);
int DialogBoxIndirectParam(HINSTANCE, const void* templateBytes, size_t size, HWND owner, DLGPROC, LPARAM initParam);
HWND CreateDialog(HINSTANCE, LPCSTR templateName, HWND owner, DLGPROC);
HWND CreateDialogParam(HINSTANCE, LPCSTR templateName, HWND owner, DLGPROC, LPARAM initParam);
HWND CreateDialogIndirectParam(HINSTANCE, const void* templateBytes, size_t size, HWND owner, DLGPROC,
                               LPARAM initParam);
void EndDialog(HWND, int result);
LRESULT DefDlgProc(HWND, UINT, WPARAM, LPARAM);
BOOL IsDialogMessage(HWND dialog, MSG*);
BOOL SetDlgItemText(HWND, int id, LPCSTR text);
int GetDlgItemText(HWND, int id, LPSTR buffer, int size);
void SetDlgItemInt(HWND, int id, UINT value, BOOL isSigned);
// The item's text as a number; *translated (when given) says whether it was one.
UINT GetDlgItemInt(HWND, int id, BOOL* translated, BOOL isSigned);
void CheckDlgButton(HWND, int id, UINT check);
UINT IsDlgButtonChecked(HWND, int id);
void CheckRadioButton(HWND, int firstId, int lastId, int checkId);
LRESULT SendDlgItemMessage(HWND, int id, UINT msg, WPARAM, LPARAM);
void MapDialogRect(HWND, RECT*);
LONG GetDialogBaseUnits();
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);

// --- Menus and accelerators ---------------------------------------------------

enum : UINT {
    MF_INSERT = 0x0000,
    MF_CHANGE = 0x0080,
    MF_APPEND = 0x0100,
    MF_DELETE = 0x0200,
    MF_REMOVE = 0x1000,
    MF_BYCOMMAND = 0x0000,
    MF_BYPOSITION = 0x0400,
    MF_SEPARATOR = 0x0800,
    MF_ENABLED = 0x0000,
    MF_GRAYED = 0x0001,
    MF_DISABLED = 0x0002,
    MF_UNCHECKED = 0x0000,
    MF_CHECKED = 0x0008,
    MF_STRING = 0x0000,
    MF_BITMAP = 0x0004,
    MF_OWNERDRAW = 0x0100,
    MF_POPUP = 0x0010,
    MF_MENUBARBREAK = 0x0020,
    MF_MENUBREAK = 0x0040,
    MF_HILITE = 0x0080,
    MF_SYSMENU = 0x2000,
    MF_HELP = 0x4000,
    MF_MOUSESELECT = 0x8000,
    MF_END = 0x0080,
};

HMENU LoadMenu(HINSTANCE, LPCSTR name);
HMENU LoadMenuIndirect(const void* templateBytes);
HMENU CreateMenu();
HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU);
HMENU GetMenu(HWND);
BOOL SetMenu(HWND, HMENU);
HMENU GetSubMenu(HMENU, int position);
HMENU GetSystemMenu(HWND, BOOL revert);
int GetMenuItemCount(HMENU);
UINT GetMenuItemID(HMENU, int position);
UINT GetMenuState(HMENU, UINT id, UINT flags);
int GetMenuString(HMENU, UINT id, LPSTR buffer, int size, UINT flags);
BOOL AppendMenu(HMENU, UINT flags, UINT idOrPopup, LPCSTR text);
BOOL InsertMenu(HMENU, UINT position, UINT flags, UINT idOrPopup, LPCSTR text);
BOOL ModifyMenu(HMENU, UINT position, UINT flags, UINT idOrPopup, LPCSTR text);
BOOL DeleteMenu(HMENU, UINT position, UINT flags);
BOOL RemoveMenu(HMENU, UINT position, UINT flags);
BOOL EnableMenuItem(HMENU, UINT id, UINT flags);  // returns the previous state, -1 when no such item
DWORD CheckMenuItem(HMENU, UINT id, UINT flags);
void DrawMenuBar(HWND);
BOOL TrackPopupMenu(HMENU, UINT flags, int x, int y, int reserved, HWND owner, const RECT*);

struct ACCEL {
    BYTE fVirt = 0;
    WORD key = 0;
    WORD cmd = 0;
};
enum : BYTE { FVIRTKEY = 0x01, FNOINVERT = 0x02, FSHIFT = 0x04, FCONTROL = 0x08, FALT = 0x10 };
HACCEL LoadAccelerators(HINSTANCE, LPCSTR name);
int TranslateAccelerator(HWND, HACCEL, const MSG*);

// ===========================================================================
// GDI

struct PALETTEENTRY {
    BYTE peRed = 0, peGreen = 0, peBlue = 0, peFlags = 0;
};
struct LOGPALETTE {
    WORD palVersion = 0x300;
    WORD palNumEntries = 0;
    PALETTEENTRY palPalEntry[1];
};
enum : BYTE { PC_RESERVED = 0x01, PC_EXPLICIT = 0x02, PC_NOCOLLAPSE = 0x04 };

struct RGBQUAD {
    BYTE rgbBlue = 0, rgbGreen = 0, rgbRed = 0, rgbReserved = 0;
};
struct BITMAPINFOHEADER {
    DWORD biSize = 40;
    LONG biWidth = 0;
    LONG biHeight = 0;
    WORD biPlanes = 1;
    WORD biBitCount = 0;
    DWORD biCompression = 0;
    DWORD biSizeImage = 0;
    LONG biXPelsPerMeter = 0;
    LONG biYPelsPerMeter = 0;
    DWORD biClrUsed = 0;
    DWORD biClrImportant = 0;
};
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};
struct BITMAP {
    int bmType = 0;
    int bmWidth = 0;
    int bmHeight = 0;
    int bmWidthBytes = 0;
    BYTE bmPlanes = 1;
    BYTE bmBitsPixel = 8;
    void* bmBits = nullptr;
};
enum : UINT { DIB_RGB_COLORS = 0, DIB_PAL_COLORS = 1 };
enum : DWORD { BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2 };
constexpr DWORD CBM_INIT = 4;

struct LOGPEN {
    UINT lopnStyle = 0;
    POINT lopnWidth;
    COLORREF lopnColor = 0;
};
struct LOGBRUSH {
    UINT lbStyle = 0;
    COLORREF lbColor = 0;
    int lbHatch = 0;
};
constexpr int LF_FACESIZE = 32;
// Output precisions and qualities a program may ask for; the faces here are
// all outline faces drawn without anti-aliasing, so each draws alike.
enum : BYTE { OUT_DEFAULT_PRECIS = 0, OUT_TT_ONLY_PRECIS = 7, DEFAULT_QUALITY = 0, DRAFT_QUALITY = 1, PROOF_QUALITY = 2 };
struct LOGFONT {
    int lfHeight = 0;
    int lfWidth = 0;
    int lfEscapement = 0;
    int lfOrientation = 0;
    int lfWeight = 0;
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = 0;
    BYTE lfOutPrecision = 0;  // OUT_TT_ONLY_PRECIS and the rest: every face here is an outline face
    BYTE lfClipPrecision = 0;
    BYTE lfQuality = 0;
    BYTE lfPitchAndFamily = 0;
    char lfFaceName[LF_FACESIZE] = {};
};
struct TEXTMETRIC {
    int tmHeight = 0;
    int tmAscent = 0;
    int tmDescent = 0;
    int tmInternalLeading = 0;
    int tmExternalLeading = 0;
    int tmAveCharWidth = 0;
    int tmMaxCharWidth = 0;
    int tmWeight = 0;
    BYTE tmItalic = 0;
    BYTE tmUnderlined = 0;
    BYTE tmStruckOut = 0;
    BYTE tmFirstChar = 0;
    BYTE tmLastChar = 0;
    BYTE tmDefaultChar = 0;
    BYTE tmBreakChar = 0;
    BYTE tmPitchAndFamily = 0;
    BYTE tmCharSet = 0;
    int tmOverhang = 0;
    int tmDigitizedAspectX = 0;
    int tmDigitizedAspectY = 0;
};
enum : int { FW_DONTCARE = 0, FW_NORMAL = 400, FW_BOLD = 700 };
enum : BYTE {
    ANSI_CHARSET = 0,
    DEFAULT_PITCH = 0,
    FIXED_PITCH = 1,
    VARIABLE_PITCH = 2,
    FF_DONTCARE = 0x00,
    FF_ROMAN = 0x10,
    FF_SWISS = 0x20,
    FF_MODERN = 0x30,
    FF_SCRIPT = 0x40,
    FF_DECORATIVE = 0x50,
};

// Stock objects.
enum : int {
    WHITE_BRUSH = 0,
    LTGRAY_BRUSH = 1,
    GRAY_BRUSH = 2,
    DKGRAY_BRUSH = 3,
    BLACK_BRUSH = 4,
    NULL_BRUSH = 5,
    HOLLOW_BRUSH = 5,
    WHITE_PEN = 6,
    BLACK_PEN = 7,
    NULL_PEN = 8,
    OEM_FIXED_FONT = 10,
    ANSI_FIXED_FONT = 11,
    ANSI_VAR_FONT = 12,
    SYSTEM_FONT = 13,
    DEVICE_DEFAULT_FONT = 14,
    DEFAULT_PALETTE = 15,
    SYSTEM_FIXED_FONT = 16,
};
HGDIOBJ GetStockObject(int index);
HGDIOBJ SelectObject(HDC, HGDIOBJ);
BOOL DeleteObject(HGDIOBJ);
int GetObject(HGDIOBJ, int size, void* out);
BOOL UnrealizeObject(HGDIOBJ);

// Device contexts.
HDC CreateCompatibleDC(HDC);
HDC CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* init);
BOOL DeleteDC(HDC);
int SaveDC(HDC);
BOOL RestoreDC(HDC, int saved);
enum : int {
    DRIVERVERSION = 0,
    TECHNOLOGY = 2,
    HORZSIZE = 4,
    VERTSIZE = 6,
    HORZRES = 8,
    VERTRES = 10,
    BITSPIXEL = 12,
    PLANES = 14,
    NUMBRUSHES = 16,
    NUMPENS = 18,
    NUMFONTS = 22,
    NUMCOLORS = 24,
    RASTERCAPS = 38,
    LOGPIXELSX = 88,
    LOGPIXELSY = 90,
    SIZEPALETTE = 104,
    NUMRESERVED = 106,
    COLORRES = 108,
};
enum : int {
    RC_BITBLT = 0x0001,
    RC_BANDING = 0x0002,
    RC_SCALING = 0x0004,
    RC_BITMAP64 = 0x0008,
    RC_DI_BITMAP = 0x0080,
    RC_PALETTE = 0x0100,
    RC_DIBTODEV = 0x0200,
    RC_STRETCHBLT = 0x0800,
    RC_STRETCHDIB = 0x2000,
};
int GetDeviceCaps(HDC, int index);
HWND WindowFromDC(HDC);

// Palettes.
HPALETTE CreatePalette(const LOGPALETTE*);
HPALETTE SelectPalette(HDC, HPALETTE, BOOL forceBackground);
UINT RealizePalette(HDC);
UINT GetPaletteEntries(HPALETTE, UINT start, UINT count, PALETTEENTRY* out);
UINT SetPaletteEntries(HPALETTE, UINT start, UINT count, const PALETTEENTRY* in);
void AnimatePalette(HPALETTE, UINT start, UINT count, const PALETTEENTRY* in);
UINT GetSystemPaletteEntries(HDC, UINT start, UINT count, PALETTEENTRY* out);
UINT GetNearestPaletteIndex(HPALETTE, COLORREF);
COLORREF GetNearestColor(HDC, COLORREF);
enum : UINT { SYSPAL_STATIC = 1, SYSPAL_NOSTATIC = 2 };
UINT SetSystemPaletteUse(HDC, UINT);
UINT GetSystemPaletteUse(HDC);

// Bitmaps and DIBs.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
HBITMAP CreateBitmapIndirect(const BITMAP*);
HBITMAP CreateCompatibleBitmap(HDC, int width, int height);
HBITMAP CreateDIBitmap(HDC, const BITMAPINFOHEADER*, DWORD init, const void* bits, const BITMAPINFO*, UINT usage);
LONG SetBitmapBits(HBITMAP, DWORD bytes, const void* bits);
LONG GetBitmapBits(HBITMAP, LONG bytes, void* bits);
int SetDIBits(HDC, HBITMAP, UINT startScan, UINT scans, const void* bits, const BITMAPINFO*, UINT usage);
int GetDIBits(HDC, HBITMAP, UINT startScan, UINT scans, void* bits, BITMAPINFO*, UINT usage);
int StretchDIBits(HDC, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh, const void* bits,
                  const BITMAPINFO*, UINT usage, DWORD rop);
int SetDIBitsToDevice(HDC, int dx, int dy, int width, int height, int sx, int sy, UINT startScan, UINT scans,
                      const void* bits, const BITMAPINFO*, UINT usage);
HBITMAP LoadBitmap(HINSTANCE, LPCSTR name);

// Raster operations.
enum : DWORD {
    SRCCOPY = 0x00CC0020,
    SRCPAINT = 0x00EE0086,
    SRCAND = 0x008800C6,
    SRCINVERT = 0x00660046,
    SRCERASE = 0x00440328,
    NOTSRCCOPY = 0x00330008,
    NOTSRCERASE = 0x001100A6,
    MERGECOPY = 0x00C000CA,
    MERGEPAINT = 0x00BB0226,
    PATCOPY = 0x00F00021,
    PATPAINT = 0x00FB0A09,
    PATINVERT = 0x005A0049,
    DSTINVERT = 0x00550009,
    BLACKNESS = 0x00000042,
    WHITENESS = 0x00FF0062,
};
BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int sx, int sy, DWORD rop);
BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int sx, int sy, int sw, int sh, DWORD rop);
BOOL PatBlt(HDC, int x, int y, int width, int height, DWORD rop);
enum : int { BLACKONWHITE = 1, WHITEONBLACK = 2, COLORONCOLOR = 3 };
int SetStretchBltMode(HDC, int mode);
COLORREF SetPixel(HDC, int x, int y, COLORREF);
COLORREF GetPixel(HDC, int x, int y);

// Pens, brushes, drawing.
enum : int { PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_DASHDOT = 3, PS_DASHDOTDOT = 4, PS_NULL = 5, PS_INSIDEFRAME = 6 };
enum : int { BS_SOLID = 0, BS_NULL = 1, BS_HOLLOW = 1, BS_HATCHED = 2, BS_PATTERN = 3 };
HPEN CreatePen(int style, int width, COLORREF);
HPEN CreatePenIndirect(const LOGPEN*);
HBRUSH CreateSolidBrush(COLORREF);
HBRUSH CreateBrushIndirect(const LOGBRUSH*);
HBRUSH CreatePatternBrush(HBITMAP);
DWORD MoveTo(HDC, int x, int y);
BOOL MoveToEx(HDC, int x, int y, POINT* old);
BOOL LineTo(HDC, int x, int y);
BOOL Rectangle(HDC, int left, int top, int right, int bottom);
BOOL RoundRect(HDC, int left, int top, int right, int bottom, int ew, int eh);
BOOL Ellipse(HDC, int left, int top, int right, int bottom);
BOOL Polygon(HDC, const POINT*, int count);
BOOL Polyline(HDC, const POINT*, int count);
int FillRect(HDC, const RECT*, HBRUSH);
int FrameRect(HDC, const RECT*, HBRUSH);
void InvertRect(HDC, const RECT*);
enum : int { R2_BLACK = 1, R2_NOT = 6, R2_XORPEN = 7, R2_NOP = 11, R2_COPYPEN = 13, R2_WHITE = 16 };
int SetROP2(HDC, int mode);
int GetROP2(HDC);

// Regions (rectangles) and clipping.
enum : int { ERROR = 0, NULLREGION = 1, SIMPLEREGION = 2, COMPLEXREGION = 3 };
enum : int { RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5 };
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT*);
void SetRectRgn(HRGN, int left, int top, int right, int bottom);
int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode);
int OffsetRgn(HRGN, int dx, int dy);
int GetRgnBox(HRGN, RECT*);
BOOL PtInRegion(HRGN, int x, int y);
BOOL RectInRegion(HRGN, const RECT*);
BOOL EqualRgn(HRGN, HRGN);
BOOL FillRgn(HDC, HRGN, HBRUSH);
BOOL PaintRgn(HDC, HRGN);
BOOL FrameRgn(HDC, HRGN, HBRUSH, int width, int height);
BOOL InvertRgn(HDC, HRGN);
int SelectClipRgn(HDC, HRGN);
int IntersectClipRect(HDC, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC, int left, int top, int right, int bottom);
int GetClipBox(HDC, RECT*);

// Coordinates.
DWORD SetWindowOrg(HDC, int x, int y);
DWORD GetWindowOrg(HDC);
DWORD SetViewportOrg(HDC, int x, int y);
DWORD GetViewportOrg(HDC);

// Text.
enum : int { TRANSPARENT = 1, OPAQUE = 2 };
enum : UINT {
    TA_NOUPDATECP = 0,
    TA_UPDATECP = 1,
    TA_LEFT = 0,
    TA_RIGHT = 2,
    TA_CENTER = 6,
    TA_TOP = 0,
    TA_BOTTOM = 8,
    TA_BASELINE = 24,
};
enum : UINT {
    DT_TOP = 0x0000,
    DT_LEFT = 0x0000,
    DT_CENTER = 0x0001,
    DT_RIGHT = 0x0002,
    DT_VCENTER = 0x0004,
    DT_BOTTOM = 0x0008,
    DT_WORDBREAK = 0x0010,
    DT_SINGLELINE = 0x0020,
    DT_EXPANDTABS = 0x0040,
    DT_TABSTOP = 0x0080,
    DT_NOCLIP = 0x0100,
    DT_EXTERNALLEADING = 0x0200,
    DT_CALCRECT = 0x0400,
    DT_NOPREFIX = 0x0800,
};
COLORREF SetTextColor(HDC, COLORREF);
COLORREF GetTextColor(HDC);
COLORREF SetBkColor(HDC, COLORREF);
COLORREF GetBkColor(HDC);
int SetBkMode(HDC, int mode);
int GetBkMode(HDC);
UINT SetTextAlign(HDC, UINT);
UINT GetTextAlign(HDC);
BOOL TextOut(HDC, int x, int y, LPCSTR text, int count);
BOOL ExtTextOut(HDC, int x, int y, UINT options, const RECT*, LPCSTR text, UINT count, const int* dx);
int DrawText(HDC, LPCSTR text, int count, RECT*, UINT format);
DWORD GetTextExtent(HDC, LPCSTR text, int count);
BOOL GetTextExtentPoint(HDC, LPCSTR text, int count, SIZE* out);
BOOL GetTextMetrics(HDC, TEXTMETRIC*);
int GetTextFace(HDC, int size, LPSTR out);
enum : UINT { ETO_OPAQUE = 2, ETO_CLIPPED = 4 };

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                 BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality,
                 BYTE pitchAndFamily, LPCSTR face);
HFONT CreateFontIndirect(const LOGFONT*);
using FONTENUMPROC = int (*)(const LOGFONT*, const TEXTMETRIC*, int fontType, LPARAM);
int EnumFontFamilies(HDC, LPCSTR family, FONTENUMPROC, LPARAM);
int AddFontResource(LPCSTR file);
BOOL RemoveFontResource(LPCSTR file);
// The host font file a face name maps to (the documented face map).
std::string fontFileForFace(const std::string& face, bool bold, bool italic);

// Rectangles.
BOOL SetRect(RECT*, int left, int top, int right, int bottom);
BOOL SetRectEmpty(RECT*);
BOOL CopyRect(RECT*, const RECT*);
BOOL IsRectEmpty(const RECT*);
BOOL PtInRect(const RECT*, POINT);
BOOL OffsetRect(RECT*, int dx, int dy);
BOOL InflateRect(RECT*, int dx, int dy);
BOOL IntersectRect(RECT* out, const RECT* a, const RECT* b);
BOOL UnionRect(RECT* out, const RECT* a, const RECT* b);
BOOL EqualRect(const RECT*, const RECT*);

}  // namespace win16

#include "platform/win16/controls.h"
