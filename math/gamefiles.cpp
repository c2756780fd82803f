/*
 * Saves and loads the game record through the common file dialogs, or saves straight to the
 * remembered name when that is switched on. Saving turns the record into a byte image first, then
 * settles the path, writes, and only after success updates savedScore and the remembered file.
 * Loading reads the bytes, has LoadImage judge them into a scratch record, and replaces the
 * caller's record only if they pass. Both directions share the file title kept here and the "Game
 * Dir" entry of the ini file, which supplies the dialog's starting directory and the path of a
 * save without a dialog.
 */
#include "math/gamefiles.h"

#include <cctype>
#include <cstring>
#include <vector>

#include "math/config.h"
#include "math/shell.h"
#include "platform/win16/commdlg.h"
#include "platform/win16/windows.h"

namespace frimble {

using namespace win16;

namespace {

constexpr size_t kGameNameLength = 60;
constexpr const char* kGameSection = "Game Configuration";
constexpr const char* kLoadCaption = "Error Loading Game";
// Pairs of description and pattern, each ended by a zero; the literal's own terminator supplies
// the second zero that ends the list.
constexpr const char* kFilter = "Frimble Trouble games\0*.gam\0";

std::string gGameName;
bool gSaveToCurrentName = false;

std::string readGameDir() {
    char dir[256] = {};
    // A missing entry yields an empty string, which the callers take as no directory known.
    GetPrivateProfileString(kGameSection, "Game Dir", "", dir, sizeof dir, kIniFile);
    return dir;
}

// The path's directory (without the separator) and its file title.
void splitPath(const std::string& path, std::string& dir, std::string& title) {
    const size_t at = path.find_last_of("\\/:");
    // A colon belongs to the drive and is kept, while a slash is dropped: "C:\SAVES\A.GAM" gives
    // "C:\SAVES" and "A.GAM".
    dir = at == std::string::npos ? std::string() : path.substr(0, path[at] == ':' ? at + 1 : at);
    title = at == std::string::npos ? path : path.substr(at + 1);
}

void rememberFile(const std::string& path, const std::string& dirRead) {
    std::string dir, title;
    splitPath(path, dir, title);
    // The ini file is written only when the directory differs from the one read at the start of
    // the operation.
    if (dir != dirRead) WritePrivateProfileString(kGameSection, "Game Dir", dir.c_str(), kIniFile);
    gGameName = title.substr(0, kGameNameLength);
}

unsigned driveOf(const std::string& path) {
    // The casts matter because the character functions are undefined for negative char values.
    // "c:\x" gives 3, the numbering in which A: is 1.
    if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0])))
        return static_cast<unsigned>(std::toupper(static_cast<unsigned char>(path[0])) - 'A' + 1);
    return 0;  // the current drive
}

// The result holds raw pointers into `file`, `title` and `dir`, so the caller must keep all three
// alive and unresized until the dialog has returned.
OPENFILENAME fileDialog(std::vector<char>& file, std::vector<char>& title, const std::string& dir) {
    OPENFILENAME ofn;
    ofn.hwndOwner = program().mainWindow;
    ofn.lpstrFilter = kFilter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.lpstrFileTitle = title.data();
    ofn.nMaxFileTitle = static_cast<DWORD>(title.size());
    // Null leaves the choice of starting directory to the dialog.
    ofn.lpstrInitialDir = dir.empty() ? nullptr : dir.c_str();
    ofn.lpstrDefExt = "GAM";
    return ofn;
}

void saveFailed(const std::string& path) {
    const std::string text = "The game could not be saved to " + path + ".";
    MessageBox(program().mainWindow, text.c_str(), "Error Saving Game", MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace

bool HasGameName() { return !gGameName.empty(); }
void ClearGameName() { gGameName.clear(); }
const std::string& GameName() { return gGameName; }
void SetSaveToCurrentName(bool on) { gSaveToCurrentName = on; }

int CheckDiskSpace(unsigned drive, unsigned long bytes) {
    diskfree_t df;
    if (_dos_getdiskfree(drive, &df) != 0) return 1;
    // Widening the first factor makes the whole product 64-bit, so a large drive cannot overflow
    // it and look full.
    const unsigned long long free = static_cast<unsigned long long>(df.avail_clusters) * df.sectors_per_cluster *
                                    df.bytes_per_sector;
    if (free >= bytes) return 1;
    MessageBeep(MB_ICONEXCLAMATION);
    MessageBox(program().mainWindow, "The disk is too full to save your file.", "Disk Full",
               MB_OK | MB_ICONEXCLAMATION);
    return 0;
}

int SaveGame(CFrimGame& game) {
    // The image is taken before any dialog opens, so the file holds the game as it stood when
    // saving was asked for.
    const SavedGameImage image = SaveImage(game, gConfig ? gConfig->blandFlag : 0);
    const std::string dirRead = readGameDir();
    std::string path;
    // This branch skips the dialog, and with it the disk space test and the added extension; a bad
    // path shows up only when the write fails.
    if (gSaveToCurrentName && HasGameName()) {
        path = dirRead.empty() ? gGameName : dirRead + "\\" + gGameName;
    } else {
        std::vector<char> file(256, '\0'), title(256, '\0');
        // Offers the current name in the dialog; copying at most 255 characters leaves the
        // buffer's last byte as the terminator.
        std::memcpy(file.data(), gGameName.c_str(), std::min(gGameName.size(), file.size() - 1));
        OPENFILENAME ofn = fileDialog(file, title, dirRead);
        ofn.lpstrTitle = "Save the Current Game";
        ofn.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST |
                    OFN_NOREADONLYRETURN;
        if (!GetSaveFileName(&ofn)) return -1;
        path = file.data();
        if (!CheckDiskSpace(driveOf(path), kSavedGameSize + 4)) return -1;
        std::string dir, name;
        splitPath(path, dir, name);
        // Only the title is searched for a dot, so one in a directory name does not count:
        // "C:\MY.DIR\GAME" becomes "C:\MY.DIR\GAME.GAM".
        if (name.find('.') == std::string::npos) path += ".GAM";
    }
    const std::string host = hostPathForWrite(path);
    if (host.empty() || !writeFileReplacing(host, image)) {
        saveFailed(path);
        return -1;
    }
    // Set only after the write has succeeded, so a cancelled or failed save leaves the old value
    // in place.
    game.savedScore = game.score;
    rememberFile(path, dirRead);
    return 0;
}

int LoadGame(CFrimGame& game) {
    const std::string dirRead = readGameDir();
    std::vector<char> file(256, '\0'), title(256, '\0');
    OPENFILENAME ofn = fileDialog(file, title, dirRead);
    ofn.lpstrTitle = "Load a Saved Game";
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (!GetOpenFileName(&ofn)) return -1;
    const std::string path = file.data();
    const HFILE f = _lopen(path.c_str(), OF_READ);
    if (f == HFILE_ERROR) {
        MessageBox(program().mainWindow, kUnreadableMessage, kLoadCaption, MB_OK);
        return -1;
    }
    // One byte more than a saved game tells a longer file.
    std::vector<uint8_t> bytes(kSavedGameSize + 1);
    const UINT got = _lread(f, bytes.data(), static_cast<UINT>(bytes.size()));
    _lclose(f);
    // The error value has to be caught before the resize, which would otherwise ask for billions
    // of bytes.
    if (got == static_cast<UINT>(HFILE_ERROR)) return -1;
    // Passes on the true length, so both a short file and one of kSavedGameSize + 1 bytes fail
    // LoadImage's exact size test.
    bytes.resize(got);
    // A loaded game starts from a new record; a refused file leaves the
    // game as it was.
    CFrimGame fresh = game;
    // Gives defaults to what the file does not carry; fields covered by neither Reset nor the file
    // keep the current game's values through the copy.
    fresh.Reset(ReadGradeSetting());
    int16_t bland = 0;
    std::string message;
    const int result = LoadImage(bytes.data(), bytes.size(), fresh, bland, message);
    if (result != kLoadOk) {
        MessageBox(program().mainWindow, message.c_str(), kLoadCaption, MB_OK);
        return result;
    }
    game = fresh;
    program().pausedByPlayer = false;
    // A zero in the file leaves the present setting alone; loading can switch the flag on but not
    // off.
    if (bland && gConfig) gConfig->blandFlag = bland;
    rememberFile(path, dirRead);
    return 0;
}

}  // namespace frimble
