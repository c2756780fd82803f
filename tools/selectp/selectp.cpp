// SELECTP (see selectp.h).
#include "tools/selectp/selectp.h"

#include "platform/dos/files.h"
#include "platform/dos/keyboard.h"
#include "platform/kits/textwin.h"
#include "platform/kits/printer/pdt.h"

namespace selectp {

namespace {

namespace tw = kits::textwin;
using kits::printer::PrinterName;
using kits::printer::ReadPdt;
using kits::printer::SetInstalled;

constexpr const char* kTable = "BD.PDT";
// Far more than any printer table holds.
constexpr size_t kMaxTableBytes = 4u << 20;

const tw::Colours kMain{0x1F, 0x1B, 0x70};
const tw::Colours kAlert{0x4F, 0x4E, 0x70};

// The size is checked before memory is taken for it, and a short read counts as failure. The
// handle is closed on either outcome.
bool ReadAll(const char* name, std::vector<uint8_t>& out) {
    auto h = dos::openFile(name, dos::kRead);
    if (!h) return false;
    auto size = dos::fileSize(*h);
    bool ok = size && *size <= kMaxTableBytes;
    if (ok) {
        out.resize(*size);
        auto n = dos::readFile(*h, out.data(), out.size());
        ok = n && *n == out.size();
    }
    dos::closeFile(*h);
    return ok;
}

bool WriteAll(const char* name, const std::vector<uint8_t>& bytes) {
    // The layer writes a new file beside the old and swaps it in on close.
    auto h = dos::createFile(name);
    if (!h) return false;
    auto n = dos::writeFile(*h, bytes.data(), bytes.size());
    bool ok = n && *n == bytes.size();
    // The close stands left of && so that it runs even after a failed write; its result counts
    // because the new file replaces the old one there.
    return dos::closeFile(*h) == dos::kOk && ok;
}

void Tell(const std::string& text, const tw::Colours& colours) {
    tw::textWindow(text + "\n\n" + "        Press any key to continue.", -1, -1, colours);
    // Drops keys typed ahead, which would otherwise dismiss the message before the user could read
    // it.
    dos::bios::flushKeys();
    dos::bios::readKey();
    tw::closeWindow();
}

}  // namespace

int SelectpMain(const std::vector<std::string>& args) {
    (void)args;
    int base = tw::windowCount();
    // Closes the windows opened since `base` on each way out, exceptions included, and leaves
    // those that were open before.
    struct CloseOwn {
        int base;
        ~CloseOwn() {
            while (tw::windowCount() > base) tw::closeWindow();
        }
    } closeOwn{base};

    tw::hideCursor();
    std::vector<uint8_t> bytes;
    if (!ReadAll(kTable, bytes)) {
        Tell("  The printer table BD.PDT is not in this directory.  ", kAlert);
        return 1;
    }
    std::string why;
    auto table = ReadPdt(bytes, &why);
    if (!table) {
        Tell("  BD.PDT is not a printer table we can read: " + why + ".  ", kAlert);
        return 1;
    }
    int title = tw::openWindow(0, 0, 3, 80, kMain, tw::Frame::Double);
    // Centres the 17 letters in the 78 columns inside the frame, at column 30.
    tw::writeString(title, 0, (78 - 17) / 2, "Printer Selection");
    int help = tw::openWindow(21, 0, 4, 80, kMain, tw::Frame::Single);
    tw::writeString(help, 0, 2, "Pick the printer that is connected to this computer and press ENTER.");
    tw::writeString(help, 1, 2, "ESC leaves the printer setting as it is.");

    std::vector<std::string> names;
    for (const auto& r : table->records) names.push_back(PrinterName(r));
    // The table counts printers from 1 and the list from 0, so installed 3 starts on row 2. Zero,
    // a negative number or one past the count starts on the first row.
    int start = table->installed >= 1 && table->installed <= static_cast<int>(names.size()) ? table->installed - 1 : 0;
    int picked = tw::pickList(4, 22, names, start, kMain);
    if (picked < 0) {
        Tell("  No printer was chosen; the setting stays as it was.  ", kMain);
        return 1;
    }
    // The choice is patched into the bytes as they were read, not rebuilt from the parsed table.
    // When SetInstalled refuses the number, || reports failure without touching the file.
    if (!SetInstalled(bytes, picked + 1) || !WriteAll(kTable, bytes)) {
        Tell("  The printer table BD.PDT could not be written.  ", kAlert);
        return 1;
    }
    Tell("  " + names[static_cast<size_t>(picked)] + " is now the installed printer.  ", kMain);
    return 0;
}

}  // namespace selectp
