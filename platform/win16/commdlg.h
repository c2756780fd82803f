// COMMDLG of our Windows 3.1 subset: the Open and Save As file dialogs.
//
// The dialogs show the files a program can reach through the layer's path
// mapping: its own directory (C:\<MODULE>) and the directories below it, as
// the overlay of the user directory over the data directory. Paths come back
// as DOS paths in lower case ("c:\tavik\trail1.gam"); no host path is ever
// shown, and nothing outside the two roots can be chosen. Hooks and custom
// templates are not offered; OFN_SHOWHELP is accepted and ignored.
#pragma once

#include <string>
#include <vector>

#include "platform/win16/wintypes.h"

namespace win16 {

using LPOFNHOOKPROC = UINT (*)(HWND, UINT, WPARAM, LPARAM);

struct OPENFILENAME {
    DWORD lStructSize = sizeof(OPENFILENAME);
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCSTR lpstrFilter = nullptr;  // "description\0pattern\0...\0"
    LPSTR lpstrCustomFilter = nullptr;
    DWORD nMaxCustFilter = 0;
    DWORD nFilterIndex = 0;  // 1-based
    LPSTR lpstrFile = nullptr;
    DWORD nMaxFile = 0;
    LPSTR lpstrFileTitle = nullptr;
    DWORD nMaxFileTitle = 0;
    LPCSTR lpstrInitialDir = nullptr;
    LPCSTR lpstrTitle = nullptr;
    DWORD Flags = 0;
    UINT nFileOffset = 0;
    UINT nFileExtension = 0;
    LPCSTR lpstrDefExt = nullptr;
    LPARAM lCustData = 0;
    LPOFNHOOKPROC lpfnHook = nullptr;
    LPCSTR lpTemplateName = nullptr;
};
using LPOPENFILENAME = OPENFILENAME*;

enum : DWORD {
    OFN_READONLY = 0x00000001,
    OFN_OVERWRITEPROMPT = 0x00000002,
    OFN_HIDEREADONLY = 0x00000004,
    OFN_NOCHANGEDIR = 0x00000008,
    OFN_SHOWHELP = 0x00000010,
    OFN_ENABLEHOOK = 0x00000020,
    OFN_ENABLETEMPLATE = 0x00000040,
    OFN_ENABLETEMPLATEHANDLE = 0x00000080,
    OFN_NOVALIDATE = 0x00000100,
    OFN_ALLOWMULTISELECT = 0x00000200,
    OFN_EXTENSIONDIFFERENT = 0x00000400,
    OFN_PATHMUSTEXIST = 0x00000800,
    OFN_FILEMUSTEXIST = 0x00001000,
    OFN_CREATEPROMPT = 0x00002000,
    OFN_SHAREAWARE = 0x00004000,
    OFN_NOREADONLYRETURN = 0x00008000,
    OFN_NOTESTFILECREATE = 0x00010000,
};

enum : DWORD {
    CDERR_DIALOGFAILURE = 0xFFFF,
    CDERR_GENERALCODES = 0x0000,
    CDERR_STRUCTSIZE = 0x0001,
    CDERR_INITIALIZATION = 0x0002,
    CDERR_NOTEMPLATE = 0x0003,
    CDERR_NOHINSTANCE = 0x0004,
    CDERR_LOADSTRFAILURE = 0x0005,
    CDERR_FINDRESFAILURE = 0x0006,
    CDERR_LOADRESFAILURE = 0x0007,
    CDERR_LOCKRESFAILURE = 0x0008,
    CDERR_MEMALLOCFAILURE = 0x0009,
    CDERR_MEMLOCKFAILURE = 0x000A,
    CDERR_NOHOOK = 0x000B,
    FNERR_FILENAMECODES = 0x3000,
    FNERR_SUBCLASSFAILURE = 0x3001,
    FNERR_INVALIDFILENAME = 0x3002,
    FNERR_BUFFERTOOSMALL = 0x3003,
};

// TRUE when the user chose a file: lpstrFile holds its full path. FALSE on
// Cancel (CommDlgExtendedError 0) or an error (its code). When lpstrFile is
// too small, its first two bytes hold the size it needs
// (FNERR_BUFFERTOOSMALL).
BOOL GetOpenFileName(OPENFILENAME*);
BOOL GetSaveFileName(OPENFILENAME*);
DWORD CommDlgExtendedError();
// The file name of a path without its directory: 0 when copied, the size
// the buffer needs when it is too small, negative for a bad name.
int GetFileTitle(LPCSTR path, LPSTR buffer, WORD size);

// The rules of the file dialogs, kept apart from the window so they can be
// checked on their own.
namespace filedlg {

// One line of the "List Files of Type" box.
struct FilterEntry {
    std::string description;
    std::string patterns;  // as given: "*.gam" or "*.gam;*.sav"
};
// The pairs of a filter ("desc\0pattern\0...\0\0"); a description without a
// pattern ends the list. At most 64 pairs are read.
std::vector<FilterEntry> parseFilter(LPCSTR filter);
// The patterns of "*.gam; *.sav" in upper case, blanks dropped.
std::vector<std::string> splitPatterns(const std::string& text);
// Whether an upper-case 8.3 name matches any pattern, as DOS's find-first
// matches (name and extension separately).
bool matchesAny(const std::vector<std::string>& patterns, const std::string& name);

// A directory of the overlay: its components below the program's directory.
using Dir = std::vector<std::string>;

// The files and directories the dialog can show, over the layer's roots.
class Overlay {
  public:
    Overlay();  // the layer's current roots and program
    Overlay(std::string userRoot, std::string dataRoot, std::string programDir);

    bool isDir(const Dir& dir) const;
    bool isFile(const Dir& dir, const std::string& name) const;
    // A file that cannot be written where it is (the user copy is read-only).
    bool isReadOnly(const Dir& dir, const std::string& name) const;
    // Upper-case names, sorted.
    std::vector<std::string> files(const Dir& dir, const std::vector<std::string>& patterns) const;
    std::vector<std::string> subdirs(const Dir& dir) const;
    // "c:\tavik\saves" for {"SAVES"}; "c:\tavik" for the program's directory.
    std::string dosPath(const Dir& dir) const;
    // The directories from the drive's root down to `dir`, as the directory
    // list shows them ("c:\", "tavik", "saves").
    std::vector<std::string> ancestors(const Dir& dir) const;
    // A DOS path typed or given by the program, relative to `current`, as
    // components below the program's directory; false when it names nothing
    // the overlay can hold (another drive, above the root, a bad name).
    // `wildcards` allows * and ? in the last component.
    bool parse(const Dir& current, const std::string& text, bool wildcards,
               std::vector<std::string>& out) const;

  private:
    std::string user_, data_, program_;
};

// What the text of the name box asks for.
struct Typed {
    enum Kind { Nothing, Invalid, Filter, ChangeDir, File } kind = Nothing;
    Dir dir;                   // Filter, ChangeDir, File: the directory
    std::string patterns;      // Filter: the new patterns, upper case
    std::string name;          // File: upper-case 8.3 name, the default extension added
    bool dirExists = true;     // File: whether `dir` exists
    bool endsWithDot = false;  // File: typed as "NAME.", no extension wanted
};
// `defExt` is added to a name typed without a dot.
Typed resolveTyped(const Overlay& overlay, const Dir& current, const std::string& text,
                   const std::string& defExt);

// What OK does with a chosen file, from the dialog's flags.
enum class Verdict {
    Accept,
    PathNotFound,  // refuse: "Path does not exist"
    FileNotFound,  // refuse: "File not found"
    ReadOnly,      // refuse: the file cannot be written
    AskCreate,     // ask "Create the file?"
    AskReplace,    // ask "Do you want to replace it?"
    BadName,       // refuse: a name no DOS file can have, or outside the roots
};
Verdict decide(DWORD flags, bool saving, bool dirExists, bool fileExists, bool readOnly);

// The message of a refusal or question, for the name shown.
std::string messageFor(Verdict verdict, const std::string& shownName);

// The path as the program gets it, with nFileOffset and nFileExtension.
struct Result {
    std::string path;   // "c:\tavik\trail1.gam"
    std::string title;  // "trail1.gam"
    UINT fileOffset = 0;
    UINT extensionOffset = 0;
};
Result resultFor(const Overlay& overlay, const Dir& dir, const std::string& name, bool endsWithDot);

}  // namespace filedlg
}  // namespace win16
