// The file utilities: the floppy probe, the write that checks for room,
// free space of drives that are not there, the copy through a buffer, and
// the data file that must be there.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "platform/dos/crt.h"
#include "platform/dos/files.h"
#include "story/engine/app.h"
#include "story/engine/appinit.h"
#include "story/engine/display.h"
#include "story/engine/document.h"
#include "story/engine/dialogs.h"
#include "story/engine/fileutil.h"
#include "story/engine/tests/own_machine.h"

namespace story {
namespace {

namespace fs = std::filesystem;

fs::path Root(const char* what) {
    return fs::temp_directory_path() / (std::string("fablor-files-") + what + "-" + std::to_string(::getpid()));
}

// The user gives up every disk error (Cancel of the Try Again box).
void GiveUpDiskErrors() {
    dos::machine().setVector(0x24, [](dos::InterruptCall& call) {
        CriticalErrorFlag() = true;
        call.answer = dos::CriticalAnswer::Ignore;
    });
}

TEST(FablorFiles, AGivenUpDiskErrorIsAPlainFailure) {
    OwnMachine m(Root("probe"));
    GiveUpDiskErrors();
    CriticalErrorFlag() = false;
    // The open meets a write-protected disk and the user gives up: no
    // stream, no file, the flag taken.
    m.machine().injectCriticalError('C', 0, 1);
    dos::crt::File* f = OpenFile("C:\\STORY.QVR", "wb");
    EXPECT_EQ(f, nullptr);
    EXPECT_FALSE(CriticalErrorFlag());
    EXPECT_FALSE(dos::fileExists("C:\\STORY.QVR"));
    // Without the error the same open works.
    f = OpenFile("C:\\STORY.QVR", "wb");
    ASSERT_NE(f, nullptr);
    dos::crt::fclose(f);
}

TEST(FablorFiles, TheFloppyProbe) {
    OwnMachine m(Root("floppy"));
    const fs::path disk = Root("floppy-disk");
    fs::create_directories(disk);
    m.machine().drives().mountOverlay('A', disk, {});
    GiveUpDiskErrors();
    CriticalErrorFlag() = false;
    auto files = [&] {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(disk)) names.push_back(e.path().filename().string());
        return names;
    };
    // A write-protected disk: the probe meets it, nothing is created.
    m.machine().injectCriticalError('A', 0, 1);
    EXPECT_EQ(OpenFile("A:\\STORY.QVR", "wb"), nullptr);
    EXPECT_FALSE(CriticalErrorFlag());
    EXPECT_TRUE(files().empty());
    // A good disk: the probe is written and taken back before the file.
    dos::crt::File* f = OpenFile("a:\\STORY.QVR", "wb");
    ASSERT_NE(f, nullptr);
    dos::crt::fclose(f);
    EXPECT_EQ(files(), (std::vector<std::string>{"STORY.QVR"}));
    // A full disk takes no new file, but an old one may be rewritten.
    m.machine().setDiskFreeForTest('A', 100, 512);
    EXPECT_EQ(OpenFile("A:\\OTHER.QVR", "wb"), nullptr);
    f = OpenFile("A:\\STORY.QVR", "wb");
    ASSERT_NE(f, nullptr);
    dos::crt::fclose(f);
    // Reading probes nothing.
    m.machine().injectCriticalError('A', 0, 1);
    EXPECT_EQ(OpenFile("A:\\STORY.QVR", "rb"), nullptr);
    EXPECT_NE(f = OpenFile("A:\\STORY.QVR", "rb"), nullptr);
    dos::crt::fclose(f);
    fs::remove_all(disk);
}

TEST(FablorFiles, WritesCountWholeClusters) {
    OwnMachine m(Root("clusters"));
    dos::crt::File* f = OpenFile("C:\\PAGE.DAT", "wb");
    ASSERT_NE(f, nullptr);
    const std::vector<uint8_t> bytes(1000, 7);
    ASSERT_TRUE(SafeWrite(bytes.data(), 1, 100, f, 3));
    m.machine().setDiskFreeForTest('C', 0, 512);
    EXPECT_TRUE(SafeWrite(bytes.data(), 1, 400, f, 3));    // 500 bytes: still the first cluster
    EXPECT_FALSE(SafeWrite(bytes.data(), 1, 1000, f, 3));  // needs two more
    m.machine().setDiskFreeForTest('C', 1024, 512);
    EXPECT_TRUE(SafeWrite(bytes.data(), 1, 1000, f, 3));
    dos::crt::fclose(f);
    EXPECT_EQ(FileSize("C:\\PAGE.DAT"), 1500u);
    EXPECT_EQ(FileSize("C:\\NONE.DAT"), 0u);
    // A drive that is not there.
    EXPECT_EQ(ClusterBytes(26), 8000u);
    EXPECT_EQ(FreeBytes(26), 0u);
    EXPECT_FALSE(HasFreeSpace(1, "Z:\\STORY.QVR"));
}

TEST(FablorFiles, CopyThroughABufferAndItsMessages) {
    OwnMachine m(Root("copy"));
    std::vector<uint8_t> data(100000);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 31 + i / 977);
    {
        dos::crt::File* f = dos::crt::fopen("C:\\BIG.DAT", "wb");
        ASSERT_EQ(dos::crt::fwrite(data.data(), 1, data.size(), f), data.size());
        dos::crt::fclose(f);
    }
    std::vector<uint8_t> buffer(64000);
    ASSERT_TRUE(CopyFile(&buffer, "C:\\COPY.DAT", "C:\\BIG.DAT"));
    ASSERT_TRUE(CopyFile(nullptr, "C:\\COPY2.DAT", "C:\\BIG.DAT"));
    for (const char* name : {"C:\\COPY.DAT", "C:\\COPY2.DAT"}) {
        dos::crt::File* f = dos::crt::fopen(name, "rb");
        std::vector<uint8_t> back(data.size() + 1);
        EXPECT_EQ(dos::crt::fread(back.data(), 1, back.size(), f), data.size()) << name;
        back.resize(data.size());
        EXPECT_EQ(back, data) << name;
        dos::crt::fclose(f);
    }
    // Each failure says so, and the open story's page is drawn again.
    m.startHeap();
    MakeLayout();
    Story().storyOpen = true;
    struct Case {
        std::string destination, source, alert;
    } cases[] = {
        {"C:\\COPY3.DAT", "D:\\PICS\\NONE.PIC", "Could not find file NONE.PIC for copying. Make sure it is at D:\\PICS\\."},
        {"D:\\COPY.DAT", "C:\\BIG.DAT",
         "Could not create file D:\\COPY.DAT to copy to. Make sure you have write access and space available at D:\\."},
        {"C:\\COPY4.DAT", "C:\\BIG.DAT", "Could not write to file C:\\COPY4.DAT. Make sure you have disk space available at C:\\."},
    };
    for (const Case& c : cases) {
        if (c.destination == "C:\\COPY4.DAT") m.machine().setDiskFreeForTest('C', 8192, 512);
        std::ranges::fill(BufferB().pixels, uint8_t{0});
        EXPECT_FALSE(CopyFile(&buffer, c.destination, c.source));
        EXPECT_EQ(LastAlert(), c.alert);
        EXPECT_EQ(BufferB().pixels[100 * 320 + 160], 51) << c.alert;
    }
    EXPECT_FALSE(dos::fileExists("C:\\COPY4.DAT"));
    Story() = StoryState{};
}

TEST(FablorFiles, AMissingDataFileEndsTheProgram) {
    OwnMachine m(Root("data"));
    app() = AppState{};
    int code = -1;
    ::testing::internal::CaptureStdout();
    try {
        OpenDataFile("C:\\NOSUCH.ACT");
    } catch (const host::ProgramExit& e) {
        code = e.code;
    }
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, 1);
    EXPECT_NE(out.find("Could not find C:\\NOSUCH.ACT. Make sure the file is in the Fablorn directory."), std::string::npos)
        << out;
}

}  // namespace
}  // namespace story
