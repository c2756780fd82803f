// Games: choosing the game type, each fish in turn and its target, closing a
// game (and offering its score to the Reef Rulers), saving and loading.
#include "reef/game.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/crt/crt.h"
#include "platform/win16/commdlg.h"
#include "reef/about.h"
#include "reef/attract.h"
#include "reef/bytes.h"
#include "reef/create.h"
#include "reef/main.h"
#include "reef/music.h"
#include "reef/pickfish.h"
#include "reef/reefmgr.h"
#include "reef/rule.h"
#include "reef/savegame.h"
#include "reef/status.h"
#include "reef/swim.h"

namespace reef {

using namespace win16;

// Takes a game from the choice of its type to its close, and saves and loads it. NewGame fills the
// shared `game` record from dialogs or a file, and StartPlay then hands the main loop over to
// swimming. When a fish's turn ends, QuitGame first takes the swim and the reef down, then chooses
// between another fish, the score list and the attract screens. Whichever path starts a new fish
// must run InitializeReef before StartPlay. NextScoreSet travels between the two functions and
// BonusDialog to say that the target in `game.nextscore` already stands.
bool NextScoreSet = false;
std::string szFileName, szTitleName;
bool create_a_fish = false;
// QuitGame falls back on this fish when the player cancels the choice of the next one.
int currentFish = 0;

namespace {

enum Command : UINT {
    kLoadGame = 101, kSaveGame = 104, kNewGame = 108, kCloseGame = 109, kEditRulers = 112, kViewRulers = 117,
    kSaveAs = 120,
};
constexpr int kInfoButton = 5000;
// The largest int32_t, so that no score can pass it.
constexpr int32_t kNoTarget = 0x7FFFFFFF;

OPENFILENAME ofn;
// The global `ofn` keeps pointers to both buffers between dialogs, so they must live as long as it
// does.
char fileBuffer[80], titleBuffer[14];

// Challenge has four fish; for other types entry 0 of fishList holds the count.
int FishCount() { return game.gamType == kChallenge ? 4 : game.fishList[0]; }

void StartPlay() {
    AttractKill();
    // State 2 makes the main loop call Swim instead of AttractPhase, so the attract screens must
    // be gone by now.
    mainWndState = 2;
    InitSwim();
    lastscore = -1;
    // The button stays up from one fish to the next and is made again only after BackToAttract has
    // destroyed it.
    if (!hInfoButton)
        hInfoButton = CreateWindow("BUTTON", "Info", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 321, 80, 20, hWndMain,
                                   HMENU{static_cast<WORD>(kInfoButton)}, hInst, nullptr);
    nextTickAt = 0;
}

void ShowTarget() {
    if (game.gamType == kChallenge || game.gamType == kTournament)
        MessageBox(hWndMain, TargetMessage(game.nextscore).c_str(), "", MB_OK);
}

void BackToAttract(int mode, int list) {
    ChangeSong(4);
    SetGameMenus(false);
    if (hInfoButton) DestroyWindow(hInfoButton);
    // Without this reset StartPlay would take the destroyed button for a live one and make no new
    // one.
    hInfoButton = HWND{};
    current_screen = kNoScreen;
    AttractSetup(mode, list);
}

}  // namespace

std::vector<int> ReadCreatureList(std::span<const uint8_t> b) {
    if (b.size() < 2) return {};
    const size_t count = getLe16(b.data());
    // The leading count is held against the real size before any entry is read: a count of 3 needs
    // 8 bytes. Bytes beyond that are ignored.
    if (b.size() < 2 + 2 * count) return {};
    std::vector<int> out;
    for (size_t i = 0; i < count; ++i) out.push_back(getLe16(b.data() + 2 + 2 * i));
    return out;
}

int ConvertListNumber(std::span<const uint8_t> table, int listNumber) {
    if (listNumber < 0 || table.size() < static_cast<size_t>(2 * listNumber + 2)) return kNoKind;
    const int v = getLe16(table.data() + 2 * listNumber);
    // The extra -1 keeps picture 0 apart from kind 0: 0x8000 gives -1 and 0x8003 gives -4.
    if (v & 0x8000) return -(v & 0x7FFF) - 1;  // a still picture
    return v < kNumKinds ? v : kNoKind;
}

std::vector<int> CreatureList(int rcdata) { return ReadCreatureList(ResourceBytes(hInst, rcdata)); }

int ConvertAlphFishNum(int listNumber) { return ConvertListNumber(ResourceBytes(hAnimImgInst, 3001), listNumber); }

std::array<int16_t, 4> ChallengeDraw(int count) {
    std::array<int16_t, 4> out{};
    // An empty list leaves four zeros, which can't be mistaken for entries because those count
    // from 1.
    if (count <= 0) return out;
    // Quarters of (count + 3) / 4 entries where all four hold some; else an
    // even cut, and a quarter still empty draws from the whole list.
    const int size = (count + 3) / 4;
    // With 10 entries size is 3 and the cuts start at 0, 3, 6 and 9. With 5 entries size is 2, the
    // fourth cut would start past the end, and the even cut gives bounds 0, 1, 2, 3, 5.
    const bool even = 3 * size >= count;
    for (int i = 0; i < 4; ++i) {
        int start = even ? i * count / 4 : i * size;
        int end = even ? (i + 1) * count / 4 : std::min(count, (i + 1) * size);
        // With 3 entries the first even cut runs from 0 to 0, so it draws from all three; the
        // remainder below also needs a span above zero. Lists shorter than four can therefore
        // repeat an entry.
        if (end <= start) start = 0, end = count;
        out[static_cast<size_t>(i)] = static_cast<int16_t>(crt::rand() % (end - start) + start + 1);
    }
    return out;
}

std::string TargetMessage(int32_t target) {
    return "You need to get " + AddCommas(target) + " points to make it to the next fish.  Good Luck!";
}

void SetGameMenus(bool playing) {
    HMENU m = GetMenu(hWndMain);
    // Reads game.gamType, so the type must be set before this is called with `playing` true. A
    // Practice game can't be saved.
    const bool canSave = playing && game.gamType != kPractice;
    EnableMenuItem(m, kSaveGame, canSave ? MF_ENABLED : MF_GRAYED);
    EnableMenuItem(m, kSaveAs, canSave ? MF_ENABLED : MF_GRAYED);
    EnableMenuItem(m, kCloseGame, playing ? MF_ENABLED : MF_GRAYED);
    for (UINT id : {kNewGame, kLoadGame, kEditRulers, kViewRulers}) EnableMenuItem(m, id, playing ? MF_GRAYED : MF_ENABLED);
}

BOOL PICK(HWND d, UINT m, WPARAM w, LPARAM) {
    constexpr int kFirst = 1017, kLast = 1020;
    switch (m) {
    case WM_INITDIALOG:
        CenterDialog(d);
        CheckRadioButton(d, kFirst, kLast, kFirst);
        return TRUE;
    case WM_COMMAND:
        if (w >= kFirst && w <= kLast) {
            CheckRadioButton(d, kFirst, kLast, static_cast<int>(w));
        } else if (w == 4) {
            DialogBoxParam(hInst, MAKEINTRESOURCE(114), d, INSTRUCT, 1);
        } else if (w == IDOK) {
            int checked = kFirst;
            for (int id = kFirst; id <= kLast; ++id)
                if (IsDlgButtonChecked(d, id)) checked = id;
            // The buttons lie in the order of GameType, so the distance from the first is the
            // type: 1019 gives 2, a Tournament. Cancel gives -1, which NewGame takes as no choice.
            EndDialog(d, checked - kFirst);
        } else if (w == IDCANCEL) {
            EndDialog(d, -1);
        }
        return TRUE;
    default: return FALSE;
    }
}

// Returns the chosen kind, or a negative value when the player backs out. It reads gamType and
// curFish, so `game` must be filled in first.
int PickAFish(HWND window) {
    if (game.gamType == kCreateAFish) {
        if (DialogBoxParam(hInst, MAKEINTRESOURCE(122), window, CREATE, 1000) != 1) return -1;
        // Tells QuitGame that it has a created fish to release and a prototype to reset.
        create_a_fish = true;
        caf_prototype = game.cafModelfish;
        return caf_prototype;
    }
    const bool later = game.gamType != kPractice && game.curFish > 0;
    return DialogBox(hInst, MAKEINTRESOURCE(later ? 2116 : 116), window, PICKFISHDIAG);
}

void InitializeReef(int kind) {
    int time = GetInfo(kind) ? GetInfo(kind)->nocturnal : 1;
    // A nocturnal value of 3 is settled by chance as 1 or 2; an unknown kind or any other value
    // ends up as 1.
    if (time == 3) time = crt::rand() % 2 + 1;
    if (time < 1 || time > 2) time = 1;
    if (game.gamType == kCreateAFish) {
        time = game.cafDayNight == 2 ? 2 : 1;
        // PickAFish returned the model fish, but the reef is built for the created one.
        kind = kCreatedFish;
    }
    game.daynight = static_cast<int16_t>(time);
    ReefMgrInit(kind, time);
}

int NewGame(HWND window, int command) {
    if (command == kNewGame) {
        const int type = DialogBox(hInst, MAKEINTRESOURCE(117), window, PICK);
        if (type < 0) return 0;
        // PickAFish needs the new type in `game`, so the old record is kept aside and put back if
        // the player cancels there.
        const GAME before = game;
        game = GAME{};
        game.gamType = static_cast<int16_t>(type);
        game.nextscore = 5000;
        game.boatState = crt::rand() % 2 ? 1 : 0;
        // Bit 0 comes from a coin toss, and in two cases of three either 2 or 4 joins it, never
        // both: a toss of 1 with r = 2 gives 5.
        if (const int r = crt::rand() % 3; r) game.boatState |= static_cast<uint16_t>(r == 1 ? 2 : 4);
        NextScoreSet = true;
        const int kind = PickAFish(window);
        if (kind < 0) {
            game = before;
            return 0;
        }
        InitializeReef(kind);
        fish[0].status = kPlayer;
        szFileName.clear();
        szTitleName.clear();
    } else {
        if (!LoadOne(window)) {
            NextScoreSet = true;
            return 0;
        }
        // A loaded game skips PickAFish, so the flag it would have set is set here and the images
        // are made from the loaded record.
        if (game.gamType == kCreateAFish) {
            create_a_fish = true;
            SetCAFImages();
        }
    }
    SetGameMenus(true);
    StartPlay();
    ShowTarget();
    if (game.gamType == kCreateAFish) game.nextscore = kNoTarget;
    return 1;
}

// The steps are ordered: the question comes while the game is still whole, then swim and reef are
// taken down, and only then is a next fish picked and built. `next` stays negative unless play
// goes straight on.
bool QuitGame(int reason) {
    int next = -1;
    if (game.gamType != kPractice && (reason == kQuitClosed || reason == kQuitProgram)) {
        const std::string text = "The game " + (szFileName.empty() ? std::string("(untitled)") : szFileName) +
                                 " has not been saved, do you want to save it?";
        // Cancel is offered only for closing a game, since on leaving the program Terminate goes
        // on whatever the answer.
        const int answer = MessageBox(hWndMain, text.c_str(), "",
                                      (reason == kQuitClosed ? MB_YESNOCANCEL : MB_YESNO) | MB_ICONQUESTION);
        if (answer == IDCANCEL) return false;
        if (answer == IDYES) SaveGame(hWndMain, kSaveGame);
    }
    StopSwim();
    ReefMgrEnd();
    if (create_a_fish) {
        PracticeCatchandRelease();
        create_a_fish = false;
        caf_prototype = -1;
    }
    if (reason == kQuitTarget && (game.gamType == kChallenge || game.gamType == kTournament)) {
        if (game.curFish < FishCount()) {
            next = PickAFish(hWndMain);
            if (next < 0) {
                // The main loop closes the game if it finds LetMeOut set after Swim. Until then
                // play needs a valid fish, so the current one is set up again.
                LetMeOut = true;
                next = currentFish;
            }
        } else {
            reason = kQuitWon;
        }
    }
    if (next < 0) {
        // Dying with the last Tournament fish still counts as finishing the game.
        if (game.gamType == kTournament && game.curFish >= game.fishList[0] && reason == kQuitDied) reason = kQuitWon;
        if (game.gamType == kPractice || reason == kQuitProgram ||
            (reason != kQuitDied && reason != kQuitWon)) {
            if (reason != kQuitProgram) BackToAttract(0, 0);
            return true;
        }
        const int list = game.gamType - 1;
        // The score is clamped first because a negative one would turn into a huge unsigned value.
        // Challenge ends here whatever AddRuler returns.
        if (AddRuler(hInst, hWndMain, list, static_cast<uint32_t>(std::max(0, game.score)), reason) ||
            game.gamType == kChallenge) {
            BackToAttract(1, list);
            return true;
        }
        // The score stays off the list: the game goes on with a new fish.
        next = PickAFish(hWndMain);
        if (next < 0) {
            BackToAttract(0, 0);
            return true;
        }
        game.score = 0;
        game.nextscore = 5000;
        if (game.gamType == kCreateAFish) game.nextscore = kNoTarget;
        ShowTarget();
        InitializeReef(next);
        fish[0].status = kPlayer;
        fish[0].health = 8000;
        fish[0].energy = 10000;
        StartPlay();
        return true;
    }
    // Without a target already set, a Tournament at 12,000 points with curFish 1 gets 12,000 +
    // 10,000 + 5,000 = 27,000. A Challenge at the same score with curFish 3 gets 12,000 + 20,000 +
    // 10,000 = 42,000.
    if (!NextScoreSet) {
        game.nextscore = game.gamType == kTournament ? game.score + 10000 + (game.curFish > 0 ? 5000 : 0)
                                                     : game.score + 20000 + (game.curFish - 1) * 5000;
    }
    NextScoreSet = false;
    InitializeReef(next);
    fish[0].status = kPlayer;
    StartPlay();
    ChangeSong(crt::rand() % 8);
    return true;
}

// --- Saved games ---------------------------------------------------------------------

void PopFileInitialize(HWND window) {
    // Label and pattern alternate, each closed by a zero; the literal's own terminator adds the
    // second zero that ends the list.
    static const char kFilter[] = "Game Type (*.gam)\0*.gam\0Any Type (*.*)\0*.*\0";
    ofn = OPENFILENAME{};
    ofn.hwndOwner = window;
    ofn.lpstrFilter = kFilter;
    ofn.lpstrFile = fileBuffer;
    ofn.nMaxFile = sizeof fileBuffer;
    ofn.lpstrFileTitle = titleBuffer;
    ofn.nMaxFileTitle = sizeof titleBuffer;
    ofn.lpstrDefExt = "gam";
}

namespace {
bool FileDialog(HWND window, bool save) {
    std::memset(fileBuffer, 0, sizeof fileBuffer);
    std::memset(titleBuffer, 0, sizeof titleBuffer);
    // At most 79 characters go into the zeroed buffer, so the text stays terminated. The present
    // name becomes the dialog's suggestion.
    std::strncpy(fileBuffer, szFileName.c_str(), sizeof fileBuffer - 1);
    ofn.hwndOwner = window;
    ofn.Flags = save ? OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY : OFN_HIDEREADONLY | OFN_CREATEPROMPT;
    if (!(save ? GetSaveFileName(&ofn) : GetOpenFileName(&ofn))) return false;
    // The names change only after OK, so a cancelled dialog keeps the old ones.
    szFileName = fileBuffer;
    szTitleName = titleBuffer;
    return true;
}
}  // namespace

bool PopFileOpenDlg(HWND window) { return FileDialog(window, false); }
bool PopFileSaveDlg(HWND window) { return FileDialog(window, true); }

void OkMessage(HWND window, const char* format, const std::string& name) {
    const std::string shown = name.empty() ? "(untitled)" : name;
    // The format must hold one %s and no other conversion. Its two characters are counted too, so
    // the buffer has room to spare.
    std::vector<char> text(std::strlen(format) + shown.size() + 1);
    std::snprintf(text.data(), text.size(), format, shown.c_str());
    MessageBox(window, text.data(), szAppName, MB_OK | MB_ICONEXCLAMATION);
}

void SaveGame(HWND window, int command) {
    // Save goes straight to the known file; Save As, or a game without a name, asks first.
    if ((command != kSaveGame || szFileName.empty()) && !PopFileSaveDlg(window)) return;
    if (!PopFileWrite(szFileName)) {
        OkMessage(window, "Could not write file %s", szFileName);
        return;
    }
    EnableMenuItem(GetMenu(hWndMain), kSaveGame, MF_ENABLED);
}

bool LoadOne(HWND window) {
    if (!PopFileOpenDlg(window)) return false;
    if (!PopFileRead(szFileName)) {
        OkMessage(window, "Could not read file %s!", szFileName);
        // The dialog has already stored the name of the unreadable file; clearing it makes the
        // next save ask for one.
        szFileName.clear();
        szTitleName.clear();
        return false;
    }
    return true;
}

}  // namespace reef
