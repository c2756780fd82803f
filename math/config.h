// The settings of "FRIMBLE.INI" and the list of the ten best scores, held in
// memory and written back the moment they change.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/win16/windows.h"

namespace frimble {

extern const char* const kIniFile;  // "FRIMBLE.INI"

struct HiScoreEntry {
    std::array<char, 26> name{};
    int32_t score = 0;
};
struct HiScoreList {
    int16_t count = 0;  // the entries read or inserted, 0..10
    std::array<HiScoreEntry, 10> entries{};
};

constexpr const char* kUnknownHero = "The Unknown Hero";

struct CFrimGame;

class CConfig {
public:
    // `record`: the game record that takes the remainder mode of the
    // settings. With the program's instance the hidden border window is made.
    explicit CConfig(CFrimGame* record = nullptr, win16::HINSTANCE instance = {});
    ~CConfig();
    CConfig(const CConfig&) = delete;
    CConfig& operator=(const CConfig&) = delete;
    void ReadSettings();
    void ReadHiScores();
    bool WriteHiScores();
    void ClearHiScores();
    void CopyHiScoresOut(HiScoreList& list) const { list = hiScores; }
    void CopyHiScoresIn(const HiScoreList& list) { hiScores = list; }
    void SetSound(int on);
    void SetMusic(int on);
    // Screen Border on: the game window goes back to its centred place and
    // the border window covers the desktop behind it; off: it is hidden.
    void SetBorder(int on);
    // The border window, maximised, when Screen Border is on; and hidden.
    void ShowBorder();
    void HideBorder();
    win16::HWND borderWindow() const { return border_; }
    void SetBland(int on);
    void SetGradeLevel(int grade);

    int16_t soundFlag = 1;
    int16_t soundAvailable = 1;
    int16_t musicFlag = 1;
    int16_t musicAvailable = 1;
    int16_t borderFlag = 0;
    int16_t blandFlag = 0;
    int16_t remainderFlag = 0;
    int16_t gradeLevel = 300;
    HiScoreList hiScores;
    int16_t hiScoresChanged = 0;

private:
    CFrimGame* record_ = nullptr;
    win16::HWND border_{};
};

// The grade level of the settings: 100..690 in tens, anything else 300.
int16_t ReadGradeSetting();

// A working copy of the list for entering a new score; it writes the list
// back to the settings file when it goes.
class CHiScore {
public:
    explicit CHiScore(CConfig& config);
    ~CHiScore();
    int FindSlot(int32_t score) const;
    int Insert(int32_t score, const char* name);
    const HiScoreList& list() const { return list_; }

private:
    CConfig& config_;
    HiScoreList list_;
};

extern CConfig* gConfig;

}  // namespace frimble
