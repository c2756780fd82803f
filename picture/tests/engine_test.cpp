// The engine's parts on a headless machine: the timer driver's rates, the
// sequencer, the scheduler's edge cases, actors and scripts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "picture/actors.h"
#include "picture/frame.h"
#include "picture/msgbox.h"
#include "picture/resources.h"
#include "picture/sound.h"
#include "picture/tests/screen13.h"
#include "platform/audio/output.h"
#include "platform/dos/machine.h"
#include "platform/dos/pit.h"
#include "platform/dos/speaker.h"
#include "platform/host/host.h"
#include "tools/glimres/bank.h"
#include "tools/glimres/resfile.h"

namespace picture {
namespace {

std::vector<std::pair<int, std::string>> g_errors;
void recordError(int code, const char* text) { g_errors.emplace_back(code, text); }

// A headless machine with the timer chip, and the driver's state reset.
struct Bench {
    std::unique_ptr<dos::Machine> machine;
    std::unique_ptr<dos::Machine::Scope> scope;
    std::unique_ptr<dos::PitDevice> pit;
    explicit Bench(bool fm = true) {
        host::Options options;
        options.headless = true;
        host::startHeadlessForTest(options);
        audio::restartOutput();
        dos::MachineConfig config;
        config.fm = fm;
        machine = std::make_unique<dos::Machine>(config);
        scope = std::make_unique<dos::Machine::Scope>(*machine);
        pit = std::make_unique<dos::PitDevice>(*machine);
        ResetSoundManager();
        InitFarHeap(400000);
        g_errors.clear();
        SetErrorBoxHook(recordError);
    }
    ~Bench() {
        SetFmTrace(nullptr);
        RemoveDriver();
        ResetSoundManager();
        SetErrorBoxHook(nullptr);
        pit.reset();
        scope.reset();
        machine.reset();
        host::endSessionForTest();
    }
    void runFor(uint64_t us) { machine->waitUntil(machine->nowUs() + us); }
};

TEST(SoundDriver, TenSecondsOfTheTimer) {
    Bench b;
    InstallDriver();
    b.runFor(10'000'000);
    const DriverCounts c = GetDriverCounts();
    EXPECT_EQ(c.interrupts, 8741u);
    EXPECT_EQ(GetTicks(), 291u);
    EXPECT_EQ(c.musicSteps, 728u);
    EXPECT_EQ(c.biosChains, 182u);
}

std::vector<uint8_t> g_bank;

void useBank(glimres::BankWriter& w) {
    g_bank = w.bytes();
    SetMusicData(g_bank.data(), g_bank.size());
}

int keyOns(const std::vector<std::pair<uint8_t, uint8_t>>& writes, int channel) {
    int n = 0;
    // Key-on writes of a note (the channel's preparation writes 20h alone).
    for (const auto& [reg, value] : writes) n += reg == 0xB0 + channel && (value & 0x20) && value != 0x20;
    return n;
}

TEST(SoundDriver, RepeatCounterPrioritiesAndChords) {
    Bench b;
    StartSound();
    ASSERT_EQ(GetDevice(), 1);
    std::vector<std::pair<uint8_t, uint8_t>> writes;
    SetFmTrace([&](uint8_t r, uint8_t v) { writes.emplace_back(r, v); });
    glimres::BankWriter w;
    // 1: command 0 with 3, a note, command 1 back to it: three notes in all.
    w.sound(1, 0, 10);
    w.command(0, 3);
    const uint16_t again = w.here();
    w.note(4, 0, 2);
    w.repeatTo(again);
    w.command(8);
    // 2: a lower priority on voice 0; 3: the same priority.
    w.sound(2, 0, 5);
    w.note(5, 0, 50);
    w.command(8);
    w.sound(3, 0, 10);
    w.note(6, 0, 2);
    w.command(8);
    // 4: a note of duration 0 and the next sound together on voice 2.
    w.sound(4, 2, 10);
    w.note(4, 4, 0);
    w.note(4, 7, 5);
    w.command(8);
    useBank(w);
    SendSoundCommand(1);
    b.runFor(300'000);
    EXPECT_EQ(keyOns(writes, 0), 3);
    writes.clear();
    SendSoundCommand(1);
    b.runFor(5'000);
    SendSoundCommand(2);  // dropped: below the tune's priority
    b.runFor(300'000);
    EXPECT_EQ(keyOns(writes, 0), 3);
    writes.clear();
    SendSoundCommand(1);
    b.runFor(5'000);
    SendSoundCommand(3);  // equal: replaces it
    b.runFor(300'000);
    EXPECT_EQ(keyOns(writes, 0), 1);
    writes.clear();
    SendSoundCommand(4);
    b.runFor(40'000);
    EXPECT_EQ(keyOns(writes, 2), 2);
}

TEST(SoundDriver, RingDropsTheSeventeenthAndVoicesStopAtTheBanksEnd) {
    Bench b;
    StartSound();
    glimres::BankWriter w;
    // 1: voice 0 jumps to an address outside the bank, where it stops.
    w.sound(1, 0, 10);
    w.jump(0xFFF0);
    // 2: a lower priority on voice 0, played only once voice 0 is free.
    w.sound(2, 0, 5);
    w.note(4, 0, 2);
    w.command(8);
    // 3: one note on voice 1.
    w.sound(3, 1, 10);
    w.note(4, 0, 2);
    w.command(8);
    useBank(w);
    std::vector<std::pair<uint8_t, uint8_t>> writes;
    SetFmTrace([&](uint8_t r, uint8_t v) { writes.emplace_back(r, v); });
    // Sent between two runs of the driver, all unread: sound 3 after `before`
    // others is read as the 16th and dropped as the 17th.
    struct Case {
        int before, notes;
    };
    for (const Case c : {Case{15, 1}, Case{16, 0}, Case{0, 1}}) {
        SCOPED_TRACE(c.before);
        writes.clear();
        for (int i = 0; i < c.before; ++i) SendSoundCommand(1);
        SendSoundCommand(3);
        b.runFor(200'000);
        EXPECT_EQ(keyOns(writes, 1), c.notes);
    }
    // Voice 0 stopped at the bank's end: the lower priority plays on it.
    writes.clear();
    SendSoundCommand(2);
    b.runFor(200'000);
    EXPECT_EQ(keyOns(writes, 0), 1);
}

TEST(SoundManager, EffectsSwitchTwiceAndTheForcedEffect) {
    Bench b;
    StartSound();
    EXPECT_TRUE(EffectsOn());
    PlaySound(1001);
    EXPECT_FALSE(EffectsOn());
    PlaySound(1001);
    EXPECT_TRUE(EffectsOn());
    std::vector<std::pair<uint8_t, uint8_t>> writes;
    glimres::BankWriter w;
    w.sound(18, 0, 10);
    w.note(4, 0, 200);
    w.command(8);
    useBank(w);
    // The forced effect plays, and PlaySoundIfIdle holds off until the switch turns again.
    SetFmTrace([&](uint8_t r, uint8_t v) { writes.emplace_back(r, v); });
    PlaySoundIfIdle(32768 + 18);
    b.runFor(50'000);
    EXPECT_EQ(keyOns(writes, 0), 1);
    PlaySound(32768 + 18);
    b.runFor(50'000);
    writes.clear();
    PlaySoundIfIdle(32768 + 18);
    b.runFor(50'000);
    EXPECT_EQ(keyOns(writes, 0), 0);
    PlaySound(1001);
    PlaySound(1001);
    PlaySoundIfIdle(32768 + 18);
    b.runFor(50'000);
    EXPECT_EQ(keyOns(writes, 0), 1);
}

TEST(SoundDriver, FmRegisterTraceAsStored) {
    Bench b;
    StartSound();
    std::ostringstream trace;
    SetFmTrace([&](uint8_t r, uint8_t v) { trace << std::hex << int(r) << ' ' << int(v) << std::dec << ' ' << b.machine->nowUs() << '\n'; });
    glimres::BankWriter w;
    w.sound(5, 0, 10);
    w.command(16, 0);
    w.command(30, 4);
    for (int s : {0, 4, 7}) w.note(4, s, 6);
    w.command(21, 40);
    w.byte(3);
    w.byte(2);
    w.byte(1);
    w.note(5, 0, 12);
    w.command(8);
    useBank(w);
    SendSoundCommand(5);
    b.runFor(600'000);
    const std::string golden = std::string(CLASSICS_TEST_DIR) + "/golden/fm_trace.txt";
    if (std::getenv("CLASSICS_UPDATE_GOLDEN")) std::ofstream(golden) << trace.str();
    std::ifstream in(golden);
    std::stringstream want;
    want << in.rdbuf();
    EXPECT_EQ(trace.str(), want.str());
    EXPECT_GT(trace.str().size(), 100u);
}

TEST(SoundDriver, WithoutTheChipNote47hSoundsAt440HzOnTheSpeaker) {
    Bench b(false);
    StartSound();
    ASSERT_EQ(GetDevice(), 0);
    glimres::BankWriter w;
    w.sound(7, 0, 10);
    w.noteByte(0x47, 250);
    w.command(8);
    useBank(w);
    SendSoundCommand(7);
    b.runFor(2'000'000);
    host::pumpAudio();
    const std::vector<int16_t>& audio = host::renderedAudio();
    // Rising zero crossings of the left channel over one second in the middle.
    const size_t rate = static_cast<size_t>(host::audioRate());
    const size_t start = rate / 2, end = start + rate;
    ASSERT_GT(audio.size() / 2, end);
    int crossings = 0;
    for (size_t i = start + 1; i < end; ++i) crossings += audio[2 * (i - 1)] < 0 && audio[2 * i] >= 0;
    EXPECT_NEAR(crossings, 440, 4.4);
}

// --- scheduler -------------------------------------------------------------

int g_calls[4];
void countA() { ++g_calls[0]; }

TEST(Scheduler, EdgeCases) {
    Bench b;
    InstallDriver();
    ResetFrame();
    pResetJobs();
    // A class-2 job with period 15 runs on every 15th counted tick.
    JobRecord timer{7, 4, 0, 2, 15, 0, 0};
    pAddJob(timer);
    int runs = 0;
    JobRecord step{1, 1, 2, 2, 15, 15, 0};
    Callbacks().b = countA;
    g_calls[0] = 0;
    pAddJob(step);
    for (int t = 0; t < 45 * 30 + 30; ++t) {
        b.runFor(34'400);  // a little over a tick each pass
        pTickJobs();
    }
    runs = g_calls[0];
    EXPECT_GE(runs, 89);
    EXPECT_LE(runs, 92);
    // A held-up loop counts one tick for many.
    g_calls[0] = 0;
    b.runFor(34'400 * 40);
    pTickJobs();
    EXPECT_LE(g_calls[0], 1);
    // Duplicates and a 17th job are refused with the box; the table stays.
    g_errors.clear();
    pAddJob(timer);
    for (int16_t id = 10; id < 30; ++id) pAddJob(JobRecord{id, 4, 0, 0, 0, 0, 0});
    ASSERT_FALSE(g_errors.empty());
    EXPECT_EQ(g_errors.front(), std::make_pair(-1000, std::string("pAddJob1")));
    EXPECT_EQ(g_errors.back(), std::make_pair(-1000, std::string("pAddJob2")));
    EXPECT_TRUE(JobExists(7));
    // An undefined MCP state shows its box and leaves only the MCP job.
    g_errors.clear();
    McpSetState(3);
    EXPECT_EQ(g_errors.front(), std::make_pair(0, std::string("Error: Undefined MCP state.")));
    int used = 0;
    for (int i = 0; i < kJobSlots; ++i) used += JobSlot(i).id != -1;
    EXPECT_EQ(used, 1);
    EXPECT_EQ(GetJobMode(kMcpId), 3);
    // Nine posted inputs count; the tenth does not; a state change resets them.
    for (int i = 0; i < 10; ++i) PostInput(65);
    EXPECT_EQ(EventFlag(1), 9);
    McpSetState(3);
    EXPECT_EQ(EventFlag(1), 0);
    Callbacks() = ScreenCallbacks{};
    ResetFrame();
}

// --- actors and scripts ----------------------------------------------------

struct Frames {
    gx::Buffer image;
    FrameRecord frames[6];
    Frames() {
        gx::createBuffer(image, 8, 60, 10);
        for (int i = 0; i < 60 * 10; ++i) image.pixels[i] = static_cast<uint8_t>(1 + i % 60 / 10);
        for (int f = 0; f < 6; ++f) frames[f] = FrameRecord{&image, Rect{0, static_cast<int16_t>(f * 10), 9, static_cast<int16_t>(f * 10 + 9)}};
    }
    ~Frames() { gx::deleteBuffer(image); }
};

TEST(Actors, FramesWrapOnceEitherWay) {
    Bench b;
    Frames f;
    DisplayList list;
    CreateDisplayList(list, Rect{0, 0, 99, 99}, 8);
    AnimActor* a = AddActor(list, nullptr, 0, 0, f.frames, nullptr, 6, 0);
    SetActorFrame(a, 6);
    EXPECT_EQ(a->currentFrame, 0);
    SetActorFrame(a, -1);
    EXPECT_EQ(a->currentFrame, 5);
    FreeDisplayList(list);
}

std::vector<uint8_t> script(std::initializer_list<std::vector<int>> instructions) {
    std::vector<uint8_t> s = {0, 0, 4, 0};  // one index entry: the script at 4
    for (const std::vector<int>& ins : instructions) {
        s.push_back(static_cast<uint8_t>(2 + 2 * (ins.size() - 1)));
        s.push_back(static_cast<uint8_t>(ins[0]));
        for (size_t i = 1; i < ins.size(); ++i) {
            s.push_back(static_cast<uint8_t>(ins[i]));
            s.push_back(static_cast<uint8_t>(ins[i] >> 8));
        }
    }
    return s;
}

TEST(Actors, ScriptMovesWaitsAndLoops) {
    Bench b;
    Frames f;
    DisplayList list;
    CreateDisplayList(list, Rect{0, 0, 99, 99}, 8);
    // Move by 10 across in 4 steps, then frame 3.
    std::vector<uint8_t> s = script({{2, 4, 10, 0}, {4, 3}, {1, 100}});
    AnimActor* a = AddActor(list, s.data(), static_cast<uint32_t>(s.size()), 0, f.frames, nullptr, 6, 0);
    std::vector<int> hs;
    for (int i = 0; i < 5; ++i) {
        UpdateActors(list, nullptr, true, false);
        hs.push_back(a->h);
    }
    EXPECT_EQ(hs, (std::vector<int>{3, 5, 8, 10, 10}));
    EXPECT_EQ(a->currentFrame, 3);
    // A loop of n = 2 runs its block three times: three next-frames, 0 -> 3.
    std::vector<uint8_t> loop = script({{5}, {1, 1}, {7, 2, 0, 6}, {1, 100}});
    AnimActor* l = AddActor(list, loop.data(), static_cast<uint32_t>(loop.size()), 0, f.frames, nullptr, 6, 0);
    for (int i = 0; i < 8; ++i) UpdateActors(list, nullptr, true, false);
    EXPECT_EQ(l->currentFrame, 3);
    // An unknown op shows the box and the script goes on; a length of 0 ends it.
    g_errors.clear();
    std::vector<uint8_t> bad = script({{20}, {4, 2}, {1, 100}});
    AnimActor* c = AddActor(list, bad.data(), static_cast<uint32_t>(bad.size()), 0, f.frames, nullptr, 6, 0);
    UpdateActors(list, nullptr, true, false);
    EXPECT_EQ(c->currentFrame, 2);
    ASSERT_EQ(g_errors.size(), 1u);
    EXPECT_EQ(g_errors[0].first, -5000);
    std::vector<uint8_t> zero = script({{4, 1}});
    zero.push_back(0);
    zero.push_back(0);
    AnimActor* z = AddActor(list, zero.data(), static_cast<uint32_t>(zero.size()), 0, f.frames, nullptr, 6, 0);
    UpdateActors(list, nullptr, true, false);
    EXPECT_EQ(z->script, nullptr);
    FreeDisplayList(list);
}

// Script op 15 waits on caption n of the actor's string table for a time
// that grows with the text: at least 30 updates, 3 for each character.
TEST(Actors, ACaptionWaitsLongerForALongerText) {
    const std::filesystem::path data = std::filesystem::temp_directory_path() / ("glimmrpd_captions_" + std::to_string(getpid()));
    std::filesystem::create_directories(data);
    glimres::ResFileWriter w;
    w.add("STRG", 7, glimres::StringTable({"Hi!", std::string(40, 'a')}));
    const std::vector<uint8_t> bytes = w.bytes();
    std::ofstream(data / "main.res", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    {
        Screen13 screen("", data.string());
        InitFarHeap(400000);
        ASSERT_TRUE(resinit(0, "main.res"));
        Frames f;
        DisplayList list;
        CreateDisplayList(list, Rect{0, 0, 99, 99}, 8);
        struct Case {
            int string, table, updates;
        };
        for (const Case c : {Case{1, 7, 30}, Case{2, 7, 120}, Case{2, 0, 30}}) {
            SCOPED_TRACE(c.string);
            std::vector<uint8_t> s = script({{15, c.string}, {1, 1000}});
            AnimActor* a = AddActor(list, s.data(), static_cast<uint32_t>(s.size()), 0, f.frames, nullptr, 6, 0);
            a->captionTable = static_cast<int16_t>(c.table);
            int updates = 0;
            do {
                UpdateActors(list, nullptr, true, false);
                ++updates;
            } while (a->captionActive && updates < 1000);
            EXPECT_EQ(updates, c.updates + 1);
            RemoveActor(list, a);
        }
        FreeDisplayList(list);
        ResClose();
    }
    std::filesystem::remove_all(data);
}

// RedrawArea against a model of each pixel: the background, then the actors
// behind the one redrawn in their previous states, then it and those in
// front as they are now, each by its drawing mode; nothing outside the
// rectangle clipped to the list's area changes on the display.
struct ModelState {
    bool visible;
    int v, h;
    Rect source, mask;
    int mode;
};

uint8_t backgroundAt(int x, int y) { return static_cast<uint8_t>(x * 7 + y * 3); }

void paintBackground(DisplayList* list, const Rect& r) {
    for (int y = r.top; y <= r.bottom; ++y)
        for (int x = r.left; x <= r.right; ++x)
            *list->buffer.pixelAt(x - list->area.left, y - list->area.top) = backgroundAt(x, y);
}

TEST(Actors, RedrawAreaEqualsAPerPixelModel) {
    Screen13 screen("");
    InitFarHeap(400000);
    std::mt19937 random(1995);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    gx::Buffer image, masks;
    gx::createBuffer(image, 8, 64, 64);
    gx::createBuffer(masks, 8, 64, 64);
    for (int i = 0; i < 64 * 64; ++i) {
        image.pixels[i] = static_cast<uint8_t>(pick(1, 255));
        masks.pixels[i] = pick(0, 1) ? 0xFF : 0x00;
    }
    for (int trial = 0; trial < 60; ++trial) {
        DisplayList list;
        const int top = pick(0, 100), left = pick(0, 200);
        CreateDisplayList(list, Rect{static_cast<int16_t>(top), static_cast<int16_t>(left),
                                     static_cast<int16_t>(top + pick(20, 99)), static_cast<int16_t>(left + pick(20, 119))},
                          8);
        const bool background = trial % 2 == 0;
        if (background) list.background = paintBackground;
        std::vector<AnimActor*> actors;
        std::vector<std::pair<ModelState, ModelState>> model;  // previous, now
        const int count = pick(1, 12);
        for (int i = 0; i < count; ++i) {
            const int height = pick(1, 30), width = pick(1, 30);
            auto state = [&] {
                const int t = pick(0, 63 - height + 1), l = pick(0, 63 - width + 1);
                const int mt = pick(0, 63 - height + 1), ml = pick(0, 63 - width + 1);
                const int modes[] = {-1, 0, 1, 2, 3};
                return ModelState{pick(0, 3) != 0, list.area.top + pick(-20, 80), list.area.left + pick(-20, 100),
                                  Rect{static_cast<int16_t>(t), static_cast<int16_t>(l), static_cast<int16_t>(t + height - 1),
                                       static_cast<int16_t>(l + width - 1)},
                                  Rect{static_cast<int16_t>(mt), static_cast<int16_t>(ml), 0, 0}, modes[pick(0, 4)]};
            };
            const ModelState before = state(), now = state();
            auto apply = [&](AnimActor* a, const ModelState& m) {
                a->visible = static_cast<int16_t>(m.visible);
                a->v = static_cast<int16_t>(m.v);
                a->h = static_cast<int16_t>(m.h);
                a->source = m.source;
                a->image = FrameRecord{&image, m.source};
                a->mask = FrameRecord{&masks, m.mask};
                a->drawMode = static_cast<int16_t>(m.mode);
                a->rect = Rect{a->v, a->h, static_cast<int16_t>(a->v + m.source.bottom - m.source.top),
                               static_cast<int16_t>(a->h + m.source.right - m.source.left)};
            };
            AnimActor* a = AddActor(list, nullptr, 0, 0, nullptr, nullptr, 1, 0);
            apply(a, before);
            a->previous = ActorState{a->visible, a->v, a->h, a->rect, a->source, a->image, a->mask, a->drawMode};
            apply(a, now);
            actors.push_back(a);
            model.emplace_back(before, now);
        }
        const int which = pick(0, count);  // count: no actor
        AnimActor* actor = which < count ? actors[which] : nullptr;
        const bool include = pick(0, 1) != 0;
        // Mostly within the area, now and then across its edges or off the screen's top.
        const int rt = list.area.top + pick(-30, 60), rl = list.area.left + pick(-30, 80);
        const Rect r{static_cast<int16_t>(rt), static_cast<int16_t>(rl), static_cast<int16_t>(rt + pick(0, 90)),
                     static_cast<int16_t>(rl + pick(0, 110))};
        std::vector<uint8_t> before(320 * 200);
        for (int i = 0; i < 320 * 200; ++i) before[i] = static_cast<uint8_t>(i * 13 + trial);
        for (int y = 0; y < 200; ++y) gx::writeDisplay(0, y, &before[y * 320], 320);

        RedrawArea(list, actor, r, include);
        gx::mouseHide();  // RedrawArea shows the pointer; its background comes back

        const Rect c{std::max({r.top, list.area.top, int16_t{0}}), std::max(r.left, list.area.left),
                     std::min(r.bottom, list.area.bottom), std::min(r.right, list.area.right)};
        auto draw = [&](uint8_t& p, const ModelState& m, int x, int y) {
            const int dy = y - m.v, dx = x - m.h;
            if (!m.visible || dy < 0 || dx < 0 || dy > m.source.bottom - m.source.top || dx > m.source.right - m.source.left)
                return;
            const uint8_t px = *image.pixelAt(m.source.left + dx, m.source.top + dy);
            switch (m.mode) {
            case -1: p = static_cast<uint8_t>((p & *masks.pixelAt(m.mask.left + dx, m.mask.top + dy)) | px); break;
            case 0: p = px; break;
            case 1: p &= px; break;
            case 2: p |= px; break;
            default: p ^= px; break;
            }
        };
        int wrong = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) {
                uint8_t expected = before[y * 320 + x];
                if (PtInRect(y, x, c)) {
                    expected = background ? backgroundAt(x, y) : 0;
                    const int stop = actor ? which : -1;
                    for (int i = count - 1; i > stop; --i) draw(expected, model[i].first, x, y);
                    if (actor && include) draw(expected, model[which].second, x, y);
                    for (int i = (actor ? which : 0) - 1; i >= 0; --i) draw(expected, model[i].second, x, y);
                }
                const uint8_t shown = screen.vga->vga().scanPixel(x, y);
                if (shown != expected && ++wrong <= 3)
                    ADD_FAILURE() << "trial " << trial << " pixel " << x << "," << y << ": "
                                  << int(shown) << " not " << int(expected);
            }
        FreeDisplayList(list);
        if (wrong) break;
    }
    gx::deleteBuffer(image);
    gx::deleteBuffer(masks);
}

}  // namespace
}  // namespace picture
