// GetOpenFileName and GetSaveFileName: the file dialog over the overlay of
// the program's directory, built from a template of our own and run by the
// layer's modal dialog loop.
#include "platform/win16/commdlg.h"

#include <cstring>

#include "platform/dos/paths.h"
#include "platform/win16/internal.h"

namespace win16 {
namespace {

// The dialog's controls.
enum : WORD {
    kReadOnlyBox = 0x410,
    kDirText = 0x440,
    kTypeLabel = 0x441,
    kNameLabel = 0x442,
    kDriveLabel = 0x443,
    kFileList = 0x460,
    kDirList = 0x461,
    kTypeCombo = 0x470,
    kDriveCombo = 0x471,
    kNameEdit = 0x480,
};

DWORD gError = 0;
// The directory the last dialog ended in, where the next one starts unless
// the program names another; OFN_NOCHANGEDIR keeps it.
filedlg::Dir gCurrentDir;

// Writes a dialog template in the binary form the dialog loader reads.
class TemplateWriter {
  public:
    TemplateWriter(DWORD style, int x, int y, int cx, int cy, const char* face, WORD points) {
        u32(style | DS_SETFONT);
        countAt_ = bytes_.size();
        bytes_.push_back(0);
        u16(x), u16(y), u16(cx), u16(cy);
        sz("");  // no menu
        sz("");  // the dialog class
        sz("");  // the caption is set when the dialog opens
        u16(points);
        sz(face);
    }
    void item(int x, int y, int cx, int cy, WORD id, DWORD style, uint8_t cls, const char* text) {
        ++bytes_[countAt_];
        u16(x), u16(y), u16(cx), u16(cy), u16(id);
        u32(style | WS_CHILD | WS_VISIBLE);
        bytes_.push_back(cls);
        sz(text);
        bytes_.push_back(0);  // no creation data
    }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

  private:
    void u16(int v) {
        bytes_.push_back(static_cast<uint8_t>(v & 0xFF));
        bytes_.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
    }
    void u32(DWORD v) {
        u16(static_cast<int>(v & 0xFFFF));
        u16(static_cast<int>(v >> 16));
    }
    void sz(const char* s) { bytes_.insert(bytes_.end(), s, s + std::strlen(s) + 1); }
    std::vector<uint8_t> bytes_;
    size_t countAt_ = 0;
};

enum : uint8_t { kButton = 0x80, kEdit = 0x81, kStatic = 0x82, kListBox = 0x83, kComboBox = 0x85 };
constexpr WORD kNoId = 0xFFFF;
constexpr LPARAM kOpenFolder = 0x100;  // item data of the directory list: the level, and this

const std::vector<uint8_t>& fileDialogTemplate() {
    static const std::vector<uint8_t> bytes = [] {
        TemplateWriter t(DS_MODALFRAME | WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU, 36, 24, 264, 134,
                         "Helv", 8);
        t.item(6, 6, 76, 9, kNameLabel, SS_LEFT, kStatic, "File &Name:");
        t.item(6, 16, 90, 12, kNameEdit, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, kEdit, "");
        t.item(6, 32, 90, 68, kFileList, LBS_SORT | LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP,
               kListBox, "");
        t.item(110, 6, 92, 9, kNoId, SS_LEFT, kStatic, "&Directories:");
        t.item(110, 18, 92, 9, kDirText, SS_LEFTNOWORDWRAP | SS_NOPREFIX, kStatic, "");
        t.item(110, 32, 92, 68, kDirList,
               LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | WS_VSCROLL | WS_BORDER | WS_TABSTOP,
               kListBox, "");
        t.item(6, 104, 90, 9, kTypeLabel, SS_LEFT, kStatic, "List Files of &Type:");
        t.item(6, 114, 90, 36, kTypeCombo, CBS_DROPDOWNLIST | WS_BORDER | WS_VSCROLL | WS_TABSTOP, kComboBox,
               "");
        t.item(110, 104, 92, 9, kDriveLabel, SS_LEFT, kStatic, "Dri&ves:");
        t.item(110, 114, 92, 36, kDriveCombo, CBS_DROPDOWNLIST | WS_BORDER | WS_VSCROLL | WS_TABSTOP,
               kComboBox, "");
        t.item(208, 6, 50, 14, IDOK, BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, kButton, "OK");
        t.item(208, 24, 50, 14, IDCANCEL, BS_PUSHBUTTON | WS_GROUP | WS_TABSTOP, kButton, "Cancel");
        t.item(208, 68, 50, 12, kReadOnlyBox, BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP, kButton, "&Read Only");
        return t.bytes();
    }();
    return bytes;
}

std::string lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string itemText(HWND dlg, WORD id) {
    char buf[256];
    GetDlgItemText(dlg, id, buf, sizeof buf);
    return buf;
}

// One running dialog.
struct Session {
    OPENFILENAME* ofn = nullptr;
    bool saving = false;
    std::string caption;
    filedlg::Overlay overlay;
    std::vector<filedlg::FilterEntry> filters;
    int filter = 0;  // index into filters
    filedlg::Dir dir;
    std::string patterns;      // what the file list shows, upper case
    size_t ancestorCount = 0;  // the first entries of the directory list
    // The choice, when OK ends the dialog.
    filedlg::Dir chosenDir;
    std::string chosenName;
    bool endsWithDot = false;
};
Session* gSession = nullptr;

void fillLists(HWND dlg, Session& s) {
    SetDlgItemText(dlg, kDirText, s.overlay.dosPath(s.dir).c_str());
    SendDlgItemMessage(dlg, kFileList, LB_RESETCONTENT, 0, 0);
    for (const auto& f : s.overlay.files(s.dir, filedlg::splitPatterns(s.patterns)))
        SendDlgItemMessage(dlg, kFileList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(lower(f).c_str()));
    // The path from the drive's root down as open folders, each level
    // indented, then the directories below the current one.
    SendDlgItemMessage(dlg, kDirList, LB_RESETCONTENT, 0, 0);
    std::vector<std::string> up = s.overlay.ancestors(s.dir);
    s.ancestorCount = up.size();
    auto add = [&](const std::string& name, LPARAM data) {
        LRESULT i =
            SendDlgItemMessage(dlg, kDirList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        if (i >= 0) SendDlgItemMessage(dlg, kDirList, LB_SETITEMDATA, static_cast<WPARAM>(i), data);
    };
    for (size_t i = 0; i < up.size(); ++i) add(up[i], static_cast<LPARAM>(i | kOpenFolder));
    for (const auto& d : s.overlay.subdirs(s.dir)) add(lower(d), static_cast<LPARAM>(up.size()));
    SendDlgItemMessage(dlg, kDirList, LB_SETCURSEL, static_cast<WPARAM>(up.size() - 1), 0);
}

// A folder of the directory list: open for the path, closed below it.
void drawFolder(HDC dc, int x, int y, bool open) {
    HBRUSH edge = GetStockObject(BLACK_BRUSH);
    HBRUSH face = CreateSolidBrush(open ? RGB(255, 255, 255) : RGB(192, 192, 192));
    RECT tab{x, y, x + 7, y + 3};
    RECT body{x, y + 2, x + 16, y + 12};
    FrameRect(dc, &tab, edge);
    FrameRect(dc, &body, edge);
    RECT inside{body.left + 1, body.top + 1, body.right - 1, body.bottom - 1};
    FillRect(dc, &inside, face);
    if (open) {
        // The folder's front leans back.
        RECT front{x + 3, y + 5, x + 16, y + 12};
        FrameRect(dc, &front, edge);
    }
    DeleteObject(face);
}

void drawDirItem(const DRAWITEMSTRUCT& d) {
    if (d.itemID == static_cast<UINT>(-1)) return;
    const bool selected = (d.itemState & ODS_SELECTED) != 0;
    if (d.itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
        FillRect(d.hDC, &d.rcItem,
                 HBRUSH{static_cast<WORD>((selected ? COLOR_HIGHLIGHT : COLOR_WINDOW) + 1)});
        char text[64] = {};
        if (SendMessage(d.hwndItem, LB_GETTEXTLEN, d.itemID, 0) < static_cast<LRESULT>(sizeof text))
            SendMessage(d.hwndItem, LB_GETTEXT, d.itemID, reinterpret_cast<LPARAM>(text));
        const int level = static_cast<int>(d.itemData & 0xFF);
        const int x = d.rcItem.left + 2 + level * 8;
        const int h = d.rcItem.bottom - d.rcItem.top;
        drawFolder(d.hDC, x, d.rcItem.top + (h - 12) / 2, (d.itemData & kOpenFolder) != 0);
        SetBkMode(d.hDC, TRANSPARENT);
        SetTextColor(d.hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        RECT r{x + 20, d.rcItem.top, d.rcItem.right, d.rcItem.bottom};
        DrawText(d.hDC, text, -1, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    if ((d.itemAction & ODA_FOCUS) || ((d.itemAction & ODA_DRAWENTIRE) && (d.itemState & ODS_FOCUS)))
        DrawFocusRect(d.hDC, &d.rcItem);
}

void showPatterns(HWND dlg, Session& s) {
    SetDlgItemText(dlg, kNameEdit, lower(s.patterns).c_str());
    SendDlgItemMessage(dlg, kNameEdit, EM_SETSEL, 0, MAKELPARAM(0, 0x7FFF));
}

void changeDir(HWND dlg, Session& s, const filedlg::Dir& dir) {
    s.dir = dir;
    fillLists(dlg, s);
    showPatterns(dlg, s);
}

// The directory the list's entry stands for.
filedlg::Dir dirOfListEntry(const Session& s, int index) {
    filedlg::Dir d = s.dir;
    if (index < 0) return d;
    size_t i = static_cast<size_t>(index);
    if (i < s.ancestorCount) {
        // "c:\" and the program's directory are both the root.
        size_t keep = s.ancestorCount - 1 - i;
        d.resize(d.size() > keep ? d.size() - keep : 0);
        return d;
    }
    std::vector<std::string> subs = s.overlay.subdirs(s.dir);
    if (i - s.ancestorCount < subs.size()) d.push_back(subs[i - s.ancestorCount]);
    return d;
}

bool ask(HWND dlg, const Session& s, filedlg::Verdict v, const std::string& shown) {
    const std::string text = filedlg::messageFor(v, shown);
    switch (v) {
        case filedlg::Verdict::AskCreate:
            return MessageBox(dlg, text.c_str(), s.caption.c_str(), MB_YESNO | MB_ICONQUESTION) == IDYES;
        case filedlg::Verdict::AskReplace:
            return MessageBox(dlg, text.c_str(), s.caption.c_str(), MB_YESNO | MB_ICONEXCLAMATION) == IDYES;
        case filedlg::Verdict::Accept:
            return true;
        default:
            MessageBox(dlg, text.c_str(), s.caption.c_str(), MB_OK | MB_ICONEXCLAMATION);
            return false;
    }
}

// After a refusal the name is selected, so typing replaces it.
void selectName(HWND dlg) {
    SetFocus(GetDlgItem(dlg, kNameEdit));
    SendDlgItemMessage(dlg, kNameEdit, EM_SETSEL, 0, MAKELPARAM(0, 0x7FFF));
}

// OK, Enter or a double-click on a file: acts on the name box.
void onOk(HWND dlg, Session& s) {
    if (GetFocus() == GetDlgItem(dlg, kDirList)) {
        int i = static_cast<int>(SendDlgItemMessage(dlg, kDirList, LB_GETCURSEL, 0, 0));
        changeDir(dlg, s, dirOfListEntry(s, i));
        return;
    }
    const std::string text = itemText(dlg, kNameEdit);
    const char* defExt = s.ofn->lpstrDefExt ? s.ofn->lpstrDefExt : "";
    filedlg::Typed t = filedlg::resolveTyped(s.overlay, s.dir, text, defExt);
    switch (t.kind) {
        case filedlg::Typed::Nothing:
            MessageBeep(0);
            return;
        case filedlg::Typed::Invalid:
            ask(dlg, s, filedlg::Verdict::BadName, text);
            selectName(dlg);
            return;
        case filedlg::Typed::Filter:
            s.patterns = t.patterns;
            changeDir(dlg, s, t.dir);
            return;
        case filedlg::Typed::ChangeDir:
            changeDir(dlg, s, t.dir);
            return;
        case filedlg::Typed::File:
            break;
    }
    const filedlg::Result shown = filedlg::resultFor(s.overlay, t.dir, t.name, t.endsWithDot);
    const bool exists = t.dirExists && s.overlay.isFile(t.dir, t.name);
    const bool readOnly = exists && s.overlay.isReadOnly(t.dir, t.name);
    if (!ask(dlg, s, filedlg::decide(s.ofn->Flags, s.saving, t.dirExists, exists, readOnly), shown.path)) {
        selectName(dlg);
        return;
    }
    s.chosenDir = t.dir;
    s.chosenName = t.name;
    s.endsWithDot = t.endsWithDot;
    if (IsDlgButtonChecked(dlg, kReadOnlyBox))
        s.ofn->Flags |= OFN_READONLY;
    else
        s.ofn->Flags &= ~OFN_READONLY;
    EndDialog(dlg, IDOK);
}

// Where the dialog starts: the directory of a path the program put in the
// name buffer, its initial directory, or where the last dialog ended.
void startAt(Session& s, std::string& name) {
    const OPENFILENAME& o = *s.ofn;
    name.assign(o.lpstrFile, strnlen(o.lpstrFile, o.nMaxFile));
    s.dir = s.overlay.isDir(gCurrentDir) ? gCurrentDir : filedlg::Dir{};
    filedlg::Dir parts;
    if (o.lpstrInitialDir && s.overlay.parse({}, o.lpstrInitialDir, false, parts) && s.overlay.isDir(parts))
        s.dir = parts;
    size_t cut = name.find_last_of("\\/:");
    if (cut != std::string::npos) {
        if (s.overlay.parse(s.dir, name.substr(0, cut + 1), false, parts) && s.overlay.isDir(parts))
            s.dir = parts;
        name.erase(0, cut + 1);
    }
}

BOOL CALLBACK_fileDialog(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    Session* sp = gSession;
    if (!sp) return FALSE;
    Session& s = *sp;
    switch (msg) {
        case WM_MEASUREITEM: {
            auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
            RECT r{0, 0, 0, 10};  // a line of the dialog's font and a little room
            MapDialogRect(dlg, &r);
            if (m && m->CtlID == kDirList) m->itemHeight = static_cast<UINT>(std::max(r.bottom, 13));
            return TRUE;
        }
        case WM_DRAWITEM:
            if (auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(lp); d && d->CtlID == kDirList)
                drawDirItem(*d);
            return TRUE;
        case WM_INITDIALOG: {
            SetWindowText(dlg, s.caption.c_str());
            for (const auto& f : s.filters)
                SendDlgItemMessage(dlg, kTypeCombo, CB_ADDSTRING, 0,
                                   reinterpret_cast<LPARAM>(f.description.c_str()));
            SendDlgItemMessage(dlg, kTypeCombo, CB_SETCURSEL, static_cast<WPARAM>(s.filter), 0);
            SendDlgItemMessage(dlg, kDriveCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("c:"));
            SendDlgItemMessage(dlg, kDriveCombo, CB_SETCURSEL, 0, 0);
            if (s.ofn->Flags & OFN_HIDEREADONLY) ShowWindow(GetDlgItem(dlg, kReadOnlyBox), SW_HIDE);
            CheckDlgButton(dlg, kReadOnlyBox, (s.ofn->Flags & OFN_READONLY) ? 1 : 0);
            std::string name;
            startAt(s, name);
            s.patterns = s.filters.empty() ? std::string("*.*")
                                           : dos::upperDos(s.filters[static_cast<size_t>(s.filter)].patterns);
            if (name.find_first_of("*?") != std::string::npos) {
                s.patterns = dos::upperDos(name);
                name.clear();
            }
            fillLists(dlg, s);
            if (name.empty())
                showPatterns(dlg, s);
            else
                SetDlgItemText(dlg, kNameEdit, name.c_str());
            SendDlgItemMessage(dlg, kNameEdit, EM_SETSEL, 0, MAKELPARAM(0, 0x7FFF));
            SetFocus(GetDlgItem(dlg, kNameEdit));
            return FALSE;  // the focus is set
        }
        case WM_COMMAND: {
            const WORD code = HIWORD(lp);
            switch (wp) {
                case IDOK:
                    onOk(dlg, s);
                    return TRUE;
                case IDCANCEL:
                    EndDialog(dlg, IDCANCEL);
                    return TRUE;
                case kFileList: {
                    if (code != LBN_SELCHANGE && code != LBN_DBLCLK) return FALSE;
                    int i = static_cast<int>(SendDlgItemMessage(dlg, kFileList, LB_GETCURSEL, 0, 0));
                    if (i < 0) return TRUE;
                    char buf[32] = {};
                    if (SendDlgItemMessage(dlg, kFileList, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0) < 32)
                        SendDlgItemMessage(dlg, kFileList, LB_GETTEXT, static_cast<WPARAM>(i),
                                           reinterpret_cast<LPARAM>(buf));
                    SetDlgItemText(dlg, kNameEdit, buf);
                    if (code == LBN_DBLCLK) {
                        SetFocus(GetDlgItem(dlg, kNameEdit));
                        onOk(dlg, s);
                    }
                    return TRUE;
                }
                case kDirList:
                    if (code == LBN_DBLCLK) {
                        int i = static_cast<int>(SendDlgItemMessage(dlg, kDirList, LB_GETCURSEL, 0, 0));
                        changeDir(dlg, s, dirOfListEntry(s, i));
                    }
                    return TRUE;
                case kTypeCombo:
                    if (code == CBN_SELCHANGE) {
                        int i = static_cast<int>(SendDlgItemMessage(dlg, kTypeCombo, CB_GETCURSEL, 0, 0));
                        if (i >= 0 && static_cast<size_t>(i) < s.filters.size()) {
                            s.filter = i;
                            s.patterns = dos::upperDos(s.filters[static_cast<size_t>(i)].patterns);
                            fillLists(dlg, s);
                            showPatterns(dlg, s);
                        }
                    }
                    return TRUE;
                default:
                    return FALSE;
            }
        }
        default:
            return FALSE;
    }
}

BOOL runFileDialog(OPENFILENAME* ofn, bool saving) {
    gError = 0;
    if (!ofn || ofn->lStructSize != sizeof(OPENFILENAME)) {
        gError = CDERR_STRUCTSIZE;
        return FALSE;
    }
    if (!ofn->lpstrFile || ofn->nMaxFile == 0) {
        gError = CDERR_INITIALIZATION;
        return FALSE;
    }
    Session s;
    s.ofn = ofn;
    s.saving = saving;
    s.caption = ofn->lpstrTitle ? ofn->lpstrTitle : saving ? "Save As" : "Open";
    s.filters = filedlg::parseFilter(ofn->lpstrFilter);
    if (ofn->nFilterIndex >= 1 && ofn->nFilterIndex <= s.filters.size())
        s.filter = static_cast<int>(ofn->nFilterIndex - 1);

    Session* outer = gSession;
    gSession = &s;
    const std::vector<uint8_t>& bytes = fileDialogTemplate();
    int r = DialogBoxIndirectParam(programInstance(), bytes.data(), bytes.size(), ofn->hwndOwner,
                                   CALLBACK_fileDialog, 0);
    gSession = outer;
    if (r == -1) {
        gError = CDERR_DIALOGFAILURE;
        return FALSE;
    }
    if (r != IDOK) return FALSE;

    const filedlg::Result res = filedlg::resultFor(s.overlay, s.chosenDir, s.chosenName, s.endsWithDot);
    if (res.path.size() + 1 > ofn->nMaxFile) {
        // The program learns the size it needs from the buffer's first word.
        if (ofn->nMaxFile >= 2) {
            ofn->lpstrFile[0] = static_cast<char>((res.path.size() + 1) & 0xFF);
            ofn->lpstrFile[1] = static_cast<char>(((res.path.size() + 1) >> 8) & 0xFF);
        }
        gError = FNERR_BUFFERTOOSMALL;
        return FALSE;
    }
    detail::copyOut(res.path, ofn->lpstrFile, static_cast<int>(ofn->nMaxFile));
    if (ofn->lpstrFileTitle && ofn->nMaxFileTitle)
        detail::copyOut(res.title, ofn->lpstrFileTitle,
                        static_cast<int>(std::min<DWORD>(ofn->nMaxFileTitle, 0x7FFF)));
    ofn->nFileOffset = res.fileOffset;
    ofn->nFileExtension = res.extensionOffset;
    ofn->nFilterIndex = s.filters.empty() ? 0 : static_cast<DWORD>(s.filter + 1);
    const std::string ext = res.extensionOffset && res.extensionOffset < res.path.size()
                                ? res.path.substr(res.extensionOffset)
                                : "";
    if (ofn->lpstrDefExt && lower(ext) != lower(ofn->lpstrDefExt))
        ofn->Flags |= OFN_EXTENSIONDIFFERENT;
    else
        ofn->Flags &= ~OFN_EXTENSIONDIFFERENT;
    if (!(ofn->Flags & OFN_NOCHANGEDIR)) gCurrentDir = s.chosenDir;
    return TRUE;
}

}  // namespace

namespace detail {
void resetFileDialogs() {
    gError = 0;
    gCurrentDir.clear();
}
}  // namespace detail

BOOL GetOpenFileName(OPENFILENAME* ofn) { return runFileDialog(ofn, false); }

BOOL GetSaveFileName(OPENFILENAME* ofn) { return runFileDialog(ofn, true); }

DWORD CommDlgExtendedError() { return gError; }

int GetFileTitle(LPCSTR path, LPSTR buffer, WORD size) {
    if (!path) return -1;
    std::string p(path);
    size_t cut = p.find_last_of("\\/:");
    std::string title = cut == std::string::npos ? p : p.substr(cut + 1);
    if (title.empty() || title.find_first_of("*?;") != std::string::npos) return -1;
    if (!buffer || size < title.size() + 1) return static_cast<int>(title.size() + 1);
    detail::copyOut(title, buffer, size);
    return 0;
}

}  // namespace win16
