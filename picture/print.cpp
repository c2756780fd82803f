// Printing a picture (see print.h).
#include "picture/print.h"

#include <algorithm>
#include <cstring>

#include "picture/config.h"
#include "picture/frame.h"
#include "picture/resources.h"
#include "picture/screens.h"
#include "platform/kits/printer/printer.h"

namespace picture {

namespace {

namespace pk = kits::printer;

constexpr uint16_t kPrintSet = 1020;
constexpr int kBarLeft = 148, kBarRight = 295, kBarTop = 188, kBarBottom = 194, kBarColour = 234;
constexpr Rect kStopArea{60, 86, 115, 233};
constexpr Rect kStopButton{89, 165, 103, 196};
constexpr Rect kContinueButton{89, 120, 103, 151};
const char* const kPorts[] = {"LPT1", "LPT2", "COM1", "COM2"};
// The one printer whose colours the kit takes with red and blue exchanged.
constexpr const char* kExchangedPrinter = "HP DeskJet 500c";

// One past the last column already filled. progress draws on from here, so each call adds just the
// new columns.
int g_barEnd = kBarLeft;

void showFrame(int n, int h, int v) {
    int count = 0;
    // LoadFrameSet loads the set again if it was purged, as PrintDisplayRect does before the job
    // starts.
    FrameRecord* f = LoadFrameSet(kPrintSet, &count);
    if (n < count) ShowFrame(f[n], v, h);
}

// The screen's own redraw of a rectangle.
void redraw(const Rect& r) {
    // The callback finds its rectangle through RedrawRect. It must go back to all zeros
    // afterwards, because RedrawScene takes that to mean the whole scene.
    RedrawRect() = r;
    if (Callbacks().f) Callbacks().f();
    RedrawRect() = Rect{};
}

// The stop panel's answer: true to stop.
bool askToStop() {
    const int16_t v = LastPointerV(), h = LastPointerH();
    showFrame(0, kStopArea.left, kStopArea.top);
    ShowPointer();
    for (;;) {
        InputEvent e;
        GetEvent(true, e);
        // cv stays -1 unless the event names a point, so keys and clicks share the button tests
        // below.
        int cv = -1, ch = -1;
        if (e.type == 3) {
            const int code = e.code;
            // Code bit 0x100 selects one-pixel steps instead of seven and is masked off before the
            // key is matched: 0x4148 moves like 0x4048, but by 1.
            const int step = (code & 0x100) ? 1 : 7;
            switch (code & ~0x100) {
            case 13:
            case ' ': cv = LastPointerV(), ch = LastPointerH(); break;
            case 'Y':
            case 'y': return true;
            case 'N':
            // No is turned into a click on the Continue button's corner, which counts as inside,
            // so it takes the same restoring path.
            case 'n': cv = kContinueButton.top, ch = kContinueButton.left; break;
            case 'A':
            case 'I':
            case 0x4048: MovePointerBy(0, -step); break;
            case 'J':
            case 0x404B: MovePointerBy(-step, 0); break;
            case 'K':
            case 0x404D: MovePointerBy(step, 0); break;
            case 'M':
            case 'Z':
            case 0x4050: MovePointerBy(0, step); break;
            default: break;
            }
        } else if (e.type == 1 || e.type == 14) {
            cv = e.v, ch = e.h;
        }
        if (cv < 0) continue;
        if (PtInRect(cv, ch, kStopButton)) return true;
        if (PtInRect(cv, ch, kContinueButton)) {
            // The raster source reads the display itself, so the pointer and the panel have to be
            // gone before the job goes on.
            HidePointer();
            redraw(kStopArea);
            LastPointerV() = v;
            LastPointerH() = h;
            gx::setMousePosition(h, v);
            return false;
        }
    }
}

int progress(long done, long total) {
    // Integer share of the 148 columns: done 1 of total 4 gives 148 + 37 = 185, so columns 148 to
    // 184 are filled. A total of 0 or less adds nothing.
    const int end = total > 0 ? kBarLeft + static_cast<int>(static_cast<int32_t>(done) * 148 / static_cast<int32_t>(total))
                              : kBarLeft;
    for (int x = g_barEnd; x < end && x <= kBarRight; ++x) gx::line(x, kBarTop, x, kBarBottom);
    if (end > g_barEnd) g_barEnd = std::min(end, kBarRight + 1);
    InputEvent e;
    if (!GetEvent(false, e) || (e.type != 1 && e.type != 3 && e.type != 14)) return 0;
    return askToStop() ? -1 : 0;
}

}  // namespace

// Draws the panel, sets up the kit, then runs the job. While it runs the kit calls progress, whose
// -1 carries a stop answer back; the closing calls and the restoring of the display come after
// printArea either way.
void PrintDisplayRect(const Rect& r) {
    // 1. The progress panel, the arrow, the bar's colour and the palette.
    const int savedStyle = gx::mouseStyle(), savedColour = gx::mouseColour();
    HidePointer();
    showFrame(1, 5, 182);
    showFrame(2, 153, 182);
    purgbtmp(kPrintSet);
    gx::setMouseStyle(0, 255);
    const gx::DrawState savedDraw = gx::drawState();
    gx::setColour(kBarColour);
    gx::setLineStyle(0, 1);
    g_barEnd = kBarLeft;
    uint8_t* palette = static_cast<uint8_t*>(mymalloc(768));
    if (palette) gx::getPalette(palette);

    // 2-3. The kit, the installed printer at the chosen resolution.
    pk::enable();
    pk::setMemory({mymalloc, myfree});
    pk::setProgress(progress);
    pk::setHalftone(3, 1);
    pk::loadPrinter(0);
    pk::setResolution(settings().resolution);
    pk::setMethod(1);
    int across = 0, down = 0;
    // W0 is the dots per inch down, W1 across.
    pk::resolution(across, down);
    // Both divisions cut off the fraction: 300 gives 1153 for the height and 937 for the width.
    const int32_t yPercent = static_cast<int32_t>(down) * 100 / 26, xPercent = static_cast<int32_t>(across) * 100 / 32;
    if (palette) pk::setPalette(palette, 256, 63);
    // 6. The colour mode by the printer's colour letter.
    char name[32] = {};
    pk::loadedName(name);
    const char letter = pk::loadedColourLetter();
    if (letter == 'K') {
        pk::setColourMode(80);
    } else if (letter == 'Y') {
        pk::setColourMode(64);
        // Fifteen characters are the whole constant, so a longer name that begins with it matches
        // as well.
        if (std::strncmp(name, kExchangedPrinter, 15) == 0) {
            uint8_t* e = pk::colourEntries();
            for (int i = 0; i < 256; ++i) std::swap(e[i * 4], e[i * 4 + 2]);
        }
    } else if (letter != 'R') {
        pk::setColourMode(32);
    }
    // 7-8. The job.
    pk::setOutputKind(3);
    pk::setRasterSource([](int x, int y) { return static_cast<int>(gx::displayPixel(x, y)); });
    pk::setScale(xPercent, yPercent);
    // A port setting outside 0 to 3 falls back to LPT1.
    const int port = settings().port >= 0 && settings().port < 4 ? settings().port : 0;
    pk::beginJob(kPorts[port]);
    pk::setPosition(down / 2, across / 4);
    pk::printArea(r.left, r.top, r.right, r.bottom);
    pk::ejectPage();
    pk::flush();
    pk::endJob();
    pk::disable();
    pk::freeWork();

    // 9. Back as it was.
    myfree(palette);
    gx::setDrawState(savedDraw);
    gx::setMouseStyle(savedStyle, savedColour);
    // After a stop the panel is still on the display, since askToStop redraws its area just for
    // Continue.
    redraw(kSceneRect);
    ShowPointer();
}

}  // namespace picture
