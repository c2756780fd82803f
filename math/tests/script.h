// The pieces of the headless scripts that drive the maths game: keys, typing,
// clicks and waits, the File menu's commands, and saved games written by the
// record's own writer.
#pragma once

#include <cstring>
#include <sstream>
#include <string>

#include "math/gamerecord.h"
#include "math/levelmap.h"
#include "math/scenes.h"

namespace frimble_test {

// The title is up after the splash.
inline const std::string kTitleUp = "wait 6500\n";

inline std::string wait(int ms) { return "wait " + std::to_string(ms) + "\n"; }
inline std::string key(const std::string& k) { return "key " + k + "\n" + wait(200); }
inline std::string type(const std::string& text) { return "type " + text + "\n" + wait(200); }
inline std::string click(int x, int y, int after = 200) {
    return "click " + std::to_string(x) + " " + std::to_string(y) + "\n" + wait(after);
}
inline std::string shotOf(const std::string& file) { return "shot " + file + "\n"; }
inline std::string openGame(const std::string& name) { return key("Alt+F") + key("O") + type(name) + key("Enter"); }
inline std::string saveAs(const std::string& name) { return key("Alt+F") + key("A") + type(name) + key("Enter"); }

// The script time a script reaches: its waits, 1 ms for each key press,
// click or pointer move and for each typed character.
inline int scriptMs(const std::string& script) {
    std::istringstream lines(script);
    std::string line;
    int ms = 0;
    while (std::getline(lines, line)) {
        if (line.rfind("wait ", 0) == 0) ms += std::stoi(line.substr(5));
        else if (line.rfind("type ", 0) == 0) ms += static_cast<int>(line.size() - 5);
        else if (line.rfind("shot ", 0) != 0 && !line.empty()) ms += 1;
    }
    return ms;
}

// A saved game of "Pip" on `level`, as the bytes of its file.
inline std::string levelGame(int level, int highest, int lives = 3, int score = 0) {
    frimble::SetSavedGameProduct("Frimble Trouble Math");
    frimble::CFrimGame g;
    g.Reset(100);
    std::strcpy(g.name.data(), "Pip");
    g.sceneType = frimble::kSceneLevel;
    g.sceneId = frimble::MapForLevel(level);
    g.level = static_cast<int16_t>(level);
    g.highestLevel = static_cast<int16_t>(highest);
    g.gameStarted = 1;
    g.lives = static_cast<int16_t>(lives);
    g.score = score;
    const auto image = frimble::SaveImage(g, 0);
    return std::string(image.begin(), image.end());
}

}  // namespace frimble_test
