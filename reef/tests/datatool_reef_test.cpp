// datatool reef: a picture list's lines and a picture drawn into a buffer, as
// the command line prints and writes them, and its refusals.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "reef/image.h"
#include "tools/reefres/reefres.h"

namespace {

namespace fs = std::filesystem;

// Each test checks that this program exists and skips itself otherwise, so a build without the
// tool reports no failures.
const std::string kTool = std::string(CLASSICS_BINARY_DIR) + "/bin/datatool";

struct Result {
    int code;
    std::string out, err;
};

// popen hands back only standard output, so the shell sends standard error to a file named err in
// dir, which must already exist. The shell splits args at spaces, so a path in it has to be free
// of them.
Result Tool(const std::string& args, const fs::path& dir) {
    const std::string cmd = kTool + " reef " + args + " 2>" + (dir / "err").string();
    std::FILE* p = popen(cmd.c_str(), "r");
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
    // pclose waits for the tool to end, so err is complete before it is read, and gives a wait
    // status from which WEXITSTATUS takes the exit code.
    const int status = pclose(p);
    std::ifstream e(dir / "err");
    std::stringstream err;
    err << e.rdbuf();
    return {WEXITSTATUS(status), text, err.str()};
}

// The process id keeps test programs running side by side out of each other's directory; the
// destructor removes it with everything the tool wrote there.
struct Scratch {
    fs::path dir = fs::temp_directory_path() / ("reeftool_" + std::to_string(getpid()));
    Scratch() { fs::create_directories(dir); }
    ~Scratch() { fs::remove_all(dir); }
    std::string put(const std::string& name, const std::vector<uint8_t>& bytes) const {
        // The stream is a temporary, closed at the end of this statement, so the bytes are written
        // out before the tool is given the path.
        std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                          static_cast<std::streamsize>(bytes.size()));
        return (dir / name).string();
    }
    // A file that cannot be opened gives an empty vector, which then fails the caller's
    // comparison.
    std::vector<uint8_t> get(const std::string& name) const {
        std::ifstream in(dir / name, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
};

// Two pictures: 4 x 2 ("0 1 2 0" over "3 4 5 6", 0 transparent), and a 1 x 1
// of colour 9 with its offset point at (-3, 5).
std::vector<uint8_t> TwoPictures() {
    tools::reefres::PictureSpec a, b;
    a.width = 4, a.height = 2;
    a.pixels = {0, 1, 2, 0, 3, 4, 5, 6};
    b.width = 1, b.height = 1, b.offsetPnt = {-3, 5};
    b.pixels = {9};
    return tools::reefres::WriteImageList({a, b});
}

TEST(DatatoolReef, ImagePrintsALinePerPicture) {
    if (!fs::exists(kTool)) GTEST_SKIP() << "no datatool";
    Scratch s;
    const std::vector<uint8_t> bytes = TwoPictures();
    const Result r = Tool("image " + s.put("list", bytes), s.dir);
    ASSERT_EQ(r.code, 0) << r.err;
    auto list = reef::IMAGE_LIST::Read(bytes);
    ASSERT_TRUE(list);
    std::string expect;
    for (int i = 0; i < 2; ++i) {
        // The expected line comes from the library's own reader, with height printed before width.
        const reef::IMAGE& m = list->image(i);
        expect += std::to_string(i) + " " + std::to_string(m.height) + " " + std::to_string(m.width) + " " +
                  std::to_string(m.linelen) + " " + std::to_string(m.offsetPnt.x) + " " +
                  std::to_string(m.offsetPnt.y) + " " + std::to_string(m.rect.left) + " " +
                  std::to_string(m.rect.top) + " " + std::to_string(m.rect.right) + " " +
                  std::to_string(m.rect.bottom) + " " + std::to_string(m.offsetData) + "\n";
    }
    EXPECT_EQ(r.out, expect);
    // Fixed numbers, independent of the reader: picture 1, height 1, width 1, line length 8,
    // offset (-3, 5).
    EXPECT_NE(r.out.find("\n1 1 1 8 -3 5 "), std::string::npos) << r.out;  // signed, single spaces
}

TEST(DatatoolReef, DrawWritesTheBufferTopRowFirst) {
    if (!fs::exists(kTool)) GTEST_SKIP() << "no datatool";
    Scratch s;
    const std::string list = s.put("list", TwoPictures());
    // args are picture, buffer width and height, left, top and mode. Mode o writes the zeros too,
    // t leaves 255 where the picture has 0, and f mirrors as well: at left -2 the row 3 4 5 6
    // becomes 6 5 4 3 and loses its first two, leaving 43.
    struct Row {
        std::string args;
        std::string expect;  // rows of the 6 x 2 buffer, '.' for 255
    } rows[] = {
        {"0 6 2 1 0 o", ".0120..3456."},
        {"0 6 2 1 0 t", "..12...3456."},
        {"0 6 2 -2 0 f", "1.....43...."},  // flopped and cut at the left
        {"0 6 2 0 -1 t", "3456........"},  // cut above
        {"0 6 2 100 0 o", "............"},  // nothing drawn is no error
    };
    for (const Row& r : rows) {
        const Result res = Tool("draw " + list + " " + r.args + " " + (s.dir / "out").string(), s.dir);
        // Every row writes the same out file, so a failed run must stop here or the previous row's
        // pixels would be compared.
        ASSERT_EQ(res.code, 0) << r.args << ": " << res.err;
        std::string got;
        for (uint8_t v : s.get("out")) got += v == 255 ? '.' : static_cast<char>('0' + v);
        EXPECT_EQ(got, r.expect) << r.args;
    }
}

TEST(DatatoolReef, RefusesDamagedListsAndBadArguments) {
    if (!fs::exists(kTool)) GTEST_SKIP() << "no datatool";
    Scratch s;
    std::vector<uint8_t> bytes = TwoPictures();
    bytes.resize(bytes.size() - 1);
    const std::string cut = s.put("cut", bytes), list = s.put("list", TwoPictures());
    const std::string out = (s.dir / "out").string();
    // Code 1 answers a well-formed command that cannot be carried out, code 2 arguments that
    // cannot be understood. The list holds pictures 0 and 1, so 2 is the first number refused.
    struct Row {
        std::string args;
        int code;
        const char* message;
    } rows[] = {
        {"image " + cut, 1, "damaged picture list"},
        {"draw " + cut + " 0 6 2 0 0 o " + out, 1, "damaged picture list"},
        {"image " + (s.dir / "none").string(), 1, "cannot read"},
        {"draw " + list + " 2 6 2 0 0 o " + out, 1, "no picture 2"},
        {"draw " + list + " 0 6 x 0 0 o " + out, 2, "not a number"},
        {"draw " + list + " 0 6 2 0 0 q " + out, 2, "usage"},
        {"draw " + list + " 0 0 2 0 0 o " + out, 1, "cannot be made"},
        {"image", 2, "usage"},
    };
    for (const Row& r : rows) {
        const Result res = Tool(r.args, s.dir);
        EXPECT_EQ(res.code, r.code) << r.args;
        EXPECT_NE(res.err.find(r.message), std::string::npos) << r.args << ": " << res.err;
        // A refusal leaves standard output empty, so a script reading it never takes an error for
        // data.
        EXPECT_EQ(res.out, "") << r.args;
    }
}

}  // namespace
