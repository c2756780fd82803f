// The travel screens' demo data as the game reads it: the day texts, the
// partners' talks on the day's events (the right tree for every event code),
// the ship's call and the camp's talks with their two ways on.
#include <gtest/gtest.h>

#include <string>

#include "trail/engine/resourcefile.h"
#include "trail/game/condition.h"
#include "trail/game/conversation.h"
#include "trail/game/game_context.h"
#include "trail/game/game_services.h"
#include "trail/game/resource_strings.h"

namespace trail {
namespace {

struct DemoLibrary : ::testing::Test {
    static void SetUpTestSuite() {
        file = ResourceFile::openPath(std::string(CLASSICS_BINARY_DIR) + "/data/tavik/TAVIKRES").release();
        registerStandardTemplates(*file);
    }
    static void TearDownTestSuite() {
        delete file;
        file = nullptr;
    }
    static std::vector<uint8_t> read(const char (&tag)[5], uint16_t id) {
        std::vector<uint8_t> bytes;
        if (file) file->readAll(makeTag(tag), id, bytes);
        return bytes;
    }
    // The tree a talk starts with on a day of that event code, as the
    // conversation screen chooses it; 0 when none.
    static uint16_t treeFor(const ConvData& conv, int16_t code) {
        GameContext game;
        PreferenceFlags prefs;
        ScreenWords words;
        const ConditionInputs in{game, code, prefs, words};
        for (const ConvRecord& r : conv.records) {
            bool holds = true;
            for (const Condition& c : r.conditions) holds = holds && evaluateCondition(in, conv.speaker, 0, c) != 0;
            if (holds) return r.tree;
        }
        return 0;
    }
    static inline ResourceFile* file = nullptr;
};

TEST_F(DemoLibrary, DayTextsOfEveryList) {
    ASSERT_TRUE(file && file->hasLibrary());
    ResourceStrings strings(file);
    struct Case {
        uint16_t list;
        int count;
    };
    for (const Case& c : {Case{2000, 9}, Case{2001, 2}, Case{2002, 8}, Case{2003, 4}, Case{2004, 1}}) {
        for (int i = 0; i < c.count; ++i) {
            const std::string text = strings.getString(c.list, static_cast<uint16_t>(i));
            EXPECT_FALSE(text.empty()) << c.list << " " << i;
            EXPECT_LT(text.size(), 255u) << c.list << " " << i;
        }
        EXPECT_TRUE(strings.getString(c.list, static_cast<uint16_t>(c.count)).empty()) << c.list;
    }
}

// Each partner's talk picks the tree of the day's event, and the last tree
// on a day without one; every tree reads whole and ends with a pop.
TEST_F(DemoLibrary, PartnerTalksPickTheTreeOfTheDaysEvent) {
    ASSERT_TRUE(file && file->hasLibrary());
    const int codes[] = {31, 32, 34, 35, 36, 37, 38, 39, 41, 42, 43, 44, 45, 46, 47, 48, 50, 51, 52, 53, 56, 58, 60};
    int partner = 1;
    for (uint16_t id : {15, 415, 215, 615}) {
        const auto conv = parseConv(read("CONV", id));
        ASSERT_TRUE(conv) << id;
        EXPECT_EQ(conv->speaker, partner++);
        std::vector<uint16_t> trees = {id};
        EXPECT_EQ(treeFor(*conv, 0), id);
        for (int code : codes) {
            const uint16_t tree = treeFor(*conv, static_cast<int16_t>(code));
            EXPECT_EQ(tree, id + code) << id << " code " << code;
            trees.push_back(tree);
        }
        for (uint16_t t : trees) {
            const auto tree = parseTree(read("TREE", t));
            ASSERT_TRUE(tree && tree->root) << t;
            ASSERT_EQ(tree->root->choices.size(), 1u) << t;
            EXPECT_EQ(tree->root->choices[0].action.code, 3) << t;
        }
    }
}

TEST_F(DemoLibrary, CampTalksOfferRestOrANewBoat) {
    ASSERT_TRUE(file && file->hasLibrary());
    int partner = 1;
    for (uint16_t id : {19950, 19970, 19960, 19980}) {
        const auto conv = parseConv(read("CONV", id));
        ASSERT_TRUE(conv) << id;
        EXPECT_EQ(conv->speaker, partner++);
        const auto tree = parseTree(read("TREE", id));
        ASSERT_TRUE(tree && tree->root) << id;
        ASSERT_EQ(tree->root->choices.size(), 2u) << id;
        EXPECT_EQ(tree->root->choices[0].action.code, 462);
        EXPECT_EQ(tree->root->choices[1].action.code, 463);
    }
    const auto call = parseConv(read("CONV", 26000));
    ASSERT_TRUE(call);
    EXPECT_TRUE(parseTree(read("TREE", call->records.at(0).tree)));
}

}  // namespace
}  // namespace trail
