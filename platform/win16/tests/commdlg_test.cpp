// The file dialogs: filters, names typed in the box, the flags' decisions,
// and the dialog itself driven by keys and clicks over a scratch directory.
#include "platform/win16/commdlg.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/host/testing/golden.h"
#include "platform/win16/internal.h"
#include "platform/win16/testing.h"
#include "platform/win16/windows.h"

using namespace win16;
namespace fs = std::filesystem;

namespace {

// A user and a data directory with a few files and a subdirectory.
struct Scratch {
    // Holds the user and data roots side by side; the destructor deletes the whole tree, so
    // nothing may still need the files once a Scratch goes out of scope.
    fs::path root;
    Scratch() {
        // The process id and the test's name keep runs that share the temporary directory apart.
        // current_test_info() is null when no test is running, so a Scratch can only be built
        // inside a test or its fixture.
        root = fs::temp_directory_path() / ("commdlg_" + std::to_string(getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        // The directories have to come before the files, because an ofstream doesn't create
        // missing parents.
        fs::create_directories(root / "user" / "Saves");
        fs::create_directories(root / "data" / "Maps");
        // The names mix upper and lower case on purpose of the checks below, which expect one
        // spelling for all: upper case from the overlay, lower case in the dialog.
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
    // The literal's own terminating NUL follows the last written one and so forms the empty string
    // that ends the list.
    auto f = filedlg::parseFilter("Game (*.gam)\0*.gam\0Any Type (*.*)\0*.*\0");
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0].description, "Game (*.gam)");
    EXPECT_EQ(f[0].patterns, "*.gam");
    EXPECT_EQ(f[1].patterns, "*.*");
    // A description left without its pattern ends the list.
    EXPECT_EQ(filedlg::parseFilter("Games\0*.gam\0Dangling\0").size(), 1u);
    EXPECT_TRUE(filedlg::parseFilter(nullptr).empty());

    // Patterns come back trimmed and in upper case, and the empty pieces between semicolons are
    // dropped.
    EXPECT_EQ(filedlg::splitPatterns(" *.gam ;*.Sav;; "), (std::vector<std::string>{"*.GAM", "*.SAV"}));
    struct Case {
        const char* patterns;
        const char* name;
        bool match;
    } cases[] = {
        {"*.gam", "TRAIL1.GAM", true},
        {"*.gam", "TRAIL1.GAX", false},
        {"*.gam", "GAM", false},
        {"*.*", "README", true},
        {"*.gam;*.wri", "README.WRI", true},
        {"TR??L*.*", "TRAIL1.GAM", true},
        {"TR?L*.*", "TRAIL1.GAM", false},
        {"*", "NOTES.TXT", false},
        {"*", "NOTES", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(filedlg::matchesAny(filedlg::splitPatterns(c.patterns), c.name), c.match)
            << c.patterns << " / " << c.name;
}

TEST(FileDialogRules, OverlayListsBothRootsAsTheProgramSeesThem) {
    Scratch s;
    filedlg::Overlay o(s.user(), s.data(), "tavik");
    // START.GAM comes from the data root and TRAIL1.GAM from the user's, merged into one sorted
    // list.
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
    // One row gives the directory the dialog is in, the typed text and what it should resolve to.
    // The last column is a file name for File and a pattern list for Filter, and it isn't compared
    // for Invalid and Nothing. Directories are lists of components below the program's directory,
    // so {} is c:\tavik itself.
    struct Case {
        std::vector<std::string> current;
        const char* text;
        K kind;
        std::vector<std::string> dir;
        const char* nameOrPatterns;
    } cases[] = {
        {{}, "mygame", K::File, {}, "MYGAME.GAM"},
        {{}, "mygame.sav", K::File, {}, "MYGAME.SAV"},
        {{}, "mygame.", K::File, {}, "MYGAME"},                  // a final dot: no extension wanted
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
        // A wrong kind makes the other fields meaningless, so the row stops at its first failure;
        // Invalid and Nothing have no further result to compare.
        if (t.kind != c.kind || c.kind == K::Invalid || c.kind == K::Nothing) continue;
        EXPECT_EQ(t.dir, c.dir) << c.text;
        EXPECT_EQ(c.kind == K::Filter ? t.patterns : t.name, std::string(c.nameOrPatterns)) << c.text;
    }
    // A missing directory in front of a plain name still resolves, and dirExists carries the news
    // for decide() to weigh against the flags. In front of a wildcard it is Invalid, as in the
    // table.
    EXPECT_FALSE(filedlg::resolveTyped(o, {}, "nowhere\\x", "gam").dirExists);
    EXPECT_TRUE(filedlg::resolveTyped(o, {}, "saves\\x", "gam").dirExists);
}

TEST(FileDialogRules, FlagsDecideWhatOkDoes) {
    using V = filedlg::Verdict;
    const DWORD save =
        OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_NOREADONLYRETURN;
    // The rows fix the order of the checks as well as their results. A missing directory wins over
    // a missing file, so OFN_FILEMUSTEXIST alone can yield PathNotFound, and a read-only file is
    // refused before the question about replacing it is asked. With no flags even a missing
    // directory is accepted.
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
            << std::hex << c.flags << " save " << c.saving << " dir " << c.dirExists << " file "
            << c.fileExists;
    EXPECT_EQ(filedlg::messageFor(V::AskReplace, "c:\\tavik\\x.gam"),
              "c:\\tavik\\x.gam already exists.\nDo you want to replace it?");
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
    // With the last argument true, a name without an extension reports 0 instead of the position
    // of the NUL.
    EXPECT_EQ(filedlg::resultFor(o, {}, "README", true).extensionOffset, 0u);
    EXPECT_EQ(filedlg::resultFor(filedlg::Overlay("", "", ""), {}, "A.B", false).path, "c:\\a.b");
}

TEST(FileDialogRules, FileTitle) {
    char buf[16];
    // Zero means the title was copied, a positive result is the buffer size required, and a
    // negative one means the path has no usable file name, as with a final backslash or a
    // wildcard. In the short-buffer case below, trail1.gam needs 10 characters and a NUL, hence
    // 11.
    EXPECT_EQ(GetFileTitle("c:\\tavik\\trail1.gam", buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "trail1.gam");
    EXPECT_EQ(GetFileTitle("a:x.b", buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "x.b");
    EXPECT_EQ(GetFileTitle("c:\\tavik\\trail1.gam", buf, 4), 11);  // the size it needs
    EXPECT_LT(GetFileTitle("c:\\tavik\\", buf, sizeof buf), 0);
    EXPECT_LT(GetFileTitle("c:\\*.gam", buf, sizeof buf), 0);
}

namespace {

// Scan codes (set 1) of the characters the tests type.
uint16_t scanOf(char c, uint16_t& mods) {
    // Set 1 codes run on along each row of keys, so a character's code is its row's start plus its
    // position: 'e' is third in its row, 0x10 + 2 = 0x12. Both arrays must keep the same order.
    static const char* rows[] = {"1234567890", "qwertyuiop", "asdfghjkl", "zxcvbnm"};
    static const uint16_t starts[] = {0x02, 0x10, 0x1E, 0x2C};
    mods = 0;
    // Characters typed with Shift return the code of the key they share on a US keyboard: * is on
    // the 8, 0x02 + 7 = 0x09.
    if (c == '*') {
        mods = host::ModShift;
        return 0x09;
    }
    if (c == ':' || c == '+') {
        mods = host::ModShift;
        return c == ':' ? 0x27 : 0x0D;
    }
    if (c == '.') return 0x34;
    if (c == '\\') return 0x2B;
    if (c == ';') return 0x27;
    // The cast keeps a negative char out of tolower, where it would be undefined. Capitals are
    // sent as the plain key, without Shift.
    const char lc = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (int r = 0; r < 4; ++r)
        if (const char* at = std::strchr(rows[r], lc))
            return static_cast<uint16_t>(starts[r] + (at - rows[r]));
    // Any character not handled above ends up here as well, so a test that types a new one has to
    // add it first.
    return 0x39;  // space
}

// This only queues the keys. The dialog's own message loop takes them after the script step has
// returned, so a step can't see the effect of what it typed; the next step can.
void typeText(const std::string& text) {
    for (char c : text) {
        uint16_t mods = 0;
        uint16_t sc = scanOf(c, mods);
        test::pushKey(sc, mods);
    }
}

// The arrow keys send an E0 prefix in set 1, shown here by adding 0x100 to the code: Down is E0
// 50, so 0x150.
constexpr uint16_t kEnter = 0x1C, kEsc = 0x01, kN = 0x31, kY = 0x15, kT = 0x14, kDown = 0x150;

// The owner of the dialogs under test: each time the dialog waits for input,
// the next step of the script runs with the dialog's window; a script that
// runs out cancels the dialog, and one that still stands a second later is
// stopped.
std::vector<std::function<void(HWND)>> script;
// Index of the next step to run. The script's state is global because ownerProc is a plain
// function with no way to reach the fixture, and SetUp has to reset it for each test.
size_t scriptStep = 0;
// Set once the cancelling Esc has been sent, so that further idle messages neither repeat the key
// nor restart the timer.
bool scriptDone = false;

// GetOpenFileName and GetSaveFileName don't return until the dialog closes, so the test can act on
// an open dialog only from inside a message. WM_ENTERIDLE reaches the owner when the dialog's
// queue has run dry, which also means that the keys of the previous step have been dealt with.
LRESULT ownerProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_ENTERIDLE) {
        HWND dlg{static_cast<WORD>(l)};
        if (scriptStep < script.size()) {
            // The index moves on before the step is called, so an idle message arriving during the
            // step would start the next one and not the same one again.
            script[scriptStep++](dlg);
        } else if (!scriptDone) {
            scriptDone = true;
            test::pushKey(kEsc);
            SetTimer(h, 1, 1000, nullptr);
        }
        return 0;
    }
    if (m == WM_TIMER) PostQuitMessage(0);  // something holds the dialog: stop
    return DefWindowProc(h, m, w, l);
}

// The point is in screen coordinates, as GetWindowRect gives them and the mouse clicks of these
// tests use them.
POINT centreOf(HWND dlg, int id) {
    RECT r;
    GetWindowRect(GetDlgItem(dlg, id), &r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// Joins the entries in list order with commas and no spaces; an empty list gives an empty string.
std::string listText(HWND dlg, int id) {
    std::string all;
    int n = static_cast<int>(SendDlgItemMessage(dlg, id, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        // LB_GETTEXT is given no buffer size, so each entry has to fit in 64 bytes with its NUL.
        // DOS names need at most 13.
        char buf[64] = {};
        SendDlgItemMessage(dlg, id, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
        all += std::string(i ? "," : "") + buf;
    }
    return all;
}

// Text longer than 127 characters is cut to fit.
std::string dlgText(HWND dlg, int id) {
    char buf[128] = {};
    GetDlgItemText(dlg, id, buf, sizeof buf);
    return buf;
}

// These are the ids that dlgs.h gives the controls of the common file dialogs: lst1, lst2, cmb1,
// edt1 and stc1.
enum : int { kFileList = 0x460, kDirList = 0x461, kTypeCombo = 0x470, kNameEdit = 0x480, kDirText = 0x440 };

// A test sets ofn.Flags and the script, then makes the blocking call. ofn points into the
// fixture's own buffers, which therefore hold the results when the call returns.
struct FileDialog : ::testing::Test {
    // Created in SetUp and, being a member, destroyed only after TearDown, so the files outlast
    // resetForTest.
    std::unique_ptr<Scratch> s;
    HWND owner;
    // Used both ways: the name or pattern to start with goes in, and the full DOS path comes out
    // when the user accepts.
    char file[260] = {};
    char title[16] = {};
    OPENFILENAME ofn;

    void SetUp() override {
        s = std::make_unique<Scratch>();
        test::useVirtualBackend();
        // The data root comes first here, while the Overlay constructor takes the user's first.
        // Both are strings, so a swap would compile.
        setFileRoots(s->data(), s->user());
        setProgramDirectory("TAVIK");
        detail::setProgramModuleName("TAVIK");
        script.clear();
        scriptStep = 0;
        scriptDone = false;
        WNDCLASS wc;
        wc.lpfnWndProc = ownerProc;
        wc.hInstance = programInstance();
        wc.hbrBackground = GetStockObject(WHITE_BRUSH);
        wc.lpszClassName = "DlgOwner";
        RegisterClass(&wc);
        owner = CreateWindow("DlgOwner", "Owner", WS_CAPTION | WS_SYSMENU, 0, 0, 640, 480, HWND{}, HMENU{},
                             programInstance(), nullptr);
        ShowWindow(owner, SW_SHOW);
        test::pump();
        // The idle messages go to this window. With another owner, no script step would run and
        // the call would wait for input.
        ofn.hwndOwner = owner;
        ofn.lpstrFilter = "Game (*.gam)\0*.gam\0Any Type (*.*)\0*.*\0";
        // Filter pairs are counted from 1.
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = file;
        ofn.nMaxFile = sizeof file;
        ofn.lpstrFileTitle = title;
        ofn.nMaxFileTitle = sizeof title;
        ofn.lpstrDefExt = "gam";
    }
    void TearDown() override { resetForTest(); }
};

}  // namespace

TEST_F(FileDialog, TypingANameAndEnterReturnsItsPath) {
    std::strcpy(file, "*.gam");
    ofn.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    std::string files, shown, dir;
    // The step copies the texts out because the controls are gone by the time the call returns and
    // the checks run.
    script = {[&](HWND dlg) {
        files = listText(dlg, kFileList);
        shown = dlgText(dlg, kNameEdit);
        dir = dlgText(dlg, kDirText);
        // The typed text replaces the *.gam that the box starts with; the resulting path shows no
        // trace of it.
        typeText("saves\\newgame");
        test::pushKey(kEnter);
    }};
    ASSERT_TRUE(GetSaveFileName(&ofn));
    EXPECT_EQ(files, "start.gam,trail1.gam");
    EXPECT_EQ(shown, "*.gam");
    EXPECT_EQ(dir, "c:\\tavik");
    EXPECT_STREQ(file, "c:\\tavik\\saves\\newgame.gam");
    EXPECT_STREQ(title, "newgame.gam");
    EXPECT_EQ(ofn.nFileOffset, 15u);
    // The name starts at 15, and the 8 characters of "newgame." bring the extension to 23.
    EXPECT_EQ(ofn.nFileExtension, 23u);
    EXPECT_EQ(ofn.nFilterIndex, 1u);
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    // The layer's path mapping opens the same file the dialog named.
    EXPECT_EQ(hostPathForWrite(file), (s->root / "user" / "Saves" / "newgame.gam").string());
}

TEST_F(FileDialog, OverwritePromptNoKeepsTheDialogOpen) {
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;
    ofn.lpstrTitle = "Save the Current Game";
    bool stillOpen = false;
    script = {[&](HWND) {
                  // The answer to the question is queued in the same step as the Enter that raises
                  // it, so the message box finds its key waiting and doesn't have to wait for a
                  // step of its own.
                  typeText("trail1");
                  test::pushKey(kEnter);
                  test::pushKey(kN);  // No, in the question
              },
              [&](HWND dlg) {
                  // After No the typed name is still in the box, so a second Enter alone raises
                  // the question again.
                  stillOpen = IsWindow(dlg) && dlgText(dlg, kNameEdit) == "trail1";
                  test::pushKey(kEnter);
                  test::pushKey(kY);
              }};
    ASSERT_TRUE(GetSaveFileName(&ofn));
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(messageBoxLog().size(), 2u);
    EXPECT_EQ(messageBoxLog()[0].text, "c:\\tavik\\trail1.gam already exists.\nDo you want to replace it?");
    // The dialog's title is also the caption of its message boxes; without lpstrTitle an open
    // dialog uses "Open".
    EXPECT_EQ(messageBoxLog()[0].caption, "Save the Current Game");
    EXPECT_EQ(messageBoxLog()[0].type, UINT(MB_YESNO | MB_ICONEXCLAMATION));
    EXPECT_EQ(messageBoxLog()[0].result, IDNO);
    EXPECT_EQ(messageBoxLog()[1].result, IDYES);
    EXPECT_STREQ(file, "c:\\tavik\\trail1.gam");
}

TEST_F(FileDialog, MustExistRefusesAMissingFileAndCancelReturnsFalse) {
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    std::strcpy(file, "*.gam");
    script = {[&](HWND) {
        typeText("missing");
        test::pushKey(kEnter);
        test::pushKey(kEnter);  // OK, in the message
        test::pushKey(kEsc);    // Cancel
    }};
    EXPECT_FALSE(GetOpenFileName(&ofn));
    // A cancel and a failure both return FALSE; an error code of 0 marks the cancel.
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    ASSERT_EQ(messageBoxLog().size(), 1u);
    EXPECT_EQ(messageBoxLog()[0].text,
              "c:\\tavik\\missing.gam\nFile not found.\nPlease verify the correct filename was given.");
    EXPECT_EQ(messageBoxLog()[0].caption, "Open");
    EXPECT_STREQ(file, "*.gam");  // untouched
}

TEST_F(FileDialog, WildcardsDirectoriesAndTheTypeBoxChangeTheLists) {
    ofn.Flags = OFN_HIDEREADONLY;
    std::vector<std::string> seen;
    // Records directory, file list and name box as one string at the start of a step, which shows
    // what the step before it brought about.
    auto note = [&](HWND dlg) {
        seen.push_back(dlgText(dlg, kDirText) + " | " + listText(dlg, kFileList) + " | " +
                       dlgText(dlg, kNameEdit));
    };
    script = {[&](HWND dlg) {
                  note(dlg);
                  typeText("*.wri");
                  test::pushKey(kEnter);
              },
              [&](HWND dlg) {
                  note(dlg);
                  // A directory's name opens it and the box returns to the pattern in force. Saves
                  // has no .wri file, so the next note has an empty list.
                  typeText("saves");
                  test::pushKey(kEnter);
              },
              [&](HWND dlg) {
                  note(dlg);
                  // The type box, reached by its label's letter: its second
                  // entry lists every file.
                  test::pushKey(kT, host::ModAlt);
                  test::pushKey(kDown);
              },
              [&](HWND dlg) {
                  note(dlg);
                  // A double-click on the drive's root in the directory list goes back up.
                  POINT p = centreOf(dlg, kDirList);
                  RECT r;
                  GetWindowRect(GetDlgItem(dlg, kDirList), &r);
                  // Near the top edge lies the first line of the list, c:\, followed by the
                  // directories below it. Choosing it leads to c:\tavik, the topmost directory the
                  // dialog offers.
                  p.y = r.top + 6;
                  test::pushMouseClick(p.x, p.y);
                  test::pushMouseClick(p.x, p.y);
              },
              [&](HWND dlg) {
                  note(dlg);
                  test::pushKey(kEsc);
              }};
    EXPECT_FALSE(GetOpenFileName(&ofn));
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "c:\\tavik | start.gam,trail1.gam | *.gam",
                        "c:\\tavik | readme.wri | *.wri",
                        "c:\\tavik\\saves |  | *.wri",
                        "c:\\tavik\\saves | old.gam | *.*",
                        "c:\\tavik | notes.txt,readme.wri,start.gam,trail1.gam | *.*",
                    }));
}

TEST_F(FileDialog, GoldenOpenDialog) {
    std::strcpy(file, "*.gam");
    ofn.Flags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST;
    host::Image image{640, 480, {}};
    // The screen has to be copied while the dialog is still up, before the Esc is handled.
    script = {[&](HWND) {
        const auto& sc = test::screen();
        // Pixels are palette indices. Each becomes three bytes for the image, row by row from the
        // top.
        for (uint8_t v : sc.pixels)
            image.rgb.insert(image.rgb.end(), {sc.palette[v].r, sc.palette[v].g, sc.palette[v].b});
        test::pushKey(kEsc);
    }};
    EXPECT_FALSE(GetOpenFileName(&ofn));
    EXPECT_TRUE(
        host::testing::MatchesGolden(image, std::string(CLASSICS_TEST_DIR) + "/golden_open_dialog.png"));
}

TEST_F(FileDialog, DoubleClickOnAFileChoosesIt) {
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    script = {[&](HWND dlg) {
        RECT r;
        GetWindowRect(GetDlgItem(dlg, kFileList), &r);
        test::pushMouseClick(r.left + 10, r.top + 4);  // the first line: start.gam, from the data directory
        test::pushMouseClick(r.left + 10, r.top + 4);
    }};
    ASSERT_TRUE(GetOpenFileName(&ofn));
    EXPECT_STREQ(file, "c:\\tavik\\start.gam");
    std::vector<uint8_t> bytes;
    // The file exists only under the data root, so this shows that the returned path can be read
    // through the layer as it stands.
    EXPECT_TRUE(readWholeFile(file, bytes));
}

TEST_F(FileDialog, NamesOutsideTheRootsAreRefusedWithAMessage) {
    ofn.Flags = OFN_HIDEREADONLY;
    script = {[&](HWND) {
        // All three names are queued in one step. Each refusal leaves the dialog open and the next
        // name replaces the refused one. The script then runs out, and the Esc from ownerProc
        // makes the call return FALSE.
        for (const char* bad : {"..\\..\\etc\\passwd", "d:\\x.gam", "a+b"}) {
            typeText(bad);
            test::pushKey(kEnter);
            test::pushKey(kEnter);  // OK, in the message
        }
    }};
    EXPECT_FALSE(GetOpenFileName(&ofn));
    ASSERT_EQ(messageBoxLog().size(), 3u);
    EXPECT_EQ(messageBoxLog()[0].text, "..\\..\\etc\\passwd\nThe filename is not valid.");
    EXPECT_EQ(messageBoxLog()[1].text, "d:\\x.gam\nThe filename is not valid.");
    EXPECT_EQ(messageBoxLog()[2].type, UINT(MB_OK | MB_ICONEXCLAMATION));
}

TEST_F(FileDialog, CreatePromptYesTakesTheNewName) {
    ofn.Flags = OFN_CREATEPROMPT | OFN_HIDEREADONLY;
    script = {[&](HWND) {
        // No fresh.gam exists under either root, which is what brings up the question that Y
        // answers.
        typeText("fresh");
        test::pushKey(kEnter);
        test::pushKey(kY);
    }};
    ASSERT_TRUE(GetOpenFileName(&ofn));
    EXPECT_STREQ(file, "c:\\tavik\\fresh.gam");
    ASSERT_EQ(messageBoxLog().size(), 1u);
    EXPECT_EQ(messageBoxLog()[0].text, "c:\\tavik\\fresh.gam\nThis file does not exist.\nCreate the file?");
    EXPECT_EQ(messageBoxLog()[0].type, UINT(MB_YESNO | MB_ICONQUESTION));
}

TEST_F(FileDialog, TooSmallABufferReportsTheSizeItNeeds) {
    char small[10] = "x";
    ofn.lpstrFile = small;
    ofn.nMaxFile = sizeof small;
    ofn.Flags = OFN_HIDEREADONLY;
    script = {[&](HWND) {
        typeText("trail1");
        test::pushKey(kEnter);
    }};
    EXPECT_FALSE(GetOpenFileName(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), DWORD(FNERR_BUFFERTOOSMALL));
    // The size comes back in the buffer's first two bytes, low byte first: 9 characters of
    // c:\tavik\, 10 of trail1.gam and the NUL make 20. The casts keep a byte above 127 from
    // turning negative.
    EXPECT_EQ(static_cast<uint8_t>(small[0]) | (static_cast<uint8_t>(small[1]) << 8),
              20);  // c:\tavik\trail1.gam and its NUL

    OPENFILENAME wrong = ofn;
    // Any size but the structure's own is refused, and the new error code replaces the one from
    // the call before.
    wrong.lStructSize = 12;
    EXPECT_FALSE(GetOpenFileName(&wrong));
    EXPECT_EQ(CommDlgExtendedError(), DWORD(CDERR_STRUCTSIZE));
}

TEST_F(FileDialog, WhereTheDialogStarts) {
    // Each run notes the directory it opens in and cancels.
    std::vector<std::string> dirs;
    // The order of the runs matters, since an accepted dialog can change the directory in which a
    // later one starts. With choose set, the run accepts a file in Saves instead of cancelling.
    auto run = [&](DWORD flags, const char* initialDir, const char* initialFile, bool choose) {
        // Refilled each time, because an accepted run leaves its full path in the buffer and a
        // path there decides where the dialog opens.
        std::strcpy(file, initialFile);
        ofn.Flags = flags | OFN_HIDEREADONLY;
        ofn.lpstrInitialDir = initialDir;
        script = {[&, choose](HWND dlg) {
            dirs.push_back(dlgText(dlg, kDirText) + " " + dlgText(dlg, kNameEdit));
            if (choose) {
                typeText("saves\\next");
                test::pushKey(kEnter);
            } else {
                test::pushKey(kEsc);
            }
        }};
        // The previous run has used up its step, so without the reset this one would be cancelled
        // with nothing noted.
        scriptStep = 0;
        scriptDone = false;
        GetSaveFileName(&ofn);
    };
    run(0, "c:\\tavik\\saves", "", false);
    run(0, "..\\..\\..", "Untitled.gam", false);           // above the roots: the program's directory
    run(0, "\\saves", "c:\\tavik\\maps\\old.gam", false);  // a path in the name wins
    run(OFN_NOCHANGEDIR, nullptr, "", true);
    run(0, nullptr, "", true);        // the last one kept its directory
    run(0, nullptr, "*.wri", false);  // the one before changed it
    // An empty starting name shows the filter's pattern in the box. The fifth entry is still
    // c:\tavik because the fourth run had OFN_NOCHANGEDIR; the sixth is in Saves because the fifth
    // run hadn't.
    EXPECT_EQ(dirs, (std::vector<std::string>{"c:\\tavik\\saves *.gam", "c:\\tavik Untitled.gam",
                                              "c:\\tavik\\maps old.gam", "c:\\tavik *.gam", "c:\\tavik *.gam",
                                              "c:\\tavik\\saves *.wri"}));
}
