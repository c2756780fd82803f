// The level map and the figures on it: cells, the conversion of the map's
// colours, population, object reactions, dispensers, the dog's headings and
// its walk onto a biscuit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "math/actors.h"
#include "math/gamerecord.h"
#include "math/levelmap.h"
#include "math/shell.h"
#include "math/spriteworld.h"
#include "math/tests/world_library.h"
#include "platform/crt/crt.h"

namespace frimble {
namespace {

using frimble_test::solidCel;

int32_t gNow = 1;

// A level grid of free cells with the legend in row 0: colour 200 + k stands
// for prop kind k, 250 is scenery.
std::vector<uint8_t> legendGrid() {
    std::vector<uint8_t> g(kMapColumns * kMapRows, 0);
    for (int k = 0; k < 24; ++k) g[static_cast<size_t>(k)] = static_cast<uint8_t>(200 + k);
    g[24] = 250;
    return g;
}
void put(std::vector<uint8_t>& g, int column, int row, int colour) {
    g[static_cast<size_t>(row * kMapColumns + column)] = static_cast<uint8_t>(colour);
}

struct LevelMap : frimble_test::WorldLibrary {
    std::unique_ptr<CSpriteWorld> world;
    std::unique_ptr<CWorldMap> map;

    // A figure: one 16 x 16 cel per sequence 0..36, walking 8 pixels a frame
    // in sequences 1..5.
    void addFigure(int16_t id) {
        std::vector<qbl::Sequence> seqs;
        std::vector<qbl::Frame> frames;
        static constexpr int kStep[6][2] = {{0, 0}, {0, -8}, {8, -8}, {8, 0}, {8, 8}, {0, 8}};
        for (int16_t s = 0; s <= 36; ++s) {
            seqs.push_back({s, static_cast<int16_t>(s <= 5 ? s : 0), 1, 1});
            const int k = s <= 5 ? s : 0;
            frames.push_back({0, static_cast<int16_t>(kStep[k][0]), static_cast<int16_t>(kStep[k][1]), 0, 0});
        }
        addCelSet(id, {solidCel(16, 16, static_cast<uint8_t>(id))}, {{8, 8}}, seqs, frames);
    }
    // A prop: mask cels 0 (closed: the object's own cell) and 1 (open: a
    // zone cell below it), a picture, sequences 0..2.
    void addProp(int16_t id) {
        tavikres::Pixels closed = solidCel(1, 1, 200);
        tavikres::Pixels open{1, 2, {200, 5}};
        addCelSet(id, {closed, open, solidCel(16, 16, 99)}, {{0, 0}, {0, 0}, {8, 8}},
                  {{0, 0, 1, 1}, {1, 0, 1, 1}, {2, 2, 1, 1}}, {{2, 0, 0, 0, 0}, {2, 0, 0, 0, 0}, {2, 0, 0, 0, 0}});
    }
    void SetUp() override {
        gNow = 1;
        gSpriteHooks = {};
        gSpriteHooks.gameClock = [] { return gNow; };
        program().game = std::make_unique<CFrimGame>();
        crt::srand(7);
        for (int16_t id : {2, 8, 11, 13, 16, 19, 22, 23, 26}) addFigure(id);
        for (int16_t id : {1500, 1501, 1502, 1503, 1515, 1522, 5504}) addProp(id);
    }
    void TearDown() override {
        map.reset();
        world.reset();
        program().game.reset();
        gSpriteHooks = {};
        WorldLibrary::TearDown();
    }
    CFrimGame& game() { return *program().game; }
    void build(int16_t id, const std::vector<uint8_t>& grid) {
        open();
        world = std::make_unique<CSpriteWorld>(win16::HWND{}, CelRect{0, 0, 512, 448}, CelRect{0, 0, 392, 310});
        map = std::make_unique<CWorldMap>(id, grid);
        world->SetMap(map.get());
    }
    int countKind(int kind) const {
        int n = 0;
        for (int i = 0; i < kMapObjects; ++i)
            if (map->object(i) && map->object(i)->id() == kind) ++n;
        return n;
    }
    CSpDog* addDog(int x, int y) {
        auto* dog = static_cast<CSpDog*>(world->Add(new CSpDog, nullptr, x, y, false, kDogKind));
        dog->Show();
        return dog;
    }
};

TEST(MapCells, CellAtAndSetCell) {
    CWorldMap m(1000, std::vector<uint8_t>(kMapColumns * kMapRows, 7));
    struct Case {
        int x0, y0, x1, y1, want;
    } cases[] = {
        {100, 100, 110, 105, 0},  // the same cell
        {-1, -1, 8192, 0, 255},    {-1, -1, 0, 896, 255}, {-1, -1, -1, 5, 255},
        {-1, -1, 8191, 895, 7},    {0, 0, 40, 40, 7},     {0, 0, 8, 8, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(m.CellAt(c.x0, c.y0, c.x1, c.y1), c.want) << c.x1 << "," << c.y1;
    m.SetCell(8191, 895, 3);
    m.SetCell(8192, 0, 9);
    m.SetCell(-1, 0, 9);
    EXPECT_EQ(m.Code(8191, 895), 3);
    EXPECT_EQ(m.raw(0, 0), 7);
    // Codes that name no object.
    for (int code : {0, 59, 60, 209, 210, 254, 255}) EXPECT_EQ(m.KindAt(code), 0) << code;
}

TEST(MapCells, StartPositions) {
    const uint8_t spos[] = {0x01, 0x00, 0x00, 0x98, 0x02, 0x00, 0x00, 0x40};
    struct Case {
        size_t size;
        int level, x, y;
    } cases[] = {{8, 1, 256, 152}, {8, 2, 512, 64}, {8, 3, 200, 152}, {6, 2, 200, 152}, {8, 0, 200, 152}};
    for (const Case& c : cases) {
        const StartPosition p = ReadStartPosition(spos, c.size, c.level);
        EXPECT_EQ(p.x, c.x);
        EXPECT_EQ(p.y, c.y);
    }
    const uint8_t outside[] = {0xFF, 0xFF, 0x00, 0x10};
    EXPECT_EQ(ReadStartPosition(outside, 4, 1).x, 200);
}

TEST_F(LevelMap, PopulateConvertsTheLegend) {
    auto g = legendGrid();
    put(g, 30, 5, 200 + 3);  // a scenery prop
    put(g, 31, 5, 250);      // scenery
    put(g, 32, 5, 17);       // not in the legend
    put(g, 33, 5, 200 + 15); // a dispenser
    for (int i = 0; i < 3; ++i) put(g, 40 + 4 * i, 10, 200 + 22);  // three goal places
    build(1000, g);
    game().level = 2;
    map->Populate(game());
    EXPECT_EQ(countKind(1503), 1);
    EXPECT_EQ(countKind(1515), 1);
    EXPECT_EQ(map->raw(31, 5), kScenery);
    EXPECT_EQ(map->raw(32, 5), kScenery);
    for (int k = 0; k < 25; ++k) EXPECT_EQ(map->raw(k, 0), kScenery);
    // The goal lies on the map only when no chamber holds it; then it is the
    // goalChoiceB-th goal place in scan order.
    const int goals = countKind(1522);
    if (game().goalChoiceA == 0) {
        ASSERT_EQ(goals, 1);
        for (int i = 0; i < kMapObjects; ++i)
            if (map->object(i) && map->object(i)->id() == 1522) {
                EXPECT_EQ(map->object(i)->x, (40 + 4 * game().goalChoiceB) * 16 + 8);
            }
    } else {
        EXPECT_EQ(goals, 0);
        EXPECT_EQ(game().goalChoiceB, -1);
    }
    EXPECT_EQ(countKind(kBiscuitKind), 50);
    EXPECT_EQ(countKind(16), 3);  // level 2's stuck items
}

TEST_F(LevelMap, GoalPlacesByLevel) {
    struct Case {
        int level, goals22, goals23;
    } cases[] = {{4, 0, 0}, {5, 0, 1}, {8, 3, 3}};
    for (const Case& c : cases) {
        auto g = legendGrid();
        for (int i = 0; i < 3; ++i) {
            put(g, 40 + 4 * i, 10, 200 + 22);
            put(g, 40 + 4 * i, 20, 200 + 23);
        }
        map.reset();
        world.reset();
        TearDown();
        SetUp();
        build(1000, g);
        game().level = static_cast<int16_t>(c.level);
        map->Populate(game());
        if (c.level == 5 && game().goalChoiceB < 0) continue;
        EXPECT_EQ(countKind(1522), c.goals22) << c.level;
        EXPECT_EQ(countKind(1523), c.goals23) << c.level;
    }
}

TEST_F(LevelMap, PopulateStopsAtTheObjectLimitAndOnAFullMap) {
    auto g = legendGrid();
    for (int c = 0; c < kMapColumns; ++c)
        for (int r = 1; r < kMapRows; ++r) put(g, c, r, 250);
    for (int i = 0; i < 200; ++i) put(g, 30 + i, 3, 200 + 3);
    build(1000, g);
    game().level = 1;
    game().highestLevel = 6;
    map->Populate(game());  // no free cell for stuck items or biscuits: it must end
    EXPECT_EQ(map->objectCount(), kMapObjects);
    EXPECT_EQ(map->FreeSlot(), -1);
    EXPECT_EQ(countKind(kBiscuitKind), 0);
}

TEST_F(LevelMap, BiscuitsFeedOnlyTheDog) {
    build(1000, legendGrid());
    game().level = 1;
    map->SpawnBiscuits(2, 800, 400);
    ASSERT_EQ(countKind(kBiscuitKind), 2);
    CSpDog* dog = addDog(600, 600);
    CSprite* creature = world->Add(nullptr, nullptr, 700, 600, false, 11);
    map->Trigger(kObjectBase + 0, creature);
    EXPECT_EQ(game().score, 0);
    EXPECT_EQ(map->object(0), nullptr);
    map->Trigger(kObjectBase + 1, dog);
    EXPECT_EQ(game().score, 3);
    EXPECT_EQ(game().lifeCharge, 1);
    EXPECT_EQ(dog->reaction, 33);
    EXPECT_EQ(map->FreeSlot(), 0);
}

TEST_F(LevelMap, DispenserGivesNineThenRecharges) {
    auto g = legendGrid();
    put(g, 50, 20, 200 + 15);
    build(1000, g);
    game().level = 1;
    map->Populate(game());
    int index = -1;
    for (int i = 0; i < kMapObjects; ++i)
        if (map->object(i) && map->object(i)->id() == 1515) index = i;
    ASSERT_GE(index, 0);
    // Room for the biscuits it gives: a few placed ones go.
    for (int i = 0; i < kMapObjects && map->FreeSlot() < 0; ++i)
        if (map->object(i) && map->object(i)->id() == kBiscuitKind) map->Trigger(kObjectBase + i, map->object(i));
    CSpDog* dog = addDog(50 * 16 + 8, 22 * 16 + 8);
    const int afterClear = countKind(kBiscuitKind);
    for (int touch = 0; touch < 5; ++touch) map->Trigger(kObjectBase + index, dog);
    EXPECT_EQ(countKind(kBiscuitKind) - afterClear, 9);
    auto* prop = static_cast<CSpProp*>(map->object(index));
    EXPECT_EQ(prop->charge, 0);
    prop->Update();
    EXPECT_EQ(prop->charge, 600);
    for (int i = 0; i < 596; ++i) prop->Update();
    EXPECT_EQ(prop->charge, 4);
}

TEST_F(LevelMap, StuckItemHurtsAndTakesTheCharge) {
    build(1000, legendGrid());
    game().level = 1;
    map->PlaceStuck(game());
    ASSERT_EQ(countKind(13), 3);
    CSpDog* dog = addDog(600, 600);
    int index = 0;
    while (!map->object(index) || map->object(index)->id() != 13) ++index;
    game().lifeCharge = 20;
    map->Trigger(kObjectBase + index, dog);
    EXPECT_EQ(game().lifeCharge, 0);
    EXPECT_EQ(game().lives, 3);
    EXPECT_EQ(dog->reaction, 31);
    map->Trigger(kObjectBase + index, dog);
    EXPECT_EQ(game().lives, 2);
}

TEST_F(LevelMap, FinaleNeedsTheVillain) {
    auto g = legendGrid();
    put(g, 60, 10, 200 + 4);
    build(5000, g);
    addProp(5504);
    game().level = 8;
    CSpDog* dog = addDog(600, 600);
    map->StartFinale();
    EXPECT_EQ(map->villain(), nullptr);
    EXPECT_EQ(dog->x, 600);
}

TEST_F(LevelMap, DogHeadingsAndTargets) {
    struct Case {
        int dx, dy, heading;
    } cases[] = {{-5, -5, -2}, {-5, 0, -3}, {-5, 5, -4}, {0, -5, 1}, {0, 0, 0},
                 {0, 5, 5},    {5, -5, 2},  {5, 0, 3},   {5, 5, 4}};
    for (const Case& c : cases) EXPECT_EQ(CSpDog::HeadingFor(c.dx, c.dy), c.heading);
    build(1000, legendGrid());
    CSpDog* dog = addDog(41, 41);
    dog->SetTarget(100, 100);
    EXPECT_EQ(dog->targetX, 105);
    EXPECT_EQ(dog->targetY, 105);
    dog->busy = true;
    dog->SetTarget(300, 300);
    EXPECT_EQ(dog->targetX, 105);
    EXPECT_EQ(dog->heading, 0);
}

TEST_F(LevelMap, DogWalksOntoABiscuitAndEats) {
    build(1000, legendGrid());
    game().level = 1;
    CSpDog* dog = addDog(105, 105);
    map->SpawnBiscuits(1, 105 + 64, 105);
    CSprite* biscuit = map->object(0);
    ASSERT_NE(biscuit, nullptr);
    dog->SetTarget(biscuit->x + 32, biscuit->y);
    for (int step = 0; step < 40 && game().score == 0; ++step) {
        ++gNow;
        dog->Update();
    }
    EXPECT_EQ(game().score, 3);
    EXPECT_EQ(dog->heading, 0);
    EXPECT_EQ(map->Code(dog->x, dog->y), kDogCell);
}

// One step of the dog towards a cell of each code, right of it.
TEST_F(LevelMap, DogMeetsEachMapCode) {
    struct Case {
        int code, level;
        int16_t mapId;
        int highest;
        int startX;
        int movedX, movedY;  // where the dog stands after the step, from its start
        bool steering, hidden;
        int reaction, score, level2;
    } cases[] = {
        {0, 1, 1000, 1, 105, 8, 0, true, false, 0, 0, 1},
        {1, 1, 1000, 1, 105, 0, 0, false, false, 0, 0, 1},
        {255, 1, 1000, 1, 8185, 0, 0, false, false, 0, 0, 1},   // the world's edge
        {3, 1, 1000, 1, 105, 8, 0, true, true, 0, 0, 1},        // chamber doors: the dog goes in
        {24, 1, 1000, 1, 105, 8, 0, true, true, 0, 0, 1},
        {25, 1, 1000, 1, 105, 8, 0, true, true, 0, 0, 1},
        {4, 1, 1000, 2, 105, 8, 0, false, false, 32, 0, 1},     // the jump through the forward door
        {4, 8, 5000, 8, 105, 0, 0, false, false, 0, 0, 8},      // level 8 before the villain: it only stops
        {5, 2, 2000, 2, 105, 8, 0, true, false, 0, 555, 1},     // backward doors by map and level
        {5, 6, 2000, 6, 105, 8, 0, true, false, 0, 555, 7},
        {5, 7, 1000, 7, 105, 8, 0, true, false, 0, 555, 8},
        {5, 3, 3000, 3, 105, 8, 0, true, false, 0, 555, 2},
        {5, 5, 3000, 5, 105, 8, 0, true, false, 0, 555, 6},
        {5, 4, 4000, 3, 105, 8, 0, true, false, 0, 555, 3},
        {5, 4, 4000, 4, 105, 8, 0, true, false, 0, 555, 5},
        {9, 4, 4000, 4, 105, 48, 32, false, false, 6, 0, 4},    // the wanderer
        {11, 1, 1000, 1, 105, 0, 0, true, false, 0, 0, 1},      // a creature: wait, still steering
        {21, 1, 1000, 1, 105, 0, 0, true, false, 0, 0, 1},
        {29, 1, 1000, 1, 105, 0, 0, false, false, 0, 0, 1},     // no object: the walk ends
    };
    for (const Case& c : cases) {
        map.reset();
        world.reset();
        TearDown();
        SetUp();
        build(c.mapId, legendGrid());
        game().level = static_cast<int16_t>(c.level);
        game().highestLevel = static_cast<int16_t>(c.highest);
        CSpDog* dog = addDog(c.startX, 105);
        dog->SetTarget(c.startX + 32, 105);
        if (c.code != 255) map->SetCell(c.startX + 16, 105, c.code);
        ++gNow;
        dog->Update();
        const std::string what = "code " + std::to_string(c.code) + " level " + std::to_string(c.level);
        EXPECT_EQ(dog->x - c.startX, c.movedX) << what;
        EXPECT_EQ(dog->y - 105, c.movedY) << what;
        EXPECT_EQ(dog->heading != 0, c.steering) << what;
        EXPECT_EQ(dog->hidden, c.hidden) << what;
        EXPECT_EQ(dog->reaction, c.reaction) << what;
        EXPECT_EQ(game().score, c.score) << what;
        EXPECT_EQ(game().level, c.level2) << what;
        if (c.code == 4 && c.level < 8) {
            EXPECT_EQ(game().encountersArmed, 0);
        }
        if (c.code == 9) {
            EXPECT_TRUE(dog->busy);
            EXPECT_TRUE(dog->mirrored);
            EXPECT_EQ(game().highestLevel, 5);
            EXPECT_EQ(game().encountersArmed, 0);
        }
    }
}

// Props that take the life charge from the dog, and the others' reactions.
TEST_F(LevelMap, TriggerDrainsAndReactions) {
    struct Case {
        int16_t kind;
        int charge, chargeAfter, dogSequence, propSequence;  // dogSequence 0: no reaction
    } cases[] = {
        {1517, 7, 0, 30, 1}, {2506, 7, 0, 30, 1}, {3513, 7, 0, 30, 1}, {4505, 7, 0, 30, 1},
        {3514, 7, 3, 30, 1}, {4510, 8, 4, 30, 1}, {4503, 7, 2, 30, 1}, {4503, 3, 0, 30, 1},
        {5512, 7, 1, 30, 1}, {1517, 0, 0, 0, 1},   // no charge: nothing taken, the prop still plays
        {5504, 7, 7, 0, 0},                        // the villain's props wait for him
        {5515, 7, 7, 0, 0}, {5518, 7, 7, 0, 0},
        {1503, 7, 7, 36, 1},                       // any other: it plays, the dog looks
    };
    for (const Case& c : cases) {
        map.reset();
        world.reset();
        TearDown();
        SetUp();
        if (c.kind != 1503 && c.kind != 5504) addProp(c.kind);
        auto g = legendGrid();
        put(g, 50, 20, 200 + c.kind % 500);
        build(static_cast<int16_t>(c.kind / 1000 * 1000), g);
        game().level = c.kind / 1000 == 5 ? 8 : 1;
        map->Populate(game());
        int index = -1;
        for (int i = 0; i < kMapObjects; ++i)
            if (map->object(i) && map->object(i)->id() == c.kind) index = i;
        ASSERT_GE(index, 0) << c.kind;
        CSpDog* dog = addDog(600, 600);
        game().lifeCharge = static_cast<int16_t>(c.charge);
        map->Trigger(kObjectBase + index, dog);
        EXPECT_EQ(game().lifeCharge, c.chargeAfter) << c.kind;
        EXPECT_EQ(game().lives, 3) << c.kind;
        if (c.dogSequence) {
            EXPECT_EQ(std::abs(dog->sequence), c.dogSequence) << c.kind;
        } else {
            EXPECT_EQ(dog->reaction, 0) << c.kind;
        }
        EXPECT_EQ(std::abs(map->object(index)->sequence), c.propSequence) << c.kind;
    }
}

// Level 8 keeps the props of legend codes 31, 34, 35 and 36 as its markers;
// other levels keep none.
TEST_F(LevelMap, LevelEightMarkers) {
    for (int level : {8, 7}) {
        map.reset();
        world.reset();
        TearDown();
        SetUp();
        for (int16_t id : {5501, 5505, 5506, 1504, 1505, 1506}) addProp(id);
        auto g = legendGrid();
        put(g, 40, 10, 200 + 1);
        for (int k = 4; k <= 6; ++k) put(g, 40 + 2 * k, 12, 200 + k);
        const int16_t mapId = level == 8 ? 5000 : 1000;
        build(mapId, g);
        game().level = static_cast<int16_t>(level);
        map->Populate(game());
        const int kinds[4] = {1, 4, 5, 6};
        for (int m = 0; m < 4; ++m) {
            const int i = map->markers()[static_cast<size_t>(m)];
            if (level != 8) {
                EXPECT_EQ(i, -1);
                continue;
            }
            ASSERT_GE(i, 0);
            EXPECT_EQ(map->object(i)->id(), mapId + 500 + kinds[m]);
        }
    }
}

// Level 4's wanderer comes with its companion at its side; sequences 7 and 8
// (also reached by the follow-on) cue the companion, and at the end of 9 both
// leave.
TEST_F(LevelMap, TheWandererAndItsCompanion) {
    // The wanderer's set: sequences 0..9, one frame each; 6 leads to 7, 8, 9.
    std::vector<qbl::Sequence> seqs;
    std::vector<qbl::Frame> frames;
    for (int16_t n = 0; n <= 9; ++n) {
        seqs.push_back({n, static_cast<int16_t>(n >= 6 && n < 9 ? n + 1 : 0), 2, 1});
        frames.push_back({0, 0, 0, 0, 0});
    }
    addCelSet(kWandererKind, {solidCel(24, 32, 9)}, {{12, 28}}, seqs, frames);
    addCelSet(kCompanionKind, {solidCel(16, 16, 29)}, {{8, 14}}, {{0, 0, 1, 1}, {1, 0, 1, 1}, {2, 0, 1, 1}},
              {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}});
    build(4000, legendGrid());
    game().level = 4;
    game().highestLevel = 4;
    map->Populate(game());
    CSpFrimb* w = map->wanderer();
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->companion, nullptr);
    CSprite* c = w->companion;
    EXPECT_EQ(c->id(), kCompanionKind);
    EXPECT_EQ(c->x, w->x + CSpFrimb::kCompanionDx);
    // It keeps to the wanderer's side, and leaves no mark of its own.
    w->MoveBy(-48, 16);
    w->mirrored = true;
    c->Update();
    EXPECT_EQ(c->x, w->x - CSpFrimb::kCompanionDx);
    EXPECT_TRUE(c->mirrored);
    EXPECT_EQ(c->y, w->y + CSpFrimb::kCompanionDy);
    EXPECT_NE(map->Code(c->x, c->y), kCompanionKind);

    w->SetSequence(6);
    EXPECT_EQ(w->wanderCounter, -500);
    std::vector<int> cues;
    for (int step = 0; step < 60 && !w->removeMe; ++step) {
        ++gNow;
        w->Update();
        if (w->companion && (cues.empty() || cues.back() != std::abs(c->sequence))) cues.push_back(std::abs(c->sequence));
    }
    EXPECT_EQ(cues, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(w->removeMe);
    EXPECT_TRUE(c->removeMe);
    EXPECT_EQ(w->companion, nullptr);
}

// Level 8's villain: he comes only on level 8; his props call him into his
// balloon; a finale step is not cut short by his idle looks; the finale
// queues his way out and puts the dog in the forward door.
TEST_F(LevelMap, TheVillain) {
    addFigure(kVillainKind);
    addFigure(28);
    addProp(5501);
    auto g = legendGrid();
    put(g, 500, 7, 200 + 1);  // the forward door, marker 31
    put(g, 486, 14, 200 + 4);
    build(5000, g);
    game().level = 7;
    map->AddVillain();
    EXPECT_EQ(map->villain(), nullptr);
    game().level = 8;
    map->Populate(game());
    map->AddVillain();
    CSpFrank* v = map->villain();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->x, 7948);
    EXPECT_EQ(v->y, 182);
    CSpDog* dog = addDog(7900, 200);
    int prop5504 = map->markers()[1];
    ASSERT_GE(prop5504, 0);
    map->Trigger(kObjectBase + prop5504, dog);
    EXPECT_EQ(std::abs(v->sequence), 1);
    ASSERT_NE(v->balloon, nullptr);
    EXPECT_EQ(world->overlay(), v->balloon);
    v->SetSequence(4);
    EXPECT_EQ(v->balloon, nullptr);
    v->SetSequence(2);  // an idle look waits for the finale step
    EXPECT_EQ(std::abs(v->sequence), 4);
    map->StartFinale();
    EXPECT_EQ(v->queue[0], 10);
    EXPECT_EQ(v->queue[1], 5);
    EXPECT_EQ(v->queue[2], 6);
    EXPECT_GE(v->queue[3], 7);
    EXPECT_LE(v->queue[3], 9);
    const CSprite* door = map->object(map->markers()[0]);
    EXPECT_EQ(door->id(), 5501);
    EXPECT_EQ(std::abs(door->sequence), 1);
    EXPECT_EQ(dog->x, door->x);
    EXPECT_EQ(dog->y, door->y + 5);
}

}  // namespace
}  // namespace frimble
