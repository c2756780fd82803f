/*
 * Checks the exact wording the trail journal writes for its kinds of entry, and the cases where it
 * writes nothing. Each test builds its own Game, sets the state an entry draws on, such as
 * location, supplies or string lists, and compares the text that was added. The journal keeps
 * growing within a test, so the order of calls matters: a dated entry after earlier text starts
 * with an empty line, and a supplies entry depends on the one before it. The last tests cover the
 * limits on a paragraph and on the whole journal.
 */
#include <gtest/gtest.h>

#include "trail/game/tests/test_support.h"

namespace trail {
namespace {

using testing::Game;

// Returns only what the entry appended, by cutting off as many characters as the journal held
// before. This needs a journal that never shrinks: substr throws out_of_range when the text is
// shorter than the start position.
std::string add(Game& g, int kind, int arg = 0) {
    const std::string before(g.journal->text());
    g.journal->addJournalEntry(kind, arg);
    return std::string(g.journal->text()).substr(before.size());
}

TEST(Journal, EntriesByKind) {
    Game g;
    GameContext& c = *g.context;
    c.setPlayerName("Pat");
    c.setLocation({200, 0, 4000});
    EXPECT_EQ(add(g, JournalStore::kOpening), "Opening line.\r\nMy name is Pat\r\nClosing of the opening.");
    EXPECT_EQ(add(g, JournalStore::kArrival), "\r\n\r\nAugust 23, 1897. Arrived at Seattle. ");
    EXPECT_EQ(add(g, JournalStore::kMeeting, 4), "\r\n\r\nAugust 23, 1897. Seattle. Met person 4.");
    c.setPersonMet(4, 1);
    EXPECT_EQ(add(g, JournalStore::kMeeting, 4), "");  // already met
    EXPECT_EQ(add(g, JournalStore::kRemark, 3), "\r\n- Remark 3.");
    c.setPassageDestination(5000);
    // Remark 11 gets a second piece chosen by the passage destination, 17 for 5000 and 16 for
    // 9000, joined on without a space.
    EXPECT_EQ(add(g, JournalStore::kRemark, 11), "\r\n- Remark 11.Remark 17.");
    c.setPassageDestination(9000);
    EXPECT_EQ(add(g, JournalStore::kRemark, 11), "\r\n- Remark 11.Remark 16.");
    // rfind limited to position 0 returns 0 only when the text starts with this prefix, so the
    // rest of the remark is left open.
    EXPECT_EQ(add(g, JournalStore::kRemark, 10).rfind("\r\n- Early remark ", 0), 0u);
    c.setStoryFlag(4);
    EXPECT_EQ(add(g, JournalStore::kRemark, 10).rfind("\r\n- Late remark ", 0), 0u);
    EXPECT_EQ(add(g, JournalStore::kPartner, 2), "\r\n\r\nAugust 23, 1897. Seattle. Partner 1.");
    EXPECT_EQ(add(g, JournalStore::kConversationOutcome, 1),
              "\r\n\r\nAugust 23, 1897. Seattle. Conversation outcome 1.");
    EXPECT_EQ(add(g, JournalStore::kFoodTheft, 40), "\r\n\r\nAugust 23, 1897. Seattle. Lost 40 pounds of food to theft.");
    g.prefs.metricUnits = 1;
    // The argument stays in pounds and only the printed figure is converted: 40 x 0.4536 is 18.1,
    // shown as 18.
    EXPECT_EQ(add(g, JournalStore::kFoodTheft, 40),
              "\r\n\r\nAugust 23, 1897. Seattle. Lost 18 kilograms of food to theft.");
    EXPECT_EQ(add(g, JournalStore::kClosing, 1), "\r\n\r\nAugust 23, 1897. Seattle. Outcome 1. The end. Half our cash: $175");
    c.changeSupply(kCash, -350);
    // With the cash at 0 the entry stops after the closing words instead of naming a sum.
    EXPECT_EQ(add(g, JournalStore::kClosing, 0), "\r\n\r\nAugust 23, 1897. Seattle. Outcome 0. The end. ");
    EXPECT_EQ(add(g, 8), "");
    EXPECT_EQ(add(g, 12), "");
}

TEST(Journal, FirstEntryHasNoEmptyLineBefore) {
    Game g;
    g.context->setLocation({200, 2, 0});
    EXPECT_EQ(add(g, JournalStore::kArrival), "August 23, 1897. Arrived at Skagway. ");
    EXPECT_EQ(add(g, JournalStore::kArrival), "\r\n\r\nAugust 23, 1897. Arrived at Skagway. ");
}

TEST(Journal, OpeningWithoutANameAddsNothing) {
    Game g;
    EXPECT_EQ(add(g, JournalStore::kOpening), "");
}

TEST(Journal, YearTurnsAfterFiveMonths) {
    Game g;
    while (g.context->getDate().month != 1) g.context->advanceDate();
    // The loop stops on the first day of month 1, so the year must have moved on from 1897 by
    // then.
    EXPECT_EQ(g.journal->dateLine(), "January 1, 1898. ");
}

TEST(Journal, JourneyBegun) {
    Game g;
    GameContext& c = *g.context;
    c.setLocation({400, 1, 0});
    EXPECT_EQ(add(g, JournalStore::kJourneyBegun), "August 23, 1897. Started hiking the Chilkoot Trail. ");
    c.setLocation({400, 0, 0});
    c.setPassageClass(2);
    c.setPassageDestination(5000);
    EXPECT_EQ(add(g, JournalStore::kJourneyBegun), "\r\n\r\nAugust 23, 1897. Climbed aboard the Yosemite. ");
    c.setPassageDestination(9000);
    c.setPassageClass(3);
    EXPECT_EQ(add(g, JournalStore::kJourneyBegun), "\r\n\r\nAugust 23, 1897. Climbed aboard the Al-Ki. ");
    c.setLocation({400, 3, 0});
    EXPECT_EQ(add(g, JournalStore::kJourneyBegun), "\r\n\r\nAugust 23, 1897. First trip on our boat. ");
    // A place line never reads outside its tables.
    c.setLocation({400, 9, 0});
    EXPECT_EQ(g.journal->placeLine(false), "");
    c.setLocation({200, 8, 0});
    EXPECT_EQ(g.journal->placeLine(false), "");
}

TEST(Journal, SuppliesOnlyWhenSomethingChanged) {
    Game g;
    GameContext& c = *g.context;
    c.setLocation({200, 7, 0});
    c.changeSupply(kFood, 100);
    EXPECT_EQ(add(g, JournalStore::kSupplies),
              "August 23, 1897. Dawson City. We have:\r\n      100 pounds of food\r\n      $350 in cash");
    EXPECT_EQ(add(g, JournalStore::kSupplies), "");  // same day, same amounts
    // A changed amount is enough for a second list on the same day, and that list repeats the
    // unchanged supplies too.
    c.changeSupply(kGold, 20);
    g.prefs.metricUnits = 1;
    EXPECT_EQ(add(g, JournalStore::kSupplies),
              "\r\n\r\nAugust 23, 1897. Dawson City. We have:\r\n      45 kilograms of food\r\n      $350 in "
              "cash\r\n      $20 in gold");
    c.advanceDate();
    EXPECT_NE(add(g, JournalStore::kSupplies), "");  // a new day
    // Day and amounts are the same as in the last list here, so only this call lets the next entry
    // through.
    g.journal->forceSupplies();
    EXPECT_NE(add(g, JournalStore::kSupplies), "");
}

TEST(Journal, AParagraphSkipsPiecesThatDoNotFit) {
    Game g;
    // Date and place take 17 + 9 = 26 characters, and 26 + 240 = 266 passes 254, so the name is
    // dropped whole, not cut short.
    g.strings.setList(500, {std::string(240, 'x')});
    g.context->setLocation({200, 0, 0});
    const std::string entry = add(g, JournalStore::kMeeting, 0);
    EXPECT_EQ(entry, "August 23, 1897. Seattle. ");  // the name would pass 254
    // Separator, date and place take 30; a name of 224 just fits, 225 not.
    g.strings.setList(500, {std::string(224, 'y'), std::string(225, 'z')});
    EXPECT_EQ(add(g, JournalStore::kMeeting, 0).size(), 254u);
    EXPECT_EQ(add(g, JournalStore::kMeeting, 1).size(), 30u);
}

TEST(Journal, FullJournalAsks) {
    Game g;
    // The start text is 10230 characters, 9 short of the journal's limit of 10239. Its first 1000
    // are 'b', which makes it visible later what was removed.
    const std::string filler(10239 - 9, 'a');
    std::string start = std::string(1000, 'b') + filler.substr(1000);
    g.journal->setText(start);
    g.context->setLocation({200, 0, 0});
    g.strings.setList(507, {"12345678901234567890"});  // with the separator and date: more than 9

    g.ui.answers = {mb::IDNO};
    // Called directly, not through add, because the same entry answered with yes leaves a shorter
    // journal.
    g.journal->addJournalEntry(JournalStore::kConversationOutcome, 0);
    EXPECT_EQ(g.journal->text(), start);
    ASSERT_EQ(g.ui.messages.size(), 2u);
    EXPECT_EQ(g.ui.messages[0].caption, "Trail Journal is Full");
    EXPECT_EQ(g.ui.messages[0].style, mb::YESNO);
    EXPECT_EQ(g.ui.messages[1].text, "Journal full: entry lost.");
    EXPECT_EQ(g.ui.messages[1].caption, "Yikes!");

    g.ui.answers = {mb::IDYES};
    g.journal->addJournalEntry(JournalStore::kConversationOutcome, 0);
    const std::string_view text = g.journal->text();
    EXPECT_EQ(text.substr(0, 10), std::string(10, 'a'));  // the first 1000 went
    // 10230 - 1000 + 50 = 9280: the separator takes 4, the date 17, the place 9 and the outcome
    // 20.
    EXPECT_EQ(text.size(), start.size() - 1000 + 4 + 17 + 9 + 20);
    EXPECT_TRUE(text.ends_with("Seattle. 12345678901234567890"));
}

TEST(Journal, SetTextKeepsTheLimit) {
    Game g;
    g.journal->setText(std::string(20000, 'z'));
    EXPECT_EQ(g.journal->text().size(), 10239u);
    g.journal->clear();
    EXPECT_EQ(g.journal->text(), "");
    // Goes through the whole buffer, since text() alone would not show old characters left behind
    // the end.
    for (char ch : g.journal->buffer()) ASSERT_EQ(ch, 0);
}

}  // namespace
}  // namespace trail
