// The status bar and the meals of the player's fish.
#include "reef/status.h"

#include <algorithm>
#include <array>

#include "platform/crt/crt.h"
#include "reef/image.h"
#include "reef/main.h"
#include "reef/music.h"
#include "reef/reefinit.h"

namespace reef {

using namespace win16;

// Turns the state of the player's fish, slot 0, into the bar below the play area and applies its
// meals on the way. DrawStatusBar does both: it adds points, hands a finished meal to EatMeal,
// clamps the score, and only then draws the parts that differ from the remembered values. So a
// call can change the game even without a device context. EatMeal finds its row through MealOf and
// builds the message with LoadStr and InsertStrings.
int32_t lastscore = -1;
int lastenergy = -1, lasthealth = -1, lastcell = -1;

namespace {

constexpr int kBarTop = 320;
constexpr BYTE kBarColour = 11;

struct Row {
    int code;
    MealRow meal;
};
// The rows that do more than name the meal; every other code is a plain
// bad meal with message 1342 + code.
constexpr std::array<Row, 14> kMeals{{
    {1, {311, 1000, 0, 0, true, 1372}},
    {2, {301, 0, 0, 0, false, 1344}},
    {3, {301, 0, 0, 0, false, 1345}},
    {4, {304, -250, 0, 0, false, 1346}},
    {5, {304, -500, -200, 0, false, 1347}},
    {6, {304, -1000, -400, 0, false, 1348}},
    {7, {304, -2000, -600, 0, false, 1349}},
    {8, {304, -300, 0, 0, false, 1350}},
    {9, {301, 0, 0, 0, false, 1351}},
    {10, {301, 0, 0, 0, false, 1352}},
    {11, {311, 500, 0, 300, true, 1353}},
    {15, {304, -500, 0, 300, false, 1357}},
    {16, {304, -1000, 0, 0, false, 1358}},
    {17, {304, -2000, -200, 0, false, 1359}},
}};
constexpr std::array<Row, 3> kPoisonMeals{{
    {25, {304, -250, -200, 0, false, 1367}},
    {26, {304, -500, -200, 0, false, 1368}},
    {27, {304, -1000, -200, 0, false, 1369}},
}};

HBRUSH Brush(BYTE index) { return CreateSolidBrush(PALETTEINDEX(index)); }

void Fill(HDC dc, const RECT& r, BYTE index) {
    HBRUSH b = Brush(index);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

void Text(HDC dc, int x, int y, UINT align, const std::string& s) {
    SetTextAlign(dc, align);
    TextOut(dc, x, y, s.c_str(), static_cast<int>(s.size()));
}

BYTE BarColour(int units) { return units > 10 ? 0x9C : units > 5 ? 0xCC : 0xE2; }

// Draws the cells of a bar that change from `before` units (-1: all).
void Bar(HDC dc, int units, int before, int top) {
    const BYTE on = BarColour(units);
    int from = 0, to = 30;
    // While the colour stays the same, only the cells between the two values change: from 20 units
    // to 18, cells 18 and 19 are painted off. From 11 to 10 the colour changes, so the whole bar
    // is painted again.
    if (before >= 0 && BarColour(before) == on) from = std::min(units, before), to = std::max(units, before);
    HBRUSH onBrush = Brush(on), offBrush = Brush(0x0E);
    for (int i = from; i < to; ++i) {
        const RECT cell{200 + 6 * i, top, 204 + 6 * i, top + 8};
        FillRect(dc, &cell, i < units ? onBrush : offBrush);
    }
    DeleteObject(onBrush);
    DeleteObject(offBrush);
}

// Screens lie three to a row. Screen 5 is column 2, row 1, so its corner is 102, 328 and the cell
// runs from 103, 329 to 108, 334, which leaves the map's grid lines untouched.
RECT Cell(int screen) {
    const int x = 90 + 6 * (screen % 3), y = 322 + 6 * (screen / 3);
    return {x + 1, y + 1, x + 6, y + 6};
}

}  // namespace

std::string LoadStr(int id) {
    char text[256] = "";
    LoadString(hInst, static_cast<UINT>(id), text, sizeof text);
    return text;
}

std::string InsertStrings(const std::string& templ, const std::string& s0, const std::string& s1) {
    std::string out;
    for (size_t i = 0; i < templ.size(); ++i) {
        if (templ[i] != '^') {
            out += templ[i];
            continue;
        }
        if (i + 1 == templ.size()) break;
        // Inserted text is not scanned again, so a caret inside s0 or s1 stays as it is.
        out += templ[i + 1] == '1' ? s1 : s0;
        ++i;
    }
    return out;
}

std::string AddCommas(int64_t value) {
    const bool negative = value < 0;
    const std::string digits = std::to_string(negative ? -value : value);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the number of digits left is a multiple of three: 1234567 gets one
        // before the 2 and one before the 5.
        if (i && digits.size() >= 4 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return negative ? "-" + out : out;
}

std::string ScoreText(int32_t score) {
    std::string s = AddCommas(score);
    // Only the text changes, not the score: 3 shows as 0 and 1,203 as 1,200, while 13 keeps its
    // last digit.
    if (s == "3" || (s.size() >= 2 && s.compare(s.size() - 2, 2, "03") == 0)) s.back() = '0';
    return s;
}

MealRow MealOf(int code) {
    for (const auto& table : {std::span<const Row>(kMeals), std::span<const Row>(kPoisonMeals)})
        for (const Row& r : table)
            if (r.code == code) return r.meal;
    return {0, 0, 0, 0, false, 1342 + code};
}

std::string EatMeal(int code, int eatenKind) {
    const MealRow m = MealOf(code);
    if (m.sound) PlaySound(m.sound);
    game.score += m.score;
    fish[0].health = static_cast<int16_t>(fish[0].health + m.health);
    fish[0].energy += m.energy;
    // Code 1 picks a string from 1372 to 1376. Both draws come before the Verbose test, so that
    // option does not shift the random sequence.
    const int message = code == 1 ? m.message + crt::rand() % 5 : m.message;
    const int exclamation = m.good ? 1323 + crt::rand() % 20 : 1302 + crt::rand() % 20;
    if (game.score < 0) game.score = 0;
    if (!verbose) return {};
    return InsertStrings(LoadStr(message), LoadStr(exclamation), LoadStr(1101 + eatenKind));
}

void DrawStatusBar(HDC dc, bool full) {
    const FISH_DATA& f = fish[0];
    // Energy 0 still lights one cell and -1 lights none; 10000 gives 31, which is cut to 30. Both
    // values are taken before the meal below, so its effect shows on the next call.
    const int e = std::clamp((f.energy + 333) / 333, 0, 30);
    const int h = std::clamp((f.health + 266) / 266, 0, 30);
    // Full bars give 60 / 16 = 3 points a call, and a sum under 16 gives none.
    if (!(f.status & kHiding)) game.score += (e + h) / 16;
    if (last_food > 100) {
        const int code = last_food - 100;
        // Cleared before the message box, which runs its own message loop: a redraw from there
        // would otherwise eat the same meal again.
        last_food = 0;
        const std::string text = EatMeal(code, last_kind);
        if (!text.empty()) MessageBox(hWndMain, text.c_str(), "", MB_OK);
    }
    if (game.score < 0) game.score = 0;
    game.score = std::min(game.score, game.nextscore);
    if (!dc) return;

    // Palette indices name the game's colours in any device context.
    HPALETTE oldPalette = hPal ? SelectPalette(dc, hPal, FALSE) : HPALETTE{};
    HFONT oldFont = SelectObject(dc, hDiagFont);
    const COLORREF oldBack = SetBkColor(dc, PALETTEINDEX(kBarColour));
    const COLORREF oldText = SetTextColor(dc, RGB(0, 0, 0));
    const int oldMode = SetBkMode(dc, OPAQUE);
    if (full) {
        Fill(dc, {0, kBarTop, kClientWidth, kClientHeight}, kBarColour);
        Fill(dc, {0, kBarTop, kClientWidth, kBarTop + 1}, 0);
        if (HICON icon = LoadIcon(hInst, MAKEINTRESOURCE(game.daynight == 2 ? 109 : 107))) DrawIcon(dc, 125, 315, icon);
        lastscore = -1;
        if (game.gamType == 0) Text(dc, 510, 324, TA_RIGHT, "Practice Game");
    }
    if (game.gamType != 0 && game.score != lastscore) {
        // A lower score may have fewer digits, and the opaque text covers only its own width, so
        // the old digits are wiped first.
        if (game.score < lastscore) Fill(dc, {400, 321, 512, 342}, kBarColour);
        Text(dc, 510, 324, TA_RIGHT, "Score: " + ScoreText(game.score));
        lastscore = game.score;
    }
    if (full || e != lastenergy) {
        if (full) Text(dc, 200, 321, TA_RIGHT, "  Energy: ");
        Bar(dc, e, full ? -1 : lastenergy, 323);
        lastenergy = e;
    }
    if (full || h != lasthealth) {
        if (full) Text(dc, 200, 332, TA_RIGHT, "  Health: ");
        Bar(dc, h, full ? -1 : lasthealth, 333);
        lasthealth = h;
    }
    const int cell = f.screen < 9 ? f.screen : 0;
    if (full) {
        for (int i = 0; i <= 3; ++i) {
            Fill(dc, {90 + 6 * i, 322, 91 + 6 * i, 341}, 0);
            Fill(dc, {90, 322 + 6 * i, 109, 323 + 6 * i}, 0);
        }
    }
    if (full || cell != lastcell) {
        if (lastcell >= 0 && lastcell < 9) Fill(dc, Cell(lastcell), kBarColour);
        Fill(dc, Cell(cell), 0);
        lastcell = cell;
    }
    SetTextAlign(dc, TA_LEFT);
    SetBkMode(dc, oldMode);
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBack);
    SelectObject(dc, oldFont);
    if (oldPalette) SelectPalette(dc, oldPalette, FALSE);
}

}  // namespace reef
