// Conversation data: the 'CONV' and 'TREE' readers on hand-made resources,
// their text form through datatool, and the rules of the walk that need no
// screen (reading time, the choices offered).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "tools/datatool/testing.h"
#include "tools/tavikres/tavikres.h"
#include "trail/game/conversation.h"
#include "trail/game/talk_screen.h"

namespace trail {
namespace {

using tavikres::TreeRecordDef;

// The text comes first here but last in the record, so a plain spoken line needs only its text.
// Left at their defaults, the other fields give level 0, an all-zero action and condition, and
// speech 0; the choices below pass a level of 1 or more.
TreeRecordDef line(const std::string& text, uint16_t level = 0, tavikres::Action action = {},
                   tavikres::Cond condition = {}, uint16_t speech = 0) {
    return {level, action, condition, speech, text};
}
// One marker closes each list. In {kMark, root, choice, kMark, kMark} the first ends an empty list
// of openers, the second stands where the choice's reply would be, and the third ends the root's
// choices.
const TreeRecordDef kMark = tavikres::treeMarker();

// Returns the tree's text form on success and the parser's error on failure, both as a plain
// string, so a caller that must tell them apart passes ok.
std::string describe(const std::vector<TreeRecordDef>& records, bool* ok = nullptr) {
    const auto bytes = tavikres::makeTree(records);
    std::string error;
    const auto tree = parseTree(bytes, &error);
    if (ok) *ok = tree.has_value();
    return tree ? describeTree(*tree) : error;
}

// After five openers the next record is consumed as the marker whatever it holds, which is why
// "taken as the marker" is absent from the expected text and "root" becomes the first line.
TEST(ConversationTree, FiveOpenersSkipTheSixthRecordAsTheirMarker) {
    std::vector<TreeRecordDef> records;
    for (int i = 1; i <= 5; ++i) records.push_back(line("opener " + std::to_string(i), 0, {}, {2, 2}, uint16_t(i)));
    records.push_back(line("taken as the marker"));
    // 70000 does not fit in 16 bits, so this row also shows that the action's last value is kept
    // wider than that.
    records.push_back(line("root", 0, {6, 1500, 70000}));
    records.push_back(line("a choice without a reply", 2, {3, 0, 0}, {12, 50}));
    records.push_back(kMark);
    // A quote, a backslash and a control byte must come out as \x22, \x5c and \x01, so the quotes
    // around a printed text stay unambiguous.
    records.push_back(line("with \"quotes\", a \\ and \x01", 1));
    records.push_back(line("the reply"));
    // Closes the reply's own, empty list of choices; the marker after it closes the root's.
    records.push_back(kMark);
    records.push_back(kMark);
    bool ok = false;
    const std::string text = describe(records, &ok);
    ASSERT_TRUE(ok) << text;
    EXPECT_EQ(text,
              "opener level 0 action 0 0 0 if 2 2 speech 1 \"opener 1\"\n"
              "opener level 0 action 0 0 0 if 2 2 speech 2 \"opener 2\"\n"
              "opener level 0 action 0 0 0 if 2 2 speech 3 \"opener 3\"\n"
              "opener level 0 action 0 0 0 if 2 2 speech 4 \"opener 4\"\n"
              "opener level 0 action 0 0 0 if 2 2 speech 5 \"opener 5\"\n"
              "line level 0 action 6 1500 70000 if 0 0 speech 0 \"root\"\n"
              "  choice level 2 action 3 0 0 if 12 50 speech 0 \"a choice without a reply\"\n"
              "  choice level 1 action 0 0 0 if 0 0 speech 0 \"with \\x22quotes\\x22, a \\x5c and \\x01\"\n"
              "    line level 0 action 0 0 0 if 0 0 speech 0 \"the reply\"\n");
}

TEST(ConversationTree, TenChoicesAreReadAndAnEleventhRefused) {
    // Builds a root with the given number of choices, each followed at once by a marker because it
    // has no reply.
    auto node = [](int choices) {
        std::vector<TreeRecordDef> r = {kMark, line("root")};
        for (int i = 0; i < choices; ++i) {
            r.push_back(line("choice " + std::to_string(i), 1));
            r.push_back(kMark);
        }
        r.push_back(kMark);
        return r;
    };
    bool ok = false;
    describe(node(10), &ok);
    EXPECT_TRUE(ok);
    const std::string why = describe(node(11), &ok);
    EXPECT_FALSE(ok);
    // Checks the reason as well as the refusal, since a badly built tree would also be refused.
    EXPECT_NE(why.find("more than 10 choices"), std::string::npos) << why;
}

TEST(ConversationTree, RefusesWhatTheWalkCannotRead) {
    std::vector<TreeRecordDef> whole = {kMark, line("root"), line("choice", 1), kMark, kMark};
    auto bytes = tavikres::makeTree(whole);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    // The last 274 bytes are exactly one record, the marker that ends the root's choices. What
    // remains is whole records with an open list.
    cases.push_back({"no closing marker", std::vector<uint8_t>(bytes.begin(), bytes.end() - 274)});
    cases.push_back({"a record cut short", std::vector<uint8_t>(bytes.begin(), bytes.end() - 1)});
    cases.push_back({"empty", {}});
    auto endless = bytes;
    // Four bytes precede the records, each record is 274 bytes long and its text starts at offset
    // 18. The root is the second record, so bytes 296 to 551 are overwritten: all 256 bytes of its
    // text, leaving no room for a terminator.
    std::fill(endless.begin() + 4 + 274 + 18, endless.begin() + 4 + 2 * 274, 'x');  // the root's text
    cases.push_back({"a text without its zero", endless});
    for (const Case& c : cases) EXPECT_FALSE(parseTree(c.bytes)) << c.name;
    // The undamaged bytes still parse, so each refusal above comes from the damage done to its
    // copy.
    EXPECT_TRUE(parseTree(bytes));
}

TEST(ConversationConv, ReadsRecordsUpToTreeZeroOrTheEnd) {
    // The records carry none, three and one conditions; the text form prints just those given, so
    // tree 100 has no "if" at all.
    auto bytes = tavikres::makeConv(17, 38010, 38011, {{100, {}}, {200, {{2, 1}, {3, 2}, {12, 50}}}, {300, {{5, 1}}}});
    const auto conv = parseConv(bytes);
    ASSERT_TRUE(conv);
    EXPECT_EQ(describeConv(*conv),
              "speaker 17 picture 38010 animation 38011\ntree 100\ntree 200 if 2 1 if 3 2 if 12 50\ntree 300 if 5 1\n");
    // Without the closing record the list ends with the data.
    bytes.resize(bytes.size() - 14);
    ASSERT_TRUE(parseConv(bytes));
    EXPECT_EQ(parseConv(bytes)->records.size(), 3u);
    // Too little is left for a valid resource, and the parser must report that instead of
    // returning a shorter list.
    bytes.resize(15);
    EXPECT_FALSE(parseConv(bytes));
}

// At speed 2, 40 characters give 120 ticks, or three each, but 19 give 50 and not 57, so the time
// is not simply proportional. Short texts get 50 ticks, an empty text gets none, and speed 0 gives
// 50 even for 40 characters.
TEST(ConversationRules, ReadingTime) {
    struct Case {
        size_t characters;
        int speed;
        int ticks;
    } cases[] = {{40, 2, 120}, {10, 2, 50}, {0, 2, 0}, {40, 0, 50}, {100, 4, 720}, {1000, 3, 6000}, {19, 2, 50}};
    for (const Case& c : cases) EXPECT_EQ(readingTime(c.characters, c.speed), c.ticks) << c.characters << " " << c.speed;
}

// The four slots of shown hold indices into the node's choices, with -1 for an unused slot. Of the
// seven choices, 1 is skipped for its empty text and 3 for its condition, which leaves 0, 2, 4 and
// 5; choice 6 would pass but finds no slot.
TEST(ConversationRules, ChoicesOfferedAtANode) {
    ConversationTree tree;
    tree.root = std::make_unique<TopicNode>();
    TopicNode& node = *tree.root;
    const char* texts[] = {"a", "", "b", "c", "d", "e", "f"};
    for (const char* t : texts) {
        TopicLine choice;
        choice.text = t;
        node.choices.push_back(choice);
        // Replies run parallel to choices, so every choice gets an entry even when it has no
        // reply.
        node.replies.emplace_back();
    }
    node.choices[3].condition = {99, 0};  // fails below
    node.choices[0].asked = 1;            // asked choices are offered again
    auto holds = [](const Condition& c) { return c.op != 99; };
    ConversationWalk walk(&tree);
    walk.offer(holds);
    EXPECT_EQ(walk.shown, (std::array<int, 4>{0, 2, 4, 5}));
    // With only choices 0 to 2 left, the last two slots must go back to -1 and not keep 4 and 5
    // from the previous offer.
    node.choices.resize(3);
    walk.offer(holds);
    EXPECT_EQ(walk.shown, (std::array<int, 4>{0, 2, -1, -1}));
    // A walk without a tree is allowed: offer then leaves all four slots unused.
    ConversationWalk none(nullptr);
    none.offer(holds);
    EXPECT_EQ(none.shown, (std::array<int, 4>{-1, -1, -1, -1}));
}

// The store's tree of the demo data: root (depth 1) with "outfit" (level 2,
// a reply node of two choices with replies of their own), "food" (level 2,
// a reply without choices) and "bye" (level 1, no reply).
ConversationTree storeLikeTree() {
    // The marker alone on its line closes "which one?" after its two choices. Leaving it out would
    // turn "food" and "bye" into choices of that node instead of the root. The result is
    // dereferenced unchecked, so these records must stay a valid tree.
    const auto bytes = tavikres::makeTree({
        kMark, line("root"),
        line("outfit", 2), line("which one?"),
        line("warm", 3), line("here"), kMark,
        line("best", 3), line("dear"), kMark,
        kMark,
        line("food", 2), line("two hundred pounds"), kMark,
        line("bye", 1), kMark,
        kMark,
    });
    return *parseTree(bytes);
}

TEST(ConversationRules, TheWalkDescendsClimbsAndComesBack) {
    const auto always = [](const Condition&) { return true; };
    // A button is a slot in shown, not an index into the choices. Result 0 stands for an action
    // that failed, as in the second case, where nothing is said.
    struct Step {
        int button;
        uint32_t result;
        const char* node;  // the node's line after the choice ("" for none)
        int depth;
        const char* said;  // the reply said ("" for none)
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"into a reply that leads on, back to the root once it is all asked",
         {{0, 1, "which one?", 2, "which one?"}, {0, 1, "which one?", 2, "here"}, {1, 1, "root", 1, "dear"}}},
        {"a failed purchase climbs to the nearest open choices",
         {{0, 1, "which one?", 2, "which one?"}, {0, 1, "which one?", 2, "here"}, {1, 0, "root", 1, ""}}},
        {"a reply without choices of its own is said, the node stays", {{1, 1, "root", 1, "two hundred pounds"}}},
        {"a level-1 choice leaves the tree", {{2, 1, "", 0, ""}}},
    };
    for (const Case& c : cases) {
        // Each case needs a fresh tree because the walk marks choices as asked. In the first case
        // "warm" leaves "best" still open, so the node stays; once "best" is asked too, the walk
        // returns to the root at depth 1.
        ConversationTree tree = storeLikeTree();
        ConversationWalk walk(&tree);
        // The first button refers to slots that offer must have filled. The loop does not call
        // offer again and hands the same predicate to choose.
        walk.offer(always);
        for (const Step& s : c.steps) {
            // Declared inside the loop, so it stays empty when a step says no reply.
            std::string said;
            walk.choose(s.button, s.result, [&](TopicNode& reply) { said = reply.line.text; }, always);
            EXPECT_EQ(walk.node ? walk.node->line.text : "", s.node) << c.name;
            EXPECT_EQ(walk.depth, s.depth) << c.name;
            EXPECT_EQ(said, s.said) << c.name;
        }
    }
}

// datatool tavikres conv and tree on a library of hand-made resources.
std::string datatool(const std::string& args, int& status) {
    const auto r = classics::testing::runDatatool("tavikres " + args);
    status = r.status;
    return r.output;
}

TEST(ConversationDatatool, PrintsConvAndTreeAndRefusesBadOnes) {
    if (!classics::testing::datatoolBuilt()) GTEST_SKIP() << "no datatool";
    // The process id keeps test processes running at the same time out of each other's directory.
    const auto dir = std::filesystem::temp_directory_path() / ("conv_datatool_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    tavikres::LibraryWriter library;
    library.add(makeTag("VERS"), 1, tavikres::makeVers(1));
    library.add(makeTag("CONV"), 10, tavikres::makeConv(3, 1, 2, {{10, {{2, 2}}}}));
    library.add(makeTag("CONV"), 11, std::vector<uint8_t>(12, 0));
    library.add(makeTag("TREE"), 10, tavikres::makeTree({kMark, line("hi"), line("bye", 1, {3, 0, 0}), kMark, kMark}));
    // Neither "bye" nor the root's list is closed here, so the tree ends too early and must be
    // refused.
    library.add(makeTag("TREE"), 11, tavikres::makeTree({kMark, line("hi"), line("bye", 1)}));
    ASSERT_TRUE(library.write(dir / "TAVIKRES"));
    const std::string file = (dir / "TAVIKRES").string();
    int status = -1;
    EXPECT_EQ(datatool("conv " + file + " 10", status), "speaker 3 picture 1 animation 2\ntree 10 if 2 2\n");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(datatool("tree " + file + " 10", status),
              "line level 0 action 0 0 0 if 0 0 speech 0 \"hi\"\n"
              "  choice level 1 action 3 0 0 if 0 0 speech 0 \"bye\"\n");
    EXPECT_EQ(status, 0);
    // Number 11 is present but malformed in both types; number 12 was never added to the library.
    for (const char* refused : {"conv 11", "conv 12", "tree 11", "tree 12"}) {
        const std::string args = refused;
        // Puts the library's path between command and number: "conv 11" splits into "conv " and "
        // 11", with the space at index 4 used twice.
        const std::string out = datatool(args.substr(0, 5) + file + args.substr(4), status);
        EXPECT_EQ(status, 1) << refused;
        // A refused resource must not leave part of its description in the output either.
        EXPECT_EQ(out.find("speaker"), std::string::npos) << refused << ": " << out;
        EXPECT_EQ(out.find("line"), std::string::npos) << refused << ": " << out;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace trail
