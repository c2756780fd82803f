// The system's control classes beyond buttons and static text: edit, list
// box, combo box, scroll bar, the MDI client; and the caret and the clipboard
// they use. Included by windows.h.
#pragma once

#include "platform/win16/windows.h"

namespace win16 {

// --- Clipboard, cut and paste messages ---------------------------------------

enum : UINT {
    WM_CUT = 0x0300,
    WM_COPY = 0x0301,
    WM_PASTE = 0x0302,
    WM_CLEAR = 0x0303,
    WM_UNDO = 0x0304,
};
enum : UINT {
    CF_TEXT = 1,
    CF_BITMAP = 2,
    CF_METAFILEPICT = 3,
    CF_SYLK = 4,
    CF_DIF = 5,
    CF_TIFF = 6,
    CF_OEMTEXT = 7,
    CF_DIB = 8,
    CF_PALETTE = 9,
};
// The clipboard lives in the process. Data is handed over as a global block
// (GMEM_MOVEABLE | GMEM_DDESHARE); the clipboard owns it from then on and
// frees it when emptied. CF_BITMAP and CF_PALETTE take a GDI object's handle
// value instead, deleted when emptied.
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
HANDLE SetClipboardData(UINT format, HANDLE data);
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
int CountClipboardFormats();
UINT EnumClipboardFormats(UINT format);
HWND GetClipboardOwner();

// --- Caret --------------------------------------------------------------------
//
// One caret for the whole system, owned by one window. The layer's controls
// draw it as part of their painting; it does not blink, so screens stay the
// same from run to run.
BOOL CreateCaret(HWND owner, HBITMAP shape, int width, int height);
BOOL DestroyCaret();
BOOL ShowCaret(HWND);
BOOL HideCaret(HWND);
BOOL SetCaretPos(int x, int y);
BOOL GetCaretPos(POINT*);
void SetCaretBlinkTime(UINT ms);
UINT GetCaretBlinkTime();

// --- Scroll bars --------------------------------------------------------------

constexpr DWORD SBS_HORZ = 0x0000;
constexpr DWORD SBS_VERT = 0x0001;
constexpr DWORD SBS_TOPALIGN = 0x0002;
constexpr DWORD SBS_LEFTALIGN = 0x0002;
constexpr DWORD SBS_BOTTOMALIGN = 0x0004;
constexpr DWORD SBS_RIGHTALIGN = 0x0004;
enum : int { SB_HORZ = 0, SB_VERT = 1, SB_CTL = 2, SB_BOTH = 3 };
enum : UINT {
    SB_LINEUP = 0,
    SB_LINELEFT = 0,
    SB_LINEDOWN = 1,
    SB_LINERIGHT = 1,
    SB_PAGEUP = 2,
    SB_PAGELEFT = 2,
    SB_PAGEDOWN = 3,
    SB_PAGERIGHT = 3,
    SB_THUMBPOSITION = 4,
    SB_THUMBTRACK = 5,
    SB_TOP = 6,
    SB_LEFT = 6,
    SB_BOTTOM = 7,
    SB_RIGHT = 7,
    SB_ENDSCROLL = 8,
};
enum : int { HTHSCROLL = 6, HTVSCROLL = 7 };
// WM_HSCROLL / WM_VSCROLL: wParam the SB_ code, lParam MAKELONG(position, scroll bar control or 0).
int SetScrollPos(HWND, int bar, int pos, BOOL redraw);
int GetScrollPos(HWND, int bar);
void SetScrollRange(HWND, int bar, int min, int max, BOOL redraw);
void GetScrollRange(HWND, int bar, int* min, int* max);
void ShowScrollBar(HWND, int bar, BOOL show);

// --- Edit controls ------------------------------------------------------------

constexpr DWORD ES_LEFT = 0x0000;
constexpr DWORD ES_CENTER = 0x0001;
constexpr DWORD ES_RIGHT = 0x0002;
constexpr DWORD ES_MULTILINE = 0x0004;
constexpr DWORD ES_UPPERCASE = 0x0008;
constexpr DWORD ES_LOWERCASE = 0x0010;
constexpr DWORD ES_PASSWORD = 0x0020;
constexpr DWORD ES_AUTOVSCROLL = 0x0040;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD ES_NOHIDESEL = 0x0100;
constexpr DWORD ES_OEMCONVERT = 0x0400;
constexpr DWORD ES_READONLY = 0x0800;
constexpr DWORD ES_WANTRETURN = 0x1000;
enum : UINT {
    EM_GETSEL = WM_USER + 0,
    EM_SETSEL = WM_USER + 1,
    EM_GETRECT = WM_USER + 2,
    EM_SETRECT = WM_USER + 3,
    EM_SETRECTNP = WM_USER + 4,
    EM_SCROLL = WM_USER + 5,
    EM_LINESCROLL = WM_USER + 6,
    EM_GETMODIFY = WM_USER + 8,
    EM_SETMODIFY = WM_USER + 9,
    EM_GETLINECOUNT = WM_USER + 10,
    EM_LINEINDEX = WM_USER + 11,
    EM_SETHANDLE = WM_USER + 12,
    EM_GETHANDLE = WM_USER + 13,
    EM_GETTHUMB = WM_USER + 14,
    EM_LINELENGTH = WM_USER + 17,
    EM_REPLACESEL = WM_USER + 18,
    EM_GETLINE = WM_USER + 20,
    EM_LIMITTEXT = WM_USER + 21,
    EM_CANUNDO = WM_USER + 22,
    EM_UNDO = WM_USER + 23,
    EM_FMTLINES = WM_USER + 24,
    EM_LINEFROMCHAR = WM_USER + 25,
    EM_SETTABSTOPS = WM_USER + 27,
    EM_SETPASSWORDCHAR = WM_USER + 28,
    EM_EMPTYUNDOBUFFER = WM_USER + 29,
    EM_GETFIRSTVISIBLELINE = WM_USER + 30,
    EM_SETREADONLY = WM_USER + 31,
    EM_GETPASSWORDCHAR = WM_USER + 34,
};
enum : WORD {
    EN_SETFOCUS = 0x0100,
    EN_KILLFOCUS = 0x0200,
    EN_CHANGE = 0x0300,
    EN_UPDATE = 0x0400,
    EN_ERRSPACE = 0x0500,
    EN_MAXTEXT = 0x0501,
    EN_HSCROLL = 0x0601,
    EN_VSCROLL = 0x0602,
};

// --- List boxes ---------------------------------------------------------------

constexpr DWORD LBS_NOTIFY = 0x0001;
constexpr DWORD LBS_SORT = 0x0002;
constexpr DWORD LBS_NOREDRAW = 0x0004;
constexpr DWORD LBS_MULTIPLESEL = 0x0008;
constexpr DWORD LBS_OWNERDRAWFIXED = 0x0010;
constexpr DWORD LBS_OWNERDRAWVARIABLE = 0x0020;
constexpr DWORD LBS_HASSTRINGS = 0x0040;
constexpr DWORD LBS_USETABSTOPS = 0x0080;
constexpr DWORD LBS_NOINTEGRALHEIGHT = 0x0100;
constexpr DWORD LBS_MULTICOLUMN = 0x0200;
constexpr DWORD LBS_WANTKEYBOARDINPUT = 0x0400;
constexpr DWORD LBS_EXTENDEDSEL = 0x0800;
constexpr DWORD LBS_DISABLENOSCROLL = 0x1000;
constexpr DWORD LBS_STANDARD = LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER;
enum : UINT {
    LB_ADDSTRING = WM_USER + 1,
    LB_INSERTSTRING = WM_USER + 2,
    LB_DELETESTRING = WM_USER + 3,
    LB_RESETCONTENT = WM_USER + 5,
    LB_SETSEL = WM_USER + 6,
    LB_SETCURSEL = WM_USER + 7,
    LB_GETSEL = WM_USER + 8,
    LB_GETCURSEL = WM_USER + 9,
    LB_GETTEXT = WM_USER + 10,
    LB_GETTEXTLEN = WM_USER + 11,
    LB_GETCOUNT = WM_USER + 12,
    LB_SELECTSTRING = WM_USER + 13,
    LB_DIR = WM_USER + 14,
    LB_GETTOPINDEX = WM_USER + 15,
    LB_FINDSTRING = WM_USER + 16,
    LB_GETSELCOUNT = WM_USER + 17,
    LB_GETSELITEMS = WM_USER + 18,
    LB_SETTOPINDEX = WM_USER + 24,
    LB_GETITEMRECT = WM_USER + 25,
    LB_GETITEMDATA = WM_USER + 26,
    LB_SETITEMDATA = WM_USER + 27,
    LB_SETCARETINDEX = WM_USER + 31,
    LB_GETCARETINDEX = WM_USER + 32,
    LB_SETITEMHEIGHT = WM_USER + 33,
    LB_GETITEMHEIGHT = WM_USER + 34,
    LB_FINDSTRINGEXACT = WM_USER + 35,
};
enum : int { LB_OKAY = 0, LB_ERR = -1, LB_ERRSPACE = -2 };
// LB_DIR / CB_DIR: wParam the kinds of names, lParam the pattern ("*.txt", "saves\\*.*").
enum : UINT {
    DDL_READWRITE = 0x0000,
    DDL_READONLY = 0x0001,
    DDL_HIDDEN = 0x0002,
    DDL_SYSTEM = 0x0004,
    DDL_DIRECTORY = 0x0010,
    DDL_ARCHIVE = 0x0020,
    DDL_DRIVES = 0x4000,
    DDL_EXCLUSIVE = 0x8000,
};
enum : WORD {
    LBN_ERRSPACE = 0xFFFE,
    LBN_SELCHANGE = 1,
    LBN_DBLCLK = 2,
    LBN_SELCANCEL = 3,
    LBN_SETFOCUS = 4,
    LBN_KILLFOCUS = 5,
};

// --- Combo boxes --------------------------------------------------------------

constexpr DWORD CBS_SIMPLE = 0x0001;
constexpr DWORD CBS_DROPDOWN = 0x0002;
constexpr DWORD CBS_DROPDOWNLIST = 0x0003;
constexpr DWORD CBS_OWNERDRAWFIXED = 0x0010;
constexpr DWORD CBS_OWNERDRAWVARIABLE = 0x0020;
constexpr DWORD CBS_AUTOHSCROLL = 0x0040;
constexpr DWORD CBS_OEMCONVERT = 0x0080;
constexpr DWORD CBS_SORT = 0x0100;
constexpr DWORD CBS_HASSTRINGS = 0x0200;
constexpr DWORD CBS_NOINTEGRALHEIGHT = 0x0400;
enum : UINT {
    CB_GETEDITSEL = WM_USER + 0,
    CB_LIMITTEXT = WM_USER + 1,
    CB_SETEDITSEL = WM_USER + 2,
    CB_ADDSTRING = WM_USER + 3,
    CB_DELETESTRING = WM_USER + 4,
    CB_DIR = WM_USER + 5,
    CB_GETCOUNT = WM_USER + 6,
    CB_GETCURSEL = WM_USER + 7,
    CB_GETLBTEXT = WM_USER + 8,
    CB_GETLBTEXTLEN = WM_USER + 9,
    CB_INSERTSTRING = WM_USER + 10,
    CB_RESETCONTENT = WM_USER + 11,
    CB_FINDSTRING = WM_USER + 12,
    CB_SELECTSTRING = WM_USER + 13,
    CB_SETCURSEL = WM_USER + 14,
    CB_SHOWDROPDOWN = WM_USER + 15,
    CB_GETITEMDATA = WM_USER + 16,
    CB_SETITEMDATA = WM_USER + 17,
    CB_GETDROPPEDCONTROLRECT = WM_USER + 18,
    CB_SETITEMHEIGHT = WM_USER + 19,
    CB_GETITEMHEIGHT = WM_USER + 20,
    CB_GETDROPPEDSTATE = WM_USER + 23,
    CB_FINDSTRINGEXACT = WM_USER + 24,
};
enum : int { CB_OKAY = 0, CB_ERR = -1, CB_ERRSPACE = -2 };
enum : WORD {
    CBN_ERRSPACE = 0xFFFF,
    CBN_SELCHANGE = 1,
    CBN_DBLCLK = 2,
    CBN_SETFOCUS = 3,
    CBN_KILLFOCUS = 4,
    CBN_EDITCHANGE = 5,
    CBN_EDITUPDATE = 6,
    CBN_DROPDOWN = 7,
    CBN_CLOSEUP = 8,
    CBN_SELENDOK = 9,
    CBN_SELENDCANCEL = 10,
};

// --- MDI ----------------------------------------------------------------------

enum : UINT {
    WM_MDICREATE = 0x0220,
    WM_MDIDESTROY = 0x0221,
    WM_MDIACTIVATE = 0x0222,
    WM_MDIRESTORE = 0x0223,
    WM_MDINEXT = 0x0224,
    WM_MDIMAXIMIZE = 0x0225,
    WM_MDITILE = 0x0226,
    WM_MDICASCADE = 0x0227,
    WM_MDIICONARRANGE = 0x0228,
    WM_MDIGETACTIVE = 0x0229,
    WM_MDISETMENU = 0x0230,
};
enum : UINT { MDITILE_VERTICAL = 0, MDITILE_HORIZONTAL = 1 };
enum : UINT { SC_NEXTWINDOW = 0xF040, SC_PREVWINDOW = 0xF050 };
constexpr DWORD WS_EX_MDICHILD = 0x0040;
constexpr DWORD MDIS_ALLCHILDSTYLES = 0x0001;

struct CLIENTCREATESTRUCT {
    HMENU hWindowMenu;     // the "Window" menu that lists the children; none: no list
    UINT idFirstChild = 0;  // the command id of the first child in that list
};
struct MDICREATESTRUCT {
    LPCSTR szClass = nullptr;
    LPCSTR szTitle = nullptr;
    HINSTANCE hOwner;
    int x = 0, y = 0, cx = 0, cy = 0;
    DWORD style = 0;
    LPARAM lParam = 0;
};

// WM_MDIACTIVATE to a child: wParam TRUE when it becomes active, lParam
// MAKELONG(child activated, child deactivated). WM_MDIGETACTIVE answers
// MAKELONG(active child, maximised flag).
LRESULT DefFrameProc(HWND frame, HWND client, UINT, WPARAM, LPARAM);
LRESULT DefMDIChildProc(HWND, UINT, WPARAM, LPARAM);
BOOL TranslateMDISysAccel(HWND client, MSG*);

}  // namespace win16
