/*
 * Turns the byte grid of a level into a playable map and makes its objects answer to touch. A
 * constructor takes the grid; Populate then has convert translate its bytes through the legend in
 * the top row, puts figures in place of the prop cells, and scatters stuck items and biscuits over
 * cells still free. A figure's slot plus 60 is its cell code, which leads Trigger from a cell back
 * to the figure. The figures live in the world, which must be set before Populate; the slots here
 * merely point to them until Forget clears them.
 */
#include "math/levelmap.h"

#include <algorithm>
#include <cstdlib>

#include "math/actors.h"
#include "math/celset.h"
#include "math/gamerecord.h"
#include "math/spriteworld.h"
#include "platform/crt/crt.h"

namespace frimble {

namespace {

// Random r in a..b, as the game draws them.
int rnd(int a, int b) { return a + crt::rand() % (b - a + 1); }

// Random places are drawn at most this many times before an item is left
// out: a crowded map must not hold the level up.
constexpr int kPlaceTries = 2000;

// The legend takes up cells 0..24 of the top row, so scans of the map proper start at index 25.
constexpr int kLegendColumns = 25;  // 0..23 prop kinds, 24 the scenery colour

}  // namespace

// Levels whose numbers add up to 8 share a map (1 and 7, 2 and 6, 3 and 5), while 4 and 8 have
// their own. Another number gives 0.
int16_t MapForLevel(int level) {
    switch (level) {
        case 1: case 7: return 1000;
        case 2: case 6: return 2000;
        case 3: case 5: return 3000;
        case 4: return 4000;
        case 8: return 5000;
        default: return 0;
    }
}

CWorldMap::CWorldMap(int16_t id) : CWorldMap(id, CRLE(id, -1)) {}

// When the cel set cannot be used, the cells stay zero, ok() stays false and error() holds the
// reason.
CWorldMap::CWorldMap(int16_t id, const CRLE& stored) : id_(id), cells_(kMapColumns * kMapRows, 0) {
    CRLE grid = stored;
    if (!grid.ok() || !grid.SetCel(0)) {
        // If the set itself is ok, it was SetCel that failed; otherwise the set's own error is
        // passed on.
        error_ = grid.ok() ? "The level map has no cel." : grid.error();
        return;
    }
    // The size must be checked before decoding, because the buffer holds exactly 512 x 56 bytes.
    if (grid.width() != kMapColumns || grid.height() != kMapRows) {
        error_ = "The level map is not 512 x 56 cells.";
        return;
    }
    grid.DecodeTo(cells_.data(), kMapColumns, -1, -1, -1);
    ok_ = true;
}

CWorldMap::CWorldMap(int16_t id, const std::vector<uint8_t>& grid) : id_(id), cells_(kMapColumns * kMapRows, 0) {
    if (grid.size() != cells_.size()) {
        error_ = "The level map is not 512 x 56 cells.";
        return;
    }
    cells_ = grid;
    ok_ = true;
}

// A world that is still set must be alive at this point, since it is told to let go of the map.
CWorldMap::~CWorldMap() {
    if (world_) world_->SetMap(nullptr);
}

// Gives the code met by a move from one world pixel to another. A move within one cell counts as
// free, so a figure meets a cell on entering it: (17, 5) to (30, 9) stays in column 1, while going
// on to (32, 9) reads column 2. The sign tests are needed because -1 / 16 is 0, which would pass
// for the first cell; Code relies on them when it starts from (-1, -1).
int CWorldMap::CellAt(int x0, int y0, int x1, int y1) const {
    if (x0 >= 0 && y0 >= 0 && x0 / 16 == x1 / 16 && y0 / 16 == y1 / 16 && x1 >= 0 && y1 >= 0) return kFree;
    if (x1 < 0 || y1 < 0 || x1 >= kWorldWidth || y1 >= kWorldHeight) return kOutside;
    return raw(x1 / 16, y1 / 16);
}

// Takes world pixels, not columns and rows. A place outside the world is ignored, and the low
// eight bits of the code are kept.
void CWorldMap::SetCell(int x, int y, int code) {
    if (x < 0 || y < 0 || x >= kWorldWidth || y >= kWorldHeight) return;
    cells_[static_cast<size_t>(y / 16 * kMapColumns + x / 16)] = static_cast<uint8_t>(code & 0xFF);
}

// Codes 60..209 stand for slots 0..149; other codes, and slots that are empty, give null.
CSprite* CWorldMap::ObjectAt(int code) const {
    const int i = code - kObjectBase;
    return i >= 0 && i < kMapObjects ? objects_[static_cast<size_t>(i)] : nullptr;
}

int CWorldMap::KindAt(int code) const {
    const CSprite* o = ObjectAt(code);
    return o ? o->id() : 0;
}

int CWorldMap::FreeSlot() const {
    for (int i = 0; i < kMapObjects; ++i)
        if (!objects_[static_cast<size_t>(i)]) return i;
    return -1;
}

// The two extra pointers must go with the slot, since Trigger and StartFinale use villain_
// whenever it is not null. Cells are not touched here, and objectCount_ is not lowered: it counts
// figures added, not figures present.
void CWorldMap::Forget(CSprite* s) {
    for (CSprite*& o : objects_)
        if (o == s) o = nullptr;
    if (s == static_cast<CSprite*>(wanderer_)) wanderer_ = nullptr;
    if (s == static_cast<CSprite*>(villain_)) villain_ = nullptr;
}

// Takes over the figure: when it cannot be placed it is deleted or removed and the result is null.
// Callers may pass FreeSlot() directly, because an index of -1 is turned away here.
CSprite* CWorldMap::addObject(CSprite* s, int index, int x, int y, int16_t id) {
    if (!world_ || index < 0 || index >= kMapObjects || objects_[static_cast<size_t>(index)]) {
        delete s;
        return nullptr;
    }
    CSprite* added = world_->Add(s, nullptr, x, y, false, id);
    if (!added || !added->added) {
        world_->Remove(added);
        return nullptr;
    }
    // The slot is filled once the world has accepted the figure, so no code leads to one that was
    // refused.
    objects_[static_cast<size_t>(index)] = added;
    if (auto* prop = dynamic_cast<CSpProp*>(added)) {
        prop->objectCode = index + kObjectBase;
        if (!dynamic_cast<CSpStuck*>(added) && !dynamic_cast<CSpBisc*>(added)) {
            // Ids that are multiples of 500 are zones: legend code 30 on map 1000 gives 1000 + 30
            // + 470 = 1500. The first three zones get numbers 0, 1 and 2, and later ones all get
            // 3; other props get -1.
            const bool zone = id > 500 && id % 500 == 0;
            prop->Setup(zone ? zoneCount_ : -1);
            if (zone && zoneCount_ < 3) ++zoneCount_;
        }
    }
    added->Show();
    ++objectCount_;
    return added;
}

// Rewrites the raw bytes as cell codes. Legend cell k holds the byte that stands for prop kind k,
// so a byte equal to legend cell 7 becomes 37; bytes the legend does not know become scenery. It
// can run once per grid, because it overwrites the legend at the end, and a second run would turn
// everything but free and dog cells into scenery.
void CWorldMap::convert(const CFrimGame& game) {
    const int level = game.level;
    const uint8_t scenery = raw(24, 0);
    for (size_t i = kLegendColumns; i < cells_.size(); ++i) {
        uint8_t& c = cells_[i];
        if (c == kFree || c == kDogCell) continue;
        if (c == scenery) {
            c = kScenery;
            continue;
        }
        int code = kScenery;
        // A legend entry equal to the scenery byte ends the list of kinds.
        for (int k = 0; k < 24 && raw(k, 0) != scenery; ++k) {
            if (c == raw(k, 0)) {
                code = kLegendBase + k;
                break;
            }
        }
        c = static_cast<uint8_t>(code);
    }
    // Kind 22 can stay on levels 1 to 3 and kind 23 on levels 5 to 7, and there just the one whose
    // number in row order equals goalChoiceB. With 1, the second is kept and the others are freed;
    // with -1, none is kept.
    if (level < 8) {
        int seen22 = 0, seen23 = 0;
        for (size_t i = kLegendColumns; i < cells_.size(); ++i) {
            uint8_t& c = cells_[i];
            if (c == kLegendBase + 22) {
                if (level >= 4 || seen22++ != game.goalChoiceB) c = kFree;
            } else if (c == kLegendBase + 23) {
                if (level <= 4 || seen23++ != game.goalChoiceB) c = kFree;
            } else if (c == kLegendBase + 20 && level == 5) {
                c = kFree;
            }
        }
    }
    // The legend cells are no map content, so they become scenery before Populate looks for props.
    for (int k = 0; k < kLegendColumns; ++k) cells_[static_cast<size_t>(k)] = kScenery;
}

// Looks at the seven rows above the place, over six columns from it to the right. convert produces
// none of the four codes, so a hit needs them written into the grid afterwards.
bool CWorldMap::nearZone(int column, int row) const {
    if (column < 5 || row < 5) return false;
    for (int r = row - 7; r < row; ++r)
        for (int c = column; c <= column + 5 && c < kMapColumns; ++c) {
            if (r < 0) continue;
            const int code = raw(c, r);
            if (code == kChamber1 || code == kBackwardExit || code == kChamber2 || code == kChamber3) return true;
        }
    return false;
}

void CWorldMap::PlaceStuck(CFrimGame& game) {
    static constexpr int16_t kStuck[9] = {0, 13, 16, 19, 22, 19, 16, 13, 23};
    const int level = game.level;
    if (level < 1 || level > 8) return;
    // The number of items depends on progress: 3 while the highest level is at most 4, after that
    // 12, or 9 on level 4 itself.
    int n = game.highestLevel > 4 ? 12 : 3;
    if (level == 4 && game.highestLevel > 4) n = 9;
    for (int k = 0; k < n; ++k) {
        const int index = FreeSlot();
        if (index < 0) return;
        for (int tries = 0; tries < kPlaceTries; ++tries) {
            // An item needs 4 x 2 free cells, so the last column drawn is 508 and the last row 54;
            // 508 + 3 is the map's last column.
            const int c = rnd(0, 508), r = rnd(0, 54);
            bool free = true;
            for (int j = 0; j < 2 && free; ++j)
                for (int i = 0; i < 4 && free; ++i) free = freeAt(c + i, r + j);
            if (!free || nearZone(c, r)) continue;
            addObject(new CSpStuck, index, c * 16 + 15, r * 16, kStuck[level]);
            break;
        }
    }
}

void CWorldMap::Populate(CFrimGame& game) {
    const int level = game.level;
    // The choices are drawn before convert because it reads goalChoiceB. A goal can stay in the
    // grid only when goalChoiceA comes out as 0, one of four values.
    if (level == 4 || level == 8) {
        game.goalChoiceA = -1;
        game.goalChoiceB = -1;
    } else {
        game.goalChoiceA = static_cast<int16_t>(rnd(0, 3));
        game.goalChoiceB = static_cast<int16_t>(game.goalChoiceA == 0 ? rnd(0, 2) : -1);
    }
    convert(game);
    // This goes column by column, so slots are numbered from left to right, unlike the row order
    // in convert.
    for (int column = 0; column < kMapColumns; ++column)
        for (int row = 0; row < kMapRows; ++row) {
            const int code = raw(column, row);
            if (code < kLegendBase || code >= kObjectBase) continue;
            // The legend code is cleared before the figure is added, and also when there is no
            // room for a figure.
            cells_[static_cast<size_t>(row * kMapColumns + column)] = kFree;
            // 150 objects at most; the rest of the legend stays empty.
            if (objectCount_ >= kMapObjects) continue;
            // A figure that fails to be added does not raise the count, so the next prop tries the
            // same slot.
            const int index = objectCount_;
            if (level == 8) {
                static constexpr int kMarked[4] = {31, 34, 35, 36};
                for (int m = 0; m < 4; ++m)
                    if (code == kMarked[m]) markers_[static_cast<size_t>(m)] = index;
            }
            // The id is the map's id plus 500 plus the kind: code 37 on map 3000 gives 3507, one
            // of the dispensers below. The figure stands at the middle of its cell.
            addObject(new CSpProp, index, column * 16 + 8, row * 16 + 8, static_cast<int16_t>(id_ + code + 470));
        }
    if (level == 8 && BlandMode()) {
        addObject(new CSpProp, FreeSlot(), 5752, 8, 5518);
        addObject(new CSpProp, FreeSlot(), 6408, 8, 5518);
        addObject(new CSpProp, FreeSlot(), 7752, 8, 5517);
    }
    if (level == 4 && game.highestLevel == 4) {
        if (CSprite* w = addObject(new CSpFrimb, FreeSlot(), 300, 300, kWandererKind)) {
            wanderer_ = static_cast<CSpFrimb*>(w);
            wanderer_->AddCompanion();
        }
    }
    // Stuck items and then biscuits come last, as they need to know which cells the props left
    // free and make do with the remaining slots.
    PlaceStuck(game);
    for (int k = 0; k < 50; ++k) {
        const int index = FreeSlot();
        if (index < 0) break;
        for (int tries = 0; tries < kPlaceTries; ++tries) {
            const int c = rnd(0, 510), r = rnd(0, 55);
            if (!freeAt(c, r) || !freeAt(c + 1, r)) continue;
            addObject(new CSpBisc, index, c * 16 + 15, r * 16 + 8, kBiscuitKind);
            break;
        }
    }
}

namespace {

// Takes n units of the life charge; the dog gives them away. Nothing
// without a charge.
void drain(CFrimGame* g, CSpDog* dog, int n) {
    if (!g || g->lifeCharge <= 0) return;
    g->lifeCharge = static_cast<int16_t>(std::max(0, g->lifeCharge - n));
    if (dog) dog->Give();
}

bool isDispenser(int k) {
    switch (k) {
        case 1515: case 2508: case 3507: case 4506: case 4509: case 5503: case 5509:
            return true;
        default:
            return false;
    }
}

}  // namespace

// Reacts to a figure stepping on an object. Any actor takes a biscuit or crystal, but the rest
// answers to the dog alone. The order of the tests matters: the special kinds return early, and
// what is left falls through to the plain reaction at the end. Without a game record the level
// counts as 1.
void CWorldMap::Trigger(int code, CSprite* actor) {
    if (code == kOutside || code < kObjectBase) return;
    CSprite* obj = ObjectAt(code);
    if (!obj || !actor) return;
    const int k = obj->id();
    const int mod = k > 500 ? k % 500 : -1;
    CFrimGame* g = LevelGame();
    const int level = g ? g->level : 1;
    CSpDog* dog = actor->id() == kDogKind ? dynamic_cast<CSpDog*>(actor) : nullptr;
    if (k == kBiscuitKind || k == kCrystalKind) {
        obj->removeMe = true;
        obj->Hide();
        // Emptying the slot at once keeps a second touch from counting and lets a new object use
        // it.
        objects_[static_cast<size_t>(code - kObjectBase)] = nullptr;
        if (dog) {
            dog->Eat();
            if (k == kCrystalKind && gLevelEvents) gLevelEvents->AddEnergy(5);
        }
        return;
    }
    if (!dog) return;
    if ((mod == 22 || mod == 23) && level != 8) {
        obj->removeMe = true;
        obj->Hide();
        objects_[static_cast<size_t>(code - kObjectBase)] = nullptr;
        if (g) {
            g->score += 200;
            // Taking a goal again on an earlier level keeps the way on open.
            g->highestLevel = static_cast<int16_t>(std::max<int>(g->highestLevel, level + 1));
        }
        // The last argument depends on the level: level 3 posts 2306.
        PostToMain(1126, 0, level * 2 + 2300);
        return;
    }
    if (IsStuckKind(k) || (level == 8 && mod == 23)) {
        obj->SetSequence(1);
        if (g) g->Drain(g->lifeCharge);
        dog->Hurt();
        return;
    }
    if (isDispenser(k)) {
        auto* prop = dynamic_cast<CSpProp*>(obj);
        // An empty one waits for its recharge however often it is touched.
        if (prop && prop->charge >= 1 && prop->charge <= 3) {
            SpawnBiscuits(3, dog->x, dog->y);
            dog->Collect();
            obj->SetSequence(1);
            --prop->charge;
        }
        return;
    }
    switch (k) {
        case 1517: case 2506: case 3513: case 4505:
            drain(g, dog, g ? g->lifeCharge : 0);
            obj->SetSequence(1);
            return;
        case 3514: case 4510:
            // Half the charge, rounded up: 7 loses 4 and keeps 3, and 1 loses its only unit.
            drain(g, dog, g ? (g->lifeCharge + 1) / 2 : 0);
            obj->SetSequence(1);
            return;
        case 4503:
            drain(g, dog, 5);
            obj->SetSequence(1);
            return;
        case 5512:
            drain(g, dog, 6);
            obj->SetSequence(1);
            return;
        case 5504: case 5505: case 5506:
            // Only once the villain is there.
            if (villain_) static_cast<CSprite*>(villain_)->SetSequence(1);
            return;
        case 5515: case 5516: case 5517: case 5518:
            return;
        default:
            break;
    }
    // An object already in sequence 1 or 2, whatever the sign, is not started again.
    const int seq = std::abs(obj->sequence);
    if (seq == 1 || seq == 2) return;
    obj->SetSequence(1);
    dog->SetSequence(36);
}

// Looks for two free cells side by side near the point, in a window that widens by one with each
// failed try, up to 64. At first s is 3, so the place is at most one cell off in either direction;
// on a crowded map it drifts further out.
void CWorldMap::SpawnBiscuits(int n, int x, int y) {
    for (int k = 0; k < n; ++k) {
        const int index = FreeSlot();
        if (index < 0) return;
        int s = 3;
        for (int tries = 0; tries < kPlaceTries; ++tries, s = std::min(s + 1, 64)) {
            // Clamping to 510 keeps the second cell, c + 1, inside the map.
            const int c = std::clamp(x / 16 + rnd(0, s - 1) - s / 2, 0, kMapColumns - 2);
            const int r = std::clamp(y / 16 + rnd(0, s - 1) - s / 2, 0, kMapRows - 1);
            if (!freeAt(c, r) || !freeAt(c + 1, r)) continue;
            if (CSprite* b = addObject(new CSpBisc, index, c * 16 + 15, r * 16 + 15, kBiscuitKind)) {
                b->nextTime = 0;
                b->SetSequence(1);
            }
            break;
        }
    }
}

// A goal gets kind 22 up to level 4 and kind 23 on levels 5 to 7, so level 6 on map 2000 gets id
// 2523. These are the kinds Trigger takes as goals. Level 8 gets none, nor does an early level
// once the highest level is above 4.
void CWorldMap::PlaceReward(int x, int y, bool goal) {
    const CFrimGame* g = LevelGame();
    const int level = g ? g->level : 1;
    const int index = FreeSlot();
    if (index < 0) return;
    if (goal) {
        if (level < 1 || level > 7) return;
        const int kind = level >= 5 ? 23 : 22;
        if (kind == 22 && g && g->highestLevel > 4) return;
        addObject(new CSpProp, index, x, y, static_cast<int16_t>(id_ + 500 + kind));
        return;
    }
    addObject(new CSpBisc, index, x, y, kCrystalKind);
}

void CWorldMap::ClearFinalProps() {
    if (!world_) return;
    for (CSprite*& o : objects_) {
        if (!o) continue;
        const int k = o->id();
        // What goes is 5502, 5503, 5507 to 5514, 5521 and 5522.
        if (k < 5502 || k > 5522 || (k >= 5504 && k <= 5506) || (k >= 5515 && k <= 5520)) continue;
        CSprite* gone = o;
        // The slot is emptied first, so it never points to a figure that is being removed.
        o = nullptr;
        world_->Remove(gone);
    }
}

// Adds at most one villain, and on level 8 alone. It takes no slot, so it is reached through
// villain_ and not through a cell code.
void CWorldMap::AddVillain() {
    const CFrimGame* g = LevelGame();
    if (!world_ || !g || g->level != 8 || villain_) return;
    CSprite* v = world_->Add(new CSpFrank, nullptr, 7948, 182, false, kVillainKind);
    if (!v || !v->added) {
        world_->Remove(v);
        return;
    }
    villain_ = static_cast<CSpFrank*>(v);
    v->Show();
}

void CWorldMap::StartFinale() {
    // Without the villain (the exit reached too soon) nothing starts.
    if (!villain_) return;
    CSprite* v = villain_;
    v->nextTime = 0;
    v->SetSequence(4);
    v->ClearQueue();
    v->Queue(10);
    v->Queue(5);
    v->Queue(6);
    // The queue ends with sequence 7, 8 or 9 at random.
    v->Queue(7 + crt::rand() % 3);
    if (markers_[0] < 0 || !world_) return;
    if (CSprite* p = objects_[static_cast<size_t>(markers_[0])]) {
        p->SetSequence(1);
        for (CSprite* s = world_->head(); s; s = s->next)
            if (s->id() == kDogKind) {
                // MoveBy takes a distance, so the differences bring the dog to 5 pixels below the
                // prop, wherever it was.
                s->MoveBy(p->x - s->x, p->y + 5 - s->y);
                break;
            }
    }
}

// Each level has four bytes, so level 3 reads bytes 8 to 11; the bytes 0x01 0x2C make 300. A null
// pointer, a level below 1 or a record cut short gives the default place.
StartPosition ReadStartPosition(const uint8_t* bytes, size_t size, int level) {
    StartPosition p;
    if (!bytes || level < 1) return p;
    const size_t at = static_cast<size_t>(level - 1) * 4;
    if (at + 4 > size) return p;
    p.x = static_cast<int16_t>(bytes[at] << 8 | bytes[at + 1]);
    p.y = static_cast<int16_t>(bytes[at + 2] << 8 | bytes[at + 3]);
    // A start outside the world is no start.
    if (p.x < 0 || p.y < 0 || p.x >= kWorldWidth || p.y >= kWorldHeight) p = StartPosition{};
    return p;
}

}  // namespace frimble
