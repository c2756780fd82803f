// QVRCNFG: the configuration program. It asks for music and the sound
// device in text mode and writes the two characters of QVR.CFG into its
// own directory.
#include <string>

#include "platform/dos/conio.h"
#include "platform/dos/files.h"
#include "platform/dos/keyboard.h"
#include "platform/dos/paths.h"
#include "platform/dos/video.h"
#include "story/engine/app.h"

namespace story {

namespace {

void say(const std::string& text) { dos::writeFile(dos::kStdOut, text.data(), text.size()); }

// The next key among `allowed` (upper-cased letters and digits); 0 for Esc.
char ask(const std::string& allowed) {
    for (;;) {
        const char c = static_cast<char>(dos::upperDos(std::string(1, static_cast<char>(dos::bios::readKey() & 0xFF)))[0]);
        if (c == 27) return 0;
        if (allowed.find(c) != std::string::npos) {
            say(std::string(1, c) + "\r\n");
            return c;
        }
    }
}

}  // namespace

int QvrcnfgMain(const std::vector<std::string>& args) {
    dos::bios::setVideoMode(3);
    say("QVR configuration\r\n\r\nDo you want music while you make your stories (Y/N)? ");
    const char music = ask("YN");
    if (!music) return 1;
    say("\r\nWhich sound device does your computer have?\r\n"
        "  1  PC speaker\r\n  2  Tandy sound\r\n  3  AdLib or compatible\r\n  4  MPU-401 (General MIDI)\r\n"
        "  5  No sound\r\n\r\nYour choice: ");
    const char device = ask("12345");
    if (!device) return 1;
    static const char kCodes[] = {'0', '1', '4', '8', 'P'};
    const char cfg[2] = {music == 'N' ? '1' : '0', kCodes[device - '1']};
    // Beside the program: its own directory.
    std::string dir = args.empty() ? std::string("C:\\") : args[0];
    const size_t cut = dir.find_last_of("\\:");
    dir = cut == std::string::npos ? std::string() : dir.substr(0, cut + 1);
    dos::Result<int> h = dos::createFile(dir + "QVR.CFG");
    if (!h) {
        say("Unable to write " + dir + "QVR.CFG.\r\n");
        return 1;
    }
    const bool ok = dos::writeFile(*h, cfg, 2).ok();
    if (dos::closeFile(*h) != dos::kOk || !ok) {
        say("Unable to write " + dir + "QVR.CFG.\r\n");
        return 1;
    }
    say("\r\nYour choices are saved in " + dir + "QVR.CFG.\r\n");
    return 0;
}

}  // namespace story
