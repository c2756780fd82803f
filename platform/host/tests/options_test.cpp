/*
 * Checks how a command line is divided between the platform and the program: known options fill
 * host::Options, the rest stays in args for the program. The tests go through parse(), which
 * returns the success flag, the options and the error text together. Beyond plain values they fix
 * the defaults, the limits, and the rules for drive mounts, where a later mount replaces an
 * earlier one for the same letter.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/host/host.h"

namespace {

struct Parsed {
    bool ok;
    host::Options options;
    std::string error;
};

Parsed parse(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    Parsed p;
    p.ok = host::parseOptions(static_cast<int>(argv.size()), argv.data(), p.options, p.error);
    return p;
}

TEST(Options, SplitsPlatformOptionsFromProgramArguments) {
    Parsed p = parse({"bin/vestroset", "/s", "--data", "d", "--user=u", "--headless", "--script", "s.txt", "--run-ms",
                      "1500", "--seed", "42", "--scale", "3", "--audio-out", "a.wav", "--drive", "d=/disc", "--drive",
                      "E=/other", "--cwd", "D:\\GAMES", "--dos-kb", "400", "--xms-kb=0", "--ems-kb", "2048", "file", "-x"});
    ASSERT_TRUE(p.ok) << p.error;
    const host::Options& o = p.options;
    EXPECT_EQ(o.dataDir, "d");
    EXPECT_EQ(o.userDir, "u");
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.scriptFile, "s.txt");
    EXPECT_EQ(o.runMs, 1500);
    EXPECT_EQ(o.seed, 42u);
    EXPECT_EQ(o.scale, 3);
    EXPECT_EQ(o.audioOut, "a.wav");
    ASSERT_EQ(o.drives.size(), 2u);
    EXPECT_EQ(o.drives[0], (std::pair<char, std::string>{'D', "/disc"}));
    EXPECT_EQ(o.drives[1], (std::pair<char, std::string>{'E', "/other"}));
    EXPECT_EQ(o.cwd, "D:\\GAMES");
    EXPECT_EQ(o.dosKb, 400u);
    // Zero is a value that was given; an unset optional would not compare equal to 0.
    EXPECT_EQ(o.xmsKb, 0u);
    EXPECT_EQ(o.emsKb, 2048u);
    // The program name and unrecognised words keep their order, even where options stood between
    // them.
    EXPECT_EQ(o.args, (std::vector<std::string>{"bin/vestroset", "/s", "file", "-x"}));
}

TEST(Options, DefaultsAndPassThrough) {
    // The bare -- ends option parsing and is itself dropped, so --data x reaches the program and
    // dataDir stays empty. An unknown option is passed on, not refused.
    Parsed p = parse({"prog", "--unknown", "--", "--data", "x"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_FALSE(p.options.headless);
    EXPECT_EQ(p.options.scale, 2);
    EXPECT_FALSE(p.options.runMs);
    EXPECT_FALSE(p.options.seed);
    EXPECT_FALSE(p.options.dosKb);
    EXPECT_FALSE(p.options.xmsKb);
    EXPECT_TRUE(p.options.dataDir.empty());
    EXPECT_EQ(p.options.args, (std::vector<std::string>{"prog", "--unknown", "--data", "x"}));
}

TEST(Options, DefaultUserDirectoryIsPerUserAndPerProgram) {
    const char* old = std::getenv("XDG_DATA_HOME");
    // Copied because setenv may invalidate the pointer that getenv returned.
    std::string saved = old ? old : "";
    setenv("XDG_DATA_HOME", "/tmp/xdg-test", 1);
    Parsed p = parse({"/usr/bin/InstGlim"});
    // Restored before the assertions, since a failed ASSERT_TRUE returns at once and would leave
    // the changed variable to later tests.
    if (old) setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.options.userDir, "/tmp/xdg-test/classics/instglim");
}

TEST(Options, RejectsMalformedValues) {
    // Several values lie just past a limit: 4294967296 is 2 to the 32nd, one more than 32 bits
    // hold. --headless=yes fails because the flag takes no value, and GAMES because it names no
    // drive.
    const std::vector<std::vector<std::string>> bad = {
        {"p", "--data"},          {"p", "--run-ms", "abc"},   {"p", "--run-ms", "-5"},   {"p", "--run-ms", "10x"},
        {"p", "--seed", "-1"},    {"p", "--seed", "4294967296"}, {"p", "--scale", "0"},  {"p", "--scale", "99"},
        {"p", "--drive", "D"},    {"p", "--drive", "1=/x"},   {"p", "--drive", "D=" },   {"p", "--cwd", "GAMES"},
        {"p", "--headless=yes"},  {"p", "--user="},           {"p", "--dos-kb", "641"},  {"p", "--dos-kb", "-1"},
        {"p", "--xms-kb", "65536"}, {"p", "--xms-kb", "1K"}, {"p", "--ems-kb", "32769"},
    };
    for (const auto& args : bad) {
        Parsed p = parse(args);
        EXPECT_FALSE(p.ok) << args[1] << " " << (args.size() > 2 ? args[2] : "");
        EXPECT_FALSE(p.error.empty());
    }
}

TEST(Options, LaterDriveReplacesEarlierForTheSameLetter) {
    Parsed p = parse({"p", "--drive", "d=/one,rw", "--drive", "D=/two"});
    ASSERT_TRUE(p.ok);
    // d and D are one letter, so the second mount replaces both directory and mode.
    ASSERT_EQ(p.options.drives.size(), 1u);
    EXPECT_EQ(p.options.drives[0].second, "/two");
    EXPECT_EQ(p.options.writableDrives, "");  // the later mount is read only
}

TEST(Options, DriveIsReadOnlyUnlessMarkedRw) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::pair<char, std::string>> drives;
        std::string writable;
    };
    // In the last case A keeps its first place in drives with the new directory, while writable
    // lists A after B, in the order the letters were marked.
    const Case cases[] = {
        {{"p", "--drive", "a=/floppy,rw"}, {{'A', "/floppy"}}, "A"},
        {{"p", "--drive=A=/floppy,RW"}, {{'A', "/floppy"}}, "A"},
        {{"p", "--drive", "D=/disc"}, {{'D', "/disc"}}, ""},
        {{"p", "--drive", "D=/disc,ro"}, {{'D', "/disc"}}, ""},
        // Only a last ",rw" or ",ro" is the mode; other commas are the directory's.
        {{"p", "--drive", "D=/a,b"}, {{'D', "/a,b"}}, ""},
        {{"p", "--drive", "A=/x,rw/,rw"}, {{'A', "/x,rw/"}}, "A"},
        {{"p", "--drive", "A=/one", "--drive", "B=/two,rw", "--drive", "A=/three,rw"},
         {{'A', "/three"}, {'B', "/two"}}, "BA"},
    };
    for (const Case& c : cases) {
        Parsed p = parse(c.args);
        ASSERT_TRUE(p.ok) << c.args.back() << ": " << p.error;
        EXPECT_EQ(p.options.drives, c.drives) << c.args.back();
        EXPECT_EQ(p.options.writableDrives, c.writable) << c.args.back();
    }
}

TEST(Options, MalformedDriveSaysTheForm) {
    for (const char* value : {"A", "A=,rw", "A=,ro", "1=/x,rw", "AB=/x", ",rw"}) {
        // In A=,rw the directory is empty once the mode is taken off. The message quotes the value
        // as given, suffix included.
        Parsed p = parse({"p", "--drive", value});
        EXPECT_FALSE(p.ok) << value;
        EXPECT_EQ(p.error, "--drive needs L=DIR or L=DIR,rw (a drive letter and a directory), not \"" +
                               std::string(value) + "\"");
    }
}

}  // namespace
