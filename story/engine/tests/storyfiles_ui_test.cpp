// The story files' dialogs and the disk-error box, driven by scripted
// input on the toolbox as the program sets it up.
#include <gtest/gtest.h>

#include "platform/dos/critical.h"
#include "platform/dos/crt.h"
#include "platform/dos/files.h"
#include "platform/dos/machine.h"
#include "story/engine/dialogitems.h"
#include "story/engine/fileutil.h"
#include "story/engine/tests/toolbox_fixture.h"

namespace story {
namespace {

TEST(FablorStoryFiles, TheNameFieldKeepsAValidFileName) {
    Toolbox t("names");
    DialogPtr d = NewDialog(kSaveAsDialog);
    ASSERT_TRUE(d->edit);
    ActivateEditText(*d->edit);
    // A space, a full stop and a ninth character are refused; Backspace
    // may empty the field.
    for (int key : {int{'M'}, int{'Y'}, int{' '}, int{'.'}, int{'S'}, int{'T'}, int{'O'}, int{'R'}, int{'Y'}, int{'1'},
                    int{'2'}, int{'3'}})
        DialogEvent(KeyEvent(key), *d);
    EXPECT_EQ(EditTextString(*d->edit), "MYSTORY1");
    for (int i = 0; i < 9; ++i) DialogEvent(KeyEvent(8), *d);
    EXPECT_EQ(EditTextString(*d->edit), "");
    for (int key : {int{'*'}, int{'A'}, int{':'}, int{'B'}}) DialogEvent(KeyEvent(key), *d);
    EXPECT_EQ(EditTextString(*d->edit), "AB");
    DisposeDialog(d);
}

TEST(FablorStoryFiles, ADiskErrorAsksTryAgainAndCancelGivesUp) {
    // The box shows over the screen; Try Again (Enter) meets the error
    // again, then CANCEL gives the open up.
    Toolbox t("diskerror", "move 100 100\nwait 5000\n" + ShotAt("diskerror", "disk_error") +
                                     "key Enter\nwait 300\nclick 236 77\nwait 300\n");
    const std::filesystem::path disk = t.root / "floppy";
    std::filesystem::create_directories(disk);
    t.m.machine().drives().mountOverlay('A', disk, {});
    InstallCriticalHandler();
    CriticalErrorFlag() = false;
    SetMouseLoc(Point{100, 100});
    t.m.run(4900 - t.m.machine().nowUs() / 1000);
    t.m.machine().injectCriticalError('A', dos::kCriticalWriteProtect, 2);
    EXPECT_EQ(OpenFile("A:\\STORY1.QVR", "wb"), nullptr);
    EXPECT_FALSE(CriticalErrorFlag());
    EXPECT_TRUE(std::filesystem::is_empty(disk));
    EXPECT_TRUE(t.Shot("disk_error"));
}

}  // namespace
}  // namespace story
