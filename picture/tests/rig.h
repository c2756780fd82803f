// Test support: the picture program run in-process on a headless machine of
// its own, over the demo data, with a script.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "picture/program.h"
#include "platform/dos/machine.h"
#include "platform/dos/runner.h"
#include "platform/host/host.h"

namespace picture::testing {

namespace fs = std::filesystem;

inline std::string DemoData() { return std::string(CLASSICS_BINARY_DIR) + "/data/glimmrpd"; }
inline std::string Golden(const std::string& name) { return std::string(CLASSICS_TEST_DIR) + "/golden/" + name; }

inline std::vector<uint8_t> ReadBytes(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const fs::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

// A shot the script took.
inline host::Image ShotImage(const fs::path& p) {
    host::Image image;
    EXPECT_TRUE(host::readPng(p.string(), image)) << p;
    return image;
}

// From the opening to the hub: the clicks skip the title and the figure. The
// game's pointer follows the mouse's motion: pushed into the corner it is
// where the mouse is, so the script's coordinates are the screen's from then on.
inline std::string HubScript() { return "wait 1000\nclick 160 100\nwait 1000\nclick 160 100\nwait 3000\nmove 0 0\nwait 100\n"; }

struct RunResult {
    int code = -999;
    std::string text;  // the text screen at the end
};

struct Rig {
    fs::path dir = fs::temp_directory_path() / ("glimmrpd_test_" + std::to_string(getpid()));
    fs::path user = dir / "user";
    std::string data = DemoData();
    uint32_t dosKb = 576;
    bool fm = true;
    // Called with the machine before the program starts, and after it ended.
    std::function<void(dos::Machine&)> before, after;

    Rig() {
        fs::remove_all(dir);
        fs::create_directories(user);
    }
    ~Rig() { fs::remove_all(dir); }

    RunResult run(const std::string& script, std::vector<std::string> args = {}, int64_t runMs = 600000) {
        host::Options options;
        options.headless = true;
        options.runMs = runMs;
        options.dataDir = data;
        options.userDir = user.string();
        host::startHeadlessForTest(options, script);
        RunResult r;
        {
            dos::MachineConfig config;
            config.userDir = user.string();
            config.dataDir = data;
            config.programName = "GLIMMRPD";
            config.dosKb = dosKb;
            config.fm = fm;
            dos::Machine m(config);
            m.start();
            if (before) {
                dos::Machine::Scope scope(m);
                before(m);
            }
            args.insert(args.begin(), "");
            try {
                r.code = dos::runOnMachine(m, GlimmrpdProgram, args);
            } catch (const host::ProgramExit& e) {
                r.code = e.code;
            }
            if (after) {
                dos::Machine::Scope scope(m);
                after(m);
            }
        }
        r.text = host::textScreenUtf8(host::screen());
        host::endSessionForTest();
        return r;
    }
};

}  // namespace picture::testing
