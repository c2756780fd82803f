// The high-score screen (900): the list kept in the settings file, the
// finished game put into it when the newspaper leads here, and the Done,
// Reset, Cancel and Clear buttons.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win16/windows.h"
#include "trail/engine/screen.h"

namespace trail {

class CelSource;
class Preferences;
class Sprite;
struct DayMonth;

// The five entries of a fresh list.
void copyDefaultHighScores(Preferences& prefs);
// Empties the list (the name limit back to 20).
void clearHighScores(Preferences& prefs);
// Puts a finished game into the list. Returns 1 when it was inserted;
// `selected` becomes the new entry's place, or -1 when nothing was inserted.
int addHighScore(Preferences& prefs, const std::string& name, uint32_t score, const std::string& date,
                 int16_t& selected);
// "Mon D, 1898"; empty for a game that never arrived anywhere (no month).
std::string highScoreDate(const DayMonth& date);
// "Taviker", "Sourdough" or "Stampeder".
const char* scoreTitle(uint32_t score);
// Cash, gold and the claim's gold of the running game.
uint32_t gameScore();

class HighScoreScreen : public Screen {
public:
    explicit HighScoreScreen(uint16_t value);
    ~HighScoreScreen() override;
    uint32_t handleEvent(uint32_t event, uint32_t parameter) override;
    void draw() override;

    int16_t selected() const { return selected_; }
    win16::HWND button(int i) const { return buttons_[i]; }

private:
    void leave();
    void showButtons(bool show);

    win16::HWND buttons_[4] = {};
    int16_t selected_ = -1;
    CelSource* picture_ = nullptr;
    CelSource* keptBackground_ = nullptr;
    Sprite* sprite_ = nullptr;
};

}  // namespace trail
