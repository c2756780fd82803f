// The creatures' decisions, reactions, actions and movement: one decision and
// one step per fish and manager tick.
#include <algorithm>
#include <cstdlib>

#include "platform/crt/crt.h"
#include "reef/reefmgr.h"

namespace reef {

// Runs a creature's turn. UpdateFish has InVicinity scan the fish's screen chain into the shared
// vicinity record, then takes the first rule that fits its status, energy, health and reaction
// tables. The chosen action moves the fish through GoToFrom and FixWhere, pays through Spend, and
// leaves status, countdown, target and whereto for the next turn to read. The vicinity record is
// replaced on each scan, so it describes only the fish scanned last.
Vicinity vicinity;

namespace {

FISH_DATA& F(int slot) { return fish[static_cast<size_t>(slot)]; }
const FTYPE_DATA& K(int slot) { return *GetInfo(F(slot).kind); }
int Rand() { return crt::rand(); }
bool IsPlayer(int a) { return a == 0; }
bool Stationary(int a) { return K(a).movement == 2; }

// Replaces the whole status word, so a flag such as kAtSpot is lost unless the caller puts it
// back.
void SetStatus(int a, uint32_t status, int countdown) {
    F(a).status = status;
    F(a).countdown = static_cast<int16_t>(countdown);
}

// Continues toward a target fish, or to whereto when the target is gone.
void TowardOrPlace(int a, uint16_t b, int type) {
    // GoToward stores the target's position in whereto at each step, so a fish whose target is
    // gone heads for the last place it aimed at.
    if (Gone(b)) GoPlace(a, F(a).whereto, type);
    else GoToward(a, b, type);
}

}  // namespace

// The range test comes first, so a target that is no valid slot is never used as an index.
bool Gone(uint16_t slot) { return slot >= kNumSlots || (fish[slot].status & kDead); }
bool OnShownScreen(int a) { return F(a).screen == current_screen; }

// --- Measures -------------------------------------------------------------

int Distance(POINT16 p, POINT16 q) { return std::max(std::abs(p.x - q.x), std::abs(p.y - q.y)); }

RECT16 ZoneRect(int zone) {
    if (zone < 0 || zone >= 20) zone = 0;
    RECT16 r = zone_loc[static_cast<size_t>(zone)];
    // Zone 8's right edge lies left of its left one: its points wrap to the
    // first screen column, so it is that part of the reef.
    if (r.right < r.left) {
        // The gap between the swapped edges is the width: left 1000 and right 900 give 100 columns
        // starting at 1000 - kReefWidth. The -1 is there because InZone counts both edges as
        // inside.
        const int width = (r.left - r.right);
        r.left = static_cast<int16_t>(r.left - kReefWidth);
        r.right = static_cast<int16_t>(r.left + width - 1);
    }
    // Keeps the zone within the depth FixLoc allows, so clamping to the zone and then to the reef
    // cannot disagree at the bottom.
    r.bottom = std::min<int16_t>(r.bottom, kMaxY);
    return r;
}

bool InZone(int x, int y, int zone) {
    // Zone 20 has no rectangle of its own; it stands for zones 4 and 6 together.
    if (zone == 20) return InZone(x, y, 4) || InZone(x, y, 6);
    const RECT16 r = ZoneRect(zone);
    return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

POINT16 RandZone(int zone) {
    if (zone == 20) zone = Rand() % 2 ? 6 : 4;
    if (zone < 0 || zone >= 20) zone = 0;
    const RECT16 r = zone_loc[static_cast<size_t>(zone)];
    // For a zone with swapped edges w is negative, and the remainder still runs from 0 up: left
    // 1000 and right 900 give offsets 0 to 99, the same columns as ZoneRect once FixLoc wraps
    // them. A zero extent skips the division.
    const int w = r.right - r.left, h = r.bottom - r.top;
    const int x = r.left + (w ? Rand() % w : 0);
    const int y = r.top + (h ? Rand() % h : 0);
    return FixLoc({static_cast<int16_t>(x), static_cast<int16_t>(y)});
}

// The reef is a ring sideways but has a top and a bottom: x = -1 becomes kReefWidth - 1, while y =
// -1 becomes 0.
POINT16 FixLoc(POINT16 p) {
    int x = p.x % kReefWidth;
    if (x < 0) x += kReefWidth;
    return {static_cast<int16_t>(x), static_cast<int16_t>(std::clamp<int>(p.y, 0, kMaxY))};
}

// Prey that answers this attacker with its special ability (reaction 4), on sight or up close, is
// not held still.
bool CanFreeze(int a, int b) {
    const FTYPE_DATA& tb = K(b);
    const uint16_t ka = F(a).kind;
    return tb.close[ka] != 4 && tb.see[ka] != 4;
}

bool Visible(int a, int b) {
    return F(a).screen == F(b).screen && Distance(F(a).where, F(b).where) <= 200 && !(F(b).status & kHiding) &&
           !K(b).camo;
}

void Spend(int a, int effort, bool heal) {
    FISH_DATA& f = F(a);
    const FTYPE_DATA& t = K(a);
    // Effort 0 still costs 1 energy unless the kind's rate is 0. Otherwise the cost is effort
    // times rate, halved unless the rate is 1: effort 3 at rate 3 costs 9 / 2 = 4, at rate 1 it
    // costs 3.
    if (effort == 0 && t.met_rate != 0) {
        f.energy -= 1;
    } else {
        uint32_t cost = static_cast<uint32_t>(effort) * t.met_rate;
        if (t.met_rate != 1) cost /= 2;
        f.energy -= static_cast<int32_t>(cost);
    }
    // Only cleanable kinds have health that changes here: each call wears off 1, or with heal
    // restores 266 up to the ceiling of 8000.
    if (t.cleanable) {
        if (heal) f.health = static_cast<int16_t>(std::min(8000, f.health + 266));
        else f.health = static_cast<int16_t>(f.health - 1);
    }
}

int AdjSpeed(int a, int type) {
    const FISH_DATA& f = F(a);
    int speed = type == kFast ? f.max_speed : type == kCruise ? f.cruise_speed : f.min_speed;
    // Raising the speed to at least speed_div keeps the division below from rounding a slow
    // creature down to 0.
    speed = std::max({speed, 1, speed_div});
    if (IsPlayer(a)) return speed / 3;
    // Well-fed creatures are faster: 9000 energy adds 3 to the step. The player gets no such
    // bonus.
    return speed / speed_div + f.energy / 3000;
}

// --- Movement -------------------------------------------------------------

void FixWhere(int a) {
    FISH_DATA& f = F(a);
    const FTYPE_DATA& t = K(a);
    // Creatures with movement 1 are held inside their comfort zone; the player may leave it even
    // when playing such a kind.
    if (t.movement == 1 && !IsPlayer(a)) {
        int zone = t.comfort_zone;
        if (zone == 20) zone = InZone(f.where.x, f.where.y, 6) ? 6 : 4;
        const RECT16 r = ZoneRect(zone);
        int x = f.where.x;
        // ZoneRect may describe the wrapped zone with a negative left edge. A fish near the reef's
        // right end is moved into those coordinates first, or the clamp would throw it across to
        // the zone's right edge. FixLoc wraps it back afterwards.
        if (r.left < 0 && x > r.right) x -= kReefWidth;
        f.where.x = static_cast<int16_t>(std::clamp<int>(x, r.left, r.right));
        f.where.y = static_cast<int16_t>(std::clamp<int>(f.where.y, r.top, r.bottom));
    }
    f.where = FixLoc(f.where);
    f.whereto = FixLoc(f.whereto);
    const int screen = ScreenOf(f.where.x, f.where.y);
    // The fish leaves its chain while f.screen still names the old screen and joins the new chain
    // after the change. InVicinity and DoSpecial find fish only through these chains, so position,
    // screen and chain must agree.
    if (screen != f.screen) {
        UnlinkFish(a);
        f.screen = static_cast<uint16_t>(screen);
        LinkFish(a);
    }
}

// Moves along the line through point: a negative step approaches it, a positive one retreats.
// Every walking action ends here.
void GoToFrom(int a, POINT16 point, int step) {
    FISH_DATA& f = F(a);
    const int32_t dx = f.where.x - point.x, dy = f.where.y - point.y;
    const int32_t d = std::max(std::abs(dx), std::abs(dy));
    // The step is cut to the remaining distance, so an approaching fish lands on the point and
    // does not swing past it.
    if (std::abs(step) > d) step = step < 0 ? -d : d;
    int32_t x = f.where.x, y = f.where.y;
    if (d == 0) {
        x += step;
    } else {
        // Works in thousandths to keep the direction in whole numbers. From (100, 0) to (200, 50)
        // with step -10, d is 100 and o is -100, so x grows by 10 and y by 5: the longer axis gets
        // the full step.
        const int32_t o = step * 1000 / d;
        x += o * dx / 1000;
        y += o * dy / 1000;
    }
    f.where = {static_cast<int16_t>(x), static_cast<int16_t>(y)};
    f.whereto = point;
    FixWhere(a);
}

namespace {
// A type above 100 asks for a scattered course: the goal shifts by -20 to 20 on each axis. The 100
// is then taken off the caller's own variable, so the Spend that follows charges the plain speed.
int StepOf(int a, int& type, POINT16& goal) {
    if (type > 100) {
        type -= 100;
        goal.x = static_cast<int16_t>(goal.x + Rand() % 41 - 20);
        goal.y = static_cast<int16_t>(goal.y + Rand() % 41 - 20);
    }
    return std::max(1, AdjSpeed(a, type));
}
}  // namespace

void GoToward(int a, int b, int type) {
    // This is a copy, so scattering the goal does not move the target fish.
    POINT16 goal = F(b).where;
    const int step = StepOf(a, type, goal);
    GoToFrom(a, goal, -step);
    F(a).target = static_cast<uint16_t>(b);
    Spend(a, type);
}

void GoAway(int a, int b, int type) {
    POINT16 goal = F(b).where;
    const int step = StepOf(a, type, goal);
    GoToFrom(a, goal, step);
    F(a).target = static_cast<uint16_t>(b);
    Spend(a, type);
}

// Leaves target alone, so actions such as Flee and Hide set it themselves after the move.
void GoPlace(int a, POINT16 point, int type) {
    const int step = StepOf(a, type, point);
    GoToFrom(a, point, -step);
    Spend(a, type);
}

void GoScreen(int a, int s) {
    // Brings any number into 0 to 8, negatives included: -1 becomes 8. Screens lie three to a row.
    s = ((s % 9) + 9) % 9;
    const POINT16 p{static_cast<int16_t>(Rand() % 256 + (s % 3) * kScreenWidth),
                    static_cast<int16_t>(Rand() % 160 + (s / 3) * kScreenHeight)};
    GoPlace(a, p, kCruise);
    // Under this status target holds a screen number and not a fish slot.
    F(a).target = static_cast<uint16_t>(s);
    SetStatus(a, kGoElsewhere, 20);
}

// --- Actions --------------------------------------------------------------

void DoNothing(int a) { F(a).status = IsPlayer(a) ? kPlayer : 0; }

void Dead(int a) {
    FISH_DATA& f = F(a);
    if (f.status == kDead) return;  // already dead: a second hunter finishing it changes nothing
    // The slot stays in the table with exactly this status, which is what Gone tests, so hunters
    // and followers drop it on their next turn. The count and the chain are changed only on this
    // first call.
    f.status = kDead;
    f.countdown = 0;
    --num_fish;
    UnlinkFish(a);
    f.target = kNone;
}

void Die(int a) {
    // A creature on the shown screen does not vanish in view. It swims toward the next screen, and
    // since its energy or health is still used up, UpdateFish calls this again each turn until it
    // is out of sight and dies.
    if (!OnShownScreen(a) || IsPlayer(a)) Dead(a);
    else GoScreen(a, (current_screen + 1) % 9);
}

void Attack(int a, int b) {
    GoToward(a, b, kFast);
    // The lunge costs this on top of the effort already charged by GoToward.
    Spend(a, 3);
    SetStatus(a, kAttacking, 2);
}

void Pursue(int a, int b) {
    GoToward(a, b, kCruise);
    SetStatus(a, kPursuing, 10);
}

// Here a is the fish that wants cleaning and b the cleaner it seeks.
void GoClean(int a, int b) {
    GoToward(a, b, kCruise);
    SetStatus(a, kLookForCleaner, 15);
}

// Here a is the cleaner and b the fish it will clean; UpdateFish calls Clean once they are close.
void GoToClean(int a, int b) {
    GoToward(a, b, kCruise);
    SetStatus(a, kMoveToClean, 10);
}

void GoLure(int a, int b) {
    GoToward(a, b, kCruise);
    SetStatus(a, kLured, 15);
}

void Flee(int a, int b, int effort) {
    const POINT16 pa = F(a).where, pb = F(b).where;
    // The refuge lies 150 away on both axes, on the side opposite the threat: from (400, 100) with
    // b at (450, 80) it is (250, 250), before FixLoc wraps or clamps it.
    const POINT16 to = FixLoc({static_cast<int16_t>(pa.x + (pb.x > pa.x ? -150 : 150)),
                               static_cast<int16_t>(pa.y + (pb.y > pa.y ? -150 : 150))});
    GoPlace(a, to, kFast);
    Spend(a, effort);
    F(a).target = static_cast<uint16_t>(b);
    SetStatus(a, kFleeing, 25);
}

void Confuse(int a, int b) {
    // A frozen fish is held by whatever is eating it, so it must not be set moving again.
    if (F(a).status & kFrozen) return;
    Flee(a, b, 3);
    F(a).energy -= 50;
}

void Hide(int a, int b) {
    int best = 0, bestd = 1 << 30;
    for (size_t i = 0; i < hide_out.size(); ++i) {
        const int d = Distance(F(a).where, hide_out[i]);
        // On equal distances the earlier hiding place wins. The distance is plain and does not
        // look across the reef's wrapped edge.
        if (d < bestd) bestd = d, best = static_cast<int>(i);
    }
    GoPlace(a, hide_out[static_cast<size_t>(best)], kFast);
    // Remembers the threat, because UpdateFish gives up the trip when that fish is gone or no
    // longer visible.
    F(a).target = static_cast<uint16_t>(b);
    SetStatus(a, kGoHide, 10);
}

// Cleaner a and client b point at each other and change status together; UpdateFish keeps each
// side going only while its own conditions hold. Both pay effort 1, and b also regains health.
void Clean(int a, int b) {
    SetStatus(a, kCleaning, 0);
    SetStatus(b, kBeingCleaned, 0);
    F(a).target = static_cast<uint16_t>(b);
    F(b).target = static_cast<uint16_t>(a);
    Spend(a, 1);
    Spend(b, 1, true);
}

void HangOut(int a) {
    FISH_DATA& f = F(a);
    const FTYPE_DATA& t = K(a);
    if (IsPlayer(a) || f.kind == kAnemonefish) return DoNothing(a);
    // Drifts on toward the chosen spot until within 25 of it, and only then picks another.
    if (f.status == kHangOut && Distance(f.where, f.whereto) > 25) return GoPlace(a, f.whereto, kSlow);
    if (t.movement == 2 || t.min_speed == 0) return Spend(a, 0);
    POINT16 p = RandZone(t.comfort_zone);
    // After arriving it draws again, up to 15 times, for a spot at least 150 away, so that it
    // really travels. If none turns up the last draw is used.
    if (f.status == kHangOut)
        for (int i = 1; i < 16 && Distance(p, f.where) < 150; ++i) p = RandZone(t.comfort_zone);
    GoPlace(a, p, kSlow);
    SetStatus(a, kHangOut, 5);
}

void SpKill(int a, int b) {
    // The meal counts only if a's food table marks b as code 1, but b dies either way. The player
    // gains at least 400 even from a kind of low food value.
    if (K(a).food[F(b).kind] == 1) {
        const int32_t gain = K(b).food_value * 450;
        F(a).energy += IsPlayer(a) ? std::max<int32_t>(gain, 400) : gain;
    }
    if (IsPlayer(b)) cause_death = 1, killer_kind = F(a).kind;
    Dead(b);
}

// Here a is the chain's starting slot and not a hunter. Dead takes each victim off the chain
// during the walk. Stationary creatures, cleaners and the player are spared.
void Massacre(int a) {
    ForEachOnChain(static_cast<uint16_t>(a), [](uint16_t s) {
        if (!Stationary(s) && !K(s).cleaner && !IsPlayer(s)) Dead(s);
    });
}

namespace {
bool IsPlantKind(uint16_t kind) { return kind >= 77; }

// b, bitten or stung, loses energy: a sponge 2000 more, a creature dies at 0
// or else flees from a.
void Wounded(int a, int b, bool sponge2000, bool creature50) {
    FISH_DATA& fb = F(b);
    if (fb.kind == kSponge && sponge2000) {
        fb.energy -= 2000;
        if (fb.energy <= 0) Dead(b);
    } else if (!IsPlantKind(fb.kind) && fb.kind != kSponge && creature50) {
        fb.energy -= 50;
        // Only creatures are sent fleeing; the player keeps its own course.
        if (fb.energy <= 0) Dead(b);
        else if (!IsPlayer(b)) Flee(b, a, 3);
    }
}
}  // namespace

void Eat(int a, int b) {
    FISH_DATA& fa = F(a);
    // Must come before fb is bound, since a fish without a target can carry a number outside the
    // table.
    if (b >= kNumSlots) return DoNothing(a);
    FISH_DATA& fb = F(b);
    // The eater's table decides the outcome: codes 1 and 11 feed it, 5 to 7 and 15 to 17 cost it
    // energy, and 10 kills the prey with no gain.
    const uint16_t c = K(a).food[fb.kind];
    const bool spot = fa.status & kAtSpot;
    // Kinds from 77 up survive being eaten, and so does whatever is bitten under kAtSpot.
    const bool mayDie = fb.kind < 77 && !spot;
    switch (c) {
    case 1: {
        int32_t gain = K(b).food_value * 450;
        // The player gets 10 for sponge at a spot. Otherwise the gain is food_value * 450 but at
        // least 400, so a value of 2 gives 900.
        if (IsPlayer(a)) gain = spot && fb.kind == kSponge ? 10 : std::max<int32_t>(gain, 400);
        fa.energy += gain;
        if (IsPlayer(b)) cause_death = 1, killer_kind = fa.kind;
        if (mayDie) Dead(b);
        // Other creatures are filled to 10000 by a plant, whatever gain was added above.
        if (!IsPlayer(a) && IsPlantKind(fb.kind)) fa.energy = 10000;
        break;
    }
    case 5:
    case 6:
    case 7:
        // The eater pays, yet the prey still dies. For the player the code itself is kept as the
        // cause of death along with the kind eaten.
        fa.energy -= c == 5 ? 1500 : c == 6 ? 4000 : 8000;
        if (IsPlayer(a)) cause_death = c, killer_kind = fb.kind;
        if (mayDie) Dead(b);
        break;
    case 10:
        if (IsPlayer(b)) cause_death = 1, killer_kind = fa.kind;
        if (mayDie) Dead(b);
        break;
    case 11: {
        // A bite yields a ninth of what swallowing does, with a floor of 150 for the player.
        int32_t gain = K(b).food_value * 50;
        if (IsPlayer(a)) gain = spot && fb.kind == kSponge ? 10 : std::max<int32_t>(gain, 150);
        fa.energy += gain;
        if (IsPlayer(b)) cause_death = 15, killer_kind = fa.kind;
        if (!spot) {
            if (fb.kind == kSponge) {
                fb.energy -= 2000;
                if (fb.energy <= 0) Dead(b);
                else if (!IsPlayer(a)) fa.energy = 10000;
            } else if (fb.kind < 77) {
                // The sponge was handled above, so this takes 50 energy from a creature, which
                // then dies or flees.
                Wounded(a, b, false, true);
            } else if (!IsPlayer(a)) {
                fa.energy = 10000;
            }
        }
        break;
    }
    case 15:
        fa.energy -= 1500;
        if (IsPlayer(a)) cause_death = 15, killer_kind = fb.kind;
        if (!spot) {
            // Taken from any kind, so a sponge loses 2050 in all.
            fb.energy -= 50;
            if (fb.kind == kSponge) {
                fb.energy -= 2000;
                if (fb.energy <= 0) Dead(b);
            } else if (fb.kind < 77) {
                if (fb.energy <= 0) Dead(b);
                else if (!IsPlayer(b)) Flee(b, a, 3);
            }
        }
        break;
    case 16:
    case 17:
        fa.energy -= c == 16 ? 4000 : 8000;
        if (IsPlayer(a)) cause_death = c, killer_kind = fb.kind;
        if (!spot) Wounded(a, b, true, true);
        break;
    case 2:
    case 3:
    case 4:
    case 8:
    case 9:
    case 12:
        // Nothing is eaten, but AttackStep may have frozen the prey; putting it back to idle lets
        // it move again.
        if (!(fb.status & kDead)) fb.status = IsPlayer(b) ? kPlayer : 0;
        break;
    default:
        break;
    }
    // Plankton that survives goes straight back to idle, even if the bite had just made it flee.
    if (fb.kind == kPlankton && !(fb.status & kDead)) fb.status = 0;
    DoNothing(a);
}

int GetSInfo(int a, const uint16_t** effects) {
    const FTYPE_DATA& t = K(a);
    // In game type 3 the player's ability comes from the game settings and its effects from a
    // fixed kind's table: codes 2, 6 and 11 read kinds 76, 6 and 45, and any other code reads kind
    // 0.
    if (IsPlayer(a) && game.gamType == 3 && caf_prototype >= 0) {
        const int code = game.cafSpecialid;
        const int from = code == 2 ? 76 : code == 6 ? 6 : code == 11 ? 45 : 0;
        *effects = ftype[static_cast<size_t>(from)].spec_effect.data();
        return code;
    }
    *effects = t.spec_effect.data();
    return t.special;
}

namespace {
void Affect(int a, int b, uint16_t effect, bool frightenOnly) {
    // A mere fright makes b flee without the extra 50 energy Confuse takes, and the other effects
    // do nothing.
    if (frightenOnly) {
        if (effect == 1 || effect == 3) Flee(b, a, 3);
        return;
    }
    switch (effect) {
    case 1:
    case 3: Confuse(b, a); break;
    case 4:
        SpKill(a, b);
        F(b).target = kNone;
        break;
    case 7:
        F(b).energy -= 100;
        if (!IsPlayer(b)) Flee(b, a, 3);
        break;
    default: break;
    }
}

bool HuntsMe(int c, int a) { return F(c).target == a && (F(c).status & (kPursuing | kAttacking)); }
}  // namespace

void DoSpecial(int a, int b) {
    const uint16_t* eff = nullptr;
    const int ability = GetSInfo(a, &eff);
    FISH_DATA& fa = F(a);
    fa.target = kNone;
    // The caller may pass a slot that is empty or dead, so b is used only after this test.
    const bool haveB = !Gone(static_cast<uint16_t>(b)) && b != a;
    // Kept before any movement: ability 6 may carry a onto another screen, and the fish around its
    // starting place are the ones to affect.
    const uint16_t screen = fa.screen;
    auto onScreen = [&](auto fn) {
        ForEachOnChain(screen_list[screen], [&](uint16_t c) {
            if (c != a && !(F(c).status & kDead)) fn(c);
        });
    };
    switch (ability) {
    case 1:  // the blade stings, kills or confuses (effects 7, 4, 3); it leaves effect 1 alone
        if (haveB && Distance(fa.where, F(b).where) < 25 && eff[F(b).kind] != 1) Affect(a, b, eff[F(b).kind], false);
        break;
    case 2:
    case 10:
    case 11:
        if (haveB && Distance(fa.where, F(b).where) <= 24) Affect(a, b, eff[F(b).kind], false);
        break;
    case 4:
        onScreen([&](uint16_t c) {
            if (HuntsMe(c, a)) Affect(a, c, eff[F(c).kind], false);
        });
        break;
    case 5:
        onScreen([&](uint16_t c) {
            if (HuntsMe(c, a) && Distance(fa.where, F(c).where) < 100) Affect(a, c, eff[F(c).kind], true);
        });
        break;
    case 6:
        // It darts away first; the fish the ink touches are then confused and flee from its new
        // position.
        if (haveB) GoAway(a, b, kFast);
        onScreen([&](uint16_t c) {
            const uint16_t e = eff[F(c).kind];
            if ((e == 1 || e == 3) && Inked(a, c)) Confuse(c, a);
        });
        break;
    case 7:
        onScreen([&](uint16_t c) {
            if (!IsPlayer(c) && K(c).cleanable) GoLure(c, a);
        });
        break;
    case 8:
        onScreen([&](uint16_t c) {
            if (!IsPlayer(c) && eff[F(c).kind] == 6 && Distance(fa.where, F(c).where) < 100) GoLure(c, a);
        });
        break;
    case 9:
        onScreen([&](uint16_t c) {
            if (F(c).kind == kPlankton) {
                GoPlace(c, fa.where, kSlow);
                SetStatus(c, kHangOut, 5);
            } else if (F(c).kind == kLightFish) {
                Flee(c, a, 3);
            }
        });
        break;
    default: break;
    }
    // Set last so it replaces any status left by the steps above. The next turn goes to
    // CheckSpecial, which decides whether it lasts.
    fa.status = kSpecial;
}

// Abilities 4 and 5 hold as long as a fish that targets a is chasing, attacking or fleeing within
// 100. Any other ability ends at the first check.
void CheckSpecial(int a) {
    const uint16_t* eff = nullptr;
    const int ability = GetSInfo(a, &eff);
    bool keep = false;
    if (ability == 4 || ability == 5) {
        ForEachOnChain(screen_list[F(a).screen], [&](uint16_t c) {
            if (c != a && F(c).target == a && (F(c).status & (kFleeing | kPursuing | kAttacking)) &&
                Distance(F(a).where, F(c).where) <= 100) {
                keep = true;
                const uint16_t e = eff[F(c).kind];
                // Kinds with effect 0 or 2 are not confused, but their presence still keeps the
                // stance up.
                if (e != 0 && e != 2) Confuse(c, a);
            }
        });
    }
    if (!keep) DoNothing(a);
}

void SeeReact(int a, int b) {
    switch (K(a).see[F(b).kind]) {
    case 0: DoNothing(a); break;
    case 1: Pursue(a, b); break;
    case 2: Flee(a, b, 3); break;
    case 3: Hide(a, b); break;
    case 4: DoSpecial(a, b); break;
    default: break;
    }
}

void CloseReact(int a, int b) {
    // Cleaning takes precedence over the reaction table: a cleaner low on health, or one facing a
    // player under 7000, goes to clean b.
    if (K(b).cleanable && K(a).cleaner && !(F(b).status & kBeingCleaned) &&
        (F(a).health < 2500 || (IsPlayer(b) && F(b).health < 7000)))
        return GoToClean(a, b);
    switch (K(a).close[F(b).kind]) {
    case 1: Attack(a, b); break;
    case 2: Flee(a, b, 3); break;
    case 3: Hide(a, b); break;
    case 4: DoSpecial(a, b); break;
    case 6: GoToClean(a, b); break;
    default: break;
    }
}

// --- Looking around -------------------------------------------------------

void InVicinity(int a) {
    Vicinity v;
    const FISH_DATA& fa = F(a);
    const FTYPE_DATA& ta = K(a);
    // These starting values are also the range limits: food at 200 or more is never found, while a
    // cleaner counts up to 1534.
    int bestSee = 200, bestClose = 200, bestFood = 200, bestDirty = 200, bestClean = 1535;
    int nearest = 1535;
    ForEachOnChain(screen_list[fa.screen], [&](uint16_t c) {
        if (c == a) return;
        const FISH_DATA& fc = F(c);
        const FTYPE_DATA& tc = K(c);
        const int d = Distance(fa.where, fc.where);
        if (d < nearest) nearest = d, v.nearest_fish = c;
        if (!(fc.status & kHiding)) {
            // The random draw makes a fish overlook something in view about one time in twenty.
            if (ta.see[fc.kind] && d < bestSee && Rand() % 20 != 1) bestSee = d, v.danger_see = c;
            // A close danger must be hunting this very fish; a predator after someone else does
            // not count.
            if (d <= 100 && ta.close[fc.kind] && fc.target == a && (fc.status & (kPursuing | kAttacking)) &&
                d < bestClose)
                bestClose = d, v.danger_close = c;
            if (tc.cleaner && d < bestClean) {
                bestClean = d;
                if (fc.status != kCleaning) v.find_clean = c;
            }
            // The leader is the lowest slot of the same kind more than 75 away, so fish already
            // near each other do not pull on one another.
            if (fc.kind == fa.kind && fa.kind != kAnemonefish && (v.school_leader == kNone || c < v.school_leader) &&
                d > 75)
                v.school_leader = c;
            if (ta.cleaner && fc.health < 7000 && tc.cleanable && d < 25 && d < bestDirty)
                bestDirty = d, v.nearest_dirty = c;
        }
        // Anemonefish use the leader field for an anemone within 200 instead.
        if (fa.kind == kAnemonefish && fc.kind == kAnemone && d <= 200) v.school_leader = c;
        const uint16_t food = ta.food[fc.kind];
        if ((food == 1 || food == 11) && !(fc.status & kHiding) && !(fc.status & kNotFood) && d < bestFood)
            bestFood = d, v.find_food = c;
    });
    v.nearest_distance = nearest;
    if (fa.status & kAtSpot) v.target_distance = Distance(fa.where, fa.whereto);
    else if (fa.status & 0x861864) v.target_distance = Gone(fa.target) ? 1535 : Distance(fa.where, F(fa.target).where);
    else if (fa.status & 0x2203) v.target_distance = Distance(fa.where, fa.whereto);
    vicinity = v;
    F(a).wherewas = fa.where;
}

// --- The decision ---------------------------------------------------------

namespace {

// Repeats the movement the status calls for without deciding anew. UpdateFish uses it for fish off
// the shown screen while their countdown runs.
void ContinueCourse(int a) {
    FISH_DATA& f = F(a);
    const uint32_t s = f.status;
    if (s & kAttacking) {
        if (s & kAtSpot) GoPlace(a, f.whereto, kFast);
        else TowardOrPlace(a, f.target, kFast);
    } else if (s & kFleeing) {
        GoPlace(a, f.whereto, kFast);
    } else if (s & (kPursuing | kLookForCleaner | kMoveToClean)) {
        TowardOrPlace(a, f.target, kCruise);
    } else if (s & (kGoHide | kGoElsewhere)) {
        GoPlace(a, f.whereto, kCruise);
    } else {
        GoPlace(a, f.whereto, kSlow);
    }
}

void AttackStep(int a) {
    FISH_DATA& f = F(a);
    const uint16_t b = f.target;
    const bool spot = f.status & kAtSpot;
    if (Gone(b) || (!spot && (F(b).status & kHiding))) return DoNothing(a);
    if (CanAttack(a, b)) {
        const uint16_t code = K(a).food[F(b).kind];
        // The spot flag must survive the change of status, because Eat reads it to judge gain and
        // death.
        const uint32_t keep = f.status & kAtSpot;
        bool started = false;
        if (IsPlayer(a)) {
            last_food = code;
            last_kind = F(b).kind;
            const bool bite = code == 11 || code == 15 || code == 16 || code == 17;
            f.status = (bite ? kBite : kEatWhole) | keep;
            started = true;
        } else if (code == 1 || code == 11) {
            f.status = (code == 1 ? kEatWhole : kBite) | keep;
            started = true;
        } else {
            // Other creatures drop the attack unless the prey is food by code 1 or 11; the player
            // may try anything and bears the result.
            return DoNothing(a);
        }
        // UpdateFish skips frozen fish, so the prey stays in place until Eat settles its fate.
        if (started && !spot && CanFreeze(a, b)) F(b).status = kFrozen;
    } else if (spot) {
        GoPlace(a, f.whereto, kFast);
    } else {
        Attack(a, b);
    }
    // Off the shown screen the meal is settled at once. On it, the status waits until kAteDone
    // sends UpdateFish to Eat.
    if (!OnShownScreen(a) && (f.status & (kEatWhole | kBite))) Eat(a, f.target);
}

}  // namespace

void UpdateFish(int a) {
    FISH_DATA& f = F(a);
    if (f.status & (kFrozen | kDead)) return;
    if (!(f.status & kPlayer) && (f.energy <= 0 || f.health <= 0)) return Die(a);
    const FTYPE_DATA& t = K(a);
    // A player whose kind cannot be cleaned could never restore health, so it is kept full.
    if (a == 0 && !t.cleanable) f.health = 8000;
    InVicinity(a);
    const Vicinity& v = vicinity;
    const uint32_t s = f.status;
    if (s & kPlayer) {
        // The player dies below 0, while other creatures already die at 0. Causes 28 and 29 tell
        // spent energy from spent health.
        if (f.energy < 0) {
            Dead(a);
            cause_death = 28;
        } else if (f.health < 0) {
            Dead(a);
            cause_death = 29;
        } else {
            if (s & kSpecial) DoSpecial(a, v.nearest_fish);
            FixWhere(a);
        }
        return;
    }
    if (s & kSpecial) return CheckSpecial(a);
    const int count = f.countdown;
    f.countdown = static_cast<int16_t>(count - 1);
    // Fish out of view think again only when the countdown has run out; those in view decide every
    // turn.
    if (count > 0 && !OnShownScreen(a)) return ContinueCourse(a);
    if (s & kAteDone) return Eat(a, f.target);
    if (s & (kEatWhole | kBite)) {
        if (IsPlayer(a)) {
            if (s & kAtSpot) GoPlace(a, f.whereto, kFast);
            else TowardOrPlace(a, f.target, kFast);
        }
        return;
    }
    if (s & kFleeing) return v.target_distance > 75 ? GoPlace(a, f.whereto, kFast) : DoNothing(a);
    // Each turn restores 266, so a client at 7000 is done after four: 7266, 7532, 7798, 8000.
    if (s & kBeingCleaned) return f.health < 8000 ? Spend(a, 1, true) : DoNothing(a);
    if (s & kCleaning) {
        // The cleaner earns 50 energy a turn as long as its client is still being cleaned within
        // 15.
        if (!Gone(f.target) && (F(f.target).status & kBeingCleaned) && v.target_distance < 15) f.energy += 50;
        else DoNothing(a);
        return;
    }
    const bool busy = s & 0x196;
    if (v.danger_close != kNone && !busy) return CloseReact(a, v.danger_close);
    // Real hunger comes before dangers merely seen, though not before a close one. With no food in
    // view the fish tries a random screen.
    if (f.energy <= 5000 && t.movement != 2 && !(s & 0x2014)) {
        if (v.find_food == kNone) return GoScreen(a, Rand() % 9);
        return Pursue(a, v.find_food);
    }
    if (v.danger_see != kNone && !busy) return SeeReact(a, v.danger_see);
    if (s & kGoElsewhere) return v.target_distance > 24 ? GoPlace(a, f.whereto, kCruise) : DoNothing(a);
    if (s & kPursuing) {
        if (s & kAtSpot) {
            GoPlace(a, f.whereto, kFast);
            // Within 100 of the spot the pursuit becomes an attack, with the flag kept so
            // AttackStep still aims at the place.
            if (Distance(f.where, f.whereto) <= 100) f.status = kAttacking | kAtSpot;
            return;
        }
        if (Gone(f.target) || (F(f.target).status & kHiding) || v.target_distance > 512) return DoNothing(a);
        if (v.target_distance > 100) return GoToward(a, f.target, IsPlayer(a) ? kFast : kCruise);
        return Attack(a, f.target);
    }
    if (s & kAttacking) return AttackStep(a);
    if (s & kGoHide) {
        if (Distance(f.where, f.whereto) > 75) {
            if (Gone(f.target) || !Visible(a, f.target)) return DoNothing(a);
            return GoPlace(a, f.whereto, kFast);
        }
        f.status = kHiding;
        f.whereto = f.where;
        Spend(a, 1);
        f.countdown = 0;
        return;
    }
    // While a hunter is close it stays put and pays effort 1; otherwise the rules below may bring
    // it out.
    if ((s & kHiding) && v.danger_close != kNone) {
        f.whereto = f.where;
        return Spend(a, 1);
    }
    if ((s & kLured) && !Gone(f.target) && F(f.target).screen == f.screen) {
        if (v.target_distance > 25) return GoLure(a, f.target);
        return DoNothing(a);
    }
    if (s & kLookForCleaner) {
        if (Gone(f.target)) return DoNothing(a);
        // It waits for the cleaner to be within 15 and to have chosen this fish as its target.
        // Clean takes the cleaner first, hence the swapped arguments.
        if (v.target_distance > 15 || F(f.target).target != a) return GoClean(a, f.target);
        return Clean(f.target, a);
    }
    if (f.kind == kAnemonefish) {
        if (v.school_leader == kNone) return GoScreen(a, Rand() % 9);
        if (Distance(f.where, F(v.school_leader).where) > 5) {
            GoToward(a, v.school_leader, kCruise);
            SetStatus(a, kSchooling, 10);
        } else {
            f.status = 0;
        }
        return;
    }
    if ((s & kSchooling) && v.target_distance <= 75 && !Gone(f.target)) return DoNothing(a);
    if (s & kMoveToClean) {
        if (Gone(f.target)) return DoNothing(a);
        // Measured here: the distance taken before the decision leaves this
        // status out, and would let a cleaner clean from across the screen.
        if (Distance(f.where, F(f.target).where) < 16) return Clean(a, f.target);
        GoToward(a, f.target, kCruise);
        return;
    }
    if (v.nearest_dirty != kNone) return GoToClean(a, v.nearest_dirty);
    // Mild hunger only takes food already in view; the search across screens waits until energy is
    // down to 5000.
    if (f.energy <= 8000 && v.find_food != kNone && t.movement != 2) return Pursue(a, v.find_food);
    if (f.health <= 2500 && t.cleanable && t.movement != 2) {
        if (v.find_clean == kNone) return GoScreen(a, Rand() % 9);
        return GoClean(a, v.find_clean);
    }
    if (!t.schooler) return HangOut(a);
    if (v.school_leader != kNone && v.school_leader != a) {
        GoToward(a, v.school_leader, kCruiseScattered);
        SetStatus(a, kSchooling, 10);
        return;
    }
    // A schooling fish that finds no leader moves on to a random screen.
    GoScreen(a, Rand() % 9);
}

}  // namespace reef
