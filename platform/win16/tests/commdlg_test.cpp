// The file dialogs: filters, names typed in the box, the flags' decisions,
// and the dialog itself driven by keys and clicks over a scratch directory.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/win16/commdlg.h"
#include "platform/win16/testing.h"
#include "platform/win16/windows.h"

using namespace win16;
namespace fs = std::filesystem;

namespace {

// A user and a data directory with a few files and a subdirectory.
struct Scratch {
    fs::path root;
    Scratch() {
        root = fs::temp_directory_path() / ("commdlg_" + std::to_string(getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "user" / "Saves");
        fs::create_directories(root / "data" / "Maps");
        touch("user/trail1.gam");
        touch("user/Saves/OLD.GAM");
        touch("user/notes.txt");
        touch("user/A Long Name.gam");  // not a DOS name: never listed
        touch("data/START.GAM");
        touch("data/readme.wri");
    }
    ~Scratch() { fs::remove_all(root); }
    void touch(const std::string& rel) const { std::ofstream(root / rel) << "x"; }
    std::string user() const { return (root / "user").string(); }
    std::string data() const { return (root / "data").string(); }
};

}  // namespace

TEST(FileDialogRules, FilterPairsAndPatterns) {
    auto f = filedlg::parseFilter("Game (*.gam)\0*.gam\0Any Type (*.*)\0*.*\0");
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0].description, "Game (*.gam)");
    EXPECT_EQ(f[0].patterns, "*.gam");
    EXPECT_EQ(f[1].patterns, "*.*");
    // A description left without its pattern ends the list.
    EXPECT_EQ(filedlg::parseFilter("Games\0*.gam\0Dangling\0").size(), 1u);
    EXPECT_TRUE(filedlg::parseFilter(nullptr).empty());

    EXPECT_EQ(filedlg::splitPatterns(" *.gam ;*.Sav;; "), (std::vector<std::string>{"*.GAM", "*.SAV"}));
    struct Case {
        const char* patterns;
        const char* name;
        bool match;
    } cases[] = {
        {"*.gam", "TRAIL1.GAM", true},  {"*.gam", "TRAIL1.GAX", false}, {"*.gam", "GAM", false},
        {"*.*", "README", true},        {"*.gam;*.wri", "README.WRI", true}, {"TR??L*.*", "TRAIL1.GAM", true},
        {"TR?L*.*", "TRAIL1.GAM", false}, {"*", "NOTES.TXT", false},         {"*", "NOTES", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(filedlg::matchesAny(filedlg::splitPatterns(c.patterns), c.name), c.match)
            << c.patterns << " / " << c.name;
}

TEST(FileDialogRules, OverlayListsBothRootsAsTheProgramSeesThem) {
    Scratch s;
    filedlg::Overlay o(s.user(), s.data(), "tavik");
    EXPECT_EQ(o.files({}, {"*.GAM"}), (std::vector<std::string>{"START.GAM", "TRAIL1.GAM"}));
    EXPECT_EQ(o.files({}, {"*.*"}).size(), 4u);  // with NOTES.TXT and README.WRI
    EXPECT_EQ(o.subdirs({}), (std::vector<std::string>{"MAPS", "SAVES"}));
    EXPECT_EQ(o.files({"SAVES"}, {"*.GAM"}), (std::vector<std::string>{"OLD.GAM"}));
    EXPECT_EQ(o.dosPath({}), "c:\\tavik");
    EXPECT_EQ(o.dosPath({"SAVES"}), "c:\\tavik\\saves");
    EXPECT_EQ(o.ancestors({"SAVES"}), (std::vector<std::string>{"c:\\", "tavik", "saves"}));
    EXPECT_TRUE(o.isFile({}, "START.GAM"));
    EXPECT_FALSE(o.isFile({}, "SAVES"));
    EXPECT_FALSE(o.isReadOnly({}, "START.GAM"));  // saving it writes a user copy
    EXPECT_EQ(filedlg::Overlay(s.user(), s.data(), "").dosPath({}), "c:\\");
}

TEST(FileDialogRules, TypedNames) {
    Scratch s;
    filedlg::Overlay o(s.user(), s.data(), "TAVIK");
    using K = filedlg::Typed::Kind;
    struct Case {
        std::vector<std::string> current;
        const char* text;
        K kind;
        std::vector<std::string> dir;
        const char* nameOrPatterns;
    } cases[] = {
        {{}, "mygame", K::File, {}, "MYGAME.GAM"},
        {{}, "mygame.sav", K::File, {}, "MYGAME.SAV"},
        {{}, "mygame.", K::File, {}, "MYGAME"},  // a final dot: no extension wanted
        {{}, "verylongname.game", K::File, {}, "VERYLONG.GAM"},  // cut as DOS cuts it
        {{}, "saves\\new", K::File, {"SAVES"}, "NEW.GAM"},
        {{"SAVES"}, "..\\x", K::File, {}, "X.GAM"},
        {{}, "c:\\tavik\\saves\\x.gam", K::File, {"SAVES"}, "X.GAM"},
        {{}, "\\windows\\x.gam", K::File, {}, "X.GAM"},
        {{}, "saves", K::ChangeDir, {"SAVES"}, ""},
        {{}, "SAVES\\", K::ChangeDir, {"SAVES"}, ""},
        {{}, "maps", K::ChangeDir, {"MAPS"}, ""},  // only the data directory has it
        {{"SAVES"}, "..", K::ChangeDir, {}, ""},
        {{"SAVES"}, "c:\\", K::ChangeDir, {}, ""},
        {{}, "*.wri", K::Filter, {}, "*.WRI"},
        {{}, "saves\\*.*", K::Filter, {"SAVES"}, "*.*"},
        {{}, "*.gam; *.txt", K::Filter, {}, "*.GAM; *.TXT"},
        {{}, "   ", K::Nothing, {}, ""},
        // Nothing outside the roots, on another drive or with a bad name.
        {{}, "..\\..\\etc\\passwd", K::Invalid, {}, ""},
        {{}, "d:\\x.gam", K::Invalid, {}, ""},
        {{}, "a+b.gam", K::Invalid, {}, ""},
        {{}, "nowhere\\*.gam", K::Invalid, {}, ""},
        {{}, "*.gam;..\\*.*", K::Invalid, {}, ""},
    };
    for (const auto& c : cases) {
        filedlg::Typed t = filedlg::resolveTyped(o, c.current, c.text, "gam");
        EXPECT_EQ(t.kind, c.kind) << c.text;
        if (t.kind != c.kind || c.kind == K::Invalid || c.kind == K::Nothing) continue;
        EXPECT_EQ(t.dir, c.dir) << c.text;
        EXPECT_EQ(c.kind == K::Filter ? t.patterns : t.name, std::string(c.nameOrPatterns)) << c.text;
    }
    EXPECT_FALSE(filedlg::resolveTyped(o, {}, "nowhere\\x", "gam").dirExists);
    EXPECT_TRUE(filedlg::resolveTyped(o, {}, "saves\\x", "gam").dirExists);
}

TEST(FileDialogRules, FlagsDecideWhatOkDoes) {
    using V = filedlg::Verdict;
    const DWORD save = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST |
                       OFN_NOREADONLYRETURN;
    struct Case {
        DWORD flags;
        bool saving, dirExists, fileExists, readOnly;
        V verdict;
    } cases[] = {
        {save, true, true, false, false, V::Accept},
        {save, true, true, true, false, V::AskReplace},
        {save, true, false, false, false, V::PathNotFound},
        {save, true, true, true, true, V::ReadOnly},
        {OFN_OVERWRITEPROMPT, false, true, true, false, V::Accept},  // only a save asks to replace
        {OFN_FILEMUSTEXIST, false, true, false, false, V::FileNotFound},
        {OFN_FILEMUSTEXIST, false, false, false, false, V::PathNotFound},
        {OFN_CREATEPROMPT | OFN_HIDEREADONLY, false, true, false, false, V::AskCreate},
        {OFN_CREATEPROMPT | OFN_OVERWRITEPROMPT, true, true, false, false, V::AskCreate},
        {OFN_CREATEPROMPT, false, true, true, false, V::Accept},
        {0, false, false, false, false, V::Accept},
    };
    for (const auto& c : cases)
        EXPECT_EQ(filedlg::decide(c.flags, c.saving, c.dirExists, c.fileExists, c.readOnly), c.verdict)
            << std::hex << c.flags << " save " << c.saving << " dir " << c.dirExists << " file " << c.fileExists;
    EXPECT_EQ(filedlg::messageFor(V::AskReplace, "c:\\tavik\\x.gam"), "c:\\tavik\\x.gam already exists.\nDo you want to replace it?");
    EXPECT_EQ(filedlg::messageFor(V::FileNotFound, "x.gam"),
              "x.gam\nFile not found.\nPlease verify the correct filename was given.");
}

TEST(FileDialogRules, ResultOffsets) {
    filedlg::Overlay o("", "", "TAVIK");
    auto r = filedlg::resultFor(o, {"SAVES"}, "TRAIL1.GAM", false);
    EXPECT_EQ(r.path, "c:\\tavik\\saves\\trail1.gam");
    EXPECT_EQ(r.title, "trail1.gam");
    EXPECT_EQ(r.fileOffset, 15u);
    EXPECT_EQ(r.extensionOffset, 22u);
    EXPECT_EQ(filedlg::resultFor(o, {}, "README", false).extensionOffset, 15u);  // at the terminating NUL
    EXPECT_EQ(filedlg::resultFor(o, {}, "README", true).extensionOffset, 0u);
    EXPECT_EQ(filedlg::resultFor(filedlg::Overlay("", "", ""), {}, "A.B", false).path, "c:\\a.b");
}

TEST(FileDialogRules, FileTitle) {
    char buf[16];
    EXPECT_EQ(GetFileTitle("c:\\tavik\\trail1.gam", buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "trail1.gam");
    EXPECT_EQ(GetFileTitle("a:x.b", buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "x.b");
    EXPECT_EQ(GetFileTitle("c:\\tavik\\trail1.gam", buf, 4), 11);  // the size it needs
    EXPECT_LT(GetFileTitle("c:\\tavik\\", buf, sizeof buf), 0);
    EXPECT_LT(GetFileTitle("c:\\*.gam", buf, sizeof buf), 0);
}
