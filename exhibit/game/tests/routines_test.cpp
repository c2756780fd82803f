/*
 * Tests how actors compete for a click, how cursor shapes compete, how a number range is shuffled
 * and which sound cue a frame plays. The two contest tests reset the contest, feed one row's
 * offers in order and compare the winner, so the order inside a row matters. The sound test builds
 * a small archive in memory and reads the result from the driver's call log. All of this works on
 * engine globals such as CurrentActor, ModuleState and EffectsOn, and several are put back at the
 * end so that a later test does not inherit them.
 */
#include "exhibit/game/routines.h"

#include <gtest/gtest.h>

#include "exhibit/engine/actors.h"
#include "exhibit/engine/archive.h"
#include "exhibit/engine/sound.h"
#include "exhibit/engine/startup.h"
#include "exhibit/engine/tests/test_support.h"
#include "platform/crt/crt.h"
#include "platform/kits/sounddrivers/sounddrivers.h"
#include "tools/vestro/archive_writer.h"

namespace exhibit {
namespace {

TEST(Routines, TheNearestActorTakesTheClick) {
    struct Case {
        std::vector<int32_t> keys;
        int target;  // index, -1 none
        const char* what;
    } cases[] = {
        {{120, 80}, 1, "the lower key wins"},
        {{80, 120}, 0, "whichever is tested first"},
        {{150, 150}, 0, "on equal keys the first stays"},
        {{300, 400}, -1, "a key of 300 or more is never chosen"},
        {{}, -1, "nobody offered"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetClickTarget();
        // An actor's key is its z, and the offer is made for CurrentActor, so both are set before
        // the call. With {120, 80} actor 0 takes the target first and actor 1 then replaces it.
        for (size_t i = 0; i < c.keys.size(); ++i) {
            Actors[i].z = c.keys[i];
            CurrentActor = &Actors[i];
            OfferClickTarget();
        }
        EXPECT_EQ(HasClickTarget(), c.target >= 0 ? 1 : 0);
        EXPECT_EQ(ClickTarget, c.target >= 0 ? &Actors[static_cast<size_t>(c.target)] : nullptr);
        if (c.target >= 0) {
            // IsClickTarget answers for the current actor, which after the loop is the last one
            // offered, so the winner has to be made current again.
            CurrentActor = &Actors[static_cast<size_t>(c.target)];
            EXPECT_EQ(IsClickTarget(), 1);
        }
    }
    CurrentActor = nullptr;
}

TEST(Routines, CursorOffersByPriority) {
    struct Offer {
        uint16_t shape;
        int32_t priority;
    };
    struct Case {
        std::vector<Offer> offers;
        uint16_t shape;
        const char* what;
    } cases[] = {
        {{{5, 150}, {6, 150}}, 5, "equal priorities: the first stays"},
        {{{5, 150}, {6, 149}}, 6, "a lower priority wins"},
        {{{5, 10}, {0, -1}}, 0, "-1 always wins"},
        {{{5, 300}}, 0, "300 never beats the reset"},
        {{}, 0, "the plain arrow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetCursorShape();
        for (const Offer& o : c.offers) OfferCursorShape(o.shape, o.priority);
        EXPECT_EQ(CursorOffer, c.shape);
    }
    // While an item is carried the shape does not change.
    ModuleState.fill(0);
    // With item 3 carried, shape 2 wins the offers at priority 10, yet the applied shape must stay
    // at 7.
    ModuleState[kCarriedItem] = 3;
    CursorApplied = 7;
    ResetCursorShape();
    OfferCursorShape(2, 10);
    ApplyCursorShape();
    EXPECT_EQ(CursorApplied, 7);
    ModuleState[kCarriedItem] = -1;
}

TEST(Routines, ShuffleWritesTheRangeAndPermutesIt) {
    int16_t one[1] = {99};
    crt::srand(5);
    uint32_t state = crt::randState();
    ShuffleRange(1, 1, one);
    EXPECT_EQ(one[0], 1);
    EXPECT_EQ(crt::randState(), state);  // no exchange, no random number
    int16_t a[8];
    ShuffleRange(10, 17, a);
    // Sorting a copy proves that the values 10 to 17 occur once each without tying the test to the
    // order this seed gives.
    std::vector<int16_t> sorted(a, a + 8);
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int16_t>{10, 11, 12, 13, 14, 15, 16, 17}));
    EXPECT_EQ(a[IndexOfWord(a, 13)], 13);
    EXPECT_EQ(DriverResourceId("sbpro"), 32002);
    EXPECT_EQ(DriverResourceId("SB"), 0);
}

// Builds a 44-byte header and `length` bytes of 128, the midpoint of unsigned 8-bit samples. Only
// the low words of the rate (0x2B11, low byte first) and of the data length are filled in; the
// rest of the header holds 128 too.
std::vector<uint8_t> Wave(uint16_t length) {
    std::vector<uint8_t> w(44 + length, 128);
    w[24] = 0x11;
    w[25] = 0x2B;  // 11025
    w[40] = static_cast<uint8_t>(length);
    w[41] = static_cast<uint8_t>(length >> 8);
    return w;
}

// The lengths of the effects the driver was asked to play.
std::vector<uint16_t> Played() {
    std::vector<uint16_t> out;
    for (const auto& c : sounddrivers::CallLog())
        if (c.function == 50) out.push_back(c.args[0]);
    return out;
}

TEST(Routines, TheHighestCueOfAFramePlaysAndALowerOneWaits) {
    testing::MemoryRig rig(0x8000, 0);
    vestro::ArchiveWriter w;
    w.add(32001, {'D'}, false);
    // Cue p gets resource 32000 + 10 * p and a wave of p bytes, so cue 12 is resource 32120 and
    // appears in the log as length 12.
    for (int16_t p : {3, 9, 12, 14}) w.add(static_cast<uint16_t>(32000 + 10 * p), Wave(static_cast<uint16_t>(p)), false);
    std::vector<uint8_t> index, data;
    w.build(index, data);
    testing::ServeArchive(index, data);
    OpenArchive("vestro");
    StartGameRoutines();
    EffectsOn = 1;
    Handle image = LoadDriver(32001);
    ASSERT_EQ(StartDriver(0x220, 1, 7), 1);
    sounddrivers::CallLog().clear();
    auto request = [](int16_t p) { RequestSoundCue(p, static_cast<int16_t>(32000 + 10 * p), 1); };

    request(3);
    PlaySoundCues();  // the first frame only counts
    EXPECT_TRUE(Played().empty());
    // 12 must win over the 3 before it and the 9 after it.
    for (int16_t p : {3, 12, 9}) request(p);
    PlaySoundCues();
    EXPECT_EQ(Played(), std::vector<uint16_t>{12});
    request(9);  // lower than the sounding one: waits
    PlaySoundCues();
    EXPECT_EQ(Played(), std::vector<uint16_t>{12});
    // 14 is higher than the sounding 12 and starts at once; 12 is still listed because the log
    // keeps the calls since it was cleared.
    request(14);
    PlaySoundCues();
    EXPECT_EQ(Played(), (std::vector<uint16_t>{12, 14}));
    RequestSoundCue(20, -1, 1);  // no effect: ignored
    EXPECT_EQ(CuePending, -1);
    // Effects off: nothing sounds and any later cue may start.
    EffectsSwitchOff();
    PlaySoundCues();
    EXPECT_EQ(CuePlaying, -1);
    StopSoundCue();
    EXPECT_EQ(EffectHandle, 0);
    // The driver is stopped before its image is freed, and the archive is closed before the file
    // opener is cleared.
    StopDriver();
    FreeDriver(image);
    CloseArchive();
    SetFileOpener(nullptr);
    EffectsOn = 0;
}

}  // namespace
}  // namespace exhibit
