/*
 * Keeps the help requests in one process-wide list: WinHelp appends before it looks at the
 * command, so HELP_QUIT is recorded too, and a null file name is stored as empty.
 */
#include "platform/win16/help.h"

#include "platform/win16/windows.h"

namespace win16 {
namespace {

std::vector<WinHelpRecord> helpLog;

}  // namespace

BOOL WinHelp(HWND owner, LPCSTR helpFile, UINT command, DWORD data) {
    helpLog.push_back({helpFile ? helpFile : "", command, data});
    if (command == HELP_QUIT) return TRUE;
    MessageBox(owner, "Help is not available for this program.", "Help", MB_OK | MB_ICONINFORMATION);
    return TRUE;
}

const std::vector<WinHelpRecord>& winHelpLog() { return helpLog; }

namespace detail {
void resetHelp() { helpLog.clear(); }
}  // namespace detail

}  // namespace win16
