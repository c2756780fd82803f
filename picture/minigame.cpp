// The scenes' hands-on game (see minigame.h).
#include "picture/minigame.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "picture/config.h"
#include "picture/msgbox.h"
#include "picture/sound.h"
#include "platform/dos/crt.h"
#include "platform/kits/graphics/graphics.h"

namespace picture {

namespace {

namespace gx = kits::graphics;

// Runs a small game of covered items on a scene, with its state in the one Game `g`. SetUpMiniGame
// reads the screen's resources into it, and DealMiniGame turns a random list of ids into actors,
// covers and hot spots. Clicks then come in through clickItem and takeFromPlace, which change the
// held item or start a flight, while repeated calls of FloatItems move things on. An item that has
// flown out of a place reaches the hand only at the next MiniGameStep. Setting up must come before
// dealing; EndMiniGame and ReleaseMiniGame free what the two made.
constexpr Rect kFloatArea{5, 5, 181, 313};
constexpr int kFlySteps = 6;
constexpr int kCoverLiftUpdates = 6;
// Forty updates in periods of five give eight steps, one for each entry of the frame tables in
// FloatItems.
constexpr int kWiggleUpdates = 40, kWigglePeriod = 5;
constexpr int kStartPoints = 10;
// 46 bytes are five kind weights (10) and three groups of 12; 58 are a count word and 14 items of
// 4 bytes.
constexpr int kCatalogueFixed = 46, kCategoryBytes = 58;

// Reads a signed little-endian word, so FF FF gives -1. It checks no bounds: the caller must know
// that at + 2 bytes exist.
int16_t word(const uint8_t* p, uint32_t at) { return static_cast<int16_t>(p[at] | p[at + 1] << 8); }

// An empty range gives 0 instead of a division by zero, so callers must test for empty lists
// before using the result as an index.
int random(int below) { return below > 0 ? dos::crt::rand() % below : 0; }

// A number below `below` that `taken` does not hold, in a bounded number of
// tries; -1 when none is found (there may be none).
int differentRandom(int below, std::initializer_list<int> taken) {
    const auto free = [&](int n) { return std::find(taken.begin(), taken.end(), n) == taken.end(); };
    for (int tries = 0; tries < 1000; ++tries) {
        const int n = random(below);
        if (free(n)) return n;
    }
    // The plain scan finds a free number whenever one exists, even if the random tries kept
    // missing it.
    for (int n = 0; n < below; ++n)
        if (free(n)) return n;
    return -1;
}

// A choice by weights in percent: r from 0 to 99 less each weight until it falls below one.
int byWeight(const int16_t* weights, int n, int past) {
    // With weights 50, 30 and 20, r = 65 fails the first test, becomes 15 and picks index 1.
    int r = random(100);
    for (int i = 0; i < n; ++i) {
        if (r < weights[i]) return i;
        r -= weights[i];
    }
    // Weights that add up to less than 100 leave a remainder, which falls to `past`.
    return past;
}

// What the game keeps for item i beside its SceneItem in g.table[i]; the two arrays share the
// index, which is also the id of the item's hot spot.
struct Item {
    FrameSet* set = nullptr;
    // Three are enough because ItemFacts refuses a frame count above 3.
    FrameRecord masks[3];
    int frames = 0;
    HotSpot* spot = nullptr;
    int sound = 0;
    bool uncovered = false;
    AnimActor* cover = nullptr;
    int wiggle = 0;  // updates of the drop's wiggle left
    // The bounds the item floats in, found anew by findSlot at the deal and at a drop in the open.
    Rect slot;
};

// A target for drops. v and h are where an item's flight ends; `items` holds item indexes as a
// stack, so the last one in comes out first.
struct Place {
    bool enabled = false;
    int16_t v = 0, h = 0;
    HotSpot* spot = nullptr;
    AnimActor* picture = nullptr;
    std::vector<int> items;
};

// The whole state of the game. Assigning a fresh Game frees nothing, so whatever the pointers own
// must be released before that.
struct Game {
    int screen = 0;
    Catalogue catalogue;
    bool haveCatalogue = false;
    std::vector<StartPoint> points;
    std::vector<Rect> slots;
    int placeCount = 0;
    Place places[kMaxPlaces];
    FrameSet* coverSet = nullptr;
    FrameRecord coverMasks[2];
    Item items[kMaxMiniItems];
    // One entry longer than the items, for the end mark that SetUpMiniGame writes.
    SceneItem table[kMaxMiniItems + 1];
    int count = 0;
    int kind = 0;
    int held = -1;
    int flying = 0;       // steps left of the flight
    int flyer = -1;       // the item in flight
    int flyingInto = -1;  // its place, or -1 when it flies out of one
    // An item that has finished its flight out of a place and waits for MiniGameStep to grip it;
    // -1 for none.
    int regrip = -1;
    bool setUp = false;
};
Game g;

// Screen 5 with n = 30 gives 5 * 100 + 1800 + 30 = 2330.
uint16_t resourceOf(int n) { return static_cast<uint16_t>(g.screen * 100 + 1800 + n); }

// A DATA resource's bytes for the time of a call.
struct Data {
    uint16_t id;
    const uint8_t* bytes = nullptr;
    uint32_t size = 0;
    // A resource that does not exist leaves null and 0, which the readers below take as an empty
    // list or a failure.
    explicit Data(uint16_t i) : id(i) {
        if (!ResourceExists(kDATA, id)) return;
        bytes = loadres(kDATA, id);
        size = ResourceSize(kDATA, id);
    }
    ~Data() {
        if (bytes) purgres(kDATA, id);
    }
    // A copy would purge the same resource a second time.
    Data(const Data&) = delete;
    Data& operator=(const Data&) = delete;
};

// The four words are top, left, bottom and right, the order of Rect; eight bytes must be there.
Rect rectAt(const uint8_t* p) { return Rect{word(p, 0), word(p, 2), word(p, 4), word(p, 6)}; }

// MoveActor takes a displacement, across and then down, so the actor's present position is
// subtracted from the spot's corner.
void placeActorAtSpot(Item& it, AnimActor* a) {
    MoveActor(a, 0, it.spot->rect.left - a->h, it.spot->rect.top - a->v);
}

// Takes the first slot that holds the item's spot whole. A spot that straddles an edge or lies
// outside the slots gets the whole float area.
void findSlot(Item& it) {
    const Rect& r = it.spot->rect;
    it.slot = kFloatArea;
    for (const Rect& s : g.slots)
        if (r.top >= s.top && r.left >= s.left && r.bottom <= s.bottom && r.right <= s.right) {
            it.slot = s;
            return;
        }
}

void toFront(AnimActor* a) {
    UnlinkActor(MainList(), a);
    InsertActor(MainList(), a, 0);
}

int indexOf(const AnimActor* a) {
    int n = 0;
    for (AnimActor* x = MainList().first; x; x = x->next, ++n)
        if (x == a) return n;
    return -1;
}

// The cover's behaviour after a click: each call counts a->user down, so from 6 the sixth call
// hides the cover. It is only hidden; freeItem removes it.
void coverTick(AnimActor* a) {
    if (a->user <= 0) return;
    if (--a->user == 0) {
        HideActor(a);
        a->behaviour = nullptr;
    }
}

// Only a click that reaches this item's own handler lets it go again, so its spot goes to the
// front together with its actor.
void grip(int i) {
    Item& it = g.items[i];
    g.held = i;
    MoveHotSpotToFront(it.spot);
    toFront(g.table[i].actor);
}

// Drops the held item where the pointer is: into the first enabled place under it, or else in the
// open, where it wiggles and starts to float.
void letGo(int i) {
    Item& it = g.items[i];
    SceneItem& s = g.table[i];
    int x = 0, y = 0;
    gx::mousePosition(x, y);
    int into = -1;
    for (int k = 0; k < g.placeCount && into < 0; ++k) {
        const Place& p = g.places[k];
        if (p.enabled && p.spot && PtInRect(y, x, p.spot->rect)) into = k;
    }
    if (into < 0) {
        g.held = -1;
        PlaySound(it.sound);
        // An item with a single frame has nothing to wiggle with.
        it.wiggle = it.frames > 1 ? kWiggleUpdates : 0;
        s.direction = static_cast<int16_t>(LeverDirection());
        // Zeroed counters make the item pick up speed from rest again in FloatItems.
        s.counter = s.counter2 = 0;
        findSlot(it);
        return;
    }
    Place& p = g.places[into];
    // Only one flight can be tracked, and an item can be gripped while another is still on its way
    // into a place, so this drop has to wait.
    if (g.flying || p.items.size() >= static_cast<size_t>(kMaxMiniItems)) return;  // stays in the hand
    g.held = -1;
    p.items.push_back(i);
    // Bit 0 is set on an item's spot while the item is in a place, and on a place's spot while the
    // place is empty.
    it.spot->flags |= 1;
    UnlinkActor(MainList(), s.actor);
    // The index is taken after the unlinking, since the item's own entry would shift it: with the
    // item at 0 and the picture at 3, the picture is now at 2.
    const int at = p.picture ? indexOf(p.picture) : -1;
    if (at >= 0) InsertActor(MainList(), s.actor, at);
    else InsertActor(MainList(), s.actor, 1 << 15);
    s.direction = 0;
    it.wiggle = 0;
    // Only prepares the flight; carryItems makes the six steps, one for each call of FloatItems.
    MoveActor(s.actor, kFlySteps, p.h - s.actor->h, p.v - s.actor->v);
    g.flying = kFlySteps;
    g.flyer = i;
    g.flyingInto = into;
}

// The first click on an item lifts its cover, the next grips it and the one after lets it go.
// While an item is held, clicks on the others do nothing.
int clickItem(HotSpot* spot, int) {
    const int i = spot->id;
    if (i < 0 || i >= g.count) return 0;
    Item& it = g.items[i];
    if (!it.uncovered) {
        PlaySound(40);
        if (g.screen == 5) MoveActor(it.cover, 0, 0, -10);
        SetActorFrame(it.cover, 1);
        it.cover->user = kCoverLiftUpdates;
        it.cover->behaviour = coverTick;
        ShowActor(g.table[i].actor);
        it.uncovered = true;
        g.table[i].direction = 0;
        // Spots on these two screens are dealt 32 wide; once the cover is off they shrink to 26,
        // the width on the other screens.
        if (g.screen == 4 || g.screen == 8) spot->rect.right = static_cast<int16_t>(spot->rect.right - 6);
        return 0;
    }
    if (g.held < 0) {
        // An item in mid-flight cannot be gripped; its actor is still being stepped towards the
        // target.
        if (g.flyer != i || !g.flying) grip(i);
        return 0;
    }
    if (g.held == i) letGo(i);
    return 0;
}

// Sends the last item put into the place flying to the pointer. It does nothing during a flight or
// with an item in the hand.
int takeFromPlace(HotSpot* spot, int) {
    const int k = spot->id;
    if (k < 0 || k >= g.placeCount || g.flying || g.held >= 0) return 0;
    Place& p = g.places[k];
    if (p.items.empty()) return 0;
    PlaySound(43);
    const int i = p.items.back();
    p.items.pop_back();
    AnimActor* a = g.table[i].actor;
    ShowActor(a);
    int x = 0, y = 0;
    gx::mousePosition(x, y);
    // 13 and 9 are half of an 18 by 26 spot, so the item ends centred on where the pointer was at
    // the click.
    MoveActor(a, kFlySteps, x - 13 - a->h, y - 9 - a->v);
    g.flying = kFlySteps;
    g.flyer = i;
    g.flyingInto = -1;
    if (p.items.empty()) spot->flags |= 1;
    return 0;
}

// Takes the actors out of the list before freeing the masks and frames they were given. The
// cover's frames belong to g.coverSet, shared by the covers, and stay.
void freeItem(int i) {
    Item& it = g.items[i];
    SceneItem& s = g.table[i];
    if (s.actor) RemoveActor(MainList(), s.actor);
    if (it.cover) RemoveActor(MainList(), it.cover);
    for (FrameRecord& m : it.masks) FreeBitmap(m);
    FreeFrameSet(it.set);
    RemoveHotSpot(it.spot);
    it = Item{};
    s = SceneItem{};
}

}  // namespace

// --- the catalogue and the deal -------------------------------------------------------

bool ReadCatalogue(const uint8_t* d, uint32_t size, Catalogue& out) {
    // Cleared first, so a failed read leaves an empty catalogue and not the previous one.
    out = Catalogue{};
    if (!d || size < kCatalogueFixed) return false;
    for (int k = 0; k < 5; ++k) out.kindWeights[k] = word(d, static_cast<uint32_t>(k * 2));
    // Rounds down to whole categories: 170 bytes leave 124 after the fixed part, which makes two,
    // and the last 8 bytes are ignored.
    const uint32_t categoryCount = (size - kCatalogueFixed) / kCategoryBytes;
    for (uint32_t c = 0; c < categoryCount; ++c) {
        const uint32_t at = kCatalogueFixed + c * kCategoryBytes;
        // The clamp keeps a wrong count from reading past the 58 bytes of its own category.
        const int n = std::clamp<int>(word(d, at), 0, kCategoryItems);
        std::vector<CatalogueItem> items;
        for (int i = 0; i < n; ++i)
            items.push_back({word(d, at + 2 + static_cast<uint32_t>(i) * 4), word(d, at + 4 + static_cast<uint32_t>(i) * 4)});
        out.categories.push_back(std::move(items));
    }
    for (int gi = 0; gi < 3; ++gi) {
        // The groups start at 10, 22 and 34, each with a weight, a count and room for four
        // category numbers.
        const uint32_t at = 10 + static_cast<uint32_t>(gi) * 12;
        Catalogue::Group& grp = out.groups[gi];
        grp.weight = word(d, at);
        const int n = std::clamp<int>(word(d, at + 2), 0, 4);
        for (int i = 0; i < n; ++i) {
            const int16_t c = word(d, at + 4 + static_cast<uint32_t>(i) * 2);
            // grp.count counts only the numbers kept, so DealIds can index the categories and its
            // `used` table without further checks.
            if (c >= 0 && c < kUsedCategories && static_cast<uint32_t>(c) < categoryCount) grp.categories[grp.count++] = c;
        }
    }
    return true;
}

bool ItemFacts(const uint8_t* d, uint32_t size, int id, int screen, int& frames, int& sound) {
    // The first 40 bytes are 20 words, one for each hundred of ids from 4000 to 5999, giving the
    // hundred's first record.
    if (!d || id < 4000 || id > 5999 || screen < 3 || screen > 8 || size < 40) return false;
    const int first = word(d, static_cast<uint32_t>((id - 4000) / 100 * 2));
    // For id 4164 the second word counts; if it is 10, the record is 10 + 64 = 74, at byte 40 + 74
    // * 7 = 558, and the data must be at least 565 long.
    const int64_t record = static_cast<int64_t>(first) + id % 100;
    if (first < 0 || 40 + (record + 1) * 7 > size) return false;
    const uint8_t* r = d + 40 + record * 7;
    frames = r[0];
    // Six sound bytes follow the frame count: screen 3 reads r[1] and screen 8 reads r[6], the
    // last of the record.
    sound = r[1 + screen - 3];
    // Both outputs are already written here, so callers must not use them after false.
    return frames >= 1 && frames <= 3;
}

std::vector<StartPoint> ReadStartPoints(const uint8_t* d, uint32_t size) {
    std::vector<StartPoint> points;
    for (uint32_t i = 0; d && i < kStartPoints && (i + 1) * 4 <= size; ++i) points.push_back({word(d, i * 4), word(d, i * 4 + 2)});
    return points;
}

std::vector<PlaceRecord> ReadPlaces(const uint8_t* d, uint32_t size) {
    std::vector<PlaceRecord> places;
    for (uint32_t at = 0; d && at + 16 <= size && places.size() < static_cast<size_t>(kMaxPlaces); at += 16) {
        // A top of -1 ends the list. Records are 16 bytes long, and their last word is not read.
        if (word(d, at) == -1) break;
        places.push_back({rectAt(d + at), word(d, at + 8), word(d, at + 10), word(d, at + 12) > 0});
    }
    return places;
}

std::vector<Rect> ReadSlots(const uint8_t* d, uint32_t size) {
    std::vector<Rect> slots;
    // The end mark is in the second word here, unlike in ReadPlaces, so a slot may have a top of
    // -1.
    for (uint32_t at = 0; d && at + 8 <= size && word(d, at + 2) != -1; at += 8) slots.push_back(rectAt(d + at));
    return slots;
}

std::vector<int16_t> DealIds(const Catalogue& c, int count, int& kind) {
    std::vector<int16_t> ids;
    // The pair and half counts below rely on 4 to 10 items.
    count = std::clamp(count, 4, kMaxMiniItems);
    kind = byWeight(c.kindWeights, 5, 0);
    auto add = [&](int id) {
        // An id outside 1 to 32767 is dropped, as it could not be held in the list's 16-bit type.
        if (id > 0 && id <= 32767) ids.push_back(static_cast<int16_t>(id));
    };
    switch (kind) {
    case 0: {
        if (c.categories.empty() || c.categories[0].empty()) break;
        const std::vector<CatalogueItem>& cat = c.categories[0];
        const int n = static_cast<int>(cat.size());
        const int ia = random(n);
        // Above six items a second, different catalogue item is needed. If the category has only
        // one, ib is -1 and just the two pairs of `a` are dealt.
        const int ib = count > 6 ? differentRandom(n, {ia}) : random(n);
        const CatalogueItem a = cat[static_cast<size_t>(ia)];
        const CatalogueItem b = ib >= 0 ? cat[static_cast<size_t>(ib)] : CatalogueItem{};
        // The smaller variant count keeps e, f and gg valid for both items, even when `b` is drawn
        // but not dealt.
        const int m = ib >= 0 ? std::min(a.variants, b.variants) : a.variants;
        if (m <= 0) break;
        const int e = random(m);
        const int f = differentRandom(m, {e});
        const int gg = count > 4 ? differentRandom(m, {e, f}) : -1;
        // The two ids of a pair lie `variants` apart: base 4100 with 6 variants and v = 2 gives
        // 4102 and 4108. A v of -1, for no free variant, adds nothing.
        auto pair = [&](const CatalogueItem& it, int v, bool both) {
            if (v < 0 || it.variants <= 0) return;
            add(it.base + v);
            if (both) add(it.base + v + it.variants);
        };
        pair(a, e, true);
        pair(a, f, true);
        // Odd counts end in an id without its partner: 5 is two pairs of `a` and one more, 7 is
        // three pairs and one id of `b`.
        if (count == 5 || count == 6) pair(a, gg, count == 6);
        if (count > 6 && ib >= 0) {
            pair(b, e, true);
            pair(b, f, count > 7);
            if (count > 8) pair(b, gg, count > 9);
        }
        break;
    }
    case 1:
    case 2: {
        const int16_t weights[3] = {c.groups[0].weight, c.groups[1].weight, c.groups[2].weight};
        const Catalogue::Group& grp = c.groups[byWeight(weights, 3, 0)];
        if (grp.count < 2) break;
        const int i1 = random(grp.count);
        const int i2 = differentRandom(grp.count, {i1});
        const int16_t cats[2] = {grp.categories[i1], grp.categories[i2 < 0 ? i1 : i2]};
        // A group can list one category twice, so different positions may still name the same one;
        // then nothing is dealt.
        if (cats[0] == cats[1]) break;
        bool used[kUsedCategories][kCategoryItems] = {};
        for (int k = 0; k < count; ++k) {
            // The first half rounds down: of 5 items, 2 come from the first category and 3 from
            // the second.
            const int16_t cn = cats[k < count / 2 ? 0 : 1];
            const std::vector<CatalogueItem>& cat = c.categories[static_cast<size_t>(cn)];
            if (cat.empty()) continue;
            const int n = static_cast<int>(cat.size());
            int pick = -1;
            for (int tries = 0; tries < 1000 && pick < 0; ++tries) {
                const int r = random(n);
                if (!used[cn][r]) pick = r;
            }
            if (pick < 0) continue;  // the category ran out: the item is left out
            used[cn][pick] = true;
            const CatalogueItem& it = cat[static_cast<size_t>(pick)];
            // With fewer than two variants the base itself is the id.
            add(it.base + (it.variants >= 2 ? random(it.variants) : 0));
        }
        break;
    }
    case 3:
        for (int16_t id : kFixedItems) add(id);
        break;
    default: break;  // kind 4: a game without items
    }
    return ids;
}

// --- the game on the scene ---------------------------------------------------------------

void SetUpMiniGame(int screen) {
    // The old game must go first, because the assignment below overwrites the pointers needed to
    // free it.
    ReleaseMiniGame();
    g = Game{};
    g.screen = screen;
    for (SceneItem& s : g.table) s = SceneItem{};
    g.table[kMaxMiniItems].state = kEndOfItems;
    {
        Data cat(resourceOf(0));
        g.haveCatalogue = ReadCatalogue(cat.bytes, cat.size, g.catalogue);
    }
    {
        Data pts(resourceOf(10));
        g.points = ReadStartPoints(pts.bytes, pts.size);
    }
    {
        Data slots(resourceOf(40));
        g.slots = ReadSlots(slots.bytes, slots.size);
    }
    {
        Data places(resourceOf(30));
        for (const PlaceRecord& r : ReadPlaces(places.bytes, places.size)) {
            Place& p = g.places[g.placeCount];
            p.v = r.v;
            p.h = r.h;
            p.enabled = r.enabled;
            // The spot's id is the place's index, which takeFromPlace uses to find the place
            // again.
            p.spot = AddHotSpot(nullptr, static_cast<int16_t>(g.placeCount), takeFromPlace, 0, 0);
            if (p.spot) {
                p.spot->rect = r.rect;
                p.spot->flags |= 1;
            }
            ++g.placeCount;
        }
    }
    // The covers share their number with the slots; the resource type tells them apart.
    const uint16_t cover = resourceOf(40);
    if (ResourceExists(kBTMP, cover)) {
        g.coverSet = NewFrameSetHandle(cover);
        for (int f = 0; f < 2 && f < g.coverSet->count; ++f) MakeMask(g.coverSet->frames[f], g.coverMasks[f]);
    }
    g.setUp = true;
}

int DealMiniGame() {
    if (!g.setUp) return 0;
    // Also frees the items of the deal before. The places hold indexes into those items, so they
    // are emptied next, but they keep their enabled state and picture.
    EndMiniGame();
    for (Place& p : g.places) {
        p.items.clear();
        if (p.spot) p.spot->flags |= 1;
    }
    g.held = g.regrip = g.flyer = -1;
    g.flying = 0;
    std::vector<int16_t> ids;
    // A size of 10 gives 4 + 0 to 6 items; a size of 4 or less gives 4.
    if (g.haveCatalogue) ids = DealIds(g.catalogue, 4 + random(settings().size - 3), g.kind);
    Data facts(kItemFacts);
    // Indexes of the start points not yet used; each item takes one out, so no two items start at
    // the same entry.
    std::vector<int> freePoints;
    for (int p = 0; p < static_cast<int>(g.points.size()); ++p) freePoints.push_back(p);
    const int16_t coverDv[9] = {0, 0, 0, -10, -7, -2, -10, -7, -7};
    const int16_t coverDh[9] = {0, 0, 0, -11, -11, -5, -11, -7, -11};
    const int wide = g.screen == 4 || g.screen == 8 ? 32 : 26;
    g.count = 0;
    for (int16_t id : ids) {
        int frames = 0, sound = 0;
        if (g.count >= kMaxMiniItems || freePoints.empty()) break;
        if (!ItemFacts(facts.bytes, facts.size, id, g.screen, frames, sound)) continue;
        if (!ResourceExists(kBTMP, static_cast<uint16_t>(id))) continue;
        const int i = g.count;
        Item& it = g.items[i];
        SceneItem& s = g.table[i];
        it.set = NewFrameSetHandle(static_cast<uint16_t>(id));
        // The facts and the bitmap may disagree; the smaller count keeps the masks and the
        // animation within real frames.
        it.frames = std::min(frames, it.set->count);
        if (it.frames < 1) {
            FreeFrameSet(it.set);
            it = Item{};
            continue;
        }
        it.sound = sound;
        for (int f = 0; f < it.frames; ++f) MakeMask(it.set->frames[f], it.masks[f]);
        s.id = id;
        s.actor = AddActor(MainList(), nullptr, 0, 0, it.set->frames, it.masks, it.frames, -1);
        toFront(s.actor);
        SetActorAnimation(s.actor, 0, 0, it.frames - 1, nullptr);
        if (g.coverSet && g.coverSet->count >= 2) {
            it.cover = AddActor(MainList(), nullptr, 0, 0, g.coverSet->frames, g.coverMasks, 2, -1);
            // Done after the item's own toFront, so the cover ends up ahead of its item in the
            // list.
            toFront(it.cover);
        }
        it.spot = AddHotSpot(nullptr, static_cast<int16_t>(i), clickItem, 0, 0);
        if (!it.spot) FatalBox("  Sorry, out of memory.", 8);
        it.spot->rect = Rect{0, 0, 18, static_cast<int16_t>(wide)};
        const size_t pick = static_cast<size_t>(random(static_cast<int>(freePoints.size())));
        const StartPoint at = g.points[static_cast<size_t>(freePoints[pick])];
        freePoints.erase(freePoints.begin() + static_cast<std::ptrdiff_t>(pick));
        // The spot is placed first: the actor, the cover and the slot are all worked out from its
        // rectangle.
        CentreHotSpotAt(it.spot, at.h, at.v, kFloatArea);
        placeActorAtSpot(it, s.actor);
        if (it.cover) {
            MoveActor(it.cover, 0, it.spot->rect.left + coverDh[g.screen] - it.cover->h,
                      it.spot->rect.top + coverDv[g.screen] - it.cover->v);
            // Only the cover is shown; clickItem shows the item when the cover is lifted.
            ShowActor(it.cover);
        }
        findSlot(it);
        // Counted only when complete, so an id skipped above leaves its index to the next one.
        ++g.count;
    }
    return g.count;
}

void EndMiniGame() {
    for (int i = 0; i < g.count; ++i)
        if (g.table[i].actor) HideActor(g.table[i].actor);
    // This update runs with the actors hidden but their frames still in memory; only then may
    // freeItem take them away.
    if (g.count) UpdateActors(MainList(), nullptr, false, true);
    for (int i = 0; i < g.count; ++i) freeItem(i);
    g.count = 0;
    g.held = g.regrip = g.flyer = -1;
    g.flying = 0;
}

void ReleaseMiniGame() {
    if (!g.setUp) return;
    // The items go first, since their covers still use the frames and masks freed below.
    EndMiniGame();
    for (Place& p : g.places) {
        RemoveHotSpot(p.spot);
        p = Place{};
    }
    g.placeCount = 0;
    for (FrameRecord& m : g.coverMasks) FreeBitmap(m);
    FreeFrameSet(g.coverSet);
    g.coverSet = nullptr;
    g.setUp = false;
}

// Governs drops only: takeFromPlace does not look at it, so items already in a disabled place can
// still be taken out.
void EnablePlace(int k, bool on) {
    if (k >= 0 && k < g.placeCount) g.places[k].enabled = on;
}

// The game does not own the actor. letGo only looks for it in the main list, and an actor not
// found there counts as no picture.
void SetPlaceActor(int k, AnimActor* actor) {
    if (k >= 0 && k < g.placeCount) g.places[k].picture = actor;
}

bool MiniGameBusy() { return g.held >= 0 || g.flying > 0; }

// Completes a flight out of a place; FloatItems only notes the item in g.regrip.
void MiniGameStep() {
    if (g.regrip >= 0) {
        grip(g.regrip);
        g.regrip = -1;
    }
}

namespace {

// The flying item's step and the held item following the pointer. They
// move with the floating items, after the actors' update has taken their
// previous places, so that the drawing that follows shows them where they go.
void carryItems() {
    if (g.flying > 0 && g.flyer >= 0) {
        AnimActor* a = g.table[g.flyer].actor;
        StepActor(a);
        if (--g.flying == 0) {
            Item& it = g.items[g.flyer];
            if (g.flyingInto >= 0) {
                // The item is in the place now: it vanishes, and the place's spot is opened so
                // that it can be taken out again.
                HideActor(a);
                PlaySound(42);
                Place& p = g.places[g.flyingInto];
                if (p.spot) p.spot->flags &= static_cast<uint8_t>(~1);
            } else {
                it.spot->flags &= static_cast<uint8_t>(~1);
                // The spot stayed where the item was dropped, so it is moved to the actor's
                // position, keeping its size.
                it.spot->rect = Rect{a->v, a->h, static_cast<int16_t>(a->v + it.spot->rect.bottom - it.spot->rect.top),
                                     static_cast<int16_t>(a->h + it.spot->rect.right - it.spot->rect.left)};
                g.regrip = g.flyer;
            }
            g.flyer = -1;
        }
    }
    if (g.held >= 0) {
        Item& it = g.items[g.held];
        int x = 0, y = 0;
        gx::mousePosition(x, y);
        // The spot is kept inside the float area and the actor follows the spot, not the pointer
        // itself.
        CentreHotSpotAt(it.spot, x, y, kFloatArea);
        placeActorAtSpot(it, g.table[g.held].actor);
    }
}

}  // namespace

void FloatItems() {
    carryItems();
    const int speed = LeverSpeed();
    for (int i = 0; i < g.count; ++i) {
        Item& it = g.items[i];
        SceneItem& s = g.table[i];
        if (!s.actor) continue;
        if (it.wiggle > 0) {
            static constexpr int kTwo[8] = {1, 0, 1, 0, 1, 0, 1, 0}, kThree[8] = {1, 2, 2, 2, 2, 1, 0, 0};
            // A wiggle of 40 gives step 0, 35 gives step 1 and 5 gives step 7. Both tables end on
            // frame 0, where the item comes to rest.
            if ((kWiggleUpdates - it.wiggle) % kWigglePeriod == 0) {
                const int step = (kWiggleUpdates - it.wiggle) / kWigglePeriod;
                SetActorFrame(s.actor, it.frames == 2 ? kTwo[step] : kThree[step]);
            }
            --it.wiggle;
        }
        // A speed of 0 means standing still, and it must be caught here because the loop below
        // divides by it.
        if (!s.actor->visible || !it.uncovered || g.held == i || s.direction == 0 || speed == 0) continue;
        if (g.flyer == i && g.flying) continue;
        int offset = 0;
        // The move grows with the square of n, which rises by one every four passes. Passes that
        // round to 0 are repeated at once: from rest at speed 100 and direction 1, n reaches 10 on
        // the 41st pass and gives the first pixel.
        while (offset == 0) {
            const int n = std::min<int>(s.counter2, 181);
            offset = s.direction * n * n / speed;
            ++s.counter;
            if (s.counter % 4 == 0) s.counter2 = static_cast<int16_t>(std::min(s.counter2 + 1, 181));
            // 181 is the largest number whose square, 32761, fits a signed 16-bit word. At this
            // cap n cannot grow, so the loop must end.
            if (n == 181) break;
        }
        const int16_t top = it.spot->rect.top;
        MoveHotSpotWithin(it.spot, 0, offset, it.slot);
        // An unchanged top means the edge of the slot stopped the item; it then rests until its
        // direction is set again.
        if (it.spot->rect.top == top) {
            PlaySound(41);
            s.direction = 0;
        } else {
            placeActorAtSpot(it, s.actor);
        }
    }
    UpdateActors(MainList(), nullptr, false, true);
}

// With setUp back to false, a later SetUpMiniGame does not try to free the forgotten pointers.
void ForgetMiniGame() { g = Game{}; }

// The live table, not a copy: a direction written here steers the item in FloatItems.
SceneItem* MiniGameItems() { return g.table; }
int MiniGameCount() { return g.count; }
int MiniGameKind() { return g.kind; }
HotSpot* MiniGameItemSpot(int i) { return i >= 0 && i < g.count ? g.items[i].spot : nullptr; }
AnimActor* MiniGameCover(int i) { return i >= 0 && i < g.count ? g.items[i].cover : nullptr; }
bool MiniGameUncovered(int i) { return i >= 0 && i < g.count && g.items[i].uncovered; }
int MiniGameHeld() { return g.held; }
HotSpot* PlaceSpot(int k) { return k >= 0 && k < g.placeCount ? g.places[k].spot : nullptr; }
std::vector<int> PlaceItems(int k) { return k >= 0 && k < g.placeCount ? g.places[k].items : std::vector<int>{}; }

}  // namespace picture
