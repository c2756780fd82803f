// The reef game end to end on its demo data, headless: the splash, the title,
// a click into a practice game (the game type, then the fish), the fish carried into the next screen, the
// pause, and the click that comes too soon after the program is switched back.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio/wave.h"
#include "platform/host/testing/golden.h"

namespace {

namespace fs = std::filesystem;

struct PelkoProcess {
    fs::path dir;
    int code = -1;
    explicit PelkoProcess(const std::string& name, const std::string& script, int ms) {
        dir = fs::path(CLASSICS_BINARY_DIR) / ("pelko_run_" + name + "_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Shots land in the run's directory.
        std::string text = script;
        for (size_t at = 0; (at = text.find("shot ", at)) != std::string::npos; at += 5) text.insert(at + 5, dir.string() + "/");
        std::ofstream(dir / "run.script") << text;
        const std::string cmd = std::string(CLASSICS_BINARY_DIR) + "/bin/pelko --headless --seed 7 --data " +
                                CLASSICS_BINARY_DIR + "/data/pelko --user " + (dir / "user").string() + " --script " +
                                (dir / "run.script").string() + " --run-ms " + std::to_string(ms) + " --audio-out " +
                                (dir / "run.wav").string() + " > " + (dir / "log").string() + " 2>&1";
        const int status = std::system(cmd.c_str());
        code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    ~PelkoProcess() { fs::remove_all(dir); }
    host::Image shot(const std::string& name) const {
        host::Image i;
        EXPECT_TRUE(host::readPng((dir / name).string(), i)) << name;
        return i;
    }
    std::string golden(const std::string& name) const { return std::string(CLASSICS_TEST_DIR) + "/" + name; }
};

// The client area's origin on the 640 x 480 screen.
constexpr int kLeft = 64, kTop = 88;
// A practice game with the list's first fish: OK in the game-type dialog,
// then OK in the fish chooser.
const std::string kPractice = "wait 300\nkey Enter\nwait 500\nkey Enter\n";

// The main window's caption rows: active, or inactive under a dialog.
std::vector<uint8_t> CaptionRows(const host::Image& i) {
    const size_t row = static_cast<size_t>(i.width) * 3;
    return std::vector<uint8_t>(i.rgb.begin() + static_cast<long>(50 * row), i.rgb.begin() + static_cast<long>(66 * row));
}

TEST(PelkoRun, SplashTitleReefAndTheNextScreen) {
    if (!fs::exists(std::string(CLASSICS_BINARY_DIR) + "/bin/pelko")) GTEST_SKIP() << "no pelko";
    const std::string script =
        "wait 3990\nshot splash.png\nwait 20\nshot title.png\n"
        "wait 1000\nclick " + std::to_string(kLeft + 300) + " " + std::to_string(kTop + 200) + "\n" + kPractice +
        "wait 1500\nshot reef.png\n"
        "move " + std::to_string(kLeft + 510) + " " + std::to_string(kTop + 150) + "\n"
        "wait 9000\nshot next.png\n"
        "key Esc\nwait 100\nshot pause1.png\nwait 1000\nshot pause2.png\n"
        "down " + std::to_string(kLeft + 254) + " " + std::to_string(kTop + 274) + "\nwait 100\nshot balloon.png\n"
        "up " + std::to_string(kLeft + 254) + " " + std::to_string(kTop + 274) + "\nwait 100\nshot closed.png\n";
    PelkoProcess run("main", script, 18000);
    EXPECT_EQ(run.code, 124);
    const host::Image splash = run.shot("splash.png"), title = run.shot("title.png");
    EXPECT_NE(splash.rgb, title.rgb);  // the splash closed at 4,000 ms
    EXPECT_TRUE(host::testing::MatchesGolden(title, run.golden("golden_title.png")));
    EXPECT_TRUE(host::testing::MatchesGolden(run.shot("reef.png"), run.golden("golden_reef.png")));
    EXPECT_TRUE(host::testing::MatchesGolden(run.shot("next.png"), run.golden("golden_next_screen.png")));
    // Paused: the button reads "Continue" and the reef stands still.
    EXPECT_TRUE(host::testing::MatchesGolden(run.shot("pause1.png"), run.golden("golden_pause.png")));
    EXPECT_EQ(run.shot("pause1.png").rgb, run.shot("pause2.png").rgb);
    // A press on the paused reef shows what is there; the release closes it.
    EXPECT_TRUE(host::testing::MatchesGolden(run.shot("balloon.png"), run.golden("golden_balloon.png")));
    EXPECT_EQ(run.shot("closed.png").rgb, run.shot("pause2.png").rgb);
    EXPECT_GT(fs::file_size(run.dir / "run.wav"), 44u);
}

// The left channel of a run's audio, and the power of one frequency in it.
std::vector<double> LeftChannel(const fs::path& wav) {
    std::ifstream in(wav, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    const auto w = audio::parseWave(bytes.data(), bytes.size(), error);
    std::vector<double> out;
    if (!w || w->format.bits != 16 || w->format.channels != 2) return out;
    for (size_t i = 0; i + 4 <= w->size; i += 4)
        out.push_back(static_cast<int16_t>(w->samples[i] | (w->samples[i + 1] << 8)));
    return out;
}

double Loudness(const std::vector<double>& v, size_t from, size_t n) {
    double sum = 0;
    for (size_t i = from; i < from + n && i < v.size(); ++i) sum += v[i] * v[i];
    return std::sqrt(sum / static_cast<double>(n));
}

double Power(const std::vector<double>& v, size_t from, size_t n, double hz) {
    const double k = 2 * std::cos(2 * M_PI * hz / 44100);
    double s1 = 0, s2 = 0;
    for (size_t i = from; i < from + n && i < v.size(); ++i) {
        const double s = v[i] + k * s1 - s2;
        s2 = s1, s1 = s;
    }
    return s1 * s1 + s2 * s2 - k * s1 * s2;
}

// With the music off the run is silent until the game starts; then, with
// the pointer at the right edge, the fish turns (sound 308, 540 Hz) and
// crosses into the next screen (sound 305, the demo's 420 Hz tone), which
// stands out from its neighbours where it sounds.
TEST(PelkoRun, CrossingIntoTheNextScreenSoundsIt) {
    if (!fs::exists(std::string(CLASSICS_BINARY_DIR) + "/bin/pelko")) GTEST_SKIP() << "no pelko";
    const std::string script =
        "wait 4500\nkey Alt+G\nwait 100\nkey M\nwait 400\nclick " + std::to_string(kLeft + 300) + " " +
        std::to_string(kTop + 200) + "\n" + kPractice + "wait 200\nmove " + std::to_string(kLeft + 510) + " " +
        std::to_string(kTop + 150) + "\nwait 9000\n";
    PelkoProcess run("crossing", script, 16000);
    const std::vector<double> left = LeftChannel(run.dir / "run.wav");
    ASSERT_GE(left.size(), 16000u * 441 / 10);
    const size_t window = 441 * 5;  // 50 ms
    // The music stopped at 4.6 s, and the game starts at 5.8 s.
    for (size_t at = 5000 * 441 / 10; at + window <= 5800u * 441 / 10; at += window)
        EXPECT_LT(Loudness(left, at, window), 200) << at / 44.1 << " ms";
    size_t crossing = 0;
    for (size_t at = 5800 * 441 / 10; at + window <= left.size() && !crossing; at += window) {
        if (Loudness(left, at, window) < 200) continue;
        const double tone = Power(left, at, window, 420);
        bool stands = true;
        for (double other : {380.0, 460.0, 300.0, 540.0, 900.0}) stands &= tone > 20 * Power(left, at, window, other);
        if (stands) crossing = at;
    }
    EXPECT_GT(crossing, 0u) << "the screen change was not heard";
}

// The title song plays within about 10 dB of the sound effects (which play
// at about -14 dBFS): its loudness over six seconds is above -24 dBFS, and
// it does not clip.
TEST(PelkoRun, TheTitleSongIsNearlyAsLoudAsTheEffects) {
    if (!fs::exists(std::string(CLASSICS_BINARY_DIR) + "/bin/pelko")) GTEST_SKIP() << "no pelko";
    PelkoProcess run("song", "wait 12000\n", 12500);
    const std::vector<double> left = LeftChannel(run.dir / "run.wav");
    ASSERT_GE(left.size(), 12000u * 441 / 10);
    const double rms = Loudness(left, 5 * 44100, 6 * 44100);
    EXPECT_GT(20 * std::log10(rms / 32768), -24.0) << rms;
    double peak = 0;
    for (size_t i = 5 * 44100; i < 11 * 44100; ++i) peak = std::max(peak, std::abs(left[i]));
    EXPECT_LT(peak, 32767);
}

// A script of input at given times of the virtual clock (ms from the start).
std::string TimedScript(std::vector<std::pair<int, std::string>> events) {
    std::stable_sort(events.begin(), events.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string out;
    int now = 0;
    for (const auto& [at, line] : events) {
        if (at > now) out += "wait " + std::to_string(at - now) + "\n";
        now = std::max(now, at);
        out += line + "\n";
    }
    return out;
}

// A Challenge game to its end, with the music off: the game type, the four
// fish of the game list (the first to play), the target, play where the fish
// bites the creatures it is pointed at until it reaches 5,000 (the Bonus
// dialog counting up with its tick, sound 316), the next fish from the
// Challenge list, play until that fish starves, the death message, the name
// for the Reef Rulers, and the attract sequence opening on the Challenge
// rulers page with the new entry; RULE.LST holds it.
TEST(PelkoRun, AChallengeGameEndsOnTheRulersPage) {
    if (!fs::exists(std::string(CLASSICS_BINARY_DIR) + "/bin/pelko")) GTEST_SKIP() << "no pelko";
    std::vector<std::pair<int, std::string>> events = {
        {4500, "key Alt+G"}, {4600, "key M"},
        {5000, "click " + std::to_string(kLeft + 300) + " " + std::to_string(kTop + 200)},
        {5400, "click 174 218"}, {5600, "shot challenge.png"}, {5600, "key Enter"},
        {6400, "shot fish.png"}, {6400, "key Enter"}, {6900, "shot target.png"}, {6900, "key Enter"},
        {7200, "move 214 148"}, {30000, "shot play.png"},
        // The health warning.
        {50750, "key Enter"},
        {59000, "shot bonus.png"}, {63800, "shot counted.png"}, {64000, "key Enter"},
        {64800, "shot next.png"}, {64800, "key Enter"}, {66000, "shot play2.png"},
        {103000, "key Enter"},  // the second fish's health warning
        {120500, "shot died.png"}, {121500, "key Enter"}, {122300, "shot name.png"},
        {123500, "type Ann"}, {123500, "key Enter"}, {126500, "shot rulers.png"}};
    // Each click on a creature the fish eats freezes it and sends the fish
    // for a bite; Enter takes the meal's message.
    const struct {
        int at, x, y, ate;
    } bites[] = {{9500, 414, 148, 10250},  {10750, 513, 246, 11500}, {20000, 340, 334, 21000},
                 {21500, 483, 188, 22250}, {54750, 251, 139, 55750}, {56250, 344, 232, 57000},
                 {57500, 443, 331, 58000}};
    for (const auto& b : bites) {
        events.push_back({b.at, "click " + std::to_string(b.x) + " " + std::to_string(b.y)});
        events.push_back({b.ate, "key Enter"});
    }
    PelkoProcess run("challenge", TimedScript(events), 127000);
    EXPECT_EQ(run.code, 124);
    for (const char* name : {"challenge", "fish", "target", "play", "bonus", "counted", "next", "play2", "died", "name",
                             "rulers"})
        EXPECT_TRUE(host::testing::MatchesGolden(run.shot(std::string(name) + ".png"),
                                                 run.golden(std::string("golden_challenge_") + name + ".png")))
            << name;
    std::ifstream in(run.dir / "user" / "RULE.LST", std::ios::binary);
    const std::vector<uint8_t> rules((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(rules.size(), 600u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(rules.data())), "Ann");
    EXPECT_EQ(rules[16] | rules[17] << 8 | rules[18] << 16 | rules[19] << 24, 17047);
    // 50-ms windows between two times where a tone stands out from its
    // neighbours.
    const std::vector<double> left = LeftChannel(run.dir / "run.wav");
    const size_t window = 441 * 5;
    auto heard = [&](double hz, int fromMs, int toMs) {
        int n = 0;
        for (size_t at = static_cast<size_t>(fromMs) * 441 / 10; at + window <= static_cast<size_t>(toMs) * 441 / 10;
             at += window) {
            const double tone = Power(left, at, window, hz);
            bool stands = Loudness(left, at, window) >= 200;
            for (double other : {0.81, 0.9, 1.1, 1.19}) stands &= tone > 20 * Power(left, at, window, hz * other);
            n += stands;
        }
        return n;
    };
    // Each bite sounds its good meal (sound 311, the demo's 660 Hz tone, a
    // quarter of a second: three whole windows at least).
    EXPECT_GE(heard(660, 9000, 58100), 7 * 3);
    // The counting ticks (sound 316, 860 Hz) are heard in most of the Bonus
    // dialog's first five seconds and not after it closes.
    EXPECT_GT(heard(860, 58100, 63100), 80);  // of 100 windows
    EXPECT_EQ(heard(860, 64100, 66000), 0);
}

// The game-type dialog's Instructions... button opens the help in four
// pages, the levels page first; Done returns to the game-type dialog.
TEST(PelkoRun, InstructionsFromTheGameTypeDialogRunFourPages) {
    if (!fs::exists(std::string(CLASSICS_BINARY_DIR) + "/bin/pelko")) GTEST_SKIP() << "no pelko";
    const std::string script = "wait 5100\nclick " + std::to_string(kLeft + 300) + " " + std::to_string(kTop + 200) +
                               "\nwait 400\nkey Tab\nkey Tab\nkey Tab\nwait 100\nshot type.png\nkey Space\nwait 300\n"
                               "shot page1.png\nkey Enter\nwait 200\nkey Enter\nwait 200\nshot page3.png\n"
                               "key Enter\nwait 200\nshot page4.png\nkey Enter\nwait 300\n"
                               "shot back.png\n";
    PelkoProcess run("instructions", script, 8000);
    EXPECT_EQ(run.code, 124);
    EXPECT_TRUE(host::testing::MatchesGolden(run.shot("page1.png"), run.golden("golden_instructions_four1.png")));
    EXPECT_TRUE(host::testing::MatchesGolden(run.shot("page4.png"), run.golden("golden_instructions_four4.png")));
    // The third of four pages is the second page of the three-page help.
    EXPECT_NE(run.shot("page3.png").rgb, run.shot("page4.png").rgb);
    // Enter on the last page's Done (which has the focus) closes the help
    // only: the game-type dialog is back as it was (the reef behind it moves).
    auto dialog = [](const host::Image& i) {
        std::vector<uint8_t> rows;
        for (int y = 122; y < 358; ++y) {
            const auto at = i.rgb.begin() + (static_cast<long>(y) * i.width + 136) * 3;
            rows.insert(rows.end(), at, at + (504 - 136) * 3);
        }
        return rows;
    };
    EXPECT_EQ(dialog(run.shot("back.png")), dialog(run.shot("type.png")));
}

// The instructions from the Help menu (three pages), then a Tournament game:
// its first fish starves with a score for the Reef Rulers, "Continue On"
// goes on with the next fish at score 0, and Close Game's Cancel keeps the
// game while No ends it.
TEST(PelkoRun, ATournamentGoesOnWithTheNextFish) {
    if (!fs::exists(std::string(CLASSICS_BINARY_DIR) + "/bin/pelko")) GTEST_SKIP() << "no pelko";
    std::string script =
        "wait 4500\nkey Alt+H\nwait 100\nkey I\nwait 400\nshot help1.png\nkey Enter\nwait 200\nshot help2.png\nkey Enter\n"
        "wait 200\nshot help3.png\nkey Enter\nwait 300\nclick " + std::to_string(kLeft + 300) + " " +
        std::to_string(kTop + 200) + "\nwait 400\nclick 174 246\nwait 200\nkey Enter\nwait 800\n"
        "shot fish.png\nkey Enter\nwait 500\nkey Enter\nwait 300\nmove 214 148\n";
    for (int i = 0; i < 54; ++i) {
        script += "wait 1000\n";
        if (i % 2 == 0 && i < 43) script += "key Enter\n";
    }
    script += "shot died.png\nkey Enter\nwait 800\nshot congratulations.png\nkey Tab\nkey Space\nwait 800\n"
              "shot next.png\nkey Enter\nwait 500\nshot target.png\nkey Enter\nwait 2000\nshot play.png\n"
              "key Alt+F\nwait 100\nkey C\nwait 300\nshot question.png\nkey Esc\nwait 500\nshot kept.png\n"
              "key Alt+F\nwait 100\nkey C\nwait 300\nkey N\nwait 1000\nshot attract.png\n";
    PelkoProcess run("tournament", script, 75000);
    EXPECT_EQ(run.code, 124);
    for (const char* name : {"help1", "help2", "help3", "fish", "died", "congratulations", "next", "target", "play",
                             "question", "kept", "attract"})
        EXPECT_TRUE(host::testing::MatchesGolden(run.shot(std::string(name) + ".png"),
                                                 run.golden(std::string("golden_tournament_") + name + ".png")))
            << name;
    EXPECT_FALSE(fs::exists(run.dir / "user" / "RULE.LST"));  // the score was given up
}

// A Create-A-Fish game: the design in blue, play, Save As, Close Game (No),
// Load Game: the fish returns in its colour where it was. Then a Practice
// game closes without a question.
TEST(PelkoRun, ACreatedFishIsSavedAndLoadedInItsColour) {
    if (!fs::exists(std::string(CLASSICS_BINARY_DIR) + "/bin/pelko")) GTEST_SKIP() << "no pelko";
    const std::string start = "click " + std::to_string(kLeft + 300) + " " + std::to_string(kTop + 200) + "\n";
    const std::string script =
        "wait 5000\nshot title.png\n" + start + "wait 400\nclick 174 274\nwait 200\nkey Enter\nwait 800\n"
        "click 100 241\nwait 300\nshot design.png\nkey Enter\nwait 1500\nshot play.png\n"
        "key Alt+F\nwait 100\nkey A\nwait 500\ntype fish1\nkey Enter\nwait 500\n"
        "key Alt+F\nwait 100\nkey C\nwait 300\nkey N\nwait 1000\n"
        "key Alt+F\nwait 100\nkey L\nwait 500\ntype fish1.gam\nkey Enter\nwait 1500\nshot loaded.png\n"
        "key Alt+F\nwait 100\nkey C\nwait 300\nkey N\nwait 1000\n" + start + kPractice +
        "wait 1000\nkey Alt+F\nwait 100\nkey C\nwait 500\nshot closed.png\n";
    PelkoProcess run("created", script, 22000);
    EXPECT_EQ(run.code, 124);
    for (const char* name : {"design", "play", "loaded"})
        EXPECT_TRUE(host::testing::MatchesGolden(run.shot(std::string(name) + ".png"),
                                                 run.golden(std::string("golden_created_") + name + ".png")))
            << name;
    EXPECT_EQ(fs::file_size(run.dir / "user" / "fish1.gam"), 5776u);
    EXPECT_EQ(CaptionRows(run.shot("closed.png")), CaptionRows(run.shot("title.png")));  // no question
}

// The field guide with Metric on: the index's first creature with its
// length in centimetres, its last one shown by a still picture, and the
// glossary's pages up to the sixth, the picture of a fish's parts.
TEST(PelkoRun, TheFieldGuideAndItsGlossary) {
    if (!fs::exists(std::string(CLASSICS_BINARY_DIR) + "/bin/pelko")) GTEST_SKIP() << "no pelko";
    const std::string script =
        "wait 5000\nkey Alt+G\nwait 100\nkey T\nwait 200\nkey Alt+H\nwait 100\nkey F\nwait 500\n"
        "click 440 220\nwait 800\nshot first.png\nkey End\nwait 800\nshot still.png\nkey Esc\nwait 500\n"
        "key Alt+H\nwait 100\nkey F\nwait 500\nclick 440 256\nwait 500\nshot glossary1.png\n"
        "key Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\nwait 500\nshot glossary6.png\n";
    PelkoProcess run("guide", script, 10000);
    EXPECT_EQ(run.code, 124);
    for (const char* name : {"first", "still", "glossary1", "glossary6"})
        EXPECT_TRUE(host::testing::MatchesGolden(run.shot(std::string(name) + ".png"),
                                                 run.golden(std::string("golden_guide_") + name + ".png")))
            << name;
}

TEST(PelkoRun, AClickSoonAfterTheFocusReturnsIsIgnored) {
    if (!fs::exists(std::string(CLASSICS_BINARY_DIR) + "/bin/pelko")) GTEST_SKIP() << "no pelko";
    const std::string at = std::to_string(kLeft + 300) + " " + std::to_string(kTop + 200);
    const std::string script = "wait 5000\nshot before.png\nfocus out\nwait 300\nfocus in\nwait 200\nclick " + at +
                               "\nwait 400\nshot ignored.png\nclick " + at + "\nwait 400\nshot playing.png\n";
    PelkoProcess run("focus", script, 7000);
    // The title plays on; only the second click opens the game-type dialog
    // over the window.
    const host::Image before = run.shot("before.png");
    EXPECT_EQ(CaptionRows(run.shot("ignored.png")), CaptionRows(before));
    EXPECT_NE(CaptionRows(run.shot("playing.png")), CaptionRows(before));
}

}  // namespace
