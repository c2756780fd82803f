// The play tick, the shown screen and the player's fish, and the fish window
// that binds the reef's records to the animator's objects.
#include "reef/swim.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/crt/crt.h"
#include "reef/bytes.h"
#include "reef/game.h"
#include "reef/main.h"
#include "reef/music.h"
#include "reef/statinfo.h"
#include "reef/status.h"

namespace reef {

using namespace win16;

// Runs one shown screen of the reef at a time and the player's fish on it. InitSwim builds the
// animator group, overlays, background and sponges, StopSwim takes them down, and Swim is the tick
// in between. A tick updates the reef's records, steers the player's record by the mouse, makes
// the objects follow their records, removes objects of dead or departed fish, then draws the
// status bar and the frame. A record and its object point at each other through animinfo and
// reefdata, so trashing an object must also clear animinfo. A null hGroup means that no screen is
// up.
Group* hGroup = nullptr;
std::array<std::array<RECT, 3>, 3> cellRects;
int nextTickAt = 0;
SpongeRec SpongeInfo;

namespace {

Group theGroup;
int32_t lasttick = 0;
// Keeps the low health warning from coming back on every charge; it is armed again once health
// rises above 7900.
bool warned = false;
Point delta;
// What the player's fish was doing and which way it faced, saved by KillAllFish so that the object
// made for the next screen carries on the same way.
int playerAction = 0;
bool playerFlipped = false, playerFacingKnown = false;
int32_t deadSince = -1;

FISH_DATA& F(int slot) { return fish[static_cast<size_t>(slot)]; }
bool IsBackgroundKind(int k) { return k == kSponge || k == kAlgae || k == kGrass || k == kCoral; }
RECT Grown(RECT r, int n) { return {r.left - n, r.top - n, r.right + n, r.bottom + n}; }
bool Inside(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }
POINT CellOrigin() {
    const int s = current_screen < 9 ? current_screen : 0;
    return {(s % 3) * kScreenWidth, (s / 3) * kScreenHeight};
}

// Where an object stands for a fish at reef point p.
Point ObjectPoint(const Object* o, POINT16 p) {
    const POINT16 s = ReefToScreen(p);
    // The hot point is mirrored with the picture. With width 100 and hot point 30, the left edge
    // lies 30 before the fish, or 70 before it when flipped.
    const int x = o->flippedflag ? s.x + o->hotpoint.h - o->width : s.x - o->hotpoint.h;
    return {static_cast<int16_t>(x), static_cast<int16_t>(s.y - o->hotpoint.v)};
}

void Place(Object* o, POINT16 p) {
    o->nw.pnt = ObjectPoint(o, p);
    // Recording the new position here makes the next ProcessFish see no movement, so the object is
    // not moved a second time.
    o->wherewas = {p.x, p.y};
    ObjPntToRect(o);
    o->changedflag = true;
}

void Sequence(Object* o, int action) {
    StartSequence(hGroup, o, action);
    // For the next 30 ticks ProcessFish does not switch between level and up or down swimming.
    o->updowndelay = TickCount() + 30;
}

void SquirtInk(Object* o) {
    // The two offsets put the cloud on opposite sides of the fish, depending on its facing. The
    // cloud gets no reef record, so it is an animation only.
    const int x = o->flippedflag ? o->nw.pnt.h + o->width - 44 : o->nw.pnt.h - 126;
    Object* ink = CreateAnimObject(hGroup, kInkCloud, {static_cast<int16_t>(x), static_cast<int16_t>(o->nw.pnt.v - 24)},
                                   o->flippedflag, true);
    if (ink) {
        StartSequence(hGroup, ink, 0);
        ink->killfinished = true;
    }
    PlaySound(313);
}

// Gives the action that starts a special, called once when kSpecial goes from clear to set. 0
// means that the fish keeps swimming normally, and some kinds sound only for the player's fish.
int ProcessSpecial(FISH_DATA& f, Object* o) {
    const bool player = o->whichfish == 0;
    switch (o->shapetype) {
    case 3: PlaySound(319); return 7;
    case 6: SquirtInk(o); return 0;
    case 7: PlaySound(317); return 7;
    case kCreatedFish:
        if (game.cafSpecialid == 6) SquirtInk(o);
        return 0;
    case 42:
        if (player) PlaySound(312);
        return 5;
    case 45:
    case 49: PlaySound(309); return 7;
    case 59:
        if (player) PlaySound(314);
        o->offset = 8;
        o->offsettimer = TickCount() + 60;
        return 0;
    case 60:
        if (player) PlaySound(307);
        return 0;
    case 71:
        if (player) PlaySound(307);
        return 7;
    default: (void)f; return o->phases && (*o->phases)[0] >= 6 ? 5 : 0;
    }
}

int EndSpecial(const Object* o) { return o->shapetype == 7 || o->shapetype == 45 || o->shapetype == 71 ? 5 : 0; }

// For shape types 7, 45 and 71 a special runs through actions 7, 6, 5 and 0: 7 leads in, 6 repeats
// while kSpecial is set, EndSpecial starts 5 when it clears, and after 5 this gives 0.
int SpecialPhaseFinished(const Object* o, const FISH_DATA& f) {
    if ((o->shapetype == 7 || o->shapetype == 45 || o->shapetype == 71) &&
        (o->curraction == 7 || (o->curraction == 6 && (f.status & kSpecial))))
        return 6;
    return 0;
}

// A turn is allowed only when the goal lies to the left or right of the whole object. With a goal
// within its width, the fish would otherwise keep turning back and forth.
bool FishCanTurn(const FISH_DATA& f, const Object* o) {
    POINT16 goal = f.whereto;
    // A hunter's goal is its target's present place, unless it heads for a fixed spot or the
    // target is gone.
    if ((f.status & 0x60014) && !(f.status & kAtSpot) && !Gone(f.target)) goal = F(f.target).where;
    const int x = goal.x - CellOrigin().x;
    return x < o->nw.pnt.h || x > o->nw.pnt.h + o->width;
}

void FlipFishDot(FISH_DATA& f, Object* o) {
    // Moves the reef position to the mirrored hot point so that the picture stays put. With width
    // 100 and hot point 30 the shift is -40: a fish now flipped moves 40 right, and its left edge
    // is where it was.
    const int shift = 2 * o->hotpoint.h - o->width;
    f.where.x = static_cast<int16_t>(f.where.x + (o->flippedflag ? -shift : shift));
    f.where = FixLoc(f.where);
}

}  // namespace

void FishInCellInit() {
    // The first index is the column and the second the row.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) cellRects[c][r] = {c * 512, r * 320, c * 512 + 512, r * 320 + 320};
}

// --- Objects of the shown screen ---------------------------------------------

void MakeAllFish() {
    if (!hGroup || current_screen > 8) return;
    std::vector<int> chain;
    // The chain is copied first, so Massacre and Dead are called after the walk over it has ended.
    // The status and screen of each fish are tested again below, since those calls may change
    // them.
    ForEachOnChain(screen_list[current_screen], [&](uint16_t c) { chain.push_back(c); });
    int count = 0;
    bool thinned = false;
    for (int c : chain) {
        FISH_DATA& f = F(c);
        if (f.status & kDead || f.screen != current_screen) continue;
        if (IsBackgroundKind(f.kind)) {
            // A marker, not a real object: code that follows animinfo must compare with it first,
            // as Swim does for hunted fish.
            if (!f.animinfo) f.animinfo = kBackgroundObject;
            continue;
        }
        // Fish that already have an object are skipped, so this can run each tick and make objects
        // only for newcomers.
        if (f.animinfo) continue;
        // The eleventh new object in one call triggers a single Massacre. It may kill this very
        // fish, hence the second look at its status.
        if (!thinned && ++count > 10) {
            Massacre(c);
            thinned = true;
            if (f.status & kDead) continue;
        }
        const FTYPE_DATA* t = GetInfo(f.kind);
        bool flipped = f.wherewas.x >= f.where.x;
        // A step of more than 100 is taken as a jump round the reef's edge, so the real direction
        // is the opposite one. From x 10 to 1500 looks like swimming right, but the fish faces
        // left.
        if (std::abs(f.wherewas.x - f.where.x) > 100) flipped = !flipped;
        if (c == 0 && playerFacingKnown) flipped = playerFlipped;
        Object* o = CreateAnimObject(hGroup, f.kind, {}, flipped, t->movement == 0);
        if (!o) {
            Dead(c);  // no picture or no object left: the fish leaves the reef
            continue;
        }
        if (t->movement != 0) {
            RemoveObject(hGroup, o);
            InsertObject(hGroup, o, 0);
        }
        Place(o, f.where);
        o->reefdata = &f;
        o->whichfish = c;
        // Because kSpecial is kept here, a fish already in its special when its object is made
        // does not count as just starting it.
        o->laststatus = f.status & ~(0x10000u | kAteDone | kPlayer);
        f.animinfo = o;
        StartSequence(hGroup, o, 0);
    }
}

void StartAllFish() {
    for (Object* o = hGroup ? hGroup->firstobject : nullptr; o; o = o->nextobject)
        Sequence(o, o->whichfish == 0 ? playerAction : 0);
}

void KillAllFish() {
    if (!hGroup) return;
    for (Object* o = hGroup->firstobject; o;) {
        // Read before the object is trashed, since its links cannot be relied on afterwards.
        Object* next = o->nextobject;
        if (o->reefdata) {
            if (o->whichfish == 0) {
                // A turn or a bite is not resumed on the next screen; the fish starts there with
                // plain swimming.
                playerAction = o->curraction == 1 || o->curraction == 4 ? 0 : o->curraction;
                playerFlipped = o->flippedflag;
                playerFacingKnown = true;
            }
            o->reefdata->animinfo = nullptr;
        }
        TrashAnimObject(hGroup, o, true);
        o = next;
    }
}

// Makes an object catch up with its record: it works out the movement since the last tick, picks
// an action, advances or restarts the animation, and moves the picture. Actions 0, 2 and 3 are
// level, up and down, 1 is a turn, 4 a bite, and 5 and above belong to specials.
void ProcessFish(Object* o) {
    if (o->killflag) return;  // trashed: it only waits for the redraw that removes it
    if (!o->reefdata) {
        if (ContinueSequence(hGroup, o) == 0) StartSequence(hGroup, o, 0);
        return;
    }
    FISH_DATA& f = *o->reefdata;
    const bool player = o->whichfish == 0;
    int dx = f.where.x - o->wherewas.h, dy = f.where.y - o->wherewas.v;
    int action = o->curraction;
    const bool specialNow = f.status & kSpecial, specialBefore = o->laststatus & kSpecial;
    if (specialNow && !specialBefore) action = ProcessSpecial(f, o);
    else if (!specialNow && specialBefore) action = EndSpecial(o);
    else if (f.status & (kEatWhole | kBite)) action = 4;
    if (action == 0 || action == 2 || action == 3) {
        const bool wrongWay = (dx < 0 && !o->flippedflag) || (dx > 0 && o->flippedflag);
        // Steps of 100 or more are jumps round the reef's edge, whose sign says nothing about the
        // facing.
        if (wrongWay && std::abs(dx) < 100 && FishCanTurn(f, o)) {
            action = 1;
            if (player) PlaySound(308);
            // The fish stays at its old x while it turns; movement up or down still counts.
            f.where.x = o->wherewas.h;
            dx = 0;
        } else {
            // Level swimming wins only when the sideways step is the larger one: 4 across and 4 up
            // gives action 2, 5 across and 4 up gives 0.
            int want = (std::abs(dy) < std::abs(dx) || (dx == 0 && dy == 0)) ? 0 : dy < 0 ? 2 : 3;
            const bool upDownChange = (want == 0) != (o->curraction == 0) && o->curraction != 1 && o->curraction != 4;
            // Held back until the delay set by Sequence has run out, so a fish on a slanting path
            // does not flicker between poses. Changes between up and down are not delayed.
            if (upDownChange && TickCount() < o->updowndelay) want = o->curraction;
            action = want;
        }
    }
    if (o->curraction == 1 && action != 1 && o->curraction != action) action = 1;  // a turn plays to its end
    if (o->curraction == 1) {
        if (ContinueSequence(hGroup, o) == 0) {
            // The turn is over, so the position moves to the mirrored hot point. Clearing dx and
            // dy keeps MoveObj below from applying the step on top of Place.
            FlipFishDot(f, o);
            dx = dy = 0;
            Place(o, f.where);
            Sequence(o, 0);
        }
    } else if (o->curraction == 4 && action == 4) {
        if (ContinueSequence(hGroup, o) == 0) {
            if (player) {
                PlaySound(306);
                // Marks the meal as finished: food code 11 becomes 111, and the next DrawStatusBar
                // takes values above 100, subtracts the 100 and applies the meal.
                last_food += 100;
            }
            // A fish that died this tick stays dead: its end wins over the bite's.
            if (!(f.status & kDead)) f.status |= kAteDone;
            if (o->shapetype == 6) {
                FlipFishDot(f, o);
                dx = dy = 0;
                Place(o, f.where);
            }
            Sequence(o, 0);
        }
    } else if (o->curraction >= 5 && action == o->curraction) {
        // The special's animation has ended, so the next phase starts, or plain swimming when
        // there is none.
        if (ContinueSequence(hGroup, o) == 0) Sequence(o, SpecialPhaseFinished(o, f));
    } else if (action != o->curraction) {
        Sequence(o, action);
    } else if (ContinueSequence(hGroup, o) == 0) {
        StartSequence(hGroup, o, action);
    }
    if (dx || dy) {
        // A jump round the reef's edge moves the object by the wrapped amount.
        if (dx > kReefWidth / 2) dx -= kReefWidth;
        // Going from x 5 to 5 short of the reef's width gives a step of the width less 10, which
        // becomes -10.
        if (dx < -kReefWidth / 2) dx += kReefWidth;
        MoveObj(hGroup, o, dx, dy);
    }
    o->wherewas = {f.where.x, f.where.y};
    o->laststatus = f.status & ~(0x10000u | kAteDone | kPlayer);
}

// --- The shown screen -----------------------------------------------------------

void InitSwim() {
    // Holds Swim off until this is cleared, so no tick runs on the new screen before then. The
    // InvalidateRect at the end asks for the repaint.
    waitforupdate = true;
    current_screen = F(0).screen < 9 ? F(0).screen : 0;
    hGroup = &theGroup;
    AnimatorOpen(hGroup, {0, 0, kScreenWidth, kScreenHeight});
    MakeAllFish();
    StartAllFish();
    // A hunt or a special does not survive the change of screen: the player steers again. Death
    // must survive it, or Swim would not see it.
    if (!(F(0).status & kDead)) F(0).status = kPlayer;
    std::vector<OverlayRec> overlays;
    if (ReadOverlays(ResourceBytes(hFAnimInst, 1300 + current_screen), overlays))
        for (const OverlayRec& rec : overlays) {
            IMAGE_LIST* pic = LoadImages(hImgInst, rec.picture + 1199, "IMAGE");
            if (!pic || pic->count() == 0) {
                DisposeImages(pic);
                continue;
            }
            const int left = rec.left, top = rec.top;
            const int k = hGroup->backObjs++;
            // The group keeps the picture until StopSwim disposes of it, so it is not freed here.
            hGroup->backImage[static_cast<size_t>(k)] = pic;
            hGroup->backR[static_cast<size_t>(k)] = {left, top, left + pic->image(0).width, top + pic->image(0).height};
        }
    // The sponges and boats are painted into the screen image, so they come after it is loaded and
    // before it is copied to the buffer below.
    LoadScreen();
    InstallInfo(current_screen);
    InstallSponges(current_screen);
    auto boat = [&](int id, bool right) {
        IMAGE_LIST* b = LoadImages(hImgInst, id, "IMAGE");
        if (b && b->count() && screenImg)
            ImageToImage(screenImg, 0, b, 0, 0, 0, 0, 0, right ? 511 - b->image(0).width : 0,
                         right ? 1 : 320 - b->image(0).height, 0);
        DisposeImages(b);
    };
    if (current_screen == 0 && (game.boatState & 1)) boat(1004, false);
    // Bit 2 picks picture 1005 and wins over bit 4, which picks 1006.
    if (current_screen == 8 && (game.boatState & 6)) boat(game.boatState & 2 ? 1005 : 1006, true);
    if (screenImg) ImageToBuff(pBuff, screenImg, 0, 0, 0, 0, 0, 0, 0, -1, false, kScreenHeight);
    if (hWndMain) InvalidateRect(hWndMain, nullptr, FALSE);
}

void StopSwim() {
    if (!hGroup) return;
    ReleaseReefInfo();
    // The objects go while the group is still open, and hGroup is cleared last of the group's
    // steps, so a second call returns at once.
    KillAllFish();
    for (int i = 0; i < hGroup->backObjs; ++i) DisposeImages(hGroup->backImage[static_cast<size_t>(i)]);
    hGroup->backObjs = 0;
    AnimatorClose(hGroup);
    hGroup = nullptr;
    DisposeSponges();
}

// --- The player's fish ----------------------------------------------------------

void DoUserFish(FISH_DATA* f, Object* o) {
    const POINT origin = CellOrigin();
    POINT m{};
    GetCursorPos(&m);
    ScreenToClient(hWndMain, &m);
    if (f->status & kBeingCleaned) PlaySound(310);
    // Without kPlayer, as during a hunt, the mouse does not steer and the energy and health costs
    // below are not charged.
    if (!o || !(f->status & kPlayer)) return;
    if (f->energy > 10000) f->energy = 10000;
    // A cursor near the border counts as 100 further out, so the fish can be led across the edge
    // to the next screen: x 3 becomes -97.
    if (m.x < 5) m.x -= 100;
    if (m.x > 507) m.x += 100;
    if (m.y < 5) m.y -= 100;
    if (m.y > 315) m.y += 100;
    m.x += origin.x;
    m.y += origin.y;
    RECT r = Grown({o->nw.rect.left + origin.x, o->nw.rect.top + origin.y, o->nw.rect.right + origin.x,
                    o->nw.rect.bottom + origin.y},
                   5);
    delta = {};
    // With the cursor on the fish, or within 5 pixels of it, the fish rests and delta stays zero.
    if (!Inside(r, m.x, m.y)) {
        int gx = m.x, gy = m.y;
        // A cursor straight above or below gives no sideways goal, so the fish rises or sinks
        // without turning.
        if (m.x > r.left && m.x < r.right) gx = f->where.x;
        f->whereto = FixLoc({static_cast<int16_t>(gx), static_cast<int16_t>(gy)});
        const FTYPE_DATA* t = GetInfo(f->kind);
        const bool caf = game.gamType == 3;
        // The largest step per tick. With gamType 3 and cafSpeed 300 it is 300 / 15 + 15 = 35, and
        // below 3000 energy it drops to 23.
        int most = caf ? game.cafSpeed / 15 + 15 : t->cruise_speed / 2;
        if (f->energy < 3000) most = caf ? most * 2 / 3 : t->cruise_speed / 3;
        most = std::max(most, 1);
        if (o->curraction != 1) {
            // The step is a quarter of the distance, up to the largest step, so the fish slows as
            // it arrives: 80 away gives 20, and less than 4 away gives 0.
            const int sx = std::min(std::abs(gx - f->where.x) / 4, most), sy = std::min(std::abs(gy - f->where.y) / 4, most);
            delta = {static_cast<int16_t>(gx < f->where.x ? -sx : sx), static_cast<int16_t>(gy < f->where.y ? -sy : sy)};
            f->where.x = static_cast<int16_t>(f->where.x + delta.h);
            f->where.y = static_cast<int16_t>(f->where.y + delta.v);
        }
        FixWhere(0);
    }
    const int32_t now = TickCount();
    if (now - lasttick > 5) {
        const FTYPE_DATA* t = GetInfo(f->kind);
        // A step of 20 across and 9 down costs (10 + 3) * 3 = 39. Resting or slow fish pay the
        // least cost instead, and 5 more is added either way.
        int cost = (std::abs(delta.h) / 2 + std::abs(delta.v) / 3) * 3;
        const int least = game.gamType == 3 ? std::max(1, (500 - game.cafEndurance) / 25) : t->met_rate * 2;
        cost = std::max(cost, least);
        f->energy -= cost + 5;
        if (f->health > 7900) warned = false;
        if (f->health < 2666 && !warned) {
            // Set before the message box, whose message loop could let another tick in and show
            // the warning twice.
            warned = true;
            MessageBox(hWndMain, "Your health is getting low! Better find a cleaner fish!", "Alert!", MB_OK);
        }
        // A well fed fish loses health more slowly: 10 a charge above 9000 energy, 25 at 3000 or
        // less.
        f->health = static_cast<int16_t>(f->health - (f->energy > 9000 ? 10 : f->energy > 6000 ? 15 : f->energy > 3000 ? 20 : 25));
        lasttick = now;
    }
}

void UserFishAttack(int slot) {
    // Slot 0 is the player's own fish. A hunt can start only while the player steers, so a click
    // during one does not change its target.
    if (slot <= 0 || slot >= kNumSlots || !(F(0).status & kPlayer) || (F(slot).status & kDead)) return;
    // This replaces the whole status, kPlayer included, so mouse steering stops until kPlayer is
    // set again.
    F(0).status = kPursuing;
    F(0).target = static_cast<uint16_t>(slot);
    if (CanFreeze(0, slot)) F(slot).status = kFrozen;
}

void UserFishAttackBackground(POINT16 point, int spotKind) {
    if (spotKind == 22) return;
    int kind = -1;
    if (spotKind == 19) kind = kAlgae;
    else if (spotKind == 20) kind = kGrass;
    else if (spotKind == 21) kind = kSponge;
    else if (spotKind <= 18 || (spotKind >= 24 && spotKind <= 26)) kind = kCoral;
    int slot = -1;
    // The first pass wants a living creature of the kind with a status other than 0; the second
    // also accepts status 0 if energy or health is left.
    for (int i = 0; i < kNumSlots && kind >= 0; ++i)
        if (F(i).kind == kind && !(F(i).status & kDead) && F(i).status != 0x0) {
            slot = i;
            break;
        }
    for (int i = 0; i < kNumSlots && kind >= 0 && slot < 0; ++i)
        if (F(i).kind == kind && !(F(i).status & kDead) && (F(i).energy || F(i).health)) slot = i;
    // The fish swims to the spot whatever it holds; with no slot of the
    // spot's kind, and for the other kinds of spot, the old target stays.
    F(0).whereto = point;
    // With kAtSpot set, FishCanTurn goes by whereto instead of the target's position, and Swim
    // does not move the target behind the hunter.
    F(0).status = kPursuing | kAtSpot;
    if (slot >= 0) F(0).target = static_cast<uint16_t>(slot);
}

void UserFishDoSpecial() {
    FISH_DATA& f = F(0);
    if (f.status & (kEatWhole | kBite | kAttacking)) return;
    // The same command starts and stops the special. Either way the status is replaced, which also
    // ends a hunt that has not reached its bite.
    if (f.status & kSpecial) {
        f.status = kPlayer;
    } else {
        f.status = kPlayer | kSpecial;
        if (game.gamType == 3 && game.cafSpecialid == 11) PlaySound(318);
    }
}

bool HideUserFish(Group* g, Object* o) {
    FISH_DATA& f = F(0);
    // A dead fish keeps its status exactly, or its end would never be seen.
    if (f.status & kDead) return false;
    // Hiding must be earned again each tick, and DrawStatusBar gives no points for time while it
    // is set.
    f.status &= ~kHiding;
    const RECT& fr = o->nw.rect;
    const int area = (fr.right - fr.left) * (fr.bottom - fr.top);
    for (int i = 0; i < g->backObjs; ++i) {
        const RECT& ov = g->backR[static_cast<size_t>(i)];
        const RECT x{std::max(ov.left, fr.left), std::max(ov.top, fr.top), std::min(ov.right, fr.right), std::min(ov.bottom, fr.bottom)};
        if (x.right <= x.left || x.bottom <= x.top) continue;
        // An overlay that touches the fish but ends above its lower edge ends the search, whatever
        // later overlays cover.
        if (ov.bottom < fr.bottom) return false;
        // The fish must keep still and have more than half its rectangle covered by one overlay:
        // at 60 by 40, more than 1200 of 2400 pixels. Overlaps with several overlays are not added
        // up.
        if ((x.right - x.left) * (x.bottom - x.top) * 2 > area && f.wherewas == f.where) {
            f.status |= kHiding;
            return true;
        }
    }
    return false;
}

// --- The tick ---------------------------------------------------------------------

void Swim() {
    if (waitforupdate) return;
    // The player's fish has crossed into another cell, so the old screen is taken down and the new
    // one built around it.
    if (F(0).screen != current_screen && !(F(0).status & kDead)) {
        PlaySound(305);
        StopSwim();
        InitSwim();
    }
    if (!hGroup) return;
    // The cause of a death stands through the dying pause until it is told.
    const bool playerDead = F(0).status == kDead;
    if (!playerDead && F(0).energy > 0) cause_death = killer_kind = 0;
    // The reef stands still while the player's fish is dead.
    if (!playerDead) ReefMgrMain();
    // Hunted fish are drawn behind their hunters.
    std::vector<Object*> victims;
    for (const FISH_DATA& f : fish)
        if ((f.status & 0x60014) && !(f.status & kAtSpot) && !Gone(f.target)) {
            Object* v = F(f.target).animinfo;
            // The background marker has no picture to move, and a creature hunted by several fish
            // is listed once.
            if (v && v != kBackgroundObject && victims.size() < 75 &&
                std::find(victims.begin(), victims.end(), v) == victims.end())
                victims.push_back(v);
        }
    for (Object* v : victims) MoveToBack(hGroup, v);
    bool any = false;
    for (Object* o = hGroup->firstobject; o; o = o->nextobject) {
        any = true;
        if (o->whichfish == 0 && o->reefdata) {
            // The order matters: the record moves first, hiding is judged from that movement, and
            // then ProcessFish brings the object to the record and sets wherewas.
            DoUserFish(o->reefdata, o);
            HideUserFish(hGroup, o);
            MySetCursor(F(0).status & kHiding ? hHideCursor : hPlayCursor);
        }
        ProcessFish(o);
    }
    // Objects of dead fish leave a cloud; those of fish that swam away go.
    for (Object* o = hGroup->firstobject; o;) {
        Object* next = o->nextobject;
        if (o->reefdata && !o->killflag) {
            FISH_DATA& f = *o->reefdata;
            // The player's object is left in place, so it stays in view through the dying pause.
            if (f.status == kDead && o->whichfish != 0) {
                const IMAGE& m = o->images->image(std::min(o->nw.frame, o->images->count() - 1));
                Object* cloud = CreateAnimObject(hGroup, kDeathCloud,
                                                 {static_cast<int16_t>(o->nw.pnt.h + m.width / 2 - 20),
                                                  static_cast<int16_t>(o->nw.pnt.v + m.height / 2 - 15)},
                                                 false, true);
                if (cloud) {
                    StartSequence(hGroup, cloud, 0);
                    cloud->killfinished = true;
                }
                f.animinfo = nullptr;
                TrashAnimObject(hGroup, o, false);
            } else if (f.screen != current_screen && o->whichfish != 0) {
                f.animinfo = nullptr;
                TrashAnimObject(hGroup, o, false);
            }
        }
        o = next;
    }
    // Gives objects to fish that have swum onto this screen since the last tick.
    if (any) MakeAllFish();
    HDC dc = GetDC(hWndMain);
    // This also earns the tick's points and applies a finished meal, so it has to run even when
    // nothing in the bar changes.
    DrawStatusBar(dc, false);
    // After a change of screen InitSwim has set waitforupdate, so this tick does not draw the
    // frame.
    if (any && !waitforupdate) {
        for (int s = 0; s < SpongeInfo.num; ++s)
            if (SpongeInfo.table[static_cast<size_t>(s)] >= 0) UpdateSponge(s, true);
        AnimatorUpdate(hGroup, pBuff, screenImg, dc, false, nullptr);
    }
    ReleaseDC(hWndMain, dc);
    if (playerDead) {
        if (deadSince < 0) deadSince = TickCount();
        // The end is told only after 180 ticks. Resetting deadSince then lets the next death start
        // a new pause.
        if (TickCount() - deadSince < 180) return;
        deadSince = -1;
        int id = 1382;
        if (cause_death == 1) id = 1383;
        else if (cause_death >= 5 && cause_death <= 7) id = 1384;
        else if (cause_death == 15) id = 1386;
        else if (cause_death == 16 || cause_death == 17) id = 1385;
        else if (cause_death == 29) id = 1387;
        // The giant clam's message takes the place of the one chosen by cause.
        if (killer_kind == kGiantClam) id = 1388;
        char text[256], word[64];
        LoadString(hInst, static_cast<UINT>(id), text, sizeof text);
        std::string msg = text;
        if (size_t at = msg.find("^0"); at != std::string::npos) {
            LoadString(hInst, static_cast<UINT>(1301 + crt::rand() % 20), word, sizeof word);
            msg.replace(at, 2, word);
        }
        if (size_t at = msg.find("^1"); at != std::string::npos) {
            // Without a known killer the word is empty, so "^1" simply vanishes from the message.
            word[0] = 0;
            if (killer_kind) LoadString(hInst, static_cast<UINT>(1101 + killer_kind), word, sizeof word);
            msg.replace(at, 2, word);
        }
        ++game.curFish;
        MessageBox(hWndMain, msg.c_str(), "", MB_OK);
        QuitGame(kQuitDied);
        return;
    }
    if ((game.gamType == kChallenge || game.gamType == kTournament) && game.score >= game.nextscore) {
        game.score = game.nextscore;
        ++game.curFish;
        const int count = game.gamType == kChallenge ? 4 : game.fishList[0];
        // curFish already counts the fish just finished, so in a challenge the fourth one gives 4
        // >= 4 and the dialog is told it was the last.
        BonusDialog(game.curFish >= count);
        QuitGame(kQuitTarget);
    }
}

// --- Clicks on the play area -------------------------------------------------------

void ContentFishWindow(POINT p) {
    if (p.x < 0 || p.y < 0 || p.x >= kScreenWidth || p.y >= kScreenHeight || !hGroup) return;
    int slot = -1;
    if (mainWndState == 3) {
        // In this state a click only asks for information: fish come first, then sponges, then the
        // background as slot -1.
        if (const int who = CheckFishLocs(p); who >= 0) return InfoClick(p, who);
        if (FindSponge(p, &slot)) return SpongeBalloon(p);
        return InfoClick(p, -1);
    }
    if (mainWndState != 2) return;
    for (Object* o = hGroup->lastobject; o; o = o->prevobject) {
        if (!o->reefdata || o->whichfish == 0 || o->killflag || o->shapetype == kDeathCloud) continue;
        // Ten pixels of margin on each side make small or moving fish easier to hit.
        if (Inside(Grown(o->nw.rect, 10), p.x, p.y)) return UserFishAttack(o->whichfish);
    }
    // A sponge spot with no living record has slot -1 and falls through to the background spots.
    if (FindSponge(p, &slot) && slot >= 0) return UserFishAttack(slot);
    if (const int spot = CheckBackLocs(p); spot >= 0) {
        const POINT origin = CellOrigin();
        // The click is in window coordinates while whereto is in reef coordinates, so the cell's
        // origin is added.
        UserFishAttackBackground({static_cast<int16_t>(p.x + origin.x), static_cast<int16_t>(p.y + origin.y)}, GetKind(spot));
    }
}

// --- Sponges --------------------------------------------------------------------------

bool ReadOverlays(std::span<const uint8_t> b, std::vector<OverlayRec>& out) {
    out.clear();
    if (b.size() < 2) return false;
    const size_t n = getLe16(b.data());
    // A count and six bytes per entry: three overlays need 2 + 18 = 20 bytes. On a bad size the
    // list stays empty.
    if (n > static_cast<size_t>(kMaxOverlays) || b.size() < 2 + 6 * n) return false;
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* r = b.data() + 2 + 6 * i;
        out.push_back({getLe16(r), getLeInt(r + 2), getLeInt(r + 4)});
    }
    return true;
}

bool ReadSpongeSpots(std::span<const uint8_t> count, std::span<const uint8_t> rects, std::vector<RECT>& out) {
    out.clear();
    if (count.size() < 2) return false;
    const size_t n = getLe16(count.data());
    // A count of zero also fails, so on success there are 1 to 10 spots of eight bytes each.
    if (n == 0 || n > 10 || rects.size() < n * 8) return false;
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* r = rects.data() + 8 * i;
        out.push_back({getLeInt(r), getLeInt(r + 2), getLeInt(r + 4), getLeInt(r + 6)});
    }
    return true;
}

void InstallSponges(int screen) {
    DisposeSponges();
    if (screen < 0 || screen > 8) return;
    std::vector<RECT> spots;
    IMAGE_LIST* pics = LoadImages(hImgInst, 2700 + screen, "IMAGE");
    if (!ReadSpongeSpots(ResourceBytes(hFAnimInst, 1210 + screen), ResourceBytes(hFAnimInst, 1200 + screen),
                         spots) ||
        !pics) {
        // The pictures may have loaded although the record is damaged, so they are released here.
        DisposeImages(pics);
        return;  // a damaged record counts as none
    }
    const int n = static_cast<int>(spots.size());
    SpongeInfo.images = pics;
    SpongeInfo.num = n;
    SpongeInfo.rects = spots;
    // -1 matches none of the states 0 to 3, so the first UpdateSponge draws each occupied spot.
    SpongeInfo.data.fill(-1);
    SpongeInfo.table.fill(-1);
    ForEachOnChain(screen_list[screen], [&](uint16_t c) {
        if (F(c).kind != kSponge) return;
        const POINT16 s = ReefToScreen(F(c).where);
        for (int i = 0; i < n; ++i) {
            const RECT& r = SpongeInfo.rects[static_cast<size_t>(i)];
            // A sponge takes the first free spot that holds its position, edges included; one that
            // fits no free spot gets no picture here.
            if (SpongeInfo.table[static_cast<size_t>(i)] < 0 && s.x >= r.left && s.x <= r.right && s.y >= r.top && s.y <= r.bottom) {
                SpongeInfo.table[static_cast<size_t>(i)] = c;
                break;
            }
        }
    });
    for (int i = 0; i < n; ++i) UpdateSponge(i, false);
}

void UpdateSponge(int spot, bool repaint) {
    if (spot < 0 || spot >= SpongeInfo.num) return;
    const int slot = SpongeInfo.table[static_cast<size_t>(spot)];
    if (slot < 0) return;
    const FISH_DATA& f = F(slot);
    // 0 is 6667 energy or more, 1 is 3334 to 6666, 2 is 1 to 3333, and 3 is eaten up or dead. Each
    // spot has four pictures in a row, so spot 2 in state 1 uses picture 9.
    const int state = (f.status & kDead) || f.energy <= 0 ? 3 : f.energy >= 6667 ? 0 : f.energy >= 3334 ? 1 : 2;
    if (state == SpongeInfo.data[static_cast<size_t>(spot)]) return;
    SpongeInfo.data[static_cast<size_t>(spot)] = state;
    const RECT& r = SpongeInfo.rects[static_cast<size_t>(spot)];
    // A picture the list lacks is not drawn.
    ImageToImage(screenImg, 0, SpongeInfo.images, spot * 4 + state, 0, 0, 0, 0, r.left, r.top, 0);
    // InstallSponges passes false because InitSwim copies the finished screen image to the buffer
    // afterwards.
    if (!repaint || !pBuff) return;
    // The spot's right and bottom edges belong to it, while this area's do not, hence the 1 added
    // to each.
    const RECT area{r.left, r.top, r.right + 1, r.bottom + 1};
    RestoreBackground(pBuff, screenImg, area);
    if (hGroup)
        for (Object* o = hGroup->firstobject; o; o = o->nextobject) {
            const RECT& q = o->nw.rect;
            // Restoring the background wiped these objects from the buffer, so they are marked to
            // be drawn again.
            if (q.left <= area.right && area.left <= q.right && q.top <= area.bottom && area.top <= q.bottom) o->changedflag = true;
        }
    if (hWndMain) {
        HDC dc = GetDC(hWndMain);
        BuffToWind(dc, pBuff, area.left, area.top, {area.left, area.top}, area.right - area.left, area.bottom - area.top);
        ReleaseDC(hWndMain, dc);
    }
}

void DisposeSponges() {
    // SpongeInfo holds the only pointer to these pictures kept here, so they are released before
    // the record is reset.
    DisposeImages(SpongeInfo.images);
    SpongeInfo = SpongeRec{};
}

// True means that the point is on a spot, even one without a sponge, where the slot is -1. When
// false, the slot is left unchanged.
bool FindSponge(POINT p, int* slot) {
    for (int i = 0; i < SpongeInfo.num; ++i) {
        const RECT& r = SpongeInfo.rects[static_cast<size_t>(i)];
        if (p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom) {
            *slot = SpongeInfo.table[static_cast<size_t>(i)];
            return true;
        }
    }
    return false;
}

}  // namespace reef
