/*
 * Checks how a game is saved, loaded, exported and replaced, down to the single byte. A file is a
 * 79-byte header (signature, title, version), a 902-byte record and 10240 bytes of journal text.
 * The tests queue paths in ui.files and button choices in ui.answers before a call; each dialog
 * takes its reply from there, and a file dialog that finds no path counts as cancelled. Messages
 * and dialogs shown are logged in the same object. Most failure tests compare the whole image
 * before and after, since a refused or failed operation must leave the running game as it was.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <functional>

#include "trail/game/saved_game.h"
#include "trail/game/tests/test_support.h"

namespace trail {
namespace {

using testing::Game;
using testing::readAll;
using testing::TempDir;
using testing::writeAll;

// Files are read back as vectors, so an image has to become one before the two can be compared.
std::vector<uint8_t> toVector(const savefile::Image& image) { return {image.begin(), image.end()}; }

// Saves the game under a chosen name and returns the file's bytes.
std::vector<uint8_t> saveAs(Game& g, const std::string& path) {
    // The path must be queued before the call, because the Save As dialog takes it from there.
    g.ui.files.push_back(path);
    EXPECT_EQ(g.document->saveAs(), 0);
    return readAll(path);
}

// Returns load()'s own result. Only 0 means that the game was replaced: the 1 for an older file is
// a refusal too, like the negative results.
int loadFile(Game& g, const std::string& path) {
    g.ui.files.push_back(path);
    return g.document->load();
}

// Writes the low byte first, as the file stores its words: 400 is 0x0190 and becomes 0x90, 0x01.
// The caller must make sure that offset + 1 lies inside the vector.
void putWord(std::vector<uint8_t>& b, size_t offset, uint16_t v) {
    b[offset] = static_cast<uint8_t>(v);
    b[offset + 1] = static_cast<uint8_t>(v >> 8);
}

// A played game: every kind of field holds something.
void play(Game& g) {
    // The values must stay within what load() accepts, because the refusal tests spoil this game
    // one field at a time and expect that field alone to be the reason.
    GameContext& c = *g.context;
    c.setPlayerName("Tester");
    c.setLocation({200, 3, 4000});
    c.advanceDate();
    c.changeSupply(kFood, 640);
    c.changeSupply(kCash, -50);
    c.setPartner(3);
    c.setPassageClass(2);
    c.setPassageDestination(5000);
    // The refusals that spoil only the saved value rely on this screen id: with 200, a value of
    // 4000 loads, while 4500 or 7000 does not.
    c.setSavedScreenId(200);
    c.setSavedScreenValue(4000);
    c.markPlaceVisited(4);
    g.journal->addJournalEntry(JournalStore::kArrival, 0);
    g.journal->addJournalEntry(JournalStore::kSupplies, 0);
}

TEST(GameDocument, NewGameSavesTheHeaderAndIsTheRightSize) {
    TempDir dir;
    Game g;
    const auto bytes = saveAs(g, dir.path("new.gam"));
    // 79 bytes of header, 902 of record and 10240 of journal.
    ASSERT_EQ(bytes.size(), 11221u);
    EXPECT_EQ(std::memcmp(bytes.data(), "QUOB\0", 5), 0);
    // The array fills the rest of its 64 bytes with zeros, so the comparison covers the title's
    // padding as well as its text. The version below works the same way in 10 bytes, at 5 + 64 =
    // 69.
    char title[64] = "The Tavik Trail";
    EXPECT_EQ(std::memcmp(bytes.data() + 5, title, 64), 0);
    char version[10] = "0.1";
    EXPECT_EQ(std::memcmp(bytes.data() + 69, version, 10), 0);
    // Cash 350 at record offset 762, the date at 40.
    EXPECT_EQ(bytes[79 + 762], 350 & 0xFF);
    // 350 is 0x015E, so the low byte 0x5E comes first and this one is 1.
    EXPECT_EQ(bytes[79 + 763], 350 >> 8);
    EXPECT_EQ(bytes[79 + 40], 23);
    EXPECT_EQ(bytes[79 + 42], 8);
    EXPECT_EQ(g.document->fileTitle(), "new.gam");
    EXPECT_EQ(g.document->dirty(), 0);
}

// Each field at its offset of the file (79 + its offset in the record).
TEST(GameDocument, EveryFieldAtItsOffset) {
    // One row pairs a setter call with the single word it must leave in the record. A negative
    // value is expected as its 16-bit pattern: -10 appears as 0xFFF6.
    struct Field {
        const char* name;
        size_t offset;  // in the record
        uint16_t expected;
        std::function<void(GameContext&)> set;
    };
    // The offsets are plain numbers, so that a changed layout constant cannot move the expectation
    // along with the code. Table entries are two bytes each: claimCells(2,4,7) lies at 174 + 2 *
    // 80 + 4 * 16 + 7 * 2 = 412. Each wager game takes 10 bytes from 840 on, so the third word of
    // the third game, 8, is at 840 + 20 + 4 = 864. Nine days from 23 August reach 1 September,
    // which makes monthsElapsed 2.
    const Field fields[] = {
        {"day", 40, 24, [](GameContext& c) { c.advanceDate(); }},
        {"firstArrival.day", 44, 3, [](GameContext& c) { c.setFirstArrivalDate({3, 9}); }},
        {"firstArrival.month", 46, 9, [](GameContext& c) { c.setFirstArrivalDate({3, 9}); }},
        {"dawsonArrival.month", 50, 10, [](GameContext& c) { c.setDawsonArrivalDate({4, 10}); }},
        {"location.kind", 52, 400, [](GameContext& c) { c.setLocation({400, 2, 17}); }},
        {"location.extra", 56, 17, [](GameContext& c) { c.setLocation({400, 2, 17}); }},
        {"claimGoldValue low", 58, 0x5678, [](GameContext& c) { c.setClaimGoldValue(0x12345678); }},
        {"claimGoldValue high", 60, 0x1234, [](GameContext& c) { c.setClaimGoldValue(0x12345678); }},
        {"stakedClaimId", 62, 42045, [](GameContext& c) { c.setStakedClaimId(42045); }},
        {"claimsOpened", 64, 1, [](GameContext& c) { c.countClaimOpened(); }},
        {"claimState[49]", 66 + 98, 2, [](GameContext& c) { c.setClaimState(49, 2); }},
        {"claimSlots[3]", 172, 2, [](GameContext& c) { c.setClaimSlot(3, 2); }},
        {"claimCells(2,4,7)", 174 + 160 + 64 + 14, 9, [](GameContext& c) { c.setClaimCell(2, 4, 7, 9); }},
        {"dayEventsLogged[30]", 414 + 60, 1, [](GameContext& c) { c.setDayEventLogged(30, 1); }},
        {"peopleMet[29]", 476 + 58, 2, [](GameContext& c) { c.setPersonMet(29, 2); }},
        {"conversationsSeen[60]", 536 + 120, 1, [](GameContext& c) { c.markConversationSeen(60); }},
        {"storyFlags[7]", 658 + 14, 1, [](GameContext& c) { c.setStoryFlag(7); }},
        {"placesVisited[39]", 682 + 78, 1, [](GameContext& c) { c.markPlaceVisited(39); }},
        {"food", 766, 12, [](GameContext& c) { c.changeSupply(kFood, 12); }},
        {"supply 8", 778, 11, [](GameContext& c) { c.changeSupply(8, 11); }},
        {"partnerSpoke", 780, 1, [](GameContext& c) { c.setPartnerSpoke(1); }},
        {"daysElapsed", 782, 2, [](GameContext& c) { c.advanceDate(); }},
        {"monthsElapsed", 784, 2, [](GameContext& c) { for (int i = 0; i < 9; ++i) c.advanceDate(); }},
        {"partner", 786, 4, [](GameContext& c) { c.setPartner(4); }},
        {"lastShopTalk", 792, 0xFFFF, [](GameContext& c) { c.setLastShopTalk(-1); }},
        {"haltDays", 794, 5, [](GameContext& c) { c.setHaltDays(5); }},
        {"weather", 796, 2, [](GameContext& c) { c.setWeather(2); }},
        {"weatherDays", 798, 6, [](GameContext& c) { c.setWeatherDays(6); }},
        {"passageClass", 800, 3, [](GameContext& c) { c.setPassageClass(3); }},
        {"passageDestination", 802, 9000, [](GameContext& c) { c.setPassageDestination(9000); }},
        {"hardshipLevel", 810, 2, [](GameContext& c) { c.setHardshipLevel(2); }},
        {"hardshipDays", 812, 3, [](GameContext& c) { c.setHardshipDays(3); }},
        {"eventCount", 814, 1, [](GameContext& c) { c.countEvent(); }},
        {"savedScreenValue", 816, 4000, [](GameContext& c) { c.setSavedScreenValue(4000); }},
        {"savedScreenId", 818, 200, [](GameContext& c) { c.setSavedScreenId(200); }},
        {"travelStep", 822, 51, [](GameContext& c) { c.setTravelStep(51); }},
        {"travelSegment", 824, 24, [](GameContext& c) { c.setTravelSegment(24); }},
        {"resting", 826, 1, [](GameContext& c) { c.setResting(1); }},
        {"talkFlagA", 828, 1, [](GameContext& c) { c.setTalkFlagA(1); }},
        {"talkFlagB", 830, 1, [](GameContext& c) { c.setTalkFlagB(1); }},
        {"talkFlagC", 832, 1, [](GameContext& c) { c.setTalkFlagC(1); }},
        {"winterStorm", 834, 1, [](GameContext& c) { c.setWinterStorm(1); }},
        {"partnerKind", 836, 1, [](GameContext& c) { c.setPartnerKind(1); }},
        {"arrangement", 900, 2, [](GameContext& c) { c.setArrangement(2); }},
        {"wager 6 played", 840, 1, [](GameContext& c) { c.countWagerPlayed(6); }},
        {"wager 7 stake", 852, 25, [](GameContext& c) { c.setWagerStake(7, 25); }},
        {"wager 8 pick", 864, 3, [](GameContext& c) { c.setWagerPick(8, 3); }},
        {"wager 32 won", 876, 1, [](GameContext& c) { c.setWagerWon(32, 1); }},
        {"wager 32 payout", 878, 0xFFF6, [](GameContext& c) { c.setWagerPayout(32, -10); }},
        {"talkValues[0]", 880, 7, [](GameContext& c) { c.setTalkValue(1, 7); }},
        {"talkValues[1]", 882, 8, [](GameContext& c) { c.setTalkValue(2, 8); }},
        {"threeWayChoice", 884, 3, [](GameContext& c) { c.setThreeWayChoice(3); }},
        {"dawsonRating", 886, 2, [](GameContext& c) { c.setDawsonRating(2); }},
        {"foodAtStart", 890, 640, [](GameContext& c) { c.setFoodAtStart(640); }},
        {"claimMapFlag", 892, 1, [](GameContext& c) { c.setClaimMapFlag(1); }},
        {"claimWorkFlag", 894, 1, [](GameContext& c) { c.setClaimWorkFlag(1); }},
        {"pace", 896, 2, [](GameContext& c) { c.setPace(2); }},
        {"walkCounter", 898, 2, [](GameContext& c) { c.setWalkCounter(2); }},
    };
    for (const Field& f : fields) {
        // A new game for each row keeps one setter's result from hiding a fault in the next.
        Game g;
        f.set(*g.context);
        const auto image = g.document->image();
        const size_t at = savefile::kRecord + f.offset;
        EXPECT_EQ(image[at] | (image[at + 1] << 8), f.expected) << f.name;
    }
    // These fields do not fit the table: two are text, and the arrangement index is drawn at
    // random, so it is compared with the getter instead of a fixed number.
    Game g;
    g.context->setPlayerName("Name");
    g.context->setArrangement(1);
    g.journal->setText("Journal text");
    const auto image = g.document->image();
    EXPECT_EQ(std::memcmp(image.data() + 79, "Name\0", 5), 0);
    EXPECT_EQ(image[79 + 838], g.context->arrangementIndex());
    // 12 letters and the closing NUL make 13 bytes.
    EXPECT_EQ(std::memcmp(image.data() + 981, "Journal text\0", 13), 0);
}

// A stored game fixes every offset: a game built field by field with the
// seed 1 must save to exactly these bytes, and load back to the same state.
TEST(GameDocument, StoredGoldenGame) {
    // The seed fixes the values drawn at random, such as the good variants and the arrangement
    // index. An extra draw before either of them would change the saved bytes.
    Game g(1);
    GameContext& c = *g.context;
    c.setPlayerName("Golden Player");
    // Counts from 1 to 120 over the 3 * 5 * 8 cells, so no two cells are alike and swapped indexes
    // would show.
    uint16_t v = 1;
    for (int i = 0; i < 50; ++i) c.setClaimState(i, static_cast<uint16_t>(i % 3));
    for (int s = 0; s < 3; ++s)
        for (int r = 0; r < 5; ++r)
            for (int col = 0; col < 8; ++col) c.setClaimCell(s, r, col, v++);
    // The first three slots hold claim ids and the fourth a small number. 42089 and 2 must still
    // load; the refusal list shows that 42090 and 3 do not.
    c.setClaimSlot(0, 42040), c.setClaimSlot(1, 42041), c.setClaimSlot(2, 42089), c.setClaimSlot(3, 2);
    for (int i = 0; i < 31; i += 3) c.setDayEventLogged(i, 1);
    for (int i = 0; i < 30; i += 4) c.setPersonMet(i, static_cast<uint16_t>(1 + i % 2));
    for (int i = 0; i < 61; i += 5) c.markConversationSeen(i);
    for (int i = 0; i < 8; i += 2) c.setStoryFlag(i);
    for (int i = 0; i < 40; i += 3) c.markPlaceVisited(i);
    // Kinds 2 to 8 get 102 to 108, all different. Gold follows separately and cash keeps its 350.
    for (int k = 2; k < 9; ++k) c.changeSupply(k, 100 + k);
    c.changeSupply(kGold, 77);
    c.setFirstArrivalDate({12, 9});
    c.setDawsonArrivalDate({2, 10});
    c.setLocation({400, 1, 32000});
    c.setClaimGoldValue(123456);
    c.setStakedClaimId(42047);
    c.countClaimOpened();
    c.setPartner(2), c.setPartnerSpoke(1), c.setLastShopTalk(33), c.setHaltDays(2), c.setWeather(1);
    c.setWeatherDays(4), c.setPassageClass(1), c.setPassageDestination(5000), c.setHardshipLevel(2);
    c.setHardshipDays(3), c.countEvent(), c.setSavedScreenId(400), c.setSavedScreenValue(32000);
    c.setTravelStep(33), c.setTravelSegment(12), c.setResting(1), c.setTalkFlagA(1), c.setTalkFlagB(1);
    c.setTalkFlagC(1), c.setWinterStorm(1), c.setPartnerKind(1), c.setArrangement(1), c.setPace(2);
    c.setTalkValue(1, 5), c.setTalkValue(2, 6), c.setThreeWayChoice(2), c.setDawsonRating(3);
    c.setFoodAtStart(500), c.setClaimMapFlag(1), c.setClaimWorkFlag(1), c.setWalkCounter(1);
    for (int game : kWagerGames) {
        c.countWagerPlayed(game), c.setWagerStake(game, 10), c.setWagerPick(game, static_cast<int16_t>(game));
        c.setWagerWon(game, 1), c.setWagerPayout(game, -20);
    }
    // 140 days from 23 August pass five month ends and stop at 10 January, so the date has wrapped
    // into a new year.
    for (int d = 0; d < 140; ++d) c.advanceDate();
    g.journal->addJournalEntry(JournalStore::kJourneyBegun, 0);
    g.journal->addJournalEntry(JournalStore::kSupplies, 0);

    const std::string golden = std::string(CLASSICS_TEST_DIR) + "/golden/golden.gam";
    const auto bytes = toVector(g.document->image());
    // With this variable set, the test rewrites the stored file from the current code, and the
    // comparison below then only checks what was just written. Set it only when the format is
    // meant to change, as the file otherwise guards games already saved.
    if (std::getenv("TRAIL_UPDATE_GOLDEN")) writeAll(golden, bytes);
    EXPECT_EQ(bytes, readAll(golden));

    // Another seed gives this game its own drawn values, so equal images below mean that those
    // came from the file.
    Game other(9);
    EXPECT_EQ(loadFile(other, golden), 0);
    EXPECT_EQ(toVector(other.document->image()), bytes);
    EXPECT_EQ(other.context->copyPlayerName(), "Golden Player");
    EXPECT_EQ(other.context->getDate(), c.getDate());
    EXPECT_EQ(other.journal->text(), g.journal->text());
}

TEST(GameDocument, LoadThenSaveIsByteIdentical) {
    TempDir dir;
    Game g;
    play(g);
    auto bytes = saveAs(g, dir.path("a.gam"));
    // Bytes that no operation writes still come back: reserved words, the
    // unused name bytes, the signature's fifth byte, text after the journal's
    // NUL, the version's padding.
    bytes[4] = 'X';
    bytes[79 + 25] = 0x5A;
    bytes[79 + 674] = 0xA5;
    bytes[79 + 888] = 0x42;
    // The version text "0.1" ends with the NUL at byte 72, so byte 74 is padding that the version
    // check must not look at.
    bytes[69 + 5] = 'z';
    bytes[981 + 5000] = 'q';
    // This is the file's last byte, 981 + 10239 = 11220.
    bytes[981 + 10239] = 'r';
    writeAll(dir.path("b.gam"), bytes);

    Game h(4);
    EXPECT_EQ(loadFile(h, dir.path("b.gam")), 0);
    EXPECT_EQ(h.document->fileTitle(), "b.gam");
    // No path is queued: the load has set the file name, so save() writes straight back to b.gam
    // without a dialog.
    EXPECT_EQ(h.document->save(), 0);
    EXPECT_EQ(readAll(dir.path("b.gam")), bytes);
    EXPECT_TRUE(h.ui.messages.empty());
}

// Only the first 11221 bytes count. The 300 added ones are ignored on loading and do not reach the
// image that the next save would write.
TEST(GameDocument, ALongerFileLoadsItsFirstBytes) {
    TempDir dir;
    Game g;
    play(g);
    auto bytes = saveAs(g, dir.path("a.gam"));
    const auto saved = bytes;
    bytes.insert(bytes.end(), 300, 0xEE);
    writeAll(dir.path("long.gam"), bytes);
    Game h(4);
    EXPECT_EQ(loadFile(h, dir.path("long.gam")), 0);
    EXPECT_EQ(toVector(h.document->image()), saved);
}

// One way to spoil a good file, with the result load() must return for it and the start of the
// message, since the unreadable message goes on with the path.
struct Refusal {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> spoil;
    int result;
    std::string message;  // text of the message shown
};

// The result tells the reasons apart: -1 for a file that is cut short, has a wrong signature or
// holds an impossible value, -2 for another title, 1 for an older version and -3 for a newer one.
// Byte 71 is the last digit of "0.1", so '0' makes it "0.0" and '2' makes it "0.2"; a '1' over the
// NUL at byte 72 makes "0.11", which also counts as newer.
std::vector<Refusal> refusals() {
    const std::string unreadable = "Could not read the file ";
    auto field = [](size_t offset, uint16_t v) {
        // Offset and value are captured by copy, because the returned function runs long after
        // field() has ended.
        return [offset, v](std::vector<uint8_t>& b) { putWord(b, 79 + offset, v); };
    };
    // Many rows sit right at a limit: 11220 bytes is one too few, place index 8 and route index 4
    // are just too high, and 0x8000 is -32768 as a signed word. 31 September needs both words,
    // since day 31 and month 9 are each valid alone. The last byte of the title is spoiled to show
    // that all 64 are compared.
    return {
        {"truncated", [](std::vector<uint8_t>& b) { b.resize(11220); }, -1, unreadable},
        {"header only", [](std::vector<uint8_t>& b) { b.resize(79); }, -1, unreadable},
        {"empty", [](std::vector<uint8_t>& b) { b.clear(); }, -1, unreadable},
        {"signature", [](std::vector<uint8_t>& b) { b[2] = 'X'; }, -1, "Not a saved game."},
        {"title", [](std::vector<uint8_t>& b) { b[5 + 63] = '!'; }, -2, "Another game's file."},
        {"older", [](std::vector<uint8_t>& b) { b[71] = '0'; }, 1, "Older saved game."},
        {"newer", [](std::vector<uint8_t>& b) { b[71] = '2'; }, -3, "Newer saved game."},
        {"newer by length", [](std::vector<uint8_t>& b) { b[72] = '1'; }, -3, "Newer saved game."},
        {"month 13", field(ctx::month, 13), -1, unreadable},
        {"month 0", field(ctx::month, 0), -1, unreadable},
        {"day 0", field(ctx::day, 0), -1, unreadable},
        {"31 September", [](std::vector<uint8_t>& b) { putWord(b, 79 + 40, 31), putWord(b, 79 + 42, 9); }, -1, unreadable},
        {"arrival month", field(ctx::firstArrivalDate + 2, 14), -1, unreadable},
        {"location kind", field(ctx::location, 300), -1, unreadable},
        {"place index", [](std::vector<uint8_t>& b) { putWord(b, 79 + 52, 200), putWord(b, 79 + 54, 8); }, -1, unreadable},
        {"route index", [](std::vector<uint8_t>& b) { putWord(b, 79 + 52, 400), putWord(b, 79 + 54, 4); }, -1, unreadable},
        {"passage class", field(ctx::passageClass, 4), -1, unreadable},
        {"saved screen", field(ctx::savedScreenId, 300), -1, unreadable},
        {"saved place value", field(ctx::savedScreenValue, 4500), -1, unreadable},
        {"saved place 40", field(ctx::savedScreenValue, 40000), -1, unreadable},
        {"saved place 7000, no scene", field(ctx::savedScreenValue, 7000), -1, unreadable},
        {"saved place 20000, no scene", field(ctx::savedScreenValue, 20000), -1, unreadable},
        {"saved place 0", field(ctx::savedScreenValue, 0), -1, unreadable},
        {"claim slot id", field(ctx::claimSlots + 2, 42090), -1, unreadable},
        {"claim slot used", field(ctx::claimSlots + 6, 3), -1, unreadable},
        {"staked claim", field(ctx::stakedClaimId, 17), -1, unreadable},
        {"partner 5", field(ctx::partner, 5), -1, unreadable},
        {"partner 0", field(ctx::partner, 0), -1, unreadable},
        {"travel step", field(ctx::travelStep, 5000), -1, unreadable},
        {"travel segment", field(ctx::travelSegment, 40), -1, unreadable},
        {"three-way choice", field(ctx::threeWayChoice, 4), -1, unreadable},
        {"negative cash", field(ctx::supplies, 0x8000), -1, unreadable},
        {"name without end", [](std::vector<uint8_t>& b) { std::memset(b.data() + 79, 'A', 21); }, -1, unreadable},
        {"journal without end", [](std::vector<uint8_t>& b) { std::memset(b.data() + 981, 'J', 10240); }, -1, unreadable},
    };
}

TEST(GameDocument, RefusedFilesLeaveTheGameAsItWas) {
    TempDir dir;
    Game source;
    play(source);
    const auto good = saveAs(source, dir.path("good.gam"));

    for (const Refusal& r : refusals()) {
        SCOPED_TRACE(r.what);
        auto bytes = good;
        r.spoil(bytes);
        writeAll(dir.path("bad.gam"), bytes);

        Game g(3);
        g.context->setPlayerName("Running");
        g.context->changeSupply(kFood, 100);
        // Saving first gives the running game a path and title of its own, so the checks below can
        // see whether a refused load replaces them.
        saveAs(g, dir.path("running.gam"));
        g.context->advanceDate();  // unsaved change
        // These words live outside the saved image, and a successful load sets them to 0, so they
        // need their own check here.
        g.words.claimTalk = 168;
        g.words.dawsonState = 1;
        const auto before = g.document->image();
        g.ui.messages.clear();

        EXPECT_EQ(loadFile(g, dir.path("bad.gam")), r.result);
        // Stops this test when the count is wrong, because the next line reads the first message.
        ASSERT_EQ(g.ui.messages.size(), 1u);
        // rfind with position 0 can match only at the start, so this checks that the text begins
        // with the expected message.
        EXPECT_EQ(g.ui.messages[0].text.rfind(r.message, 0), 0u) << g.ui.messages[0].text;
        EXPECT_EQ(g.document->image(), before);
        // If the refused path were kept, the next save would overwrite the refused file instead of
        // running.gam.
        EXPECT_EQ(g.document->path(), dir.path("running.gam"));
        EXPECT_EQ(g.document->fileTitle(), "running.gam");
        EXPECT_EQ(g.document->dirty(), 1);
        EXPECT_EQ(g.words.claimTalk, 168);
        EXPECT_EQ(g.words.dawsonState, 1);
    }
}

TEST(GameDocument, UnreadableFileNamesThePath) {
    TempDir dir;
    Game g;
    EXPECT_EQ(loadFile(g, dir.path("missing.gam")), -1);
    ASSERT_EQ(g.ui.messages.size(), 1u);
    EXPECT_EQ(g.ui.messages[0].text, "Could not open the file " + dir.path("missing.gam") + "!");
    EXPECT_EQ(g.ui.messages[0].caption, "The Tavik Trail");
    // 100 zero bytes have a wrong signature too, yet the message is about reading: the length is
    // judged before the content.
    writeAll(dir.path("short.gam"), std::vector<uint8_t>(100, 0));
    EXPECT_EQ(loadFile(g, dir.path("short.gam")), -1);
    EXPECT_EQ(g.ui.messages[1].text, "Could not read the file " + dir.path("short.gam") + "!");
    // Refused version messages go through the alert box.
    auto bytes = toVector(g.document->image());
    // Turns the version "0.1" into "1.1", which is newer.
    bytes[69] = '1';
    writeAll(dir.path("newer.gam"), bytes);
    EXPECT_EQ(loadFile(g, dir.path("newer.gam")), -3);
    EXPECT_EQ(g.ui.messages[2].caption, "Yikes!");
}

TEST(GameDocument, ASuccessfulLoadResetsTheScreensWords) {
    TempDir dir;
    Game g;
    play(g);
    saveAs(g, dir.path("a.gam"));
    // All four words start at nonzero values, so the zeros below can only come from the load.
    g.words = {3, 1, 168, 1};
    g.context->advanceDate();
    EXPECT_EQ(loadFile(g, dir.path("a.gam")), 0);
    EXPECT_EQ(g.words.placeWaitDays, 0);
    EXPECT_EQ(g.words.dawsonState, 0);
    EXPECT_EQ(g.words.claimTalk, 0);
    EXPECT_EQ(g.words.workFinished, 0);
    EXPECT_EQ(g.document->dirty(), 0);
}

TEST(GameDocument, CancelledDialogsChangeNothing) {
    Game g;
    g.context->advanceDate();
    EXPECT_EQ(g.document->save(), -1);  // no name yet: Save As, cancelled
    EXPECT_EQ(g.ui.dialogs, std::vector<FileDialog>{FileDialog::SaveGame});
    EXPECT_EQ(g.document->dirty(), 1);
    const auto before = g.document->image();
    // load() itself does not ask about the unsaved change, as the empty message list below shows;
    // that question belongs to confirmSaveChanges().
    EXPECT_EQ(g.document->load(), -1);
    EXPECT_EQ(g.document->image(), before);
    // A cancelled export returns 0, unlike the -1 of a cancelled save or load: here -1 means a
    // failure and 1 a written file.
    EXPECT_EQ(g.document->exportJournal(), 0);
    EXPECT_TRUE(g.ui.messages.empty());
    EXPECT_EQ(g.ui.dialogs, (std::vector<FileDialog>{FileDialog::SaveGame, FileDialog::OpenGame,
                                                     FileDialog::ExportJournal}));
    EXPECT_EQ(g.ui.initialNames, (std::vector<std::string>{"Untitled.gam", "*.gam", ""}));
}

TEST(GameDocument, SaveAsStartsWithTheFileTitle) {
    TempDir dir;
    Game g;
    saveAs(g, dir.path("mine.gam"));
    g.document->saveAs();  // cancelled
    EXPECT_EQ(g.ui.initialNames.back(), "mine.gam");
    EXPECT_EQ(g.document->path(), dir.path("mine.gam"));  // a cancelled dialog keeps the name
}

TEST(GameDocument, SavingFromTheJournalScreenSavesTheEditedText) {
    TempDir dir;
    Game g;
    // 500 is the journal screen. While it is shown, the newest text is still in the screen, so
    // saving has to ask the shell to flush it into the journal before the image is built.
    g.shell.screen = 500;
    g.shell.onFlush = [&] { g.journal->setText("Edited on the journal screen."); };
    const auto bytes = saveAs(g, dir.path("j.gam"));
    EXPECT_EQ(g.shell.flushes, 1);
    EXPECT_EQ(std::memcmp(bytes.data() + 981, "Edited on the journal screen.", 29), 0);
}

TEST(GameDocument, AFailedSaveKeepsTheOldFileAndTheChangedMark) {
    TempDir dir;
    Game g;
    play(g);
    const auto old = saveAs(g, dir.path("keep.gam"));
    g.context->advanceDate();
    ASSERT_EQ(g.document->dirty(), 1);

    // Let no file grow beyond 5000 bytes: the write comes up short.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // Only the soft limit is lowered, so the process may raise it again afterwards. A full game
    // needs 11221 bytes, so the write fails partway; with the signal ignored, it reports an error
    // instead of ending the process.
    small.rlim_cur = 5000;
    setrlimit(RLIMIT_FSIZE, &small);
    const int result = g.document->save();
    // The limit holds for the whole process, so it is lifted before any check can leave the test
    // or write output.
    setrlimit(RLIMIT_FSIZE, &saved);

    EXPECT_EQ(result, -1);
    EXPECT_EQ(g.document->dirty(), 1);
    ASSERT_EQ(g.ui.messages.size(), 1u);
    EXPECT_EQ(g.ui.messages[0].text, "Could not write the file " + dir.path("keep.gam") + "!");
    // The old bytes survive because the short write never touched keep.gam itself.
    EXPECT_EQ(readAll(dir.path("keep.gam")), old);
    // No temporary file is left behind, and the next save asks for a name.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.dir()), {}), 1);
    EXPECT_FALSE(g.document->fileIsNamed());

    // A directory that does not exist cannot be opened.
    g.ui.files.push_back(dir.path("no/such/dir.gam"));
    // Since the file no longer counts as named, save() opens the dialog and takes the path queued
    // above.
    EXPECT_EQ(g.document->save(), -1);
    EXPECT_EQ(g.ui.messages[1].text, "Could not open the file " + dir.path("no/such/dir.gam") + "!");
    EXPECT_EQ(g.document->dirty(), 1);
}

TEST(GameDocument, NewGameLeavesNothingOfTheLastGame) {
    TempDir dir;
    // The image of an untouched game with seed 6 is the measure for newGame() below.
    Game fresh(6);
    const auto clean = toVector(fresh.document->image());

    Game g;
    play(g);
    auto bytes = saveAs(g, dir.path("a.gam"));
    bytes[79 + 30] = 'x';               // unused name bytes
    putWord(bytes, 79 + 52, 400);       // location kind, which reset leaves alone
    bytes[79 + 676] = 7;                // reserved
    putWord(bytes, 79 + 62, 42050);     // staked claim, which reset leaves alone
    bytes[981 + 9000] = 'j';  // after the journal's NUL
    writeAll(dir.path("b.gam"), bytes);
    ASSERT_EQ(loadFile(g, dir.path("b.gam")), 0);

    // newGame() draws random values, so the generator must first stand where it stood for the
    // fresh game. Without the extra draw the good variants could differ and the images would not
    // match.
    crt::srand(6);
    crt::rand();  // the fresh game's context drew once at construction
    g.document->newGame();
    EXPECT_EQ(toVector(g.document->image()), clean);
    EXPECT_EQ(g.document->fileTitle(), "");
    EXPECT_EQ(g.document->dirty(), 0);
}

TEST(GameDocument, SaveChangesQuestion) {
    TempDir dir;
    Game g;
    EXPECT_TRUE(g.document->confirmSaveChanges());  // nothing changed: no question
    EXPECT_TRUE(g.ui.messages.empty());
    g.context->advanceDate();

    // The function returns true when the caller may go on and drop the current game, and false
    // when it must stop.
    g.ui.answers = {mb::IDCANCEL};
    EXPECT_FALSE(g.document->confirmSaveChanges());
    EXPECT_EQ(g.ui.messages.back().text, "Do you wish to save changes to the file Untitled.gam?");
    EXPECT_EQ(g.ui.messages.back().caption, "Save?");
    EXPECT_EQ(g.ui.messages.back().style, mb::YESNOCANCEL | mb::ICONQUESTION);

    // No lets the caller go on but saves nothing and leaves the mark set, which is why the next
    // call asks again without a new change.
    g.ui.answers = {mb::IDNO};
    EXPECT_TRUE(g.document->confirmSaveChanges());

    g.ui.answers = {mb::IDYES};  // Save As cancelled: keep playing
    EXPECT_FALSE(g.document->confirmSaveChanges());
    EXPECT_EQ(g.document->dirty(), 1);

    g.ui.answers = {mb::IDYES};
    g.ui.files.push_back(dir.path("q.gam"));
    EXPECT_TRUE(g.document->confirmSaveChanges());
    EXPECT_EQ(g.document->dirty(), 0);
    // The save above cleared the mark, so a new change is needed before the question appears
    // again.
    g.context->advanceDate();
    g.ui.answers = {mb::IDCANCEL};
    EXPECT_FALSE(g.document->confirmSaveChanges());
    EXPECT_EQ(g.ui.messages.back().text, "Do you wish to save changes to the file q.gam?");
}

TEST(GameDocument, ExportWritesTheJournalText) {
    TempDir dir;
    Game g;
    play(g);
    // A name without an extension gets .WRI added, while notes.txt below keeps its own.
    g.ui.files.push_back(dir.path("diary"));
    EXPECT_EQ(g.document->exportJournal(), 1);
    const auto bytes = readAll(dir.path("diary.WRI"));
    // The file holds the text alone, without the NUL and the unused rest of the 10240 bytes.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), std::string(g.journal->text()));

    g.ui.files.push_back(dir.path("notes.txt"));
    EXPECT_EQ(g.document->exportJournal(), 1);
    EXPECT_TRUE(std::filesystem::exists(dir.path("notes.txt")));

    g.ui.files.push_back(dir.path("none/diary.wri"));
    EXPECT_EQ(g.document->exportJournal(), -1);
    ASSERT_EQ(g.ui.messages.size(), 1u);
    EXPECT_EQ(g.ui.messages[0].text, "Could not write the file " + dir.path("none/diary.wri") + "!");
}

TEST(GameDocument, ExportRefusedOnAFullDisk) {
    TempDir dir;
    Game g;
    play(g);
    std::string asked;
    // The replaced function reports 10 free bytes, fewer than the text needs. It is asked about
    // the directory, not the file, which does not exist yet.
    g.document->setFreeSpace([&](const std::string& d) -> std::optional<uint64_t> {
        asked = d;
        return 10;
    });
    g.ui.files.push_back(dir.path("diary.wri"));
    EXPECT_EQ(g.document->exportJournal(), -1);
    EXPECT_EQ(asked, dir.dir().string());
    EXPECT_EQ(g.ui.beeps, 1);
    ASSERT_EQ(g.ui.messages.size(), 1u);
    EXPECT_EQ(g.ui.messages[0].text, "The disk is too full to save your file.");
    EXPECT_EQ(g.ui.messages[0].caption, "Disk Full");
    EXPECT_FALSE(std::filesystem::exists(dir.path("diary.wri")));
    // Space unknown: the write itself decides.
    g.document->setFreeSpace([](const std::string&) { return std::optional<uint64_t>(); });
    // An empty optional means that the free space is unknown, which must not block the export.
    g.ui.files.push_back(dir.path("diary.wri"));
    EXPECT_EQ(g.document->exportJournal(), 1);
}

// The result is 1 when the session may end and 0 when it must go on, so Cancel gives 0 and No
// gives 1.
TEST(GameDocument, EndingTheSessionAsksFirst) {
    Game g;
    g.context->advanceDate();
    g.ui.answers = {mb::IDCANCEL};
    EXPECT_EQ(g.document->queryEndSession(), 0);
    g.ui.answers = {mb::IDNO};
    EXPECT_EQ(g.document->queryEndSession(), 1);
}

TEST(GameDocument, FileIsNamed) {
    TempDir dir;
    Game g;
    EXPECT_FALSE(g.document->fileIsNamed());
    // Even after a real save, a file called Untitled.gam counts as unnamed, because that is the
    // name offered for a game without one.
    saveAs(g, dir.path("Untitled.gam"));
    EXPECT_FALSE(g.document->fileIsNamed());
    saveAs(g, dir.path("mine.gam"));
    EXPECT_TRUE(g.document->fileIsNamed());
}

}  // namespace
}  // namespace trail
