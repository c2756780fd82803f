// The job scheduler and the master control job.
#include <array>

#include "picture/config.h"
#include "picture/frame.h"
#include "picture/msgbox.h"
#include "picture/sound.h"
#include "platform/dos/keyboard.h"
#include "platform/kits/graphics/graphics.h"

namespace picture {

namespace gx = kits::graphics;

const JobRecord kInitialMcpJob{kMcpId, 100, 4, 16, 0, 0, 0};

namespace {

constexpr JobRecord kMcpOfState{kMcpId, 100, 0, 1, 2, 0, 0};
constexpr JobRecord kPaletteCycleJob{5, 5, 0, 0, 0, 0, 0};
constexpr JobRecord kScreenStepJob{1, 1, 0, 2, 15, 0, 0};
constexpr int kMaxPosted = 9;

struct Scheduler {
    std::array<JobRecord, kJobSlots> slots{};
    int16_t running = 0;
    int highest = 0;
    bool active = false;
    bool eventCheck = false;
    std::array<int16_t, 16> flags{};
    uint32_t lastTick = 0;
    int tickInSecond = 0, secondInMinute = 0;
    int posted = 0;
    void (*paletteStep)(int) = nullptr;
};

Scheduler& sch() {
    static Scheduler s;
    return s;
}

void recomputeHighest() {
    Scheduler& s = sch();
    s.highest = 0;
    for (int i = 1; i < kJobSlots; ++i)
        if (s.slots[static_cast<size_t>(i)].id != -1) s.highest = i;
}

JobRecord* find(int16_t id) {
    Scheduler& s = sch();
    if (id == 0) id = s.running;
    for (JobRecord& j : s.slots)
        if (j.id == id) return &j;
    return nullptr;
}

JobRecord* findOrReport(int16_t id) {
    JobRecord* j = find(id);
    if (!j) ErrorBox(-1000, "pFindJob");
    return j;
}

}  // namespace

const JobRecord& JobSlot(int slot) { return sch().slots[static_cast<size_t>(slot & 15)]; }
int16_t EventFlag(int index) { return sch().flags[static_cast<size_t>(index & 15)]; }
void SetPaletteCycleStep(void (*step)(int)) { sch().paletteStep = step; }

void pResetJobs() {
    Scheduler& s = sch();
    s.active = true;
    KeyDispatchMode() = -1;
    MouseDispatchMode() = -1;
    FlushInput();
    s.flags.fill(0);
    s.eventCheck = true;
    for (JobRecord& j : s.slots) j = JobRecord{};
    s.highest = 0;
}

void pAddJob(JobRecord job) {
    Scheduler& s = sch();
    if (find(job.id == 0 ? s.running : job.id)) {
        ErrorBox(-1000, "pAddJob1");
        return;
    }
    for (JobRecord& slot : s.slots) {
        if (slot.id != -1) continue;
        slot = job;
        recomputeHighest();
        if (job.jobClass == 1) s.eventCheck = true;
        return;
    }
    ErrorBox(-1000, "pAddJob2");
}

int pFindJob(int16_t id) {
    JobRecord* j = findOrReport(id);
    return j ? static_cast<int>(j - sch().slots.data()) : -1;
}

bool JobExists(int16_t id) { return find(id) != nullptr; }

void pSetEvent(int index, int16_t value) {
    if (index < 0 || index > 15) {
        ErrorBox(-1000, "pSetEvent");
        return;
    }
    sch().flags[static_cast<size_t>(index)] = value;
    if (value) sch().eventCheck = true;
}

void pTickJobs() {
    Scheduler& s = sch();
    if (!s.active) return;
    const uint32_t tick = GetTicks();
    if (s.lastTick == 0) s.lastTick = tick;
    int mask = 16;
    if (s.eventCheck) {
        mask |= 1;  // a bit of the mask: adding would count it twice
        s.eventCheck = false;
    }
    if (tick < s.lastTick) s.lastTick = tick;
    if (tick > s.lastTick) {
        s.lastTick = tick;
        mask |= 2;
        if (++s.tickInSecond == 30) {
            mask |= 4;
            s.tickInSecond = 0;
            if (++s.secondInMinute == 60) {
                mask |= 8;
                s.secondInMinute = 0;
            }
        }
    }
    if (mask) {
        s.eventCheck = true;
        pDoJobs(mask | 1);
    }
}

void pDoJobs(int mask) {
    Scheduler& s = sch();
    for (int i = 0; i <= s.highest && i < kJobSlots; ++i) {
        JobRecord& j = s.slots[static_cast<size_t>(i)];
        if (j.id < 0 || !(j.jobClass & mask)) continue;
        bool due = false;
        switch (j.jobClass) {
        case 1: due = j.period >= 0 && j.period < 16 && s.flags[static_cast<size_t>(j.period)] != 0; break;
        case 2:
        case 4:
        case 8:
            if (--j.countdown > 0) break;
            j.countdown = j.period;
            due = true;
            break;
        case 16: due = true; break;
        default: ErrorBox(-1000, "pDoJobs"); break;
        }
        if (!due) continue;
        s.running = j.id;
        pCallJob(j.kind, j.mode);
    }
}

void pCallJob(int kind, int mode) {
    switch (kind) {
    case 1: ScreenJobStep(mode); break;
    case 4: break;
    case 5:
        if (sch().paletteStep) sch().paletteStep(mode);
        break;
    case 100: McpSetState(static_cast<int16_t>(mode)); break;
    default: ErrorBox(-5000, "pCallJob"); break;
    }
}

int16_t GetJobMode(int16_t id) {
    JobRecord* j = findOrReport(id);
    return j ? j->mode : 0;
}

void SetJobMode(int16_t id, int16_t mode) {
    if (JobRecord* j = findOrReport(id)) j->mode = mode;
}

void SetJobClass(int16_t id, int16_t jobClass) {
    JobRecord* j = findOrReport(id);
    if (!j) return;
    j->jobClass = jobClass;
    if (jobClass == 1) sch().eventCheck = true;
}

void SetJobPeriod(int16_t id, int32_t n) {
    if (JobRecord* j = findOrReport(id)) j->period = j->countdown = n;
}

void SetJobUser(int16_t id, int32_t value) {
    if (JobRecord* j = findOrReport(id)) j->user = value;
}

int32_t GetJobUser(int16_t id) {
    JobRecord* j = findOrReport(id);
    return j ? j->user : 0;
}

void McpRequest(int16_t state) {
    pSetEvent(2, 1);
    SetJobMode(kMcpId, state);
}

void McpSetState(int16_t state) {
    pResetJobs();
    JobRecord mcp = kMcpOfState;
    mcp.mode = state;
    pAddJob(mcp);
    KeyDispatchMode() = state;
    MouseDispatchMode() = state;
    switch (state) {
    case 1:
        pAddJob(kPaletteCycleJob);
        gx::clearEvents();
        break;
    case 4: {
        if (Callbacks().c) Callbacks().c();
        gx::setBackground(0);
        gx::setColour(15);
        RereadConfiguration();
        const int rc = ChangeScreen();
        if (rc == 0) {
            Screens().entries[1].entry();
        } else {
            if (rc != -500) ErrorBox(rc, "");
            McpRequest(1);
        }
        break;
    }
    case 5:
        pAddJob(kPaletteCycleJob);
        pAddJob(kScreenStepJob);
        SetJobMode(1, 1);
        break;
    default:
        ShowMessageBox("", "Error: Undefined MCP state.", "", "", "     Press any key.");
        break;
    }
    FlushInput();
}

void PostInput(int16_t code) {
    Scheduler& s = sch();
    if (code == 0 || s.posted >= kMaxPosted) return;
    ++s.posted;
    ++s.flags[1];
    s.eventCheck = true;
}

void FlushInput() {
    sch().posted = 0;
    sch().flags[1] = 0;
    dos::bios::flushKeys();
}

void ScreenJobStep(int mode) {
    const ScreenCallbacks& cb = Callbacks();
    switch (mode) {
    case 1:
        if (cb.a) cb.a();
        gx::setMouseStyle(0, 255);
        ShowPointer();
        break;
    case 2:
        if (cb.b) cb.b();
        break;
    case 3:
        gx::setMouseStyle(8, 255);
        if (Callbacks().c) Callbacks().c();
        break;
    default: break;
    }
}

void ResetScheduler() { sch() = Scheduler{}; }

}  // namespace picture
