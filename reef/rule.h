// The Reef Rulers: the three lists of best players in RULE.LST (Challenge,
// Tournament, Create-A-Fish; ten entries of a name and a score each), the
// entering of a finished game's score, the editor and the list chooser, and
// the drawing of a list with its rank titles.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/win16/windows.h"

namespace reef {

constexpr int kRulerLists = 3;
constexpr int kRulersPerList = 10;
constexpr size_t kRulerEntrySize = 20;
constexpr size_t kRulerListSize = kRulersPerList * kRulerEntrySize;
constexpr size_t kRulerFileSize = kRulerLists * kRulerListSize;
constexpr int kRulerNameLength = 15;

// The whole file in memory while a list is worked on.
using RulerBlock = std::array<uint8_t, kRulerFileSize>;
extern std::unique_ptr<RulerBlock> listBuffer;

bool LoadRulers();
void DisposeRulers();
bool SaveRulers();
// The block from a file's bytes: as far as they go, the rest free.
void ReadRulers(std::span<const uint8_t> bytes);

// An entry of list `list` (0-2) in the block.
std::string RulerName(int list, int entry);
uint32_t RulerScore(int list, int entry);
void SetRuler(int list, int entry, const std::string& name, uint32_t score);

bool CheckScore(uint32_t score, int list);
bool Check_N_Add(uint32_t score, int list, const std::string& name);
void Add_N_Save(uint32_t score, int list, const std::string& name);
int AddRuler(win16::HINSTANCE instance, win16::HWND window, int list, uint32_t score, int reason);
void ClearAllRulers();
void DeleteRuler(int list, int entry);

// The rank of a score on a list's scale (0 the best), and the scales.
int GetRank(uint32_t score, uint32_t scale);
uint32_t RankScale(int list);
void PrintRuler(win16::HDC dc, int list, const win16::RECT& r);

win16::BOOL EDITRULER(win16::HWND d, win16::UINT m, win16::WPARAM w, win16::LPARAM l);
win16::BOOL PICKRULER(win16::HWND d, win16::UINT m, win16::WPARAM w, win16::LPARAM l);
win16::BOOL SAVEORCONTINUE(win16::HWND d, win16::UINT m, win16::WPARAM w, win16::LPARAM l);
win16::BOOL REALLYADDRULER(win16::HWND d, win16::UINT m, win16::WPARAM w, win16::LPARAM l);

}  // namespace reef
