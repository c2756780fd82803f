// Closing the story maker's window (the script's `quit`) quits as File >
// Quit does, with its question about an unsaved story; a second close while
// the question is up ends the program at once. No swap file stays after any
// of these endings.
#include <gtest/gtest.h>

#include <string>

#include "story/engine/tests/run_fablor.h"

namespace story {
namespace {

// A new story with a title typed into it: unsaved work.
std::string UnsavedStory() {
    return std::string(kToStartScreen) +
           "key Enter\nwait 3000\nmove 319 199\nwait 20\nmove 0 0\nwait 20\nmove 190 60\nwait 20\n"
           "down 190 60\nwait 50\nup 190 60\nwait 300\ntype The Fox\nwait 300\nkey Esc\nwait 200\n";
}

TEST_F(Fablor, ClosingTheWindowAsksAsFileQuitDoes) {
    struct Case {
        const char* what;
        std::string after;  // after the first close and half a second
        int code;           // 124: the program still runs at the run's end
        bool goodbye;       // ended by its own quit, with its farewell
    };
    const Case cases[] = {
        {"Don't Save ends it", "move 319 199\nwait 20\nmove 0 0\nwait 20\nmove 160 124\nwait 20\n"
                               "down 160 124\nwait 50\nup 160 124\nwait 1000\n", 0, true},
        {"a second close ends it at once", "quit\nwait 1000\n", 0, false},
        {"the question answered Cancel stays, and a later close asks again",
         "move 319 199\nwait 20\nmove 0 0\nwait 20\nmove 80 124\nwait 20\ndown 80 124\nwait 50\nup 80 124\n"
         "wait 1000\nquit\nwait 1000\n", 124, false},
    };
    for (const Case& c : cases) {
        std::string out;
        const std::string s = UnsavedStory() + "quit\nwait 500\n" + shot("close_question") + c.after;
        EXPECT_EQ(Run(s, "", out), c.code) << c.what << "\n" << out;
        EXPECT_EQ(out.find("We hope you enjoyed QVR!") != std::string::npos, c.goodbye) << c.what << "\n" << out;
        EXPECT_TRUE(Shot("close_question")) << c.what;
        for (const auto& e : std::filesystem::directory_iterator(dir / "user"))
            EXPECT_EQ(e.path().filename().string().find("QVRTMP"), std::string::npos) << c.what << e.path();
    }
    // With nothing unsaved a close ends the program as File > Quit does.
    std::string out;
    EXPECT_EQ(Run(std::string(kToStartScreen) + "key Enter\nwait 3000\nquit\nwait 1000\n", "", out), 0) << out;
    EXPECT_NE(out.find("We hope you enjoyed QVR!"), std::string::npos) << out;
}

}  // namespace
}  // namespace story
