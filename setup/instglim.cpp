// INSTGLIM: the installer (see instglim.h). The copy, the rename and the
// change of drive are the file system's own services, never a command line;
// the target is checked name by name before anything is made.
#include "setup/instglim.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/dos/conio.h"
#include "platform/dos/exec.h"
#include "platform/dos/files.h"
#include "setup/target.h"

namespace setup {

namespace {

namespace con = dos::conio;

constexpr int kCtrlC = 3, kEsc = 27, kEnter = 13, kBackspace = 8;
// The longest line Input keeps; more is an overlong line, refused whole.
constexpr size_t kInputMax = 78;

[[noreturn]] void Quit() { dos::exitProgram(1); }

// One key; Ctrl-C or Esc ends the installer.
int Key() {
    int c = con::getch();
    if (c == 0) {
        con::getch();  // the scan code of an extended key goes with it
        return 0;
    }
    if (c == kCtrlC || c == kEsc) Quit();
    return c;
}

int Ask() {
    int c = Key();
    if (c == 'Y' || c == 'y') {
        con::cputs("yes");
        return 1;
    }
    con::cputs("no");
    return 0;
}

// Reads a line, Backspace edits; upper-cased in place. Gives false when
// more was typed than a line holds.
bool Input(std::string& buffer) {
    buffer.clear();
    bool overlong = false;
    for (;;) {
        int c = con::getch();
        if (c == 0) {
            con::getch();
            continue;
        }
        if (c == kCtrlC) Quit();
        if (c == kEnter) break;
        if (c == kBackspace) {
            if (!buffer.empty()) {
                buffer.pop_back();
                con::cputs("\b \b");
            }
            continue;
        }
        if (c < 0x20 || c > 0x7E) continue;
        if (buffer.size() >= kInputMax) {
            overlong = true;
            continue;
        }
        buffer += static_cast<char>(c);
        con::putch(c);
    }
    for (char& ch : buffer) {
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    }
    return !overlong;
}

void Box(int x1, int y1, int x2, int y2) {
    con::gotoxy(x1, y1);
    con::putch(201);
    for (int i = 0; i < x2 - x1; ++i) con::putch(205);
    con::gotoxy(x2 + 1, y1);
    con::putch(187);
    for (int y = y1 + 1; y < y2; ++y) {
        con::gotoxy(x1, y);
        con::putch(186);
        con::gotoxy(x2 + 1, y);
        con::putch(186);
    }
    con::gotoxy(x1, y2);
    con::putch(200);
    for (int i = 0; i < x2 - x1; ++i) con::putch(205);
    con::gotoxy(x2 + 1, y2);
    con::putch(188);
}

void PressAnyKeyBox() {
    Box(20, 10, 55, 12);
    con::gotoxy(21, 11);
    con::cputs("     Press any key to continue.");
}

void Message(int n) {
    switch (n) {
    case 0:
        Box(1, 1, 75, 9);
        con::gotoxy(28, 3);
        con::cputs("Glimmerpod Installation");
        con::gotoxy(20, 5);
        con::cputs("Installs the picture program on your disk");
        con::gotoxy(24, 7);
        con::cputs("Demo edition of the classics set");
        con::gotoxy(1, 9);
        break;
    case 1:
        PressAnyKeyBox();
        Key();
        break;
    case 3:
        con::gotoxy(1, 2);
        con::cputs("The specified directory could not be created.  Please enter a valid\n");
        con::cputs("drive and directory where Glimmerpod should be installed.   \n");
        break;
    case 4:
        con::gotoxy(1, 2);
        con::cputs("The target drive specified for installing Glimmerpod does ");
        con::cputs("not exist.  \nPlease enter a valid drive and directory for the ");
        con::cputs("installation.    \n");
        break;
    default:
        break;
    }
}

struct Installer {
    std::string drive = "C";
    std::string subdirectory = "GLIMMRPD";
    std::string target;
    bool success = false;

    void GetPath();
    void Setup();
    void CopyFiles();
    void Report();
};

void Installer::GetPath() {
    for (bool refused = false;; refused = true) {
        if (refused) {
            con::clrscr();
            con::cputs("That is not a drive letter and a directory path of names of up to\n");
            con::cputs("eight characters (and an extension of up to three).  Please try again.\n\n");
        }
        drive = "C";
        con::cprintf("The default drive for installing Glimmerpod ");
        con::cprintf("is drive %s.\n", drive.c_str());
        con::cputs("Is this OK? (y/n) ");
        bool lineOk = true;
        if (!Ask()) {
            con::cputs("\n\nEnter the letter of the drive where Glimmerpod should ");
            con::cputs("be installed.\n");
            con::cputs("Drive: ");
            lineOk = Input(drive);
            if (drive.size() >= 2 && drive[1] == ':') drive.erase(1);
        }
        if (!lineOk || !ParseDrive(drive)) continue;

        subdirectory = "GLIMMRPD";
        con::cputs("\n\nThe default subdirectory for installing Glimmerpod ");
        con::cprintf("is %s:\\%s.\n", drive.c_str(), subdirectory.c_str());
        con::cputs("Is this OK? (y/n) ");
        if (!Ask()) {
            con::cputs("\nEnter the path of the subdirectory where Glimmerpod ");
            con::cputs("should reside. \n");
            con::cprintf("%s:\\", drive.c_str());
            lineOk = Input(subdirectory);
        }
        // The builder drops one leading backslash and checks every name.
        auto built = BuildTarget(drive, subdirectory);
        if (!lineOk || !built) continue;
        target = *built;
        subdirectory = target.substr(3);
        con::cprintf("\n\n%s\n", target.c_str());
        return;
    }
}

// Makes the target and the directories above it that are missing.
dos::Error MakeTarget(const std::string& target) {
    dos::Error last = dos::kOk;
    for (size_t at = 3; at <= target.size(); ++at) {
        if (at != target.size() && target[at] != '\\') continue;
        last = dos::makeDir(target.substr(0, at));
        if (last == dos::kInvalidDrive || last == dos::kPathNotFound) return last;
    }
    // An existing directory is fine; anything else standing there is not.
    auto attr = dos::fileAttributes(target);
    if (!attr || !(*attr & dos::kAttrDirectory)) return last == dos::kOk ? dos::kPathNotFound : last;
    return dos::kOk;
}

void Installer::Setup() {
    con::window(1, 1, 80, 25);
    con::clrscr();
    Message(0);
    con::cputs("\n\nThis program will install Glimmerpod on your \n");
    con::cputs("hard disk.  You will be asked to answer a few questions regarding which \n");
    con::cputs("drive and subdirectory you would like to use.  If you make an error when\n");
    con::cputs("typing a response, use the Backspace Key to erase characters.\n");
    con::cputs("\t\n");
    con::cputs("If you want to exit the Installation Program at any point, hold down\n");
    con::cputs("the Ctrl Key and press the letter C.\n");
    con::window(1, 10, 80, 25);
    Message(1);
    for (;;) {
        con::clrscr();
        GetPath();
        dos::Error e = MakeTarget(target);
        if (e == dos::kOk) break;
        con::clrscr();
        Message(e == dos::kInvalidDrive ? 4 : 3);
        Message(1);
    }
    con::window(1, 1, 80, 25);
    con::clrscr();
}

// Copies one file, checking every read, write and the close.
bool CopyOne(const std::string& from, const std::string& to) {
    auto in = dos::openFile(from, dos::kRead);
    if (!in) return false;
    auto out = dos::createFile(to);
    if (!out) {
        dos::closeFile(*in);
        return false;
    }
    std::vector<char> buffer(32768);
    bool ok = true;
    for (;;) {
        auto n = dos::readFile(*in, buffer.data(), buffer.size());
        if (!n) {
            ok = false;
            break;
        }
        if (*n == 0) break;
        auto w = dos::writeFile(*out, buffer.data(), *n);
        if (!w || *w != *n) {
            ok = false;
            break;
        }
    }
    dos::closeFile(*in);
    if (dos::closeFile(*out) != dos::kOk) ok = false;
    return ok;
}

void Installer::CopyFiles() {
    std::string testPath = target + "\\MAIN.RES";
    con::cprintf("Copying files to %s\n", target.c_str());
    bool allCopied = true;
    int copied = 0;
    dos::FindData found;
    for (dos::Error e = dos::findFirst("\\GLIMMRPD\\*.*", 0, found); e == dos::kOk; e = dos::findNext(found)) {
        con::cprintf("\\GLIMMRPD\\%s\n", found.name.c_str());
        if (CopyOne("\\GLIMMRPD\\" + found.name, target + "\\" + found.name)) {
            ++copied;
        } else {
            con::cprintf("  could not be copied\n");
            allCopied = false;
        }
    }
    con::cprintf("%8d file(s) copied\n", copied);
    // The program file of an earlier install makes way for the new one.
    std::string packed = target + "\\GLIMMRPD.EX_", program = target + "\\GLIMMRPD.EXE";
    bool renamed = false;
    if (dos::fileExists(packed)) {
        if (dos::fileExists(program)) dos::deleteFile(program);
        renamed = dos::renameFile(packed, program) == dos::kOk;
    }
    success = allCopied && copied > 0 && renamed && dos::fileExists(testPath);
}

void Installer::Report() {
    if (success) {
        con::clrscr();
        dos::setDrive(target[0] - 'A');
        dos::changeDir(target);
        // A failing selection leaves the installation as it is.
        dos::exec("SELECTP.EXE");
        con::window(1, 1, 80, 25);
        con::clrscr();
        Message(0);
        con::cputs("\nThe installation was successful.  You are now in the Glimmerpod\n");
        con::cprintf("directory, %s.  To run the program, type \"GLIMMRPD\" at the\n", target.c_str());
        con::cputs("DOS prompt.\n");
    } else {
        con::clrscr();
        Message(0);
        con::cputs("\nThe installation was NOT successful.  Please try\n");
        con::cputs("running the installation program again.\n");
    }
    // The result stays on the screen until a key, as it would above the DOS
    // prompt: the installer's end closes its window. Any key ends it with
    // the result as it stands.
    con::window(1, 11, 80, 25);
    PressAnyKeyBox();
    if (con::getch() == 0) con::getch();
}

}  // namespace

int InstglimMain(const std::vector<std::string>& args) {
    (void)args;
    Installer installer;
    installer.Setup();
    installer.CopyFiles();
    installer.Report();
    return installer.success ? 0 : 1;
}

}  // namespace setup
