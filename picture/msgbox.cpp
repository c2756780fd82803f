// The message box, the error report, fatal messages and the critical-error
// handler.
#include "picture/msgbox.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "picture/frame.h"
#include "platform/dos/exec.h"
#include "platform/dos/files.h"
#include "platform/dos/machine.h"
#include "platform/kits/graphics/graphics.h"

namespace picture {

namespace gx = kits::graphics;

namespace {

// Shows a five-line box over the picture and waits for a key or a mouse button; error reports,
// fatal messages on the game screen and disk errors end in it. A hook set with SetErrorBoxHook
// takes the place of the box and makes it answer 32 at once. HookCriticalError puts criticalError
// on interrupt 24h and keeps the former handler, which UnhookCriticalError puts back.
dos::InterruptHandler g_savedCritical;
// True only between hooking and unhooking, so an extra call of UnhookCriticalError does nothing.
bool g_criticalHooked = false;
void (*g_errorHook)(int, const char*) = nullptr;
int g_generalFailures = 0;

const char* standardText(int code) {
    static const char* const kTexts[] = {"Error 0",
                                         "Invalid function number",
                                         "No such file or directory",
                                         "Path not found",
                                         "Too many open files",
                                         "Permission denied",
                                         "Bad file number",
                                         "Memory arena trashed",
                                         "Not enough memory",
                                         "Invalid memory block address",
                                         "Invalid environment",
                                         "Invalid format",
                                         "Invalid access code",
                                         "Invalid data"};
    return code >= 0 && code <= 13 ? kTexts[code] : "Unknown error";
}

void criticalError(dos::InterruptCall& call) {
    const int code = call.errorCode;
    if (code == 12) {
        // The first four failures wait 20 ms and retry; the fifth resets the count and goes on to
        // the box.
        g_generalFailures = (g_generalFailures + 1) % 6;
        if (g_generalFailures < 5) {
            dos::Machine& m = dos::machine();
            m.waitUntil(m.nowUs() + 20000);  // the count to 100,000 of the original
            call.answer = dos::CriticalAnswer::Retry;
            return;
        }
        g_generalFailures = 0;
    }
    if (code == 2) {
        // A drive that is not ready: the operation fails (an "ignore" would
        // count the transfer as done).
        call.answer = dos::CriticalAnswer::Fail;
        return;
    }
    int key;
    if (code == 0) {
        key = ShowMessageBox("", "Can't write that file.", "", "", "     Press any key.");
    } else {
        char line[40];
        std::snprintf(line, sizeof line, "   Critical error %d.", code);
        key = ShowMessageBox("", "     Disk error.", line, "", "     Press any key.");
    }
    // Esc gives up; another key or a click tries again, as does an installed hook, whose answer is
    // 32.
    call.answer = key == 27 ? dos::CriticalAnswer::Fail : dos::CriticalAnswer::Retry;
}

}  // namespace

void PrintText(const char* text) {
    std::string out;
    for (const char* p = text; *p; ++p) {
        // DOS text output needs a carriage return before each line feed.
        if (*p == '\n') out += '\r';
        out += *p;
    }
    dos::writeFile(dos::kStdOut, out.data(), out.size());
}

// Row and column count cells of 8 pixels, so row 10 starts at y = 80. The caller's drawing state
// is put back.
void TextAt(int row, int col, const char* text) {
    gx::DrawState saved = gx::drawState();
    gx::selectTarget(nullptr);
    gx::setColour(15);
    gx::text(col * 8, row * 8, text);
    gx::setDrawState(saved);
}

int ShowMessageBox(const char* l1, const char* l2, const char* l3, const char* l4, const char* l5) {
    if (g_errorHook) {
        // The hook sees only the second line, with code 0; ErrorBox calls it directly to pass the
        // real code and text.
        g_errorHook(0, l2);
        return 32;
    }
    HidePointer();
    const gx::DrawState saved = gx::drawState();
    gx::selectTarget(nullptr);
    gx::setFillStyle(1, 0, 0);
    gx::setLineStyle(0, 2);
    gx::setColour(255);
    gx::rectangle(20, 67, 299, 132, gx::kFillOutline);
    const char* lines[5] = {l1, l2, l3, l4, l5};
    for (int i = 0; i < 5; ++i) {
        const int len = static_cast<int>(std::strlen(lines[i]));
        // Centres on a 40-column screen: 24 characters start at column 8, and lines of 40 or more
        // at column 0.
        TextAt(10 + i, std::max(0, 20 - len / 2), lines[i]);
    }
    // Keys pressed before the box appeared must not close it unread.
    gx::clearEvents();
    ShowPointer();
    gx::Event e;
    for (;;) {
        gx::waitEvent(e);
        if (e.kind == gx::kEventKey || e.kind == gx::kEventLeft || e.kind == gx::kEventRight) break;
    }
    gx::setDrawState(saved);
    // Asks for the covered part to be drawn again. The bounds are one past the rectangle's last
    // row 132 and column 299.
    PostRedraw(Rect{67, 20, 133, 300});
    return e.kind == gx::kEventKey && e.ascii == 27 ? 27 : 32;
}

void FatalBox(const char* text, int code) {
    // The box needs the 320 by 200 graphics mode 13h; otherwise the text goes to standard output.
    // hasMachine is asked before the machine is used.
    if (gx::displayType() == gx::kDisplayVga256 && dos::hasMachine() && dos::machine().video.mode == 0x13) {
        ShowMessageBox("", text, "", "", "     Press any key.");
    } else {
        PrintText(text);
        PrintText("\n");
    }
    dos::exitProgram(code);
}

void SetErrorBoxHook(void (*hook)(int, const char*)) { g_errorHook = hook; }

int ErrorBox(int code, const char* text) {
    if (g_errorHook) {
        g_errorHook(code, text);
        return 32;
    }
    char first[40];
    // The literal is split because the E of Error is a hex digit and would be read as part of
    // \xF9.
    std::snprintf(first, sizeof first, "     \xF9" "Error" "\xF9 %d:", code);
    // A negative code has no standard text, so that line stays blank.
    return ShowMessageBox(first, code >= 0 ? standardText(code) : "", text, "", "     Press any key.");
}

void HookCriticalError() {
    dos::Machine& m = dos::machine();
    // Must not run twice without an unhook between, or criticalError itself would be saved as the
    // former handler.
    g_savedCritical = m.getVector(0x24);
    m.setVector(0x24, criticalError);
    g_criticalHooked = true;
    g_generalFailures = 0;
}

void UnhookCriticalError() {
    if (!g_criticalHooked) return;
    dos::machine().setVector(0x24, g_savedCritical);
    g_criticalHooked = false;
}

}  // namespace picture
