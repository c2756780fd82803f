// The game's dialog templates, compiled from the resource script and read
// back the way the dialog runner reads them.
#include <gtest/gtest.h>

#include <map>

#include "platform/win16/dialog.h"
#include "tools/rc/rc.h"

using namespace win16;

namespace {

struct Expected {
    uint16_t id;
    const char* caption;
    int cx, cy;
    size_t items;
    uint16_t defaultId;  // the id of the default push button
};

const Expected kDialogs[] = {
    {101, "Enter Your Name", 156, 76, 3, 1},    {102, "Set Reading Speed", 96, 136, 7, 1},
    {103, "Set Preferences", 136, 193, 12, 1},  {104, "About Management Options", 159, 141, 3, 1},
    {105, "Change Password", 167, 103, 8, 1},   {106, "Enable Management", 144, 95, 6, 1},
    {107, "", 102, 66, 2, 1},                   {2000, "Ship Travel", 175, 126, 3, 1},
    {2001, "Foot Travel", 200, 155, 4, 1},      {2002, "Rafting", 167, 128, 3, 1},
    {2003, "Ship Speed", 152, 90, 2, 2},        {2004, "Adjusting Weight", 181, 140, 7, 1},
    {2005, "Raft Speed", 155, 87, 2, 1},        {3000, "No Data File", 200, 76, 5, 1},
};

const DialogItemTemplate* item(const DialogTemplate& t, uint16_t id) {
    for (const auto& i : t.items)
        if (i.id == id) return &i;
    return nullptr;
}

}  // namespace

TEST(GameDialogs, EveryTemplateReadsBackAsTheGameDefinesIt) {
    std::string error;
    tools::rc::Options options;
    options.includeDirs.push_back(std::string(CLASSICS_BINARY_DIR) + "/trail/engine/rcfiles");
    auto result = tools::rc::compileFile(std::string(CLASSICS_SOURCE_DIR) + "/trail/engine/tavik.rc", options, error);
    ASSERT_TRUE(result) << error;
    std::map<uint16_t, DialogTemplate> dialogs;
    for (const auto& r : result->resources) {
        // The numbered templates; the About box's (ABOUTALOG) is tested with the About box.
        if (r.type.number != RT_DIALOG || r.name.isName()) continue;
        DialogTemplate t;
        ASSERT_TRUE(parseDialogTemplate(r.bytes.data(), r.bytes.size(), t)) << r.name.number;
        dialogs[r.name.number] = t;
    }
    ASSERT_EQ(dialogs.size(), std::size(kDialogs));
    for (const Expected& e : kDialogs) {
        SCOPED_TRACE(e.id);
        const DialogTemplate& t = dialogs[e.id];
        EXPECT_EQ(t.caption, e.caption);
        EXPECT_EQ(t.cx, e.cx);
        EXPECT_EQ(t.cy, e.cy);
        EXPECT_EQ(t.items.size(), e.items);
        EXPECT_EQ(t.faceName, "MS Sans Serif");
        EXPECT_EQ(t.pointSize, 8);
        const DialogItemTemplate* def = item(t, e.defaultId);
        ASSERT_TRUE(def);
        EXPECT_EQ(def->className, "BUTTON");
        EXPECT_EQ(def->style & 0xF, 1u);  // BS_DEFPUSHBUTTON
        // Every dialog but the start-up one is visible with a system menu.
        const DWORD visibleSysMenu = 0x10000000 | 0x00080000;
        EXPECT_EQ(t.style & visibleSysMenu, e.id == 3000 ? 0u : visibleSysMenu);
    }
    // The password fields hide what is typed; the hint of 106 is read-only.
    EXPECT_TRUE(item(dialogs[106], 1002)->style & 0x20);
    EXPECT_TRUE(item(dialogs[106], 1000)->style & 0x800);
    EXPECT_TRUE(item(dialogs[105], 1000)->style & 0x20);
    EXPECT_TRUE(item(dialogs[105], 1001)->style & 0x20);
    EXPECT_TRUE(item(dialogs[105], 1002)->style & 0x4);
    EXPECT_EQ(item(dialogs[103], 1010)->text, "Allow music");
    EXPECT_EQ(item(dialogs[102], 1005)->text, "Very Slow");
}
