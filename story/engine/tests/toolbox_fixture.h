// The toolbox on a machine of the test's own, set up as the program's
// start-up sets it up (display, timer, cursors, fonts, icons, the dialog
// file, the menu titles, the page window), with scripted input. The
// script's mouse moves are relative (a real mouse's are): its first event
// only anchors the host pointer, later ones move the program's pointer by
// their difference, and a press lands where the program's pointer is.
// The set-up takes about a second of the machine's time (and a new story's
// fade-out and the page's fade-in two more); scripts start after five.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "platform/dos/video.h"
#include "platform/host/testing/golden.h"
#include "story/engine/app.h"
#include "story/engine/appinit.h"
#include "story/engine/datafiles.h"
#include "story/engine/dialogs.h"
#include "story/engine/display.h"
#include "story/engine/drawport.h"
#include "story/engine/events.h"
#include "story/engine/menubar.h"
#include "story/engine/prefs.h"
#include "story/engine/tests/own_machine.h"
#include "story/engine/textedit.h"

namespace story {

class Toolbox {
  public:
    explicit Toolbox(const std::string& what, const std::string& script = "")
        : root(std::filesystem::temp_directory_path() /
               ("fablor-tb-" + what + "-" + std::to_string(::getpid()))),
          m(root, script) {
        app() = AppState{};
        app().programPath = "C:\\FABLOR.EXE";
        app().configPath = "C:QVR.CFG";
        app().soundDevice = kDeviceNone;
        app().quiet = true;
        app().musicOff = true;
        MakeDevices(true);
        m.startHeap();
        dos::bios::setVideoMode(0x13);
        InstallTimer();
        ScreenDirty().fill(0);
        BufferDirty().fill(0);
        std::ranges::fill(BufferA().pixels, uint8_t{0});
        std::ranges::fill(BufferB().pixels, uint8_t{0});
        ResetClip();
        Cursor() = CursorState{};
        FlushActs(0);
        Fonts() = {};
        InitCursors();
        LoadFont(0);
        LoadDialogFile();
        OpenPageWindow();
        MakeLayout();
        LoadIconSets();
        LoadFonts();
        LoadMenuTitles();
        LoadPreferences();
        ShowPicture(0);
        ShowCursor();
    }
    ~Toolbox() {
        ShutdownDisplay();
        FlushActs(0);
        Fonts() = {};
        FreeHeapFile(MenuBar().file);
        MenuBar() = MenuBarState{};
        CurrentDialogId() = 0;
        FreeDialogFile();
        StoryAlert() = nullptr;
        SetPort(nullptr);
    }
    // The shot a script took, against its stored picture.
    ::testing::AssertionResult Shot(const std::string& name) {
        host::Image image;
        if (!host::readPng(path(name), image)) return ::testing::AssertionFailure() << "no shot " << name;
        return host::testing::MatchesGolden(image,
                                            std::string(CLASSICS_TEST_DIR) + "/golden/" + name + ".png");
    }
    std::string path(const std::string& name) const { return (root / (name + ".png")).string(); }
    std::filesystem::path root;
    OwnMachine m;
};

// The shot command of a script, into the fixture's directory.
inline std::string ShotAt(const std::string& what, const std::string& name) {
    return "shot " +
           (std::filesystem::temp_directory_path() /
            ("fablor-tb-" + what + "-" + std::to_string(::getpid())) / (name + ".png"))
               .string() +
           "\n";
}

// Script lines that click a screen point: the pointer pinned in the top
// left corner first (the script's moves are relative), then moved there.
inline std::string ClickAt(int x, int y) {
    const std::string at = std::to_string(x) + " " + std::to_string(y) + "\n";
    return "move 319 199\nwait 20\nmove 0 0\nwait 20\nmove " + at + "wait 20\ndown " + at + "wait 50\nup " + at;
}

// The same, moving the pointer there without a click.
inline std::string PointerTo(int x, int y) {
    return "move 319 199\nwait 20\nmove 0 0\nwait 20\nmove " + std::to_string(x) + " " + std::to_string(y) + "\nwait 20\n";
}

// A press at a screen point, a walk to (x, y) in four steps, a release there.
inline std::string DragAt(int fromX, int fromY, int x, int y) {
    const auto point = [](int h, int v) { return std::to_string(h) + " " + std::to_string(v) + "\n"; };
    std::string s = PointerTo(fromX, fromY) + "down " + point(fromX, fromY) + "wait 100\n";
    for (int k = 1; k <= 4; ++k) s += "move " + point(fromX + (x - fromX) * k / 4, fromY + (y - fromY) * k / 4) + "wait 50\n";
    return s + "up " + point(x, y);
}

inline EventRecord KeyEvent(int message, uint16_t modifiers = 0) {
    EventRecord e;
    e.type = kKeyDown;
    e.message = message;
    e.modifiers = modifiers;
    return e;
}

}  // namespace story
