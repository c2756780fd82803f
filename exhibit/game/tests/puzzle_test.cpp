// The puzzle board played with a scripted mouse: snapping home, pieces
// joining into groups and moving as one, solving, hints and the closing.
#include "exhibit/game/puzzle.h"

#include "exhibit/engine/actors.h"
#include "exhibit/engine/archive.h"
#include "exhibit/engine/bitmap.h"
#include "exhibit/engine/saverect.h"
#include "exhibit/engine/tests/display_support.h"
#include "exhibit/engine/tests/font_support.h"
#include "exhibit/engine/text.h"
#include "exhibit/engine/video.h"
#include "exhibit/game/routines.h"
#include "exhibit/game/tests/mouse_script.h"
#include "tools/vestro/archive_writer.h"
#include "tools/vestro/spriteset_writer.h"

namespace exhibit {
namespace {

using testing::g_probe;
using testing::g_steps;
using testing::Step;

// Escape as the PC BIOS reports it: scan code 01 in the high byte, character 1B in the low byte.
constexpr uint16_t kEsc = 0x011B;
// 160 x 120 pixels, the size and place of the background and animation pictures that the rig
// builds.
const ScreenRect kBoard{80, 40, 240, 160};

// Piece k's home: a 34 x 34 square of a 2 x 2 picture at (100 + 30 col,
// 60 + 30 row), so that neighbours overlap by 4 pixels.
int homeX(int k) { return 100 + 30 * (k % 2); }
// Piece 3 is column 1, row 1, so its home is (130, 90). Piece 2 starts at x 100 and ends at 133,
// which gives the four shared columns 130 to 133.
int homeY(int k) { return 60 + 30 * (k / 2); }

// A display, the test font and set 1: sequence 0 the four pieces and the
// board's background, sequence 1 two animation frames.
struct PuzzleRig {
    testing::DisplayRig display;
    std::vector<uint8_t> index, data;
    PuzzleRecord record;
    PuzzleRig() {
        vestro::ArchiveWriter w;
        w.add(32033, vestro::BuildFont(testing::TestFont()), true);
        vestro::SpriteSetDef set;
        vestro::PaletteDef pal{};
        for (int i = 0; i < 256; ++i) {
            pal[4 * i] = static_cast<uint8_t>(i);
            pal[4 * i + 1] = static_cast<uint8_t>(255 - i);
            pal[4 * i + 2] = static_cast<uint8_t>(i * 7);
        }
        set.palettes.push_back(pal);
        std::vector<vestro::FrameDef> pieces, animation;
        for (int k = 0; k < 4; ++k) {
            std::vector<uint8_t> px(34 * 34, static_cast<uint8_t>(100 + 30 * k));
            for (int y = 0; y < 34; ++y) px[static_cast<size_t>(y * 34)] = static_cast<uint8_t>(20);  // an edge line
            set.cels.push_back(vestro::CelDef{34, 34, 0, px});
            // The home position is part of the frame's placement, so the record's offsets are
            // distances from home and {0, 0} means a piece lies at home.
            pieces.push_back(vestro::FrameDef{0, {vestro::PlacementDef{static_cast<uint16_t>(k), static_cast<int16_t>(homeX(k)),
                                                                       static_cast<int16_t>(homeY(k)), 0}}});
        }
        // This is cel 4 and becomes frame 4 of the pieces' sequence, right after the four pieces.
        // The animation's cels 5 and 6 depend on this order.
        set.cels.push_back(vestro::CelDef{160, 120, 0, std::vector<uint8_t>(160 * 120, 30)});
        pieces.push_back(vestro::FrameDef{0, {vestro::PlacementDef{4, 80, 40, 0}}});
        for (int f = 0; f < 2; ++f) {
            set.cels.push_back(vestro::CelDef{160, 120, 0, std::vector<uint8_t>(160 * 120, static_cast<uint8_t>(60 + 40 * f))});
            animation.push_back(vestro::FrameDef{0, {vestro::PlacementDef{static_cast<uint16_t>(5 + f), 80, 40, 0}}});
        }
        set.sequences = {pieces, animation};
        vestro::AddSpriteSet(w, 100, set, false);
        w.build(index, data);
        testing::OpenModalRig(index, data);
        LastKey = 0;
        g_steps.clear();
        // Set 1 is the entry OpenModalRig fills with the archive's sprite set 100. The sequence
        // numbers below must match the order in set.sequences: 0 for the pieces, 1 for the
        // animation.
        record.set = 1;
        record.pieces = 0;
        record.board = kBoard;
        record.movable = 1;
        record.count = 4;
        record.animation = 1;
        record.hints = 3;
        record.animationSound = -1;
    }
    ~PuzzleRig() {
        testing::CloseModalRig();
    }
    // Offsets go to pieces 0, 1, 2 and so on; pieces past the end of the list keep the offsets
    // they had.
    void place(std::initializer_list<ScreenPoint> offsets) {
        size_t k = 0;
        for (ScreenPoint p : offsets) record.offsets[k++] = p;
    }
    ScreenPoint at(int k) const { return record.offsets[static_cast<size_t>(k)]; }
    // A point inside piece k where it lies now (its middle).
    ScreenPoint on(int k) const { return ScreenPoint{static_cast<int16_t>(homeX(k) + 17 + at(k).x), static_cast<int16_t>(homeY(k) + 17 + at(k).y)}; }
};

bool Equal(ScreenPoint a, ScreenPoint b) { return a.x == b.x && a.y == b.y; }

// Steps moving piece k from where it lies by `by`: a press on it, a press
// `by` further; then the closing ESC.
std::deque<Step> Move(ScreenPoint from, ScreenPoint by, uint32_t tick = 3) {
    // A piece is moved by two separate presses, one to pick it up and one to put it down three
    // ticks later, so it travels by the distance between the two points. The ESC is not part of
    // these steps; CloseWithEsc adds it.
    return {{tick, from.x, from.y, 0x0100}, {tick + 3, from.x + by.x, from.y + by.y, 0x0100}};
}
// The added steps must not be due earlier than those already queued: the script looks at the front
// step alone, so an early one behind a late one would wait.
void Then(std::deque<Step>& steps, std::deque<Step> more) { steps.insert(steps.end(), more.begin(), more.end()); }
// Three ticks after the last step, or at tick 3 when the queue is empty. The pointer goes to (200,
// 150) with no button, so this step presses nothing.
void CloseWithEsc(std::deque<Step>& steps) { steps.push_back(Step{steps.empty() ? 3 : steps.back().tick + 3, 200, 150, 0, kEsc}); }

// The cases fix the edges of the range: -10 and 9 still snap, while 10 and -11 do not. Both axes
// must be in range, so {10, 0} stays put although its y is already home.
TEST(PuzzleBoard, ADropWithinTenPixelsOfHomeSnapsThere) {
    struct Case {
        ScreenPoint dropped, expected;
    } cases[] = {
        {{9, -10}, {0, 0}}, {{-10, 9}, {0, 0}}, {{10, 0}, {10, 0}}, {{0, -11}, {0, -11}}, {{3, 3}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dropped.x) + "," + std::to_string(c.dropped.y));
        PuzzleRig rig;
        rig.record.homeMode = 1;
        // Piece 3 stays away from home, so the puzzle is still unsolved when piece 0 snaps, and
        // the call returns 0 after the ESC.
        rig.place({{40, 30}, {0, 0}, {0, 0}, {-20, 30}});
        ScreenPoint from = rig.on(0);
        // To end at {9, -10} from {40, 30} the pointer has to travel (-31, -40).
        g_steps = Move(from, ScreenPoint{static_cast<int16_t>(c.dropped.x - 40), static_cast<int16_t>(c.dropped.y - 30)});
        CloseWithEsc(g_steps);
        EXPECT_EQ(PuzzleBoard(rig.record, 0), 0);
        EXPECT_TRUE(Equal(rig.at(0), c.expected)) << rig.at(0).x << "," << rig.at(0).y;
        EXPECT_TRUE(g_steps.empty());
    }
}

// Two neighbours fit when their offsets are nearly equal. Against piece 1 at {47, 20}, a drop at
// {38, 11} differs by 9 on both axes and joins; {37, 20} and {47, 30} differ by 10 on one axis and
// do not. Unlike the snap home, -10 is already too far here.
TEST(PuzzleBoard, NeighboursDroppedAlmostSideBySideJoinAndMoveAsOne) {
    struct Case {
        ScreenPoint dropped;
        bool joined;
    } cases[] = {{{40, 12}, true}, {{37, 20}, false}, {{47, 30}, false}, {{38, 11}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dropped.x) + "," + std::to_string(c.dropped.y));
        PuzzleRig rig;
        rig.record.grouping = 1;
        // Pieces 2 and 3 lie more than 10 pixels off in offset from the others and from each drop,
        // so 0 and 1 are the one pair that can join.
        rig.place({{10, 30}, {47, 20}, {-15, 30}, {70, -15}});
        g_steps = Move(rig.on(0), ScreenPoint{static_cast<int16_t>(c.dropped.x - 10), static_cast<int16_t>(c.dropped.y - 30)});
        CloseWithEsc(g_steps);
        PuzzleBoard(rig.record, 0);
        std::array<int, kMaxPuzzlePieces> groups = PuzzlePieceGroups();
        if (c.joined) {
            EXPECT_GE(groups[0], 0);
            EXPECT_EQ(groups[0], groups[1]);
            // The dropped piece takes over the offset of the piece it joins, which closes the
            // remaining gap exactly.
            EXPECT_TRUE(Equal(rig.at(0), ScreenPoint{47, 20}));
            // The joined pair goes under the loose pieces (its members put
            // first in member order: 1, then the dropped 0 before it).
            EXPECT_EQ(PuzzleDrawOrder(), (std::vector<int>{0, 1, 2, 3}));
        } else {
            // A piece in no group has group -1. It stays where it was dropped and is drawn last,
            // on top of the others.
            EXPECT_EQ(groups[0], -1);
            EXPECT_TRUE(Equal(rig.at(0), c.dropped));
            EXPECT_EQ(PuzzleDrawOrder().back(), 0);
        }
    }
    // Reopened, the pair is a group again; carried by piece 1, both move.
    PuzzleRig rig;
    rig.record.grouping = 1;
    // This record has never been played, so the group can come from nothing but the equal offsets
    // of pieces 0 and 1.
    rig.place({{47, 20}, {47, 20}, {-15, 30}, {70, -15}});
    // The point (180, 85) is 3 pixels right of and 5 below piece 1's corner at (177, 80). Piece 0
    // reaches x 180 as well, but both belong to the group, so the move is the same.
    ScreenPoint grip{static_cast<int16_t>(homeX(1) + 50), static_cast<int16_t>(homeY(1) + 25)};
    g_steps = Move(grip, ScreenPoint{-20, 10});
    CloseWithEsc(g_steps);
    PuzzleBoard(rig.record, 0);
    EXPECT_TRUE(Equal(rig.at(0), ScreenPoint{27, 30}));
    EXPECT_TRUE(Equal(rig.at(1), ScreenPoint{27, 30}));
    EXPECT_TRUE(Equal(rig.at(3), ScreenPoint{70, -15}));
}

// Drawing only where the board changed shows, tick by tick, what drawing it
// whole shows.
TEST(PuzzleBoard, RedrawingTheChangesShowsWhatRedrawingTheWholeBoardShows) {
    struct Case {
        const char* name;
        void (*setUp)(PuzzleRig& rig);
        std::deque<Step> (*steps)(const PuzzleRig& rig);
        std::vector<ScreenPoint> end;  // where the pieces lie at the close
    } cases[] = {
        {"pieces taken from under and over others, dropped across Help, joined, the pair carried, Help while carrying",
         [](PuzzleRig& rig) {
             rig.record.grouping = 1;
             rig.place({{10, 30}, {47, 20}, {-15, 30}, {70, -15}});
         },
         [](const PuzzleRig& rig) {
             // Piece 2 lands at {5, 38}, close enough to piece 0's {10, 30} to join it. Moving
             // piece 0 by (37, -10) onto piece 1's {47, 20} therefore brings piece 2 along, and
             // the last move by (-30, 5) leaves all three at {17, 25}.
             std::deque<Step> steps = Move(rig.on(2), ScreenPoint{20, 8});
             Then(steps, Move(rig.on(3), ScreenPoint{0, 45}, steps.back().tick + 3));    // over Help
             Then(steps, Move(rig.on(0), ScreenPoint{37, -10}, steps.back().tick + 3));  // joins 1
             Then(steps, Move(rig.on(1), ScreenPoint{-30, 5}, steps.back().tick + 3));   // the pair
             steps.push_back(Step{steps.back().tick + 3, 217, 137, 0x0100});             // piece 3 again
             // This press does not put piece 3 down: that would leave it at {73, 41}, but it ends
             // at {70, 30}, where it was picked up.
             steps.push_back(Step{steps.back().tick + 3, 220, 148, 0x0100});             // Help while carrying
             return steps;
         },
         {{17, 25}, {17, 25}, {17, 25}, {70, 30}}},
        // A board whose sides lie between columns of four; pieces dropped
        // across all four sides and the pointer reaching past them.
        {"pieces across the board's edges on a background",
         [](PuzzleRig& rig) {
             rig.record.background = 1;
             rig.record.board = ScreenRect{81, 43, 238, 159};
             rig.place({{5, 5}, {30, 30}, {-10, 20}, {20, -20}});
         },
         [](const PuzzleRig& rig) {
             std::deque<Step> steps = Move(rig.on(0), ScreenPoint{-40, -38});       // over the left and top
             Then(steps, Move(rig.on(3), ScreenPoint{70, 70}, steps.back().tick + 3));  // right, bottom and Help
             // Piece 3 now covers x 220 to 253 and y 140 to 173, past the right and bottom sides.
             // It is taken at (237, 150), a point still inside the board, and goes from {90, 50}
             // to {53, 0}.
             Then(steps, Move(ScreenPoint{237, 150}, ScreenPoint{-37, -50}, steps.back().tick + 3));
             return steps;
         },
         {{-35, -33}, {30, 30}, {-10, 20}, {53, 0}}},
        {"a group dropped onto a piece it joins, then the last piece dropped onto the group, solving the puzzle",
         [](PuzzleRig& rig) {
             rig.record.grouping = 1;
             rig.place({{40, 10}, {40, 10}, {-20, 25}, {60, -10}});
         },
         [](const PuzzleRig& rig) {
             // The pair goes from {40, 10} to {-17, 28}, 3 pixels from piece 2 on each axis, and
             // joins it at {-20, 25}. Piece 3 then lands at {-15, 22} and joins too, which solves
             // the puzzle away from home.
             std::deque<Step> steps = Move(rig.on(1), ScreenPoint{-57, 18});
             Then(steps, Move(rig.on(3), ScreenPoint{-75, 32}, steps.back().tick + 3));
             return steps;
         },
         {{0, 0}, {0, 0}, {0, 0}, {0, 0}}},  // a solved picture lies at home
        {"the last Help used, then a piece taken from where Help was",
         [](PuzzleRig& rig) {
             rig.record.hints = 1;
             rig.place({{30, 20}, {0, 0}, {0, 0}, {80, 40}});
         },
         [](const PuzzleRig&) {
             // Piece 3 covers x 210 to 243 and y 130 to 163, so it lies across this point, yet the
             // press goes to Help: piece 0 flies home and piece 3 is not picked up.
             std::deque<Step> steps = {{3, 220, 150, 0x0100}};
             // Once piece 0 has flown home, piece 3 taken by its top, away
             // from Help's place, and dropped elsewhere.
             Then(steps, Move(ScreenPoint{215, 135}, ScreenPoint{-60, -40}, 20));
             return steps;
         },
         {{0, 0}, {0, 0}, {0, 0}, {20, 0}}},
        {"a piece dropped home solving the puzzle, its picture played and stopped",
         [](PuzzleRig& rig) {
             rig.record.homeMode = 1;
             rig.record.hasPicture = 1;
             rig.record.background = 1;
             rig.place({{30, 20}, {0, 0}, {0, 0}, {0, 0}});
         },
         [](const PuzzleRig& rig) {
             // Piece 0 lands at {3, 2} and snaps home as the last piece, solving the puzzle at
             // tick 6. The presses at 12 and 18 then start and stop the animation.
             std::deque<Step> steps = Move(rig.on(0), ScreenPoint{-27, -18});
             Then(steps, {{12, 100, 150, 0x0100}, {18, 100, 150, 0x0100}});
             return steps;
         },
         {{0, 0}, {0, 0}, {0, 0}, {0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto play = [&](bool whole) {
            SetPuzzleRedrawsWhole(whole);
            PuzzleRig rig;
            c.setUp(rig);
            g_steps = c.steps(rig);
            CloseWithEsc(g_steps);
            std::vector<std::vector<uint8_t>> shots;
            uint32_t last = ~0u;
            g_probe = [&] {
                // The board may look for input many times within a tick. One picture a tick gives
                // both ways of drawing a list that can be compared entry by entry.
                if (Ticks() == last) return;
                last = Ticks();
                shots.push_back(rig.display.rgb());
            };
            PuzzleBoard(rig.record, 0);
            // The probe refers to this call's rig and shots, so it is dropped before they go.
            g_probe = nullptr;
            // The switch outlives the rig, so it is put back for the plays and tests that follow.
            SetPuzzleRedrawsWhole(false);
            EXPECT_TRUE(g_steps.empty());
            for (size_t k = 0; k < c.end.size(); ++k)
                EXPECT_TRUE(Equal(rig.at(static_cast<int>(k)), c.end[k]))
                    << "piece " << k << " at " << rig.at(static_cast<int>(k)).x << "," << rig.at(static_cast<int>(k)).y;
            return shots;
        };
        const std::vector<std::vector<uint8_t>> whole = play(true), changes = play(false);
        // Equal lengths are required before the loop, which indexes both lists by the same tick
        // number.
        ASSERT_EQ(whole.size(), changes.size());
        for (size_t i = 0; i < whole.size(); ++i) EXPECT_TRUE(whole[i] == changes[i]) << "tick " << i;
    }
}

int g_hookCalls, g_hookAnswer;
int Hook(PuzzleRecord&) {
    ++g_hookCalls;
    return g_hookAnswer;
}

TEST(PuzzleBoard, APuzzleSolvedOnOpeningAsksItsHookFirst) {
    for (int answer : {0, 1}) {
        SCOPED_TRACE(answer);
        PuzzleRig rig;
        // Equal offsets count as solved even away from home: the picture is whole, merely shifted
        // by 5 pixels each way.
        rig.place({{5, 5}, {5, 5}, {5, 5}, {5, 5}});
        rig.record.solvedHook = Hook;
        g_hookCalls = 0;
        g_hookAnswer = answer;
        CloseWithEsc(g_steps);
        EXPECT_EQ(PuzzleBoard(rig.record, 0), 1);
        EXPECT_EQ(g_hookCalls, 1);
        // Answering non-zero closes at once, before any input is read.
        EXPECT_EQ(g_steps.empty(), answer == 0);
    }
    // Not movable: never counted as solved.
    PuzzleRig rig;
    rig.place({{5, 5}, {5, 5}, {5, 5}, {5, 5}});
    rig.record.movable = 0;
    CloseWithEsc(g_steps);
    EXPECT_EQ(PuzzleBoard(rig.record, 0), 0);
}

TEST(PuzzleBoard, OnceSolvedHelpIsGoneAndPiecesStayPut) {
    PuzzleRig rig;
    rig.record.homeMode = 1;
    rig.record.hasPicture = 1;
    rig.place({{30, 20}, {0, 0}, {0, 0}, {0, 0}});
    rig.record.solvedHook = Hook;
    g_hookCalls = g_hookAnswer = 0;
    std::vector<uint8_t> solvedShot, playingShot;
    // Piece 0 goes from {30, 20} to exactly {0, 0} at tick 6. With the hook answering 0 the solved
    // board stays open for the later steps.
    g_steps = Move(rig.on(0), ScreenPoint{-30, -20});
    // A press on a piece, then on Help's place: nothing moves.
    Then(g_steps, {{12, homeX(2) + 10, homeY(2) + 10, 0x0100}, {15, 220, 150, 0x0100}, {18, 150, 150, 0}});
    // Start plays the animation; a second press on the button stops it.
    Then(g_steps, {{24, 100, 150, 0x0100}, {30, 100, 150, 0x0100}, {36, 150, 150, 0, kEsc}});
    // The first picture falls between the pointer moving aside at 18 and Start at 24, the second
    // between Start at 24 and the stop at 30.
    g_probe = [&] {
        if (solvedShot.empty() && Ticks() >= 21) solvedShot = rig.display.rgb();
        if (playingShot.empty() && Ticks() >= 28) playingShot = rig.display.rgb();
    };
    EXPECT_EQ(PuzzleBoard(rig.record, 0), 1);
    EXPECT_EQ(g_hookCalls, 1);
    // Solving sets the three hints to 0 although Help was never used, so its place on the board no
    // longer answers.
    EXPECT_EQ(rig.record.hints, 0);
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(Equal(rig.at(k), ScreenPoint{}));
    ASSERT_FALSE(solvedShot.empty());
    ASSERT_FALSE(playingShot.empty());
    EXPECT_TRUE(testing::MatchesGolden(solvedShot, "puzzle_solved"));
    EXPECT_TRUE(testing::MatchesGolden(playingShot, "puzzle_playing"));
}

TEST(PuzzleBoard, WithoutGroupingPiecesAtHomeCannotBeTaken) {
    PuzzleRig rig;
    rig.place({{0, 0}, {30, 30}, {0, 0}, {0, 0}});
    // A press on piece 0 at home picks nothing, so the next press picks piece 1 up.
    g_steps = {{3, homeX(0) + 5, homeY(0) + 5, 0x0100}, {6, rig.on(1).x, rig.on(1).y, 0x0100},
               {9, rig.on(1).x - 5, rig.on(1).y + 5, 0x0100}};
    CloseWithEsc(g_steps);
    PuzzleBoard(rig.record, 0);
    // Had the first press taken piece 0, the second would have put it down at {72, 42}, and piece
    // 1 would not have ended at {25, 35}.
    EXPECT_TRUE(Equal(rig.at(0), ScreenPoint{}));
    EXPECT_TRUE(Equal(rig.at(1), ScreenPoint{25, 35}));
}

TEST(PuzzleBoard, HelpFliesAPieceHomeInThirtyRetraces) {
    struct Case {
        ScreenPoint from, to;
    } cases[] = {{{0, 0}, {30, -60}}, {{30, -60}, {0, 0}}, {{-7, 13}, {5, 4}}};
    for (const Case& c : cases) {
        ScreenPoint last = c.from;
        for (int step = 1; step <= kFlySteps; ++step) {
            ScreenPoint p = FlyStep(c.from, c.to, step);
            // Whole-pixel steps cannot share out the remainder of the division evenly, hence the
            // one pixel of slack on x. The check after the loop makes sure the last step lands
            // exactly on the target.
            EXPECT_LE(std::abs(p.x - last.x), std::abs(c.to.x - c.from.x) / kFlySteps + 1);
            last = p;
        }
        EXPECT_TRUE(Equal(last, c.to));
    }
    PuzzleRig rig;
    rig.record.homeMode = 1;
    // Pieces 1 and 3 are both away from home. One press on Help brings piece 1 home and uses one
    // of the three hints; piece 3 stays out, so the puzzle is not solved and the hints are not
    // cleared.
    rig.place({{0, 0}, {30, 20}, {0, 0}, {-10, 25}});
    g_steps = {{3, 220, 150, 0x0100}};
    CloseWithEsc(g_steps);
    uint32_t before = Ticks();
    PuzzleBoard(rig.record, 0);
    EXPECT_TRUE(Equal(rig.at(1), ScreenPoint{}));
    EXPECT_TRUE(Equal(rig.at(3), ScreenPoint{-10, 25}));
    EXPECT_EQ(rig.record.hints, 2);
    EXPECT_GE(Ticks() - before, 6u);
}

TEST(PuzzleBoard, APressOutsideTheBoardOrEscClosesItAndPutsTheViewBack) {
    for (uint16_t key : {uint16_t{0}, kEsc}) {
        PuzzleRig rig;
        rig.place({{20, 20}, {0, 0}, {0, 0}, {0, 0}});
        std::vector<uint8_t> before = rig.display.rgb(), board;
        g_probe = [&] {
            if (board.empty() && Ticks() >= 2) board = rig.display.rgb();
        };
        // Both runs move the pointer to (10, 10), outside the board; one presses the button there,
        // the other sends ESC without a press. Either closes the board.
        g_steps = {{4, 10, 10, static_cast<uint16_t>(key ? 0 : 0x0100), key}};
        EXPECT_EQ(PuzzleBoard(rig.record, 0), 0);
        EXPECT_EQ(LastKey, 0);
        EXPECT_EQ(SavedRectCount(), 0);
        // Both runs show the same board up to tick 4, so comparing the stored picture once is
        // enough.
        if (key == 0) {
            EXPECT_TRUE(testing::MatchesGolden(board, "puzzle_board"));
        }
    }
}

}  // namespace
}  // namespace exhibit
