// The sound-driver interface: which driver calls a run makes, from the
// configuration file to the shutdown.
#include "exhibit/engine/sound.h"

#include <map>

#include "exhibit/engine/actors.h"
#include "exhibit/engine/archive.h"
#include "exhibit/engine/display.h"
#include "exhibit/engine/startup.h"
#include "exhibit/engine/tests/display_support.h"
#include "exhibit/engine/tests/font_support.h"
#include "platform/kits/sounddrivers/sounddrivers.h"
#include "tools/midi/smfwriter.h"
#include "tools/vestro/archive_writer.h"

namespace exhibit {
namespace {

using sounddrivers::CallLog;

// Drops the arguments and keeps the call order, so a whole run can be compared with a plain list
// of function numbers.
std::vector<uint16_t> Functions() {
    std::vector<uint16_t> out;
    for (const auto& c : CallLog()) out.push_back(c.function);
    return out;
}

std::vector<uint16_t> Repeat(uint16_t f, int n) { return std::vector<uint16_t>(static_cast<size_t>(n), f); }
std::vector<uint16_t> Join(std::initializer_list<std::vector<uint16_t>> parts) {
    std::vector<uint16_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Builds a 44-byte header followed by `length` samples of 128, the silent level of 8-bit sound.
// The rate and the length go in low byte first: 11025 is 0x2B11, so byte 24 gets 0x11 and byte 25
// gets 0x2B.
std::vector<uint8_t> Wave(uint16_t rate, uint16_t length) {
    std::vector<uint8_t> w(44 + length, 128);
    w[24] = static_cast<uint8_t>(rate);
    w[25] = static_cast<uint8_t>(rate >> 8);
    w[40] = static_cast<uint8_t>(length);
    w[41] = static_cast<uint8_t>(length >> 8);
    return w;
}

int g_frames = 0;
std::function<void(int)> g_onFrame;
// The hook runs before the check for the third frame, so a test can still act in the frame that
// ends the run.
void CountFrames() {
    ++g_frames;
    if (g_onFrame) g_onFrame(g_frames);
    if (g_frames == 3) QuitRequested = 1;
}
void SoundModule() {
    ResetActors();
    static const Routine behaviours[2] = {nullptr, CountFrames};
    static const Routine none[2] = {nullptr, nullptr};
    static SceneRecord script[2];
    script[0].actorKind = 1;
    script[1].actorKind = 0xFF;
    StartScene(script, SceneTables{none, behaviours, none, none, none, none});
}

// The file hooks hold `this` and the archive opener refers to `index` and `data`, so a rig must
// stay where it was built. The destructor unhooks them before the members go away.
struct SoundRig {
    testing::MemoryRig memory{0x8000, 0};
    dos::Vga vga;
    std::vector<uint8_t> index, data;
    std::map<std::string, std::string> files;
    // `bankBytes` sizes both bank resources. The default of 6144 bytes lets music start; one byte
    // less does not.
    explicit SoundRig(const std::string& config, uint32_t bankBytes = 128 * 48) {
        BindVga(&vga);
        BindInputDevices(InputDevices{});
        vestro::ArchiveWriter w;
        w.add(32033, vestro::BuildFont(testing::TestFont()), true);
        for (uint16_t id = 32000; id <= 32003; ++id) w.add(id, {'D', 'R', 'V', static_cast<uint8_t>(id)}, false);
        w.add(32004, std::vector<uint8_t>(bankBytes, 1), false);
        w.add(32005, std::vector<uint8_t>(bankBytes, 2), false);
        midi::SmfWriter song;
        int t = song.addTrack();
        song.note(t, 0, 96, 0, 60, 100);
        w.add(32008, song.bytes(), false);
        w.add(32009, Wave(11025, 500), false);
        w.build(index, data);
        testing::ServeArchive(index, data);
        // With an empty configuration no file is stored, so the reader reports it as missing
        // instead of handing back an empty text.
        if (!config.empty()) files["vestro.cfg"] = config;
        SetGameFiles(GameFiles{[this](const std::string& n) -> std::optional<std::string> {
                                   auto it = files.find(n);
                                   if (it == files.end()) return std::nullopt;
                                   return it->second;
                               },
                               [this](const std::string& n, const std::string& b) {
                                   files[n] = b;
                                   return true;
                               }});
        ModuleTable[4] = SoundModule;
        // The call log outlives a rig, so calls of an earlier run would otherwise be counted here.
        CallLog().clear();
        g_frames = 0;
    }
    ~SoundRig() {
        ForgetDriver();
        // The hook may refer to locals of the test that set it and must not reach the next test.
        g_onFrame = nullptr;
        ModuleTable[4] = nullptr;
        SetGameFiles(GameFiles{});
        SetFileOpener(nullptr);
        BindVga(nullptr);
    }
    int run() { return VestroMain({"VESTRO", "-g4"}); }
};

TEST(Sound, NoDriverNoCall) {
    // Three ways to end up without a driver: no configuration file, the card NODRV, and a card
    // name for which no driver is loaded. The music and effects flags alone must not cause a call.
    for (std::string config : {"", "-sNODRV -p220 -i7 -d1 -m1 -w1", "-sGUS -m1"}) {
        SCOPED_TRACE(config);
        SoundRig rig(config);
        rig.run();
        EXPECT_TRUE(CallLog().empty());
        EXPECT_FALSE(DriverLoaded());
    }
}

TEST(Sound, TheRunsCallsFromStartToEnd) {
    SoundRig rig("-sSBPRO -p220 -i7 -d1 -m1 -w1");
    Handle effect = 0;
    g_onFrame = [&effect](int frame) {
        if (frame == 1) {
            effect = LoadEffect(32009);
            PlayEffect(effect, 1);
        }
    };
    // The step refers to the local `effect`, so it is taken out again right after the run.
    StopSoundCueStep = [&effect] {
        StopEffect(effect);
        FreeEffect(effect);
    };
    rig.run();
    StopSoundCueStep = nullptr;
    // The eight calls before the repeats have indexes 0 to 7 and the 256 repeats 8 to 263. That
    // puts function 21 at 264, 30 at 265 and 50 at 267, the indexes checked below.
    EXPECT_EQ(Functions(), Join({{12, 14, 13, 0, 9, 16, 48, 10}, Repeat(15, 256), {21, 30, 18, 50, 51, 19, 19, 17, 49, 11}}));
    EXPECT_EQ(CallLog()[0].args, std::vector<uint16_t>{0x220});
    EXPECT_EQ(CallLog()[1].args, std::vector<uint16_t>{1});
    EXPECT_EQ(CallLog()[2].args, std::vector<uint16_t>{7});
    EXPECT_EQ(CallLog()[264].args, std::vector<uint16_t>{211});
    EXPECT_EQ(CallLog()[265].args, (std::vector<uint16_t>{1, 9}));
    // 500 and 11025 are the length and the rate that `Wave` wrote into the header of resource
    // 32009.
    EXPECT_EQ(CallLog()[267].args, (std::vector<uint16_t>{500, 11025, 1}));
    EXPECT_FALSE(DriverLoaded());
}

TEST(Sound, ADriverThatDoesNotStartIsFreed) {
    SoundRig rig("-sSBPRO -p300 -i7 -d1 -m1 -w1");
    rig.run();
    // The first six calls match those of a good run; then function 11, the last call of a good
    // run, follows at once.
    EXPECT_EQ(Functions(), (std::vector<uint16_t>{12, 14, 13, 0, 9, 16, 11}));
    EXPECT_FALSE(DriverLoaded());
}

TEST(Sound, ShortBanksStartNoMusicAndMusicOffStopsAtOnce) {
    {
        // This rig has a scope of its own because its destructor clears the global hooks, which
        // must happen before the next rig sets them.
        SoundRig rig("-sADLIB -m1", 128 * 48 - 1);
        rig.run();
        EXPECT_EQ(Functions(), (std::vector<uint16_t>{12, 14, 13, 0, 9, 16, 48, 10, 19, 17, 49, 11}));
    }
    SoundRig rig("-sSBL -m0 -w0");
    g_onFrame = [](int frame) {
        if (frame != 1) return;
        Handle song = CurrentSong();
        // Emptying the log in the middle of the run leaves out the start-up calls, both for the
        // check below and for the one after the run.
        CallLog().clear();
        MusicSwitchOn();
        MusicSwitchOff();
        MusicSwitchOn();
        EffectsSwitchOff();
        EXPECT_EQ(Functions(), (std::vector<uint16_t>{18, 19, 18, 51}));
        EXPECT_EQ(CurrentSong(), song);
        EXPECT_EQ(LoadEffect(32009), 0);  // effects are off
        EffectsSwitchOn();
        EXPECT_NE(LoadEffect(32009), 0);
        EXPECT_EQ(LoadEffect(0xFFFF), 0);
        EXPECT_EQ(LoadEffect(32010), 0);  // missing
    };
    rig.run();
    // Switching effects back on and loading effects add no driver calls, so the shutdown calls
    // follow the four from the switches directly.
    EXPECT_EQ(Functions(), Join({{18, 19, 18, 51}, {19, 19, 17, 49, 11}}));
}

}  // namespace
}  // namespace exhibit
