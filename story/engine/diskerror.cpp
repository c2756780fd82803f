// The handler of DOS critical errors: the Try Again box, drawn straight
// onto the screen over whatever is there. A printer port's errors while a
// story prints are retried at once, a few times, before the box asks.
#include <string>

#include "platform/dos/machine.h"
#include "story/engine/dialogs.h"
#include "story/engine/display.h"
#include "story/engine/events.h"
#include "story/engine/fileutil.h"

namespace story {

namespace {

constexpr int kDeviceRetries = 3;

const char* const kMessages[14] = {"Unable to write to a Write Protected disk.",
                                   "Unknown Unit ",
                                   "Drive not ready: insert QVR disk and close drive door.",
                                   "Unknown Command ",
                                   "CRC error in data ",
                                   "Bad drive-request ",
                                   "Seek error ",
                                   "Unknown media type ",
                                   "Sector not found ",
                                   "Printer out of paper.",
                                   "Write fault ",
                                   "Read fault ",
                                   "Unformatted Disk in Drive.",
                                   "General Error. "};

const Rect kBox{40, 71, 90, 276};
const Rect kTryAgain{70, 141, 85, 201};
const Rect kCancel{70, 206, 85, 266};

int retriesLeft = kDeviceRetries;

void text(const std::string& s, int x, int y, int colour) {
    std::string styles(s.size(), static_cast<char>(colour));
    DrawStyledText(reinterpret_cast<const uint8_t*>(s.data()), reinterpret_cast<const uint8_t*>(styles.data()),
                   static_cast<int>(s.size()), x, y, kToScreen);
}

int width(const std::string& s) { return TextWidth(reinterpret_cast<const uint8_t*>(s.data()), static_cast<int>(s.size()), 0); }

void fill(const Rect& r, uint8_t colour) { FillRect(kToScreen, r.left, r.top, r.right - r.left, r.bottom - r.top, colour); }

void button(const Rect& r, const std::string& label, int colour) {
    fill(r, 158);
    Rect in = r;
    InsetRect(in, 1, 1);
    fill(in, 15);
    text(label, r.left + (r.right - r.left - width(label)) / 2, r.top + 4, colour);
}

void drawBox(int code) {
    fill(kBox, 158);
    Rect in = kBox;
    InsetRect(in, 1, 1);
    fill(in, 15);
    const std::string message = kMessages[code > 13 ? 13 : code];
    const int room = in.right - in.left - 10;
    if (width(message) <= room) {
        text(message, in.left + 10, in.top + 10, 12);
    } else {
        // Two lines, broken at the last space that fits.
        size_t cut = message.size();
        while (cut > 0 && (message[cut - 1] != ' ' || width(message.substr(0, cut - 1)) > room)) --cut;
        if (cut == 0) cut = message.size() / 2 + 1;
        text(message.substr(0, cut - 1), in.left + 5, in.top + 5, 12);
        text(message.substr(cut), in.left + 5, in.top + 15, 12);
    }
    button(kTryAgain, "Try Again", 12);
    button(kCancel, "CANCEL", 12);
}

// Runs the box: true to try again, false when the user gives up. The box
// keeps the screen's dialog id, so a dialog that was open knows to draw
// itself again.
bool askTryAgain(int code) {
    CurrentDialogId() = 140;
    const bool cursor = Cursor().visible;
    drawBox(code);
    ShowCursor();
    RefreshScreen();
    bool again = false;
    for (;;) {
        EventRecord e;
        if (!PollEvent(0xFFFF, e)) {
            IdlePass();
            continue;
        }
        if (e.type == kKeyDown || e.type == kAutoKey) {
            if ((e.message & 0xFF) == 13) {
                again = true;
                break;
            }
        } else if (e.type == kMouseDown) {
            if (PtInRect(e.where, kTryAgain)) {
                again = true;
                break;
            }
            if (PtInRect(e.where, kCancel)) break;
            if (!PtInRect(e.where, kBox)) Beep(3);
        }
    }
    if (again)
        button(kTryAgain, "Trying...", 4);
    else
        button(kCancel, "CANCEL", 4);
    RefreshScreen();
    if (!cursor) HideCursor();
    return again;
}

}  // namespace

bool& PrintingUnderWay() {
    static bool printing = false;
    return printing;
}

void InstallCriticalHandler() {
    dos::machine().setVector(0x24, [](dos::InterruptCall& call) {
        if (call.characterDevice && PrintingUnderWay() && retriesLeft > 0) {
            --retriesLeft;
            call.answer = dos::CriticalAnswer::Retry;
            return;
        }
        retriesLeft = kDeviceRetries;
        if (askTryAgain(call.errorCode)) {
            call.answer = dos::CriticalAnswer::Retry;
        } else {
            CriticalErrorFlag() = true;
            call.answer = dos::CriticalAnswer::Ignore;
        }
    });
}

}  // namespace story
