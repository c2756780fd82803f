// VESTROSET: the sound set-up program (see vestroset.h).
#include "setup/vestroset.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "platform/dos/crt.h"
#include "platform/dos/exec.h"
#include "platform/dos/keyboard.h"
#include "platform/dos/machine.h"
#include "platform/dos/video.h"
#include "platform/kits/textwin.h"

namespace setup {

namespace {

namespace tw = kits::textwin;

// Runs a text-mode menu in which the user picks a sound card and its settings, and writes them as
// one line of switches to VESTRO.CFG. A table of cards drives the dialog, the status window and
// the written line. A choice passes through three copies of the set: the one being edited, the one
// accepted when a dialog is completed, and the one last written to disc. The menu loop installs
// its own break and disc-error handlers before it draws, and puts the old ones back when it
// returns.
struct SoundCard {
    const char* keyword;
    const char* name;
    int parameters;  // port, IRQ, DMA: how many of them the card takes
};

// The index is the card number held in SoundSet, and pickTexts() tests for 3 and 4 by value, so a
// new or moved row needs changes there and in the fixed limits of cardDialog(). The names are
// padded to 17 characters so that a short one wipes out a longer one in the status window.
constexpr std::array<SoundCard, 5> kCards = {{
    {"NOSOUND", "No sound         ", 0},
    {"SPEAKER", "Internal speaker ", 0},
    {"ADLIB", "Ad Lib           ", 0},
    {"SBL", "Sound Blaster    ", 2},
    {"SBPRO", "Sound Blaster Pro", 3},
}};

// The pick lists of a card's parameter (0 port, 1 IRQ, 2 DMA).
std::vector<std::string> pickTexts(int card, int parameter) {
    if (card == 3) {
        if (parameter == 0) return {"210h", "220h <default>", "230h", "240h", "250h", "260h"};
        if (parameter == 1) return {"2", "3", "5", "7 <default>"};
    }
    if (card == 4) {
        if (parameter == 0) return {"220h <default>", "240h"};
        if (parameter == 1) return {"2", "5", "7 <default>", "10"};
        if (parameter == 2) return {"0", "1 <default>", "3"};
    }
    return {};
}

// An entry's value: its text read as hexadecimal ("10" is 10h).
int hexValue(const std::string& text) {
    unsigned value = 0;
    // %x stops at the first character that is not a hexadecimal digit, so "220h <default>" gives
    // 220h and "7 <default>" gives 7. Text without a number gives -1, the same mark as a value not
    // chosen.
    if (std::sscanf(text.c_str(), "%x", &value) != 1) return -1;
    return static_cast<int>(value);
}

// A card and its port, IRQ and DMA (-1: not chosen).
struct SoundSet {
    int card = 0;
    // Only the first SoundCard::parameters entries mean anything; the rest may hold 0 or -1.
    std::array<int, 3> values{0, 0, 0};
};

// Extended scan codes of the keys that move the bars.
bool isUpKey(uint8_t scan) { return scan == 72 || scan == 71 || scan == 73; }
// End (79) and Page Down (81) count as Down (80): the callers move one row for any of them.
bool isDownKey(uint8_t scan) { return scan == 80 || scan == 79 || scan == 81; }

constexpr uint8_t kEnter = 0x0D, kEsc = 0x1B;

const tw::Colours kMain{0x1F, 0x1B, 0x70};
const tw::Colours kDialog{0x3F, 0x3F, 0x1F};
const tw::Colours kAlert{0x4F, 0x4E, 0x70};

// edited_ is what the status window shows, chosen_ is the last set picked to the end, and saved_
// is the last one written. All three start as "No sound", and saved_ changes only after a
// successful write.
class SoundSetup {
public:
    explicit SoundSetup(std::string programPath) : programPath_(std::move(programPath)) {}
    int run();

private:
    void openScreen();
    void showStatus();
    void cardDialog();
    bool save();
    bool leaveWithoutSaving();
    void criticalError(dos::InterruptCall& call);
    void pressAnyKey();

    std::string programPath_;
    SoundSet edited_, chosen_, saved_;
    int menu_ = -1, status_ = -1;
};

void SoundSetup::openScreen() {
    dos::bios::scrollUp(0, 0x17, 0, 0, 24, 79);
    tw::openWindow(0, 0, 3, 80, kMain, tw::Frame::Double);
    // 78 is the width inside the frame and 22 the length of the title, so it starts at column 28.
    tw::writeString(0, 0, (78 - 22) / 2, "Vestrola - Sound Setup");
    std::string help = std::string("Use ") + '\x18' + '\x19' + " to move highlight bar, ENTER to select item.";
    dos::bios::writeString(24, (80 - static_cast<int>(help.size())) / 2, help, 0x1E, false);
    // The order of these three rows is the order run() tests its bar position in: 0 configures, 1
    // saves, 2 exits.
    menu_ = tw::openWindow(6, 24, 5, 32, kMain, tw::Frame::Single, "Menu");
    tw::writeString(menu_, 0, 1, "Configure sound board");
    tw::writeString(menu_, 1, 1, "Save configuration");
    tw::writeString(menu_, 2, 1, "Exit");
    // The status window's values start at screen column 30. It sits below
    // the card dialog (rows 8 to 14), so the status shown while the user
    // picks stays whole.
    status_ = tw::openWindow(15, 15, 6, 40, kMain, tw::Frame::Single, "Status");
}

void SoundSetup::showStatus() {
    static const char* const kLabels[3] = {"       Port : ", "       IRQ  : ", "       DMA  : "};
    const SoundCard& card = kCards[static_cast<size_t>(edited_.card)];
    tw::writeString(status_, 0, 0, std::string(" Sound card : ") + card.name);
    for (int i = 0; i < 3; ++i) {
        std::string line;
        // A row the card does not take stays empty and is still written as 18 blanks, which clears
        // what an earlier card left there. 18 is the 14 characters of a label plus the four of a
        // port such as "220h".
        if (i < card.parameters) {
            int v = edited_.values[static_cast<size_t>(i)];
            line = kLabels[i];
            if (v == -1) line += "?   ";
            else line += dos::crt::format(i == 0 ? "%3xh" : "%x ", static_cast<unsigned>(v));
        }
        line.resize(18, ' ');
        tw::writeString(status_, 1 + i, 0, line);
    }
}

// Keys typed before the message appeared are dropped first, or one of them would dismiss it
// unread.
void SoundSetup::pressAnyKey() {
    dos::bios::flushKeys();
    dos::bios::readKey();
}

// Works on edited_ and copies it to chosen_ only once each parameter is picked, so a cancelled
// dialog leaves the accepted set unchanged.
void SoundSetup::cardDialog() {
    int win = tw::openWindow(8, 30, 7, 21, kDialog, tw::Frame::Double, "Sound card");
    for (size_t i = 0; i < kCards.size(); ++i) tw::writeString(win, static_cast<int>(i), 1, kCards[i].name);
    int bar = chosen_.card;
    for (;;) {
        for (int i = 0; i < 5; ++i) tw::highlight(win, i, i == bar);
        uint16_t key = dos::bios::readKey();
        uint8_t ascii = static_cast<uint8_t>(key), scan = static_cast<uint8_t>(key >> 8);
        if (ascii == kEsc) {
            tw::closeWindow();
            return;
        }
        if (ascii == kEnter) break;
        // Arrow keys arrive with an ASCII byte of 0. The test keeps out keypad digits, which share
        // the scan codes: '8' also has scan code 72.
        if (ascii == 0 && isUpKey(scan)) bar = std::max(0, bar - 1);
        if (ascii == 0 && isDownKey(scan)) bar = std::min(4, bar + 1);
    }
    edited_.card = bar;
    // Another card's values may not be in this card's lists, so they become -1 and show as "?".
    // With the same card they stay, and each list opens on the previous pick.
    if (bar != chosen_.card) edited_.values = {-1, -1, -1};
    showStatus();
    const SoundCard& card = kCards[static_cast<size_t>(bar)];
    for (int i = 0; i < card.parameters; ++i) {
        std::vector<std::string> texts = pickTexts(bar, i);
        int start = -1;
        int value = edited_.values[static_cast<size_t>(i)];
        for (size_t j = 0; j < texts.size() && value != -1; ++j) {
            if (hexValue(texts[j]) == value) start = static_cast<int>(j);
        }
        // For the Sound Blaster's port, "220h <default>" is longer than "210h", so the bar starts
        // on entry 1.
        if (start < 0) {
            // The longest text is the one marked " <default>".
            start = 0;
            for (size_t j = 0; j < texts.size(); ++j) {
                if (texts[j].size() > texts[static_cast<size_t>(start)].size()) start = static_cast<int>(j);
            }
        }
        int picked = tw::pickList(10, 60, texts, start, kDialog);
        // Takes back the card as well as any parameters already picked.
        if (picked < 0) {
            edited_ = chosen_;
            showStatus();
            tw::closeWindow();
            return;
        }
        edited_.values[static_cast<size_t>(i)] = hexValue(texts[static_cast<size_t>(picked)]);
        showStatus();
    }
    // A card without parameters comes straight here, perhaps with values of -1; save() does not
    // write those.
    chosen_ = edited_;
    tw::closeWindow();
}

bool SoundSetup::save() {
    // Keeps the path up to and including the last backslash, so C:\GAME\VESTROSET.EXE gives
    // C:\GAME\VESTRO.CFG. Without a backslash the name is relative to the current directory.
    size_t slash = programPath_.rfind('\\');
    std::string name = (slash == std::string::npos ? std::string() : programPath_.substr(0, slash + 1)) + "VESTRO.CFG";
    const SoundCard& card = kCards[static_cast<size_t>(chosen_.card)];
    std::string line = std::string("-s") + card.keyword;
    if (card.parameters > 0) {
        // The values go out in hexadecimal without the 'h', as hexValue() read them. A Sound
        // Blaster Pro at 220h, IRQ 7, DMA 1 gives "-sSBPRO -p220 -i7 -d1".
        line += dos::crt::format(" -p%x", static_cast<unsigned>(chosen_.values[0]));
        if (card.parameters >= 2) line += dos::crt::format(" -i%x", static_cast<unsigned>(chosen_.values[1]));
        if (card.parameters >= 3) line += dos::crt::format(" -d%x", static_cast<unsigned>(chosen_.values[2]));
    } else {
        line += ' ';
    }
    line += '\n';

    // The write and the close are checked: a file that did not reach the
    // disc whole is a failed save (and the old file stays as it was).
    dos::crt::File* f = dos::crt::fopen(name, "wt");
    bool ok = f != nullptr;
    if (f) {
        ok = dos::crt::fputs(line.c_str(), f) == 0;
        // fclose() stands before && so that the file is closed even when the write failed.
        ok = dos::crt::fclose(f) == 0 && ok;
    }
    if (!ok) {
        std::string text = "   Can't create the file:   \n " + name + " ";
        // 28 is the length of the message above the name; a longer name, with a blank on each
        // side, widens the window.
        int width = std::max<int>(28, static_cast<int>(name.size()) + 2);
        int win = tw::openWindow((25 - 4) / 2, (80 - width - 2) / 2, 4, width + 2, kAlert, tw::Frame::Double);
        tw::writeString(win, 0, 0, "   Can't create the file:   ");
        tw::writeString(win, 1, 0, " " + name + " ");
        // The prompt borrows the help line, which is put back after the key press.
        tw::SavedArea line24 = tw::saveArea(24, 0, 24, 79);
        dos::bios::writeString(24, 0, std::string(80, ' '), 0x1E, false);
        dos::bios::writeString(24, (80 - 26) / 2, "Press any key to continue.", 0x1E, false);
        pressAnyKey();
        tw::restoreArea(line24);
        tw::closeWindow();
        return false;
    }
    saved_ = chosen_;
    const std::string l1 = "Vestrola Demo configuration file has been saved.";
    const std::string l2 = "To play the game type VESTRO and press Enter.";
    const std::string l3 = "Press any key to continue.";
    int width = static_cast<int>(l1.size()) + 6;
    int win = tw::openWindow(9, (80 - width) / 2, 6, width, kDialog, tw::Frame::Double);
    tw::writeString(win, 0, 2, l1);
    tw::writeString(win, 1, 2, l2);
    tw::writeString(win, 3, (width - 2 - static_cast<int>(l3.size())) / 2, l3);
    pressAnyKey();
    tw::closeWindow();
    return true;
}

bool SoundSetup::leaveWithoutSaving() {
    const SoundCard& card = kCards[static_cast<size_t>(chosen_.card)];
    bool changed = chosen_.card != saved_.card;
    // Compares only what the card uses. Going to Ad Lib and back to "No sound" leaves -1 against
    // the saved 0, and that is not a change.
    for (int i = 0; !changed && i < card.parameters; ++i) {
        changed = chosen_.values[static_cast<size_t>(i)] != saved_.values[static_cast<size_t>(i)];
    }
    if (!changed) return true;
    tw::textWindow("   Would you like to exit without save changes ?   \nPress 'y' or 'n'.", -1, -1, kAlert);
    dos::bios::flushKeys();
    for (;;) {
        uint8_t ascii = static_cast<uint8_t>(dos::bios::readKey());
        // Esc means yes and Enter means no; other keys are ignored.
        if (ascii == 'y' || ascii == 'Y' || ascii == kEsc) {
            tw::closeWindow();
            return true;
        }
        if (ascii == 'n' || ascii == 'N' || ascii == kEnter) {
            tw::closeWindow();
            return false;
        }
    }
}

void SoundSetup::criticalError(dos::InterruptCall& call) {
    static const char* const kTexts[16] = {
        "Write protect disk. ", "Invalid drive specified. ", "Drive not ready. ", "Invalid disk operation. ",
        "CRC error. ", "Not appropriate length. ", "Seek error. ", "Not DOS disk. ",
        "Sector not found. ", "Out of paper. ", "Write error. ", "Read error. ",
        "General error. ", "General error. ", "General error. ", "General error. ",
    };
    // The mask keeps the index within the 16 texts whatever the upper bits hold.
    std::string text = std::string(kTexts[call.errorCode & 0x0F]) + "Abort, Retry ? (A/R) ...";
    int width = static_cast<int>(text.size()) + 4;
    int win = tw::openWindow(22, (80 - width) / 2, 3, width, kAlert, tw::Frame::Single);
    tw::writeString(win, 0, 1, text);
    for (;;) {
        uint8_t ascii = static_cast<uint8_t>(dos::bios::readKey());
        if (ascii == 'r' || ascii == 'R') {
            call.answer = dos::CriticalAnswer::Retry;
            break;
        }
        if (ascii == 'a' || ascii == 'A') {
            // The operation fails and its caller reports it ("Can't create
            // the file"); it is never taken as done.
            call.answer = dos::CriticalAnswer::Fail;
            break;
        }
    }
    tw::closeWindow();
}

int SoundSetup::run() {
    dos::Machine& m = dos::machine();
    dos::InterruptHandler old1B = m.getVector(0x1B), old23 = m.getVector(0x23), old24 = m.getVector(0x24);
    auto ignoreBreak = [](dos::InterruptCall&) { tw::hideCursor(); };
    m.setVector(0x1B, ignoreBreak);
    m.setVector(0x23, ignoreBreak);
    m.setVector(0x24, [this](dos::InterruptCall& call) { criticalError(call); });
    // Its destructor runs on each return from run(), including the early one below, so the handler
    // that captures this is removed while the object still exists.
    struct Restore {
        dos::Machine& m;
        dos::InterruptHandler v1B, v23, v24;
        ~Restore() {
            tw::restoreVideo();
            m.setVector(0x1B, v1B);
            m.setVector(0x23, v23);
            m.setVector(0x24, v24);
        }
    } restore{m, old1B, old23, old24};

    if (!tw::present()) return 1;
    tw::hideCursor();
    openScreen();
    showStatus();
    dos::bios::flushKeys();

    int h = 0;
    for (;;) {
        for (int i = 0; i < 3; ++i) tw::highlight(menu_, i, i == h);
        uint16_t key = dos::bios::readKey();
        uint8_t ascii = static_cast<uint8_t>(key), scan = static_cast<uint8_t>(key >> 8);
        if (ascii == kEsc) return 0;
        if (ascii == 0 && isUpKey(scan)) h = std::max(0, h - 1);
        if (ascii == 0 && isDownKey(scan)) h = std::min(2, h + 1);
        if (ascii != kEnter) continue;
        if (h == 0) {
            cardDialog();
            // The bar moves on to "Save configuration", even after a cancelled dialog.
            h = 1;
        } else if (h == 1) {
            // After a failed save the bar stays here, so Enter tries again.
            if (save()) h = 2;
        } else {
            if (leaveWithoutSaving()) return 0;
            h = 1;
        }
        // Whatever a closed dialog put back, the status shows the edited set.
        showStatus();
    }
}

}  // namespace

int VestrosetMain(const std::vector<std::string>& args) {
    // args[0] is taken as the program's own path, from which save() finds the directory; the
    // fallback leads to C:\VESTRO.CFG.
    SoundSetup setup(args.empty() ? std::string("C:\\VESTROSET.EXE") : args[0]);
    return setup.run();
}

}  // namespace setup
