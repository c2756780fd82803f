/*
 * Runs the groups of creatures that the player meets in a level. CEncounter takes a problem from
 * the generator, turns its values into groups placed on the edges of the view, and passes steering
 * and removal on to them. A CFrimGrp keeps its creatures in a CList, which owns its nodes but not
 * the sprites; those are added to the sprite world and can outlive the group. A creature points
 * back to its group, so that link is cleared whenever the group lets it go. List positions count
 * from 1, with 0 for not found.
 */
#include "math/encounters.h"

#include <algorithm>
#include <cstdlib>

#include "math/actors.h"
#include "math/gamerecord.h"
#include "math/problems.h"
#include "math/spriteworld.h"
#include "platform/crt/crt.h"

namespace frimble {

// Closes the gap between its neighbours. The node does not know the list's head and tail, so the
// list must move those itself before deleting it.
Node::~Node() {
    if (previous) previous->next = next;
    if (next) next->previous = previous;
}

CList::~CList() {
    while (head_) {
        Node* n = head_;
        head_ = n->next;
        // Cut off on both sides before the delete, so the node's destructor has no neighbour to
        // touch.
        n->next = nullptr;
        if (head_) head_->previous = nullptr;
        delete n;
    }
}

// The newest value gets position 1 and pushes the others up by one, so the oldest is at the end.
void CList::PushFront(CSprite* value) {
    Node* n = new Node;
    n->value = value;
    n->next = head_;
    if (head_) head_->previous = n;
    head_ = n;
    if (!tail_) tail_ = n;
}

// Positions below 1 or past the end are ignored. Head and tail move on first, while the node's
// links can still be read.
void CList::RemoveAt(int n) {
    if (n < 1) return;
    Node* at = head_;
    for (int i = 1; at && i < n; ++i) at = at->next;
    if (!at) return;
    if (at == head_) head_ = at->next;
    if (at == tail_) tail_ = at->previous;
    delete at;
}

CSprite* CList::At(int n) const {
    if (n < 1) return nullptr;
    Node* at = head_;
    for (int i = 1; at && i < n; ++i) at = at->next;
    return at ? at->value : nullptr;
}

int CList::Find(const CSprite* value) const {
    int n = 1;
    for (Node* at = head_; at; at = at->next, ++n)
        if (at->value == value) return n;
    return 0;
}

// Where creature j of count stands around the group's target, in pixels. Nine form a 3 by 3 grid:
// j = 6 gives i = 5, column 2 and row 1, so {32, 0}. A j outside 1..count, or a count without a
// pattern, gives the target itself.
Offset FormationOffset(int count, int j) {
    static constexpr Offset k2[] = {{-16, -16}, {16, 16}};
    static constexpr Offset k3[] = {{-32, -32}, {0, 0}, {32, 32}};
    static constexpr Offset k4[] = {{-32, -32}, {32, -32}, {-32, 32}, {32, 32}};
    static constexpr Offset k5[] = {{-32, -32}, {32, -32}, {0, 0}, {-32, 32}, {32, 32}};
    static constexpr Offset k6[] = {{-32, -32}, {32, -32}, {-32, 0}, {32, 0}, {-32, 32}, {32, 32}};
    static constexpr Offset k7[] = {{-32, -32}, {32, -32}, {-32, 0}, {0, 0}, {32, 0}, {-32, 32}, {32, 32}};
    static constexpr Offset k8[] = {{-32, -32}, {0, -32}, {32, -32}, {-32, 0},
                                    {32, 0},    {-32, 32}, {0, 32},  {32, 32}};
    static constexpr Offset k10[] = {{-48, -32}, {-16, -32}, {16, -32}, {48, -32}, {-32, 0},
                                     {0, 0},     {32, 0},    {-16, 32}, {16, 32},  {0, 64}};
    if (j < 1 || j > count) return {0, 0};
    const size_t i = static_cast<size_t>(j - 1);
    switch (count) {
        case 2: return k2[i];
        case 3: return k3[i];
        case 4: return k4[i];
        case 5: return k5[i];
        case 6: return k6[i];
        case 7: return k7[i];
        case 8: return k8[i];
        case 9: return {static_cast<int>(i % 3) * 32 - 32, static_cast<int>(i / 3) * 32 - 32};
        case 10: return k10[i];
        default: return {0, 0};
    }
}

CFrimGrp::CFrimGrp(CSpriteWorld& world, int kind, int formation, int x, int y, int count)
    : formation_(formation), targetX_(x), targetY_(y), kind_(kind) {
    for (int i = 0; i < count; ++i) {
        CSprite* s = world.Add(new CSpFrim, nullptr, x, y, false, static_cast<int16_t>(kind));
        // Once the world takes no more sprites the group stays smaller than asked, perhaps empty;
        // callers must go by count().
        if (!s || !s->added) {
            world.Remove(s);
            break;
        }
        s->Show();
        if (auto* f = dynamic_cast<CSpFrim*>(s)) f->group = this;
        list_.PushFront(s);
        ++count_;
    }
}

// The creatures stay in the world and merely lose their pointer to this group, which would
// otherwise dangle.
CFrimGrp::~CFrimGrp() {
    while (count_ > 0) release(count_);
}

// The back pointer is cleared before the node goes, since the position is the way to find the
// creature. The count must fall with the list, as the loops here run on it.
void CFrimGrp::release(int n) {
    if (auto* f = dynamic_cast<CSpFrim*>(list_.At(n))) f->group = nullptr;
    list_.RemoveAt(n);
    --count_;
}

// Drops a creature without touching its group pointer; one that is not in the list changes
// nothing.
void CFrimGrp::Forget(CSprite* creature) {
    if (const int n = list_.Find(creature)) {
        list_.RemoveAt(n);
        --count_;
    }
}

// Called once per step, with the counter choosing the behaviour. Below 0 the group stands still,
// from 0 to 14 it heads for the remembered target, and from 15 it follows x, y and remembers them.
// After Frimbulate sets -20, 19 calls stand still and the next 15 use the old target.
void CFrimGrp::Steer(int x, int y, bool armed) {
    ++counter_;
    auto stopAll = [&] {
        for (int j = 1; j <= count_; ++j)
            if (CSprite* c = list_.At(j)) {
                // A creature whose target is its own position has nowhere to go.
                c->targetX = c->x;
                c->targetY = c->y;
            }
    };
    if (counter_ < 0) {
        stopAll();
        return;
    }
    if (counter_ < 15) {
        x = targetX_;
        y = targetY_;
    } else {
        // Held at 15, so the group goes on following until Frimbulate sets the counter back.
        counter_ = 15;
        targetX_ = x;
        targetY_ = y;
    }
    if (!armed) {
        stopAll();
        return;
    }
    int tx = x, ty = y;
    for (int j = 1; j <= count_; ++j) {
        CSprite* c = list_.At(j);
        if (!c) continue;
        // Within 32 pixels on both axes a creature leaves the formation and goes straight for the
        // target.
        if (std::abs(c->x - x) <= 32 && std::abs(c->y - y) <= 32) {
            c->SetTarget(x, y);
            tx = x;
            ty = y;
            continue;
        }
        // Formations other than 2 pass a count of 0, which gives no offset, so all of them aim at
        // one point. The count is the current one, so the pattern changes as creatures leave.
        const Offset o = FormationOffset(formation_ == 2 ? count_ : 0, j);
        c->SetTarget(tx + o.dx, ty + o.dy);
    }
}

// Releases up to n creatures, the oldest first, and returns how many went. The pause is set even
// when n is 0 or less.
int CFrimGrp::Frimbulate(int n) {
    counter_ = -20;
    if (n <= 0) return 0;
    n = std::min(n, count_);
    for (int i = 0; i < n; ++i) {
        // The sequence is set before the release, as the group cannot reach the creature
        // afterwards.
        if (CSprite* c = list_.At(count_)) c->SetSequence(6);
        release(count_);
    }
    return n;
}

// Lets all creatures go with sequence 7, without the pause that Frimbulate sets.
void CFrimGrp::Dismiss() {
    while (count_ > 0) {
        if (CSprite* c = list_.At(count_)) c->SetSequence(7);
        release(count_);
    }
}

void CFrimGrp::PlayAll(int n) {
    for (int j = 1; j <= count_; ++j)
        if (CSprite* c = list_.At(j)) {
            c->nextTime = 0;
            c->SetSequence(n);
        }
}

// The area is 16 pixels short of the view on the right and bottom. The game's flag is up for as
// long as this object lives.
CEncounter::CEncounter(CSpriteWorld& world, const CelRect& view)
    : world_(world), area_{view.left, view.top, view.right - 16, view.bottom - 16} {
    if (CFrimGame* g = LevelGame()) g->encounterActive = 1;
}

CEncounter::~CEncounter() {
    if (CFrimGame* g = LevelGame()) {
        g->encounterActive = 0;
        g->lastEncounterClock = SpriteClock();
        g->lastEncounterFrame = 0;
    }
}

// Level 8 draws one of the kinds of levels 1 to 7. Level 4 gives 20, or 21 once the player has
// been beyond it; a draw of 4 in level 8 stays at 20. Other levels out of range count as level 1.
int CEncounter::KindForLevel(int level, int highestLevel) {
    static constexpr int kKinds[8] = {11, 14, 17, 20, 18, 15, 12, 0};
    const bool finale = level == 8;
    if (finale) level = 1 + crt::rand() % 7;
    if (level < 1 || level > 7) level = 1;
    if (level == 4 && highestLevel > 4 && !finale) return 21;
    return kKinds[level - 1];
}

// Tries the four sides in turn, right, bottom, left and top, from a random one, and places the
// group at the first free cell. Returns false when there is no room for another group, no free
// cell, or no creature could be added.
bool CEncounter::AddGroup(int kind, int formation, int count) {
    if (groupCount_ >= kMaxGroups || count <= 0) return false;
    const MapCells* map = world_.map();
    const int d = crt::rand() % 4;
    const int width = std::max(1, area_.right - area_.left), height = std::max(1, area_.bottom - area_.top);
    // Sides 1 and 3, bottom and top, run along the width, the others along the height.
    const int offset = crt::rand() % ((d & 1) ? width : height);
    auto free = [&](int x, int y) { return !map || map->CellAt(-1, -1, x, y) == 0; };
    for (int t = 0; t < 4; ++t) {
        const int side = (d + t) % 4;
        // Only the first side starts at the random offset. The others are searched from their
        // beginning, so a free cell there is not passed over.
        const int off = t == 0 ? offset : 0;
        int px = 0, py = 0;
        bool found = false;
        switch (side) {
            case 0:
                // A side on or beyond the world's border is skipped; the other three cases test
                // their own border likewise.
                if (area_.right >= kWorldWidth) break;
                for (int y = std::max(0, area_.top + off); y < std::min(area_.bottom, kWorldHeight); y += 16)
                    if (free(area_.right, y)) {
                        // Centred in its 16-pixel cell along the side: y = 37 gives 2 * 16 + 8 =
                        // 40.
                        px = area_.right, py = y / 16 * 16 + 8, found = true;
                        break;
                    }
                break;
            case 1:
                if (area_.bottom >= kWorldHeight) break;
                for (int x = std::min(area_.right - off, kWorldWidth - 1); x > area_.left && x >= 0; x -= 16)
                    if (free(x, area_.bottom)) {
                        px = x / 16 * 16 + 8, py = area_.bottom, found = true;
                        break;
                    }
                break;
            case 2:
                if (area_.left < 0) break;
                for (int y = std::min(area_.bottom - off, kWorldHeight - 1); y > area_.top && y >= 0; y -= 16)
                    if (free(area_.left, y)) {
                        px = area_.left, py = y / 16 * 16 + 8, found = true;
                        break;
                    }
                break;
            default:
                if (area_.top < 0) break;
                for (int x = std::max(0, area_.left + off); x < std::min(area_.right, kWorldWidth); x += 16)
                    if (free(x, area_.top)) {
                        px = x / 16 * 16 + 8, py = area_.top, found = true;
                        break;
                    }
                break;
        }
        if (!found) continue;
        auto g = std::make_unique<CFrimGrp>(world_, kind, formation, px, py, count);
        if (g->count() == 0) return false;
        groups_[static_cast<size_t>(groupCount_++)] = std::move(g);
        return true;
    }
    return false;
}

// Each value of the problem becomes one group of that many creatures, all of one kind. If no
// problem can be made, the operation is left at 1 and the result is 0.
int CEncounter::Populate(TProblemGenerator& generator, int level, int highestLevel, int& operation) {
    const int kind = KindForLevel(level, highestLevel);
    EncounterRecord record;
    operation = 1;
    if (!generator.MakeEncounter(record)) return 0;
    operation = record.operation;
    for (int i = 0; i < std::min<int>(record.count, kMaxGroups); ++i)
        AddGroup(kind, 2, record.values[static_cast<size_t>(i)].value);
    // Only the creatures that found a place count.
    return TotalCount();
}

int CEncounter::TotalCount() const {
    int n = 0;
    for (int i = 0; i < groupCount_; ++i) n += groups_[static_cast<size_t>(i)]->count();
    return n;
}

void CEncounter::SteerAll(int x, int y) {
    const CFrimGame* g = LevelGame();
    // Without a level game the creatures count as armed and move.
    const bool armed = !g || g->encountersArmed != 0;
    for (int i = 0; i < groupCount_; ++i) groups_[static_cast<size_t>(i)]->Steer(x, y, armed);
}

// Takes n creatures, spread over the groups. Asking for more than there are gives -1 and changes
// nothing. With groups of 5, 3 and 2 and n = 7, the share is 7 / 3 = 2: they fall to 3, 1 and 0,
// the empty one goes, and the last creature comes from the first group in a second round.
int CEncounter::Frimbulate(int n) {
    const int total = TotalCount();
    if (n <= 0) return total;
    if (n > total) return -1;
    while (n > 0 && groupCount_ > 0) {
        // At least 1, so a remainder smaller than the number of groups is still taken.
        const int share = std::max(1, n / groupCount_);
        for (int i = 0; i < groupCount_ && n > 0;) {
            n -= groups_[static_cast<size_t>(i)]->Frimbulate(share);
            if (groups_[static_cast<size_t>(i)]->count() == 0) {
                // The later groups move down to keep the array packed, since the other loops trust
                // the first groupCount_ entries to be filled. The index stays put because the next
                // group is now in this place.
                for (int j = i; j + 1 < groupCount_; ++j) groups_[static_cast<size_t>(j)] = std::move(groups_[static_cast<size_t>(j + 1)]);
                groups_[static_cast<size_t>(--groupCount_)].reset();
                continue;
            }
            ++i;
        }
    }
    return total - n;
}

// The emptied groups keep their places in the array, so TotalCount falls to 0 while groupCount_
// does not change.
void CEncounter::DismissAll() {
    for (int i = 0; i < groupCount_; ++i) groups_[static_cast<size_t>(i)]->Dismiss();
}

void CEncounter::PlayAll(int n) {
    for (int i = 0; i < groupCount_; ++i) groups_[static_cast<size_t>(i)]->PlayAll(n);
}

}  // namespace frimble
