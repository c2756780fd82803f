// WinHelp. No help files come with these programs, so a call is recorded (for
// tests) and answered with a message box saying that help is not available;
// HELP_QUIT, which only closes a help window, does nothing.
#pragma once

#include <string>
#include <vector>

#include "platform/win16/wintypes.h"

namespace win16 {

enum : UINT {
    HELP_CONTEXT = 0x0001,
    HELP_QUIT = 0x0002,
    HELP_INDEX = 0x0003,
    HELP_CONTENTS = 0x0003,
    HELP_HELPONHELP = 0x0004,
    HELP_SETINDEX = 0x0005,
    HELP_SETCONTENTS = 0x0005,
    HELP_CONTEXTPOPUP = 0x0008,
    HELP_FORCEFILE = 0x0009,
    HELP_KEY = 0x0101,
    HELP_COMMAND = 0x0102,
    HELP_PARTIALKEY = 0x0105,
    HELP_MULTIKEY = 0x0201,
    HELP_SETWINPOS = 0x0203,
};

BOOL WinHelp(HWND owner, LPCSTR helpFile, UINT command, DWORD data);

// Every WinHelp call, in order (tests read it; resetForTest clears it).
struct WinHelpRecord {
    std::string file;
    UINT command = 0;
    DWORD data = 0;
};
const std::vector<WinHelpRecord>& winHelpLog();

namespace detail {
void resetHelp();
}

}  // namespace win16
