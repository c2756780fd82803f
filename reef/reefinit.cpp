// The reef's records and tables, their start-up loading and saved-game forms.
#include "reef/reefinit.h"

#include <algorithm>

#include "platform/win16/windows.h"
#include "reef/bytes.h"
#include "reef/image.h"

namespace reef {

// Holds the reef's global state and converts it to and from the little-endian records of the
// resource table and saved games. ReefInit fills the kinds; GetInfo and GetFPtr then hand out
// pointers into the global arrays, not copies. Live fish sit on doubly linked chains of slot
// numbers, one per screen, so a linked fish must go through UnlinkFish before its screen changes
// and LinkFish after. RestoreInfo runs once the game and fish records have been read, since it
// derives the chains, the count and the time of day from them.
GAME game;
std::array<FISH_DATA, kNumSlots> fish;
std::array<FTYPE_DATA, kNumKinds> ftype;
bool kindsLoaded = false;
int num_fish = 0;
// Head slot of the chain of each screen, 0 to 8, or kNone. Static storage starts as zeros, which
// would name slot 0, so ClearChains has to run before the first LinkFish.
std::array<uint16_t, 10> screen_list;
int current_screen = kNoScreen;
int time_of_day = 1;
int speed_div = 10;
int caf_prototype = -1;
int cause_death = 0, killer_kind = 0, last_food = 0, last_kind = 0;

namespace {
// The address of a private static byte is non-null and equals no real object's. It is for
// comparison only and must not be dereferenced or freed.
Object* backgroundMarker() {
    static char marker;
    return reinterpret_cast<Object*>(&marker);
}
}  // namespace
Object* const kBackgroundObject = backgroundMarker();

const std::array<RECT16, 20> zone_loc = {{
    {0, 0, 1536, 960},   {0, 0, 1536, 480},    {0, 160, 1536, 800}, {0, 480, 1536, 1120}, {384, 80, 1280, 240},
    {256, 160, 1408, 800}, {0, 852, 1536, 960}, {0, 53, 512, 640},   {1706, 240, 1152, 746}, {0, 0, 1536, 746},
    {0, 240, 1536, 960}, {0, 0, 768, 320},     {256, 0, 1280, 426}, {768, 0, 1536, 426},  {0, 0, 512, 400},
    {0, 0, 1536, 400},   {256, 0, 1366, 480},  {682, 320, 1280, 426}, {0, 0, 1536, 960},  {341, 53, 1366, 960},
}};

const std::array<POINT16, 60> hide_out = {{
    {211, 288},  {463, 206},  {802, 294},  {582, 239},  {682, 266},  {879, 234},  {773, 166},  {633, 190},
    {698, 133},  {872, 169},  {598, 142},  {654, 39},   {1233, 293}, {1080, 219}, {1218, 163}, {1109, 146},
    {1348, 122}, {1101, 128}, {1266, 114}, {1180, 80},  {283, 579},  {193, 570},  {147, 548},  {219, 509},
    {429, 427},  {460, 370},  {169, 369},  {794, 590},  {653, 578},  {700, 567},  {712, 470},  {814, 464},
    {972, 382},  {867, 376},  {657, 373},  {532, 362},  {1309, 521}, {1039, 559}, {1334, 386}, {1170, 371},
    {399, 906},  {139, 895},  {485, 898},  {389, 842},  {347, 808},  {55, 788},   {327, 766},  {193, 719},
    {410, 680},  {954, 820},  {982, 742},  {946, 655},  {1407, 946}, {1297, 922}, {1492, 910}, {1401, 915},
    {1265, 804}, {1096, 941}, {1484, 933}, {1285, 809},
}};
// An entry's position matters: PlaceFish stores it in the creature's temp, which is saved with the
// game, and RePopulate regrows a dead sponge at that index. The grass, algae and coral tables work
// the same way.
const std::array<POINT16, 12> sponge_loc = {{{55, 618},
                                             {374, 770},
                                             {471, 788},
                                             {443, 915},
                                             {552, 528},
                                             {662, 504},
                                             {743, 554},
                                             {942, 492},
                                             {691, 835},
                                             {840, 806},
                                             {901, 799},
                                             {1095, 630}}};
const std::array<POINT16, 5> grass_loc = {{{462, 220}, {614, 240}, {768, 160}, {960, 160}, {1152, 120}}};
const std::array<POINT16, 6> algae_loc = {{{563, 672}, {408, 704}, {682, 600}, {852, 426}, {1152, 400}, {1280, 600}}};
const std::array<POINT16, 11> coral_loc = {{{186, 243},
                                            {146, 446},
                                            {175, 877},
                                            {597, 818},
                                            {715, 728},
                                            {889, 479},
                                            {919, 912},
                                            {1169, 700},
                                            {1247, 222},
                                            {970, 269},
                                            {1159, 465}}};

// The caller must supply 64 readable bytes, as no length is checked. The name takes bytes 24 to
// 43, and the ten words after it end at 44 + 2 * 10 = 64, which is kGameSize.
GAME ReadGame(const uint8_t* p) {
    GAME g;
    g.gamType = getLeInt(p + 0);
    g.daynight = getLeInt(p + 2);
    g.curFish = getLeInt(p + 4);
    for (int i = 0; i < 4; ++i) g.fishList[i] = getLeInt(p + 6 + 2 * i);
    g.score = static_cast<int32_t>(getLe32(p + 14));
    g.nextscore = static_cast<int32_t>(getLe32(p + 18));
    g.boatState = getLe16(p + 22);
    std::copy(p + 24, p + 44, g.cafName.begin());
    // This is the stored order and must match the words array in WriteGame, or fields would swap
    // on loading.
    uint16_t* words[] = {&g.cafSpeed,      &g.cafEndurance,  &g.cafAgility,     &g.cafKind,     &g.cafSizeind,
                         &g.cafSpecialind, &g.cafSpecialid,  &g.cafModelfish,   &g.cafDayNight, &g.cafColor};
    for (int i = 0; i < 10; ++i) *words[i] = getLe16(p + 44 + 2 * i);
    return g;
}

void WriteGame(const GAME& g, uint8_t* p) {
    putLe16(p + 0, static_cast<uint16_t>(g.gamType));
    putLe16(p + 2, static_cast<uint16_t>(g.daynight));
    putLe16(p + 4, static_cast<uint16_t>(g.curFish));
    for (int i = 0; i < 4; ++i) putLe16(p + 6 + 2 * i, static_cast<uint16_t>(g.fishList[i]));
    putLe32(p + 14, static_cast<uint32_t>(g.score));
    putLe32(p + 18, static_cast<uint32_t>(g.nextscore));
    putLe16(p + 22, g.boatState);
    std::copy(g.cafName.begin(), g.cafName.end(), p + 24);
    const uint16_t words[] = {g.cafSpeed,      g.cafEndurance, g.cafAgility,   g.cafKind,     g.cafSizeind,
                              g.cafSpecialind, g.cafSpecialid, g.cafModelfish, g.cafDayNight, g.cafColor};
    for (int i = 0; i < 10; ++i) putLe16(p + 44 + 2 * i, words[i]);
}

FISH_DATA ReadFish(const uint8_t* p) {
    FISH_DATA f;
    f.status = getLe32(p + 0);
    f.kind = getLe16(p + 4);
    f.target = getLe16(p + 6);
    f.screen = getLe16(p + 8);
    f.temp = getLe16(p + 10);
    f.next = getLe16(p + 12);
    f.last = getLe16(p + 14);
    f.countdown = getLeInt(p + 16);
    f.max_speed = getLe16(p + 18);
    f.min_speed = getLe16(p + 20);
    f.cruise_speed = getLe16(p + 22);
    f.special = getLe16(p + 24);
    f.health = getLeInt(p + 26);
    f.energy = static_cast<int32_t>(getLe32(p + 28));
    f.whereto = {getLeInt(p + 32), getLeInt(p + 34)};
    f.where = {getLeInt(p + 36), getLeInt(p + 38)};
    f.wherewas = {getLeInt(p + 40), getLeInt(p + 42)};
    f.animinfo = nullptr;
    return f;
}

void WriteFish(const FISH_DATA& f, uint8_t* p) {
    putLe32(p + 0, f.status);
    putLe16(p + 4, f.kind);
    putLe16(p + 6, f.target);
    putLe16(p + 8, f.screen);
    putLe16(p + 10, f.temp);
    putLe16(p + 12, f.next);
    putLe16(p + 14, f.last);
    putLe16(p + 16, static_cast<uint16_t>(f.countdown));
    putLe16(p + 18, f.max_speed);
    putLe16(p + 20, f.min_speed);
    putLe16(p + 22, f.cruise_speed);
    putLe16(p + 24, f.special);
    putLe16(p + 26, static_cast<uint16_t>(f.health));
    putLe32(p + 28, static_cast<uint32_t>(f.energy));
    const POINT16 pts[] = {f.whereto, f.where, f.wherewas};
    for (int i = 0; i < 3; ++i) {
        putLe16(p + 32 + 4 * i, static_cast<uint16_t>(pts[i].x));
        putLe16(p + 34 + 4 * i, static_cast<uint16_t>(pts[i].y));
    }
    // Writes 0 in place of animinfo, so neverUsed can test all 48 bytes whatever the pointer holds
    // in memory.
    putLe32(p + 44, 0);
}

namespace {
// One list of field addresses serves both reading and writing, so the two cannot drift apart. Its
// order is the stored order, and i must be 0 to 15.
uint16_t* kindWords(FTYPE_DATA& t, int i) {
    uint16_t* w[] = {&t.special,  &t.comfort_zone, &t.min_speed, &t.cruise_speed, &t.max_speed, &t.food_value,
                     &t.schooler, &t.cleaner,      &t.cleanable, &t.nocturnal,    &t.size,      &t.met_rate,
                     &t.camo,     &t.movement,     &t.number,    &t.reproduce};
    return w[i];
}
}  // namespace

// Fills a local table and copies it out only when every record has passed, so a failure leaves
// `out` untouched. Surplus bytes are ignored.
bool ReadFishKinds(std::span<const uint8_t> bytes, std::array<FTYPE_DATA, kNumKinds>& out) {
    if (bytes.size() < kFishKindTableSize) return false;
    std::array<FTYPE_DATA, kNumKinds> kinds;
    for (int k = 0; k < kNumKinds; ++k) {
        const uint8_t* p = bytes.data() + k * kFtypeRecordSize;
        FTYPE_DATA& t = kinds[k];
        for (int i = 0; i < kNumKinds; ++i) {
            // Each array takes 82 * 2 = 164 bytes, so the four start at 0, 164, 328 and 492. The
            // 16 single words follow at 656 and end the record at 688.
            t.food[i] = getLe16(p + 2 * i);
            t.close[i] = getLe16(p + 164 + 2 * i);
            t.see[i] = getLe16(p + 328 + 2 * i);
            t.spec_effect[i] = getLe16(p + 492 + 2 * i);
        }
        for (int i = 0; i < 16; ++i) *kindWords(t, i) = getLe16(p + 656 + 2 * i);
        if (t.comfort_zone > 20) return false;
    }
    out = kinds;
    return true;
}

std::vector<uint8_t> WriteFishKinds(const std::array<FTYPE_DATA, kNumKinds>& kinds) {
    std::vector<uint8_t> b(kFishKindTableSize);
    for (int k = 0; k < kNumKinds; ++k) {
        uint8_t* p = b.data() + k * kFtypeRecordSize;
        FTYPE_DATA t = kinds[k];
        for (int i = 0; i < kNumKinds; ++i) {
            putLe16(p + 2 * i, t.food[i]);
            putLe16(p + 164 + 2 * i, t.close[i]);
            putLe16(p + 328 + 2 * i, t.see[i]);
            putLe16(p + 492 + 2 * i, t.spec_effect[i]);
        }
        for (int i = 0; i < 16; ++i) putLe16(p + 656 + 2 * i, *kindWords(t, i));
    }
    return b;
}

// Clears first, so a damaged table leaves all kinds zero instead of those of an earlier load.
// ReefInit drops the result; kindsLoaded keeps it.
bool ReefInitFrom(std::span<const uint8_t> rcdata141) {
    fish.fill(ZeroFish());
    ftype.fill(FTYPE_DATA{});
    kindsLoaded = ReadFishKinds(rcdata141, ftype);
    return kindsLoaded;
}

void ReefInit() { ReefInitFrom(ResourceBytes(win16::programInstance(), 141)); }

void FreePtr() {
    fish.fill(ZeroFish());
    ftype.fill(FTYPE_DATA{});
    kindsLoaded = false;
}

// Never returns null. The created fish borrows its prototype's record, so with caf_prototype 5
// kind 20 yields ftype[5]; a number outside 0 to 81, such as kInkCloud's 87, yields kind 0.
// Writing through the result changes the shared record.
FTYPE_DATA* GetInfo(int kind) {
    if (kind == kCreatedFish && caf_prototype >= 0) kind = caf_prototype;
    if (kind < 0 || kind >= kNumKinds) kind = 0;
    return &ftype[static_cast<size_t>(kind)];
}

FISH_DATA* GetFPtr(int slot) { return &fish[static_cast<size_t>(slot)]; }

// Numbers the 3 by 3 screens row by row: x 700, y 400 gives 1 + 1 * 3 = 4. Columns wrap but rows
// do not, so y must stay below 960 for a result within 0 to 8.
int ScreenOf(int x, int y) { return (x / kScreenWidth) % 3 + (y / kScreenHeight) * 3; }

void ClearChains() { screen_list.fill(kNone); }

// Puts the slot at the head of its screen's chain. It must not be on a chain already, since its
// old neighbours would keep pointing at it. A screen above 8 becomes 0 and is written back, so
// that UnlinkFish finds the right head.
void LinkFish(int slot) {
    FISH_DATA& f = fish[static_cast<size_t>(slot)];
    const uint16_t s = f.screen < 9 ? f.screen : 0;
    f.screen = s;
    f.last = kNone;
    f.next = screen_list[s];
    if (f.next != kNone) fish[f.next].last = static_cast<uint16_t>(slot);
    screen_list[s] = static_cast<uint16_t>(slot);
}

// Needs f.screen to name the chain the fish is on, to find the head. Both links end as kNone, so a
// second call changes nothing.
void UnlinkFish(int slot) {
    FISH_DATA& f = fish[static_cast<size_t>(slot)];
    if (f.last != kNone) fish[f.last].next = f.next;
    else if (f.screen < 10 && screen_list[f.screen] == slot) screen_list[f.screen] = f.next;
    if (f.next != kNone) fish[f.next].last = f.last;
    f.next = f.last = kNone;
}

// Must run before slot 0 is written out. No prototype is stored as 0, just like prototype kind 0;
// RestoreInfo tells them apart by gamType.
void SaveInfo() { fish[0].temp = static_cast<uint16_t>(caf_prototype >= 0 ? caf_prototype : 0); }

namespace {
// A default FISH_DATA does not count as never used, because its target and links are 255, not 0;
// ZeroFish makes one that does.
bool neverUsed(const FISH_DATA& f) {
    uint8_t b[kFishSize];
    WriteFish(f, b);
    return std::all_of(b, b + kFishSize, [](uint8_t v) { return v == 0; });
}
// The chains as saved, when they link every live fish of each screen both
// ways: a loaded game then keeps its fish in the order they had, and saves
// again to the same file.
bool SavedChains(std::array<uint16_t, 10>& heads) {
    heads.fill(kNone);
    int live = 0;
    for (int i = 0; i < kNumSlots; ++i) {
        const FISH_DATA& f = fish[static_cast<size_t>(i)];
        if (f.status == kDead || neverUsed(f)) continue;
        ++live;
        if (f.screen > 8) return false;
        if (f.last != kNone) continue;
        if (heads[f.screen] != kNone) return false;
        heads[f.screen] = static_cast<uint16_t>(i);
    }
    std::array<bool, kNumSlots> seen{};
    int walked = 0;
    for (int s = 0; s < 9; ++s)
        for (uint16_t c = heads[static_cast<size_t>(s)], prev = kNone; c != kNone;
             prev = c, c = fish[c].next) {
            // `seen` stops a link that loops back or runs into another chain; the range test comes
            // first because c indexes the array.
            if (c >= kNumSlots || seen[c]) return false;
            const FISH_DATA& f = fish[c];
            if (f.status == kDead || neverUsed(f) || f.screen != s || f.last != prev) return false;
            seen[c] = true;
            ++walked;
        }
    // Catches fish that no head leads to: two that only point at each other give live 2 but walked
    // 0.
    return walked == live;
}
}  // namespace

void RestoreInfo() {
    // The game record says whether it is night; slot 1 may hold a companion
    // of the player's kind, so its kind proves nothing.
    time_of_day = game.daynight == 2 ? 2 : 1;
    speed_div = 10;
    num_fish = 0;
    std::array<uint16_t, 10> heads;
    // Has to come before the loop, because LinkFish overwrites the saved links that this check
    // reads.
    const bool keep = SavedChains(heads);
    ClearChains();
    for (int i = 0; i < kNumSlots; ++i) {
        FISH_DATA& f = fish[static_cast<size_t>(i)];
        f.animinfo = nullptr;
        if (f.status == kDead || neverUsed(f)) continue;  // on no chain, whatever its links say
        ++num_fish;
        // Happens only when `keep` is false, as SavedChains rejects such a screen, so the
        // corrected fish is linked at once. The clamps hold the result within 0 to 8.
        if (f.screen > 8) f.screen = static_cast<uint16_t>(ScreenOf(std::clamp<int>(f.where.x, 0, kReefWidth - 1),
                                                                    std::clamp<int>(f.where.y, 0, kMaxY)));
        // Each call links at the head, so a rebuilt chain runs from the highest slot to the
        // lowest.
        if (!keep) LinkFish(i);
    }
    if (keep) screen_list = heads;
    caf_prototype = game.gamType == 3 && fish[0].temp < kNumKinds ? fish[0].temp : -1;
}

}  // namespace reef
