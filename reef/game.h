// Games: the game-type choice, starting, continuing and closing a game, the
// fish targets, and saving and loading through the file dialogs.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/win16/windows.h"

namespace reef {

enum GameType { kPractice = 0, kChallenge = 1, kTournament = 2, kCreateAFish = 3 };
enum QuitReason { kQuitProgram = 0, kQuitDied = 1, kQuitTarget = 2, kQuitClosed = 3, kQuitWon = 4 };

extern bool NextScoreSet;
extern std::string szFileName, szTitleName;
extern bool create_a_fish;
extern int currentFish;

int NewGame(win16::HWND window, int command);
int PickAFish(win16::HWND window);
void InitializeReef(int kind);
// False when the player cancelled the question and the game goes on.
bool QuitGame(int reason);
void SaveGame(win16::HWND window, int command);
bool LoadOne(win16::HWND window);
void OkMessage(win16::HWND window, const char* format, const std::string& name);
void PopFileInitialize(win16::HWND window);
bool PopFileOpenDlg(win16::HWND window);
bool PopFileSaveDlg(win16::HWND window);

// Creature lists (program RCDATA 127, 137, 124, 128, 130, 131): the list
// numbers, empty when the resource is missing or damaged.
std::vector<int> CreatureList(int rcdata);
std::vector<int> ReadCreatureList(std::span<const uint8_t> bytes);
// The reef kind of a list number (FISHRES RCDATA 3001); a negative value is
// a creature shown by a still picture; none (-32768) when unknown.
int ConvertAlphFishNum(int listNumber);
int ConvertListNumber(std::span<const uint8_t> table, int listNumber);
constexpr int kNoKind = -32768;
// The four Challenge fish of a list of `count` entries: 1-based entries,
// one from each quarter.
std::array<int16_t, 4> ChallengeDraw(int count);
// "You need to get 5,000 points to make it to the next fish.  Good Luck!"
std::string TargetMessage(int32_t target);
// The game's menu commands by whether a game runs.
void SetGameMenus(bool playing);

win16::BOOL PICK(win16::HWND d, win16::UINT m, win16::WPARAM w, win16::LPARAM l);

}  // namespace reef
