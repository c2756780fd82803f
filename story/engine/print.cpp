/*
 * Prints a range of the open story's pages by turning to each one, drawing it on the screen and
 * letting the printer kit fetch the pixels from BufferA. PrintStory runs the job: it saves the
 * page's text, asks for a printer and a range, calls startPrinter, then printPage for each page,
 * and at the end puts the old page back and closes the kit. PrintingUnderWay() is the shared stop
 * flag: PrintPoll, kitFailed and printRect clear it, and the page loop ends when it is down. The
 * setup dialog and the job meet through the choice file, which one writes and the other reads
 * back. A print asked for at the start menu waits in pendingPrint until PendingPrint takes it up.
 */
#include "story/engine/print.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/dos/critical.h"
#include "platform/dos/files.h"
#include "platform/kits/printer/pdt.h"
#include "platform/kits/printer/printer.h"
#include "story/engine/app.h"
#include "story/engine/dialogitems.h"
#include "story/engine/dialogs.h"
#include "story/engine/display.h"
#include "story/engine/editorlink.h"
#include "story/engine/events.h"
#include "story/engine/fileutil.h"
#include "story/engine/music.h"
#include "story/engine/objects.h"
#include "story/engine/pageview.h"
#include "story/engine/prefs.h"
#include "story/engine/startscreen.h"
#include "story/engine/storycmds.h"
#include "story/engine/textedit.h"
#include "story/engine/vmem.h"

namespace story {

namespace pk = kits::printer;

namespace {

// Indexed by the port number less one, as ports count from 1.
const char* const kPorts[3] = {"LPT1", "LPT2", "LPT3"};
// The printer whose red and blue change places.
constexpr const char kExchangedPrinter[] = "HP DeskJet 500c";

// Printed width and height of one picture, in hundredths of an inch.
struct PrintSize {
    // The source sizes are screen pixels: 256 by 172 is the whole page area (columns 64-319, rows
    // 14-185, both ends counted), and 128 by 86 is a quarter of it.
    int width, height, sourceWidth, sourceHeight;
};

// Filled once by startPrinter and read by printRect and printPage for the rest of the job.
struct Job {
    int across = 0, down = 0;  // dots per inch
    int width = 0, height = 0;  // the picture in dots
    // Stays 0 when the table or the printer's record cannot give one; the job then runs as for a
    // printer with no special case.
    char type = 0;              // the printer's type letter
    // 0 one page a sheet, 1 two pages a sheet, 2 a page over four sheets.
    int size = 0;
    std::string port;
};

// The table lies beside the program, but the choice in the configuration directory, where the
// setup dialog must be able to write.
std::string tablePath() { return ProgramDirectory() + "QVR.PDT"; }
std::string choicePath() { return ConfigDirectory() + "QVR.PRN"; }

// A missing or short file is no error here: ParsePrinterChoice gets the bytes there are, perhaps
// none.
PrinterChoice readChoice() {
    std::vector<uint8_t> bytes;
    if (dos::crt::File* f = OpenFile(choicePath(), "rb")) {
        uint8_t b[4];
        bytes.assign(b, b + dos::crt::fread(b, 1, 4, f));
        dos::crt::fclose(f);
    }
    return ParsePrinterChoice(bytes.data(), bytes.size());
}

// The type letter of a printer of the table (0 the installed one).
char typeLetter(int printer) {
    std::vector<uint8_t> bytes;
    if (dos::crt::File* f = OpenFile(tablePath(), "rb")) {
        uint8_t b[4096];
        size_t n;
        while ((n = dos::crt::fread(b, 1, sizeof b, f)) > 0) bytes.insert(bytes.end(), b, b + n);
        dos::crt::fclose(f);
    }
    // The whole table is read first because ReadPdt works on bytes in memory; a table it cannot
    // parse gives the letter 0.
    const std::optional<pk::Pdt> t = pk::ReadPdt(bytes);
    if (!t) return 0;
    const int n = printer > 0 ? printer : t->installed;
    // Printers count from 1, so printer n is records[n - 1]; a number outside the table gives 0.
    if (n < 1 || n > static_cast<int>(t->records.size())) return 0;
    const std::vector<uint8_t>& r = t->records[static_cast<size_t>(n - 1)];
    // The letter is byte 64 of the record, so a record needs at least 65 bytes.
    return r.size() > 64 ? static_cast<char>(r[64]) : 0;
}

void alertAndRedraw(const char* text) {
    ShowAlert(text);
    RedrawScreen();
}

void progressBox(int page) {
    // The box is 64 pixels wide from column 0 and so ends at column 63, just left of column 64
    // where the printed area begins. A wider box would reach into the page.
    FillRect(kToScreen, 0, 60, 64, 48, 158);
    FillRect(kToScreen, 2, 62, 60, 44, 15);
    char line[32];
    std::snprintf(line, sizeof line, "page %d...", page);
    for (const auto& [text, y] : {std::pair<std::string, int>{"Printing", 67}, {line, 80}, {"(ESC=Stop)", 93}})
        DrawStyledText(reinterpret_cast<const uint8_t*>(text.data()), nullptr, static_cast<int>(text.size()), 5, y, kToScreen);
}

// PrintPoll receives just the kit's two counts, so the page number is kept here for redrawing the
// box after its alert.
int progressPage = 0;

// Tells a kit error once: the error is cleared before the alert, so the next check finds none, and
// the stop flag goes down so that the loops above end. True means the job must stop.
bool kitFailed() {
    if (pk::lastError() == 0) return false;
    pk::clearError();
    alertAndRedraw(kPrinterError);
    PrintingUnderWay() = false;
    return true;
}

bool startPrinter(Job& job) {
    // The kit pulls pixels through this callback while printArea runs, so the page must already be
    // in BufferA. Rows are 320 bytes: the page's corner (64, 14) is byte 14 * 320 + 64 = 4544.
    pk::setRasterSource([](int x, int y) { return static_cast<int>(BufferA().pixels[static_cast<size_t>(y) * 320 + static_cast<size_t>(x)]); });
    pk::setProgress(PrintPoll);
    // The kit's work buffers come from the program's heap.
    pk::setMemory({[](size_t n) -> void* { return n > 0 && n <= 0xFFFF ? VmNewFixed(static_cast<uint16_t>(n)) : nullptr; },
                   [](void* p) { VmDisposeFixed(static_cast<uint8_t*>(p)); }});
    std::array<uint8_t, 768> palette = TargetPalette();
    pk::setPalette(palette.data(), 256, 63);
    if (!dos::fileExists(tablePath())) {
        alertAndRedraw(kNoPrinterTable);
        return false;
    }
    pk::setTablePath(tablePath());
    const bool chosen = dos::fileExists(choicePath());
    // With no choice file the default PrinterChoice is used.
    const PrinterChoice choice = chosen ? readChoice() : PrinterChoice{};
    // The printer must be loaded before its resolution and name are asked for below. The error is
    // cleared on failure because this alert already tells it.
    if (pk::loadPrinter(choice.printer) != 0) {
        pk::clearError();
        alertAndRedraw(kNoPrinterTable);
        return false;
    }
    job.type = typeLetter(choice.printer);
    pk::setOutputKind(3);
    pk::enable();
    // The clamp keeps the index inside kPorts: a port of 0 becomes LPT1, one of 7 becomes LPT3.
    job.port = kPorts[std::clamp(choice.port, 1, 3) - 1];
    pk::beginJob(job.port);
    pk::resolution(job.across, job.down);
    job.size = std::clamp<int>(Prefs().printSize, 0, 2);
    static const PrintSize kSizes[3] = {{575, 525, 256, 172}, {500, 400, 256, 172}, {750, 600, 128, 86}};
    PrintSize s = kSizes[job.size];
    // Type E gets quarters 6 inches wide instead of 7.5; the height stays.
    if (job.size == 2 && job.type == 'E') s.width = 600;
    // Dots per inch times hundredths of an inch, over 100: at 300 dots, size 0 is 300 * 575 / 100
    // = 1725 dots wide.
    job.width = job.across * s.width / 100;
    job.height = job.down * s.height / 100;
    // The scale is in hundredths of a dot per pixel: 300 * 575 / 256 = 673, or 6.73 dots.
    // Multiplying before dividing keeps those two decimals in whole numbers.
    pk::setScale(job.across * s.width / s.sourceWidth, job.down * s.height / s.sourceHeight);
    char name[32] = {};
    pk::loadedName(name);
    // Compares the 15 characters of the name, so a longer name that begins the same way matches
    // too.
    if (std::strncmp(name, kExchangedPrinter, 15) == 0) {
        pk::setColourMode(64);
        uint8_t* e = pk::colourEntries();
        // Each colour entry is four bytes; the first and third change places.
        for (int i = 0; i < 256; ++i) std::swap(e[i * 4], e[i * 4 + 2]);
    }
    // The kit calls above are not checked one by one; an error left by them is caught here.
    return !kitFailed();
}

// One picture: the screen's rectangle at (x, y) of the sheet.
bool printRect(const Job& job, int x, int y, bool secondOfPair, int left, int top, int right, int bottom) {
    if (!PrintingUnderWay()) return false;
    // Types D and E are placed sideways by position but moved down the sheet by line feeds.
    if (job.type == 'D' || job.type == 'E') {
        pk::setPosition(x, 0);
        // Whole inches times six lines: y 700 at 300 dots is 2 inches, so 12 line feeds, and a y
        // under an inch gives none. The second picture of a pair takes a fixed 6. The max keeps a
        // resolution of 0 from dividing by zero.
        pk::lineFeeds(secondOfPair ? 6 : y / std::max(job.down, 1) * 6);
    } else {
        pk::setPosition(x, y);
    }
    // The port is a DOS device: its errors go through the critical-error handler.
    if (dos::checkDevice(job.port) != dos::kOk) {
        // The alert here reports the failure, so the handler's flag is taken down with it.
        CriticalErrorFlag() = false;
        alertAndRedraw(kPrinterError);
        PrintingUnderWay() = false;
        return false;
    }
    pk::printArea(left, top, right, bottom);
    // PrintPoll runs during printArea and may have cleared the flag on Esc, so an area without a
    // kit error can still mean stop.
    return !kitFailed() && PrintingUnderWay();
}

// The index counts from the first page printed, not from the story's first page, so pairs follow
// the range: pages 3-5 give 3 and 4 on one sheet and 5 alone. False means stopped or failed, and
// PrintStory then ejects the sheet.
bool printPage(const Job& job, int index, bool last) {
    int w = 0, h = 0;
    pk::printableSize(w, h);
    switch (job.size) {
        case 0:
            if (!printRect(job, (w - job.width) / 2, (h - job.height) / 2, false, 64, 14, 319, 185)) return false;
            pk::ejectPage();
            break;
        case 1: {
            const bool second = index % 2 == 1;
            // Leaves three equal gaps: with h 3000 and pictures 1200 high the gap is 200, so the
            // pictures start at 200 and 1600 and end 200 short of the bottom.
            const int y = second ? job.height + 2 * (h - 2 * job.height) / 3 : (h - 2 * job.height) / 3;
            if (!printRect(job, (w - job.width) / 2, y, second, 64, 14, 319, 185)) return false;
            // The sheet stays in the printer after the first of a pair, unless no page follows to
            // share it.
            if (second || last) pk::ejectPage();
            break;
        }
        default: {
            // Each quarter is pushed into the corner of its sheet that meets the other three: the
            // page's top left quarter goes to the bottom right, and so on, so the four sheets join
            // into one picture.
            const struct {
                int x, y, left, top, right, bottom;
            } quarters[4] = {{w - job.width, h - job.height, 64, 14, 192, 100},
                             {0, h - job.height, 192, 14, 319, 100},
                             {w - job.width, 0, 64, 100, 192, 185},
                             {0, 0, 192, 100, 319, 185}};
            for (const auto& q : quarters) {
                if (!printRect(job, q.x, q.y, false, q.left, q.top, q.right, q.bottom)) return false;
                pk::ejectPage();
            }
            break;
        }
    }
    return !kitFailed();
}

bool pendingPrint = false;

}  // namespace

bool& PrintingAsked() {
    static bool asked = false;
    return asked;
}

// Answers 0 to go on and -1 to stop. It also takes keys during printing, when the main loop does
// not run.
int PrintPoll(long done, long total) {
    EventRecord e;
    if (PollEvent(0xFFFF, e) && (e.type == kKeyDown || e.type == kAutoKey)) {
        if ((e.message & 0xFF) == 27) {
            char text[120];
            std::snprintf(text, sizeof text, "Printing (this page) is %ld%% complete. Press OK to stop printing.",
                          total > 0 ? done * 100 / total : 0L);
            const int answer = ShowAlert(text, true);
            RedrawScreen();
            HideCursor();
            // 2 is OK, which stops the job; other answers go on, and the progress box is drawn
            // again because RedrawScreen has painted over it.
            if (answer == 2) {
                // The return value stops the kit; the flag stops printRect and the page loop.
                PrintingUnderWay() = false;
                return -1;
            }
            progressBox(progressPage);
            RefreshScreen();
        } else if ((e.message & 0xFF00) == 0x3200 && (e.modifiers & kAltKey) && !app().quiet) {
            app().musicOff = true;
            StopMusic();
        }
    }
    if (pk::lastError() != 0) {
        kitFailed();
        return -1;
    }
    return 0;
}

void PrintStory() {
    StoryState& s = Story();
    if (!s.storyOpen) return;
    DeactivateText();
    // The page's text is saved first because the loop below turns to other pages. If that fails,
    // answer 1 gives up printing and another answer goes on without the text.
    if (!SavePage(s.shownPage)) {
        if (ShowAlert("Unable to save this page's text before printing. Your hard disk may be full. Text will be lost.", true) == 1) {
            RedrawScreen();
            return;
        }
        HideCursor();
    }
    // The first print leads through the printer setup; if that is cancelled or cannot save,
    // nothing is printed.
    if (!dos::fileExists(choicePath()) && !PrinterSetupDialog()) return;
    int first = 0, last = 0;
    if (!PrintRangeDialog(first, last)) {
        RedrawScreen();
        return;
    }
    // Raised before startPrinter, since a kit error there takes it down again.
    PrintingUnderWay() = true;
    RedrawScreen();
    HideCursor();
    const int current = s.currentPage;
    Job job;
    if (startPrinter(job)) {
        for (int n = first; n <= last; ++n) {
            s.currentPage = static_cast<int16_t>(n);
            TurnPage();
            // If TurnPage did not reach page n, the page on screen is another one and must not be
            // printed in its place.
            if (s.shownPage != n || !PrintingUnderWay()) break;
            // Selection marks on the screen would otherwise be printed with the page.
            DeselectAllObjects();
            RedrawScreen();
            HideCursor();
            progressPage = n;
            progressBox(n);
            RefreshScreen();
            if (!printPage(job, n - first, n == last)) {
                // Pushes out the sheet left half printed by a stop or an error.
                pk::ejectPage();
                break;
            }
        }
    }
    // From here on the steps run even when startPrinter failed, so the page and the kit are put
    // back either way.
    s.currentPage = static_cast<int16_t>(current);
    TurnPage();
    RedrawScreen();
    PrintingUnderWay() = false;
    pk::endJob();
    pk::disable();
    // Gives the kit's work buffers back to the program's heap; the error is cleared last so that
    // one from closing down does not show up in the next job.
    pk::freeWork();
    pk::clearError();
    ShowCursor();
}

bool PrinterSetupDialog() {
    if (!dos::fileExists(tablePath())) {
        alertAndRedraw(kNoPrinterTable);
        return false;
    }
    pk::setTablePath(tablePath());
    DialogPtr d = NewDialog(kPrinterSetupDialog);
    PrinterChoice choice = readChoice();
    std::vector<std::string> names;
    const int count = pk::printerCount();
    for (int n = 1; n <= count; ++n) {
        char name[32] = {};
        // Stops at the first name that cannot be read, so names[n - 1] stays the name of printer
        // n.
        if (pk::printerName(n, name) != 0) break;
        names.emplace_back(name);
    }
    pk::clearError();
    // A choice outside the list becomes the first printer, or 0 when there are no names.
    if (choice.printer < 1 || choice.printer > static_cast<int>(names.size())) choice.printer = names.empty() ? 0 : 1;
    const Rect list = GetItemRect(*d, 8);
    // Rows are 10 pixels high and a part row is not used: a list 65 high shows 6.
    const int rows = std::max(1, (list.bottom - list.top) / 10);
    int top = 0;
    bool saved = false;
    // The choice written to QVR.PRN (OK, or the chosen printer clicked
    // again); a failed write is told.
    const auto saveChoice = [&] {
        const auto bytes = PrinterChoiceBytes(choice, static_cast<int>(names.size()));
        dos::crt::File* f = OpenFile(choicePath(), "wb");
        bool ok = f && SafeWrite(bytes.data(), 1, bytes.size(), f, DriveOf(choicePath()));
        // After a bad write the file is discarded rather than closed. A failed close counts as a
        // failed write, because buffered bytes may reach the disk only then.
        if (f && (ok ? dos::crt::fclose(f) != 0 : dos::crt::fdiscard(f) != 0)) ok = false;
        if (!ok) {
            const std::string dir = ConfigDirectory();
            char text[200];
            std::snprintf(text, sizeof text, "Unable to select a printer. Make sure you have write access and space available at %s%s.",
                          dir.substr(0, 2).c_str(), dir.substr(2).c_str());
            ShowAlert(text);
        }
        return ok;
    };
    // Each pass redraws the ports, the list and the chosen name from choice and top, then waits
    // for one hit, so the cases below need only change those values.
    for (bool done = false; !done;) {
        for (int p = 3; p <= 5; ++p) SetRadio(p, *d, p - 2 == choice.port);
        Rect g;
        LocalToGlobalR(g, list);
        FillRectR(kToBufferB, g, 7);
        MarkDirtyR(g);
        for (int row = 0; row < rows && top + row < static_cast<int>(names.size()); ++row) {
            const int n = top + row + 1;
            const Rect line{static_cast<int16_t>(list.top + row * 10), list.left, static_cast<int16_t>(list.top + row * 10 + 10), list.right};
            if (n == choice.printer) {
                LocalToGlobalR(g, line);
                FillRectR(kToBufferB, g, 158);
            }
            DrawTextIn(names[static_cast<size_t>(n - 1)], line, n == choice.printer ? 10 : 12, 0);
        }
        // One up, a page up, a page down, one down, as in the choosers.
        const bool scrolls = static_cast<int>(names.size()) > rows;
        for (int n = 9; n <= 12; ++n)
            if (DialogItem* item = GetDialogItem(*d, n)) DrawArrowButton(*item, *d, n <= 10, n == 10 || n == 11 ? 2 : 1, scrolls);
        const Rect nameRect{28, 10, 40, 210};
        LocalToGlobalR(g, nameRect);
        FillRectR(kToBufferB, g, 15);
        if (choice.printer > 0) DrawTextIn(names[static_cast<size_t>(choice.printer - 1)], nameRect, 8, 0);
        RefreshScreen();
        const int hit = RunModalDialog(*d);
        switch (hit) {
            case 1:
                done = true;
                break;
            case 2:
                saved = saveChoice();
                done = true;
                break;
            case 3: case 4: case 5:
                choice.port = hit - 2;
                break;
            case 8: {
                Point p;
                GetMouse(p);
                GlobalToLocal(p);
                // With the list at 40 and 5 names scrolled off, a click at 63 is row 2, so printer
                // 5 + 2 + 1 = 8. A click below the last name is ignored.
                const int n = top + (p.v - list.top) / 10 + 1;
                if (n >= 1 && n <= static_cast<int>(names.size())) {
                    // A click on the printer already chosen counts as OK.
                    if (n == choice.printer) {
                        saved = saveChoice();
                        done = true;
                    }
                    choice.printer = n;
                }
                break;
            }
            case 9: case 10: case 11: case 12: {
                // The furthest scroll still fills the list: 25 names in 6 rows stop at 19, and a
                // list that fits stays at 0.
                const int most = std::max(0, static_cast<int>(names.size()) - rows);
                const int step = hit == 9 ? -1 : hit == 10 ? -rows : hit == 11 ? rows : 1;
                top = std::clamp(top + step, 0, most);
                break;
            }
            default:
                break;
        }
    }
    DisposeDialog(d);
    RedrawScreen();
    return saved;
}

// Both numbers are written even on Cancel, so the caller must look at the answer before using
// them.
bool PrintRangeDialog(int& first, int& last) {
    if (!dos::fileExists(tablePath())) {
        alertAndRedraw(kNoPrinterTable);
        return false;
    }
    pk::setTablePath(tablePath());
    DialogPtr d = NewDialog(kPrintRangeDialog);
    char name[32] = {};
    // Loaded just to show its name; on failure the name stays empty and the dialog goes on.
    if (pk::loadPrinter(readChoice().printer) == 0) pk::loadedName(name);
    pk::clearError();
    DrawTextIn(name, Rect{22, 80, 46, 220}, 8, 0);
    // Pages count from 0, so the last one is the count less one.
    const int lastPage = PageCount() - 1;
    first = 0;
    last = lastPage;
    SetRadio(6, *d, true);
    int answer = 0;
    while (answer == 0) {
        for (const auto& [item, value] : {std::pair{9, first}, std::pair{13, last}}) {
            Rect g;
            LocalToGlobalR(g, GetItemRect(*d, item));
            FillRectR(kToBufferB, g, 7);
            MarkDirtyR(g);
            DrawTextIn(std::to_string(value), GetItemRect(*d, item), 12, 1);
        }
        for (const auto& [item, up] : {std::pair{8, false}, std::pair{10, true}, std::pair{12, false}, std::pair{14, true}})
            if (DialogItem* button = GetDialogItem(*d, item)) DrawArrowButton(*button, *d, up, 1, true);
        RefreshScreen();
        const int hit = RunModalDialog(*d);
        bool moved = false, stopped = false;
        switch (hit) {
            case 1: answer = 1; break;
            case 2: answer = 2; break;
            case 6:
                first = 0;
                last = lastPage;
                SetRadio(6, *d, true);
                SetRadio(7, *d, false);
                break;
            case 7:
                SetRadio(7, *d, true);
                SetRadio(6, *d, false);
                break;
            // The four arrows keep 0 <= first <= last <= lastPage. A step that would break this is
            // not taken and beeps: with 3 to 3, first cannot rise and last cannot fall.
            case 8: moved = true; stopped = first <= 0; if (!stopped) --first; break;
            case 10: moved = true; stopped = first >= last || first >= lastPage; if (!stopped) ++first; break;
            case 12: moved = true; stopped = last <= 0 || last <= first; if (!stopped) --last; break;
            case 14: moved = true; stopped = last >= lastPage; if (!stopped) ++last; break;
            default: break;
        }
        if (stopped) Beep(3);
        // Touching an arrow selects the range button, even when the step was refused.
        if (moved) {
            SetRadio(7, *d, true);
            SetRadio(6, *d, false);
        }
    }
    DisposeDialog(d);
    return answer == 2;
}

bool PrintFromStartMenu() {
    PrintingAsked() = true;
    const bool opened = ReadStory();
    PrintingAsked() = false;
    // Also takes down an earlier request when no story was opened.
    pendingPrint = opened;
    return opened;
}

void PendingPrint() {
    if (!pendingPrint) return;
    // Cleared before printing, so the request runs once even if PrintStory returns early.
    pendingPrint = false;
    // Shows the opened story's page first, as PrintStory begins by saving the page shown.
    TurnPage();
    PrintStory();
    CloseStory(false);
    FadePalette();
    StartMenu();
}

}  // namespace story
