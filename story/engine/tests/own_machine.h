// A machine of the test's own in a headless session: C: over `root`/user,
// D: over `root`/disc, the script's input on the virtual clock.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/audio/output.h"
#include "platform/dos/machine.h"
#include "platform/dos/runner.h"
#include "platform/host/host.h"
#include "story/engine/display.h"
#include "story/engine/drawport.h"
#include "story/engine/vmem.h"

namespace story {

// Runs `f`; the exit code it ends the program with (-1: it returned), its
// output in `out`.
template <typename F>
int ExitCodeOf(F f, std::string& out) {
    int code = -1;
    ::testing::internal::CaptureStdout();
    try {
        f();
    } catch (const host::ProgramExit& e) {
        code = e.code;
    }
    out = ::testing::internal::GetCapturedStdout();
    return code;
}

class OwnMachine {
public:
    explicit OwnMachine(const std::filesystem::path& root, const std::string& script = "",
                        void (*configure)(dos::MachineConfig&) = nullptr)
        : root_(root) {
        std::filesystem::create_directories(root / "user");
        std::filesystem::create_directories(root / "disc");
        host::Options o;
        o.headless = true;
        o.userDir = (root / "user").string();
        o.drives = {{'D', (root / "disc").string()}};
        o.dataDir = (std::filesystem::path(CLASSICS_BINARY_DIR) / "data" / "fablor").string();  // the demo data under C:
        host::startHeadlessForTest(o, script);
        audio::restartOutput();
        dos::MachineConfig config = dos::configFromSession("FABLOR");
        if (configure) configure(config);
        machine_ = std::make_unique<dos::Machine>(config);
        scope_ = std::make_unique<dos::Machine::Scope>(*machine_);
    }
    ~OwnMachine() {
        if (heap_) {
            BufferA() = Offscreen{};
            BufferB() = Offscreen{};
            ShutdownVirtualMemory();
        }
        scope_.reset();
        machine_.reset();
        host::endSessionForTest();
        std::filesystem::remove_all(root_);
    }
    dos::Machine& machine() { return *machine_; }
    // The handle heap (no backing store) with its lock table and the two
    // offscreen buffers in it, as the program's start-up leaves them; given
    // back with the machine.
    void startHeap() {
        InitVirtualMemory(1200, 0, {-1});
        InitLockTable();
        MakeBuffers();
        MakeTextWork();
        heap_ = true;
    }
    // Lets the machine's clock run for `ms` milliseconds.
    // (a wait ends early at input, so it waits on).
    void run(uint64_t ms) {
        const uint64_t until = machine_->nowUs() + ms * 1000;
        while (machine_->nowUs() < until) machine_->waitUntil(until);
    }

private:
    std::filesystem::path root_;
    bool heap_ = false;
    std::unique_ptr<dos::Machine> machine_;
    std::unique_ptr<dos::Machine::Scope> scope_;
};

}  // namespace story
