// The program's frame: start-up and the main loop with its event routing,
// the job scheduler with the master control job, hot spots, the screen
// table and the screens' six callbacks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "picture/rect.h"

namespace picture {

// --- events (start-up, main loop) -------------------------------------------

struct InputEvent {
    int16_t type = 0;  // 0 none, 1 left, 3 key, 6 redraw, 14 right
    int16_t code = 0;
    uint32_t time = 0;
    int16_t v = 0, h = 0;
    int16_t shift = 0;
};

constexpr int16_t kKeyAltX = 0x402D, kKeyAltS = 0x401F, kKeyAltM = 0x4032, kKeyAltO = 0x4018, kKeyEsc = 27;

// The whole program: start-up, then the main loop until an exit.
int GlimmrpdMain(const std::vector<std::string>& args);

void GrafOpen(const std::vector<std::string>& args);
void ScanCommandLine(const std::vector<std::string>& args);
int SetUpDisplay();
void ExitHandler();
void ShutDown();
bool GetEvent(bool wait, InputEvent& out);
[[noreturn]] void MainLoop();
void MainLoopPass();  // one pass (tests)
void OnKeyEvent(InputEvent& e);
void pSeqKey(int16_t code);
void Seqmouse(InputEvent& e);
void OnRedrawEvent();
void PostRedraw(const Rect& r);
Rect& RedrawRect();
int ForcedDisplayType();

// The last pointer position (v, h).
int16_t& LastPointerV();
int16_t& LastPointerH();

// The dispatch modes that the master control job sets.
int& KeyDispatchMode();
int& MouseDispatchMode();

// --- jobs -------------------------------------------------------------------

struct JobRecord {
    int16_t id = -1;
    int16_t kind = 0;
    int16_t mode = 0;
    int16_t jobClass = 0;
    int32_t period = 0;
    int32_t countdown = 0;
    int32_t user = 0;
};
constexpr int kJobSlots = 16;
constexpr int16_t kMcpId = 100;

extern const JobRecord kInitialMcpJob;

void pResetJobs();
void pAddJob(JobRecord job);
int pFindJob(int16_t id);  // slot, or -1 after the error box
bool JobExists(int16_t id);
void pSetEvent(int index, int16_t value);
void pTickJobs();
void pDoJobs(int mask);
void pCallJob(int kind, int mode);
int16_t GetJobMode(int16_t id);
void SetJobMode(int16_t id, int16_t mode);
void SetJobClass(int16_t id, int16_t jobClass);
void SetJobPeriod(int16_t id, int32_t n);
void SetJobUser(int16_t id, int32_t value);
int32_t GetJobUser(int16_t id);
void McpRequest(int16_t state);
void McpSetState(int16_t state);
void PostInput(int16_t code);
void FlushInput();
void ScreenJobStep(int mode);
const JobRecord& JobSlot(int slot);  // tests
int16_t EventFlag(int index);        // tests
// The palette-cycling step (job kind 5); set by the screens.
void SetPaletteCycleStep(void (*step)(int mode));

// --- hot spots and screens ---------------------------------------------------

struct HotSpot;
using HotSpotCallback = int (*)(HotSpot* spot, int unused);
struct HotSpot {
    Rect rect;
    uint8_t flags = 0;  // bit 0 disabled
    int16_t id = 0;
    int16_t hotKey = 0;
    HotSpotCallback callback = nullptr;
    int32_t user = 0;
    HotSpot* next = nullptr;
    HotSpot* previous = nullptr;
};

HotSpot* AddHotSpot(HotSpot* block, int16_t id, HotSpotCallback callback, int32_t user, int16_t hotKey);
void RemoveHotSpot(HotSpot* spot);
void RemoveAllHotSpots();
void MoveHotSpotToFront(HotSpot* spot);
HotSpot* HotSpotAt(int v, int h);
HotSpot* HotSpotByKey(int16_t code);
int ClickHotSpot(InputEvent& e);
// A click at the last pointer position (Enter, Space and the keyboard's clicks).
void ClickAtPointer();
int HotSpotKey(int16_t* code);
void MoveHotSpotWithin(HotSpot* spot, int dh, int dv, const Rect& bounds);
void CentreHotSpotAt(HotSpot* spot, int h, int v, const Rect& bounds);
void MovePointerBy(int dh, int dv);
void BusyOn();
void BusyOff();
int BusyCount();
void HidePointer();
void ShowPointer();

using StepCallback = void (*)();
using MouseCallback = int (*)(InputEvent& e);
using KeyCallback = int (*)(int16_t* code);
struct ScreenCallbacks {
    StepCallback a = nullptr, b = nullptr, c = nullptr;
    MouseCallback d = nullptr;
    KeyCallback e = nullptr;
    StepCallback f = nullptr;
};
ScreenCallbacks& Callbacks();
void SetScreenCallbacks(StepCallback a, StepCallback b, StepCallback c, MouseCallback d, KeyCallback e, StepCallback f);
void GoToSelectedScreen();
int ChangeScreen();

struct ScreenEntry {
    int16_t type;
    void (*entry)();
};
constexpr int kScreenColumns = 12;
struct ScreenTable {
    int16_t rows = 1, row = -1, column = -1, defaultRow = 0, defaultColumn = 0;
    ScreenEntry entries[kScreenColumns];
};
ScreenTable& Screens();
// The screen context of the current screen change (134 bytes of the original).
struct ScreenContext {
    ScreenTable* table = nullptr;
    int16_t type = 0;
};
ScreenContext* CurrentScreenContext();

// Resets the frame's state (tests and a new run).
void ResetFrame();

}  // namespace picture
