// The reef manager: the first generation of a reef around the player's kind,
// the regeneration of dead creatures and plants, and the manager tick.
#include "reef/reefmgr.h"

#include <algorithm>

#include "platform/crt/crt.h"

namespace reef {

// Stocks the reef and keeps it stocked. ReefMgrInit empties the state and calls NewReef, which
// fills swimmer slots 0 to 49 from the front, the player's kind first, and then has StandFish fill
// slots from 50 to 118 with stationary kinds. On later ticks ReefMgrMain has RePopulate put
// newcomers into dead slots before the fish are updated. These steps share num_fish, the screen
// chains and current_screen, and they draw on the table of kinds, which must be loaded first.
int predators = 1;
bool reef_mgr_started = false;

namespace {

FISH_DATA& F(int slot) { return fish[static_cast<size_t>(slot)]; }
int Rand() { return crt::rand(); }
bool Stationary(int kind) { return GetInfo(kind)->movement == 2; }
bool HasPrey(int kind) {
    for (int j = 0; j < kNumKinds; ++j)
        if (Eats(kind, j)) return true;
    return false;
}

// Prey chains recurse; the data keeps them short, and this keeps them short
// on any data.
constexpr int kMaxChain = 32;
// Shared by GenFish, ReGenFish and ReGenPrey. The guard's destructor lowers it on early returns
// too, so the next outermost call starts from 0 again.
int chainDepth = 0;
struct ChainGuard {
    ChainGuard() { ++chainDepth; }
    ~ChainGuard() { --chainDepth; }
    bool tooDeep() const { return chainDepth > kMaxChain; }
};

// A kind drawn at random until one meets the rule; the draws are bounded,
// then every kind is tried in turn from a random start, so a table where no
// kind qualifies gives -1 instead of drawing forever.
template <typename Rule>
int DrawKind(Rule rule) {
    for (int i = 0; i < 1000; ++i) {
        const int k = Rand() % kNumKinds;
        if (rule(k)) return k;
    }
    const int start = Rand() % kNumKinds;
    for (int i = 0; i < kNumKinds; ++i) {
        const int k = (start + i) % kNumKinds;
        if (rule(k)) return k;
    }
    return -1;
}

bool SwimmerFor(int k, int time) {
    const FTYPE_DATA* t = GetInfo(k);
    return RightTime(k, time) && t->movement != 2 && t->met_rate != 0;
}

}  // namespace

// Only food codes 1 and 11 count as prey. `kind` indexes the array directly and must be below 82,
// while GetInfo maps an `eater` out of range.
bool Eats(int eater, int kind) {
    const uint16_t c = GetInfo(eater)->food[static_cast<size_t>(kind)];
    return c == 1 || c == 11;
}

// Both values are bit masks, with 1 for day and 2 for night: a nocturnal of 3 fits both times, 0
// neither.
bool RightTime(int kind, int time) { return (GetInfo(kind)->nocturnal & time) != 0; }

void ReefMgrInit(int kind, int time) {
    time_of_day = time;
    fish.fill(ZeroFish());
    ClearChains();
    speed_div = 10;
    predators = 1;
    reef_mgr_started = true;
    num_fish = 0;
    NewReef(kind, time);
}

void ReefMgrEnd() { reef_mgr_started = false; }

// Overwrites the whole record, links included, so the slot must be off its chain beforehand.
// LinkFish comes after the screen is set, because the screen picks the chain.
void NewFish(int slot, int kind) {
    FISH_DATA& f = F(slot);
    const FTYPE_DATA* t = GetInfo(kind);
    f = FISH_DATA{};
    f.kind = static_cast<uint16_t>(kind);
    f.status = slot == 0 ? kNotFood : 0;
    f.countdown = 5;
    f.target = kNone;
    POINT16 p = RandZone(t->comfort_zone);
    // Keeps a newcomer off the screen being shown by moving it one screen right, with wrap: x 1100
    // becomes 1612 % 1536 = 76. With current_screen at kNoScreen the point stands.
    if (ScreenOf(p.x, p.y) == current_screen) p.x = static_cast<int16_t>((p.x + kScreenWidth) % kReefWidth);
    f.where = f.whereto = f.wherewas = p;
    f.screen = static_cast<uint16_t>(ScreenOf(p.x, p.y));
    LinkFish(slot);
    f.max_speed = t->max_speed;
    f.min_speed = t->min_speed;
    f.cruise_speed = t->cruise_speed;
    f.special = t->special;
    if (slot == 0) {
        f.energy = 10000;
        f.health = 8000;
    } else {
        f.energy = 8000 + Rand() % 2000;
        f.health = static_cast<int16_t>(2500 + Rand() % 5500);
    }
    ++num_fish;
}

// Unlike NewFish, takes the point as given and carries the speeds and special over from the slot's
// old record, hence the copy. `index` goes into temp, where RePopulate finds it to regrow the
// creature in the same place.
void PlaceFish(int slot, int kind, POINT16 point, int index) {
    FISH_DATA& f = F(slot);
    const FISH_DATA old = f;
    f = FISH_DATA{};
    f.max_speed = old.max_speed, f.min_speed = old.min_speed, f.cruise_speed = old.cruise_speed;
    f.special = old.special;
    f.kind = static_cast<uint16_t>(kind);
    f.countdown = 5;
    f.target = kNone;
    f.where = f.whereto = f.wherewas = point;
    f.screen = static_cast<uint16_t>(ScreenOf(point.x, point.y));
    LinkFish(slot);
    f.temp = static_cast<uint16_t>(index);
    f.energy = 8000 + Rand() % 2000;
    f.health = static_cast<int16_t>(Rand() % 8000);
    ++num_fish;
}

// Looks only below num_fish, which covers the used slots while NewReef fills them from the front.
// The created fish counts as present, so GetRFish and GenPrey never pick it.
bool GotThisFish(int kind) {
    if (kind == kCreatedFish) return true;
    for (int i = 0; i < std::min(num_fish, static_cast<int>(kNumSlots)); ++i)
        if (!(F(i).status & kDead) && F(i).kind == kind) return true;
    return false;
}

int GetRFish(int time) {
    const int k = DrawKind([&](int j) { return SwimmerFor(j, time) && !GotThisFish(j); });
    return k >= 0 ? k : ReGetRFish(time);
}

int ReGetRFish(int time) {
    return DrawKind([&](int j) { return j != kPlankton && j != kCreatedFish && SwimmerFor(j, time); });
}

void GenFish(int k) {
    ChainGuard guard;
    if (k < 0 || guard.tooDeep()) return;
    const FTYPE_DATA* t = GetInfo(k);
    // A number of 5 gives 0 to 4 fish, so a call may add none of its own kind; NewReef therefore
    // bounds its tries.
    const int n = t->number < 2 ? 1 : Rand() % t->number;
    for (int i = 0; i < n && num_fish < kFirstStationary; ++i) NewFish(num_fish, k);
    if (!HasPrey(k)) return;
    for (int j = 0; j < kNumKinds && num_fish < kFirstStationary; ++j)
        if (Eats(k, j) && Rand() % 4 == 1 && !GotThisFish(j) && RightTime(j, time_of_day) && !Stationary(j))
            GenFish(j);
}

// Each kind taken lowers the odds for the next: 1 in 4 at first, then 1 in 5, then 1 in 6.
void GenPrey(int k) {
    int m = 0;
    for (int j = 0; j < kNumKinds && num_fish < kFirstStationary; ++j)
        if (Eats(k, j) && Rand() % (m + 4) == 1 && !GotThisFish(j) && RightTime(j, time_of_day) && !Stationary(j)) {
            GenFish(j);
            ++m;
        }
}

namespace {
int PickPredator(int k, int time) {
    int candidates[kNumKinds];
    int count = 0;
    for (int j = 0; j < kNumKinds && count < 36; ++j)
        if (j != kCreatedFish && Eats(j, k) && RightTime(j, time)) candidates[count++] = j;
    return count ? candidates[Rand() % count] : -1;
}
}  // namespace

// Returns the kind made, not its slot, or kNone; 255 lies above every kind number, so the two
// cannot clash.
int GenPredator(int k) {
    const int p = PickPredator(k, time_of_day);
    if (p < 0 || num_fish >= kFirstStationary) return kNone;
    NewFish(num_fish, p);
    return p;
}

int ReGenPredator(int k, int time, int slot) {
    const int p = PickPredator(k, time);
    if (p < 0) return kNone;
    NewFish(slot, p);
    return p;
}

// Slot 0, the player's, is passed over and so never refilled from here. Only slots marked kDead
// count, which is why NewReef marks the swimmer slots it could not fill.
int FindHole() {
    for (int i = 1; i < kFirstStationary; ++i)
        if (F(i).status & kDead) return i;
    return -1;
}

void ReGenFish(int k) {
    ChainGuard guard;
    if (k < 0 || guard.tooDeep()) return;
    const FTYPE_DATA* t = GetInfo(k);
    const int n = t->number < 2 ? 1 : Rand() % t->number;
    for (int i = 0; i < n; ++i) {
        const int hole = FindHole();
        if (hole < 0) return;
        NewFish(hole, k);
    }
    ReGenPrey(k);
}

// Unlike GenPrey, accepts kinds already in the reef. It and ReGenFish call each other until the
// holes, the draws or the chain depth run out.
void ReGenPrey(int k) {
    ChainGuard guard;
    if (guard.tooDeep()) return;
    for (int j = 0; j < kNumKinds && FindHole() >= 0; ++j)
        if (Eats(k, j) && Rand() % 4 == 1 && j != kPlankton && RightTime(j, time_of_day) && !Stationary(j) &&
            j != kCreatedFish)
            ReGenFish(j);
}

void StandClean() {
    const int kind = time_of_day == 2 ? kNightCleaner : kDayCleaner;
    for (int i = 0; i < 4 && num_fish < kFirstStationary; ++i) NewFish(num_fish, kind);
}

// Starts at slot 50 even when fewer swimmers exist, keeping the two ranges apart. The four table
// kinds get fixed spots, the third sponge for instance temp 2; other stationary kinds get a random
// point from NewFish.
void StandFish() {
    int slot = std::max(num_fish, static_cast<int>(kFirstStationary));
    auto place = [&](int kind, auto& table) {
        for (size_t i = 0; i < table.size() && slot <= kLastSlot; ++i) PlaceFish(slot++, kind, table[i], static_cast<int>(i));
    };
    for (int k = 0; k < kNumKinds && slot <= kLastSlot; ++k) {
        if (k == kSponge) place(k, sponge_loc);
        else if (k == kGrass) place(k, grass_loc);
        else if (k == kAlgae) place(k, algae_loc);
        else if (k == kCoral) place(k, coral_loc);
        else if (GetInfo(k)->movement == 2)
            for (int i = 0; i < GetInfo(k)->number && slot <= kLastSlot; ++i) NewFish(slot++, k);
    }
}

void NewReef(int kind, int time) {
    current_screen = kNoScreen;
    num_fish = 0;
    const int companions = game.gamType == 3 ? 1 : std::max<int>(1, GetInfo(kind)->number);
    for (int i = 0; i < companions && num_fish < kFirstStationary; ++i) NewFish(num_fish, kind);
    StandClean();
    int p = GenPredator(kind);
    GenPrey(kind);
    if (p != kNone && num_fish < kFirstStationary) GenPrey(p);
    if (num_fish < kFirstStationary) {
        p = GenPredator(kind);
        if (p != kNone && num_fish < kFirstStationary) GenPrey(p);
    }
    for (int tries = 0; num_fish < kFirstStationary && tries < 1000; ++tries) {
        const int k = GetRFish(time);
        if (k < 0) break;
        GenFish(k);
    }
    // Swimmer slots left unfilled are free slots for the regeneration.
    for (int i = num_fish; i < kFirstStationary; ++i) F(i).status = kDead, F(i).target = kNone;
    // Comes after the dead slots are marked, because it raises num_fish, which until here was also
    // the first unfilled swimmer slot.
    StandFish();
}

void RePopulate(int time) {
    int made[8];
    int nmade = 0;
    for (int i = 0; i < predators && i < 8; ++i) {
        const int hole = FindHole();
        if (hole < 0) break;
        const int p = ReGenPredator(fish[0].kind, time, hole);
        if (p != kNone) made[nmade++] = p;
    }
    for (int i = 0; i < nmade && FindHole() >= 0; ++i) ReGenPrey(made[i]);
    for (int tries = 0; FindHole() >= 0 && tries < 100; ++tries) {
        const int k = ReGetRFish(time);
        if (k < 0) break;
        ReGenFish(k);
    }
    for (int s = kFirstStationary; s <= kLastSlot; ++s) {
        FISH_DATA& f = F(s);
        // Regrowth waits while the dead creature's screen is the one shown. The table kinds also
        // need a temp within their table.
        if (!(f.status & kDead) || f.screen == current_screen) continue;
        const int k = f.kind;
        const size_t i = f.temp;
        if (k == kSponge && i < sponge_loc.size()) PlaceFish(s, k, sponge_loc[i], static_cast<int>(i));
        else if (k == kGrass && i < grass_loc.size()) PlaceFish(s, k, grass_loc[i], static_cast<int>(i));
        else if (k == kAlgae && i < algae_loc.size()) PlaceFish(s, k, algae_loc[i], static_cast<int>(i));
        else if (k == kCoral && i < coral_loc.size()) PlaceFish(s, k, coral_loc[i], static_cast<int>(i));
        else if (Stationary(k) && k != kSponge && k != kGrass && k != kAlgae && k != kCoral) NewFish(s, k);
    }
}

void ReefMgrMain() {
    // Refilling waits for the count to fall below 108; from a full 119 slots, that takes twelve
    // losses.
    if (num_fish < 108) RePopulate(time_of_day);
    for (int a = 0; a < kFirstStationary; ++a) UpdateFish(a);
    for (int a = kFirstStationary; a <= kLastSlot; ++a)
        if (F(a).kind == kGiantClam && !(F(a).status & kDead)) UpdateFish(a);
}

}  // namespace reef
