/*
 * Builds the resources for the journeys by ship, on foot and by raft, and for the rapids.
 * addTravel drives it: it takes routes, pictures, cel animations, talks, the tiled river map,
 * boats and tones from the helpers before it, packs them and adds them to the caller's library
 * under a type tag and an id. The parts are linked by plain numbers: a route record's code can be
 * a picture's id, a map cell is a tile's index, and a sequence names cels by their place in a set.
 * Tables and loops that share such a number must therefore change together.
 */
#include "trail/data/traveldata.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "tools/psnd/demosounds.h"
#include "tools/psnd/psndwriter.h"
#include "trail/data/demodraw.h"
#include "trail/data/tavikdata.h"

namespace tavikdata {

using tavikres::Bytes;
using tavikres::Pixels;
using tavikres::TreeRecordDef;
using trail::makeTag;

namespace {

// Stores the low byte first on any machine: 5000, which is 0x1388, becomes 0x88 then 0x13. Routes
// and the world map are both written through it.
void put16(Bytes& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v & 0xFF));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

// Foot route 32000: 60 records from the picture's bottom to its top; the
// party leaves it for place 5000 when it walks back past its first record.
std::vector<std::vector<uint16_t>> footRoute(uint16_t id, int count) {
    // Each record is row, terrain, stretch, a zero and a code, five words to match the RouteDef
    // rows in travelRoutes. The count must be at least 2, since the row formula divides by count -
    // 1.
    std::vector<std::vector<uint16_t>> r;
    for (int i = 0; i < count; ++i) {
        // Multiplying before dividing spreads the rounding over the route, so the first row is
        // exactly 399 and the last exactly 0. With 60 records, record 1 gives 399 - 399 / 59 =
        // 393.
        const uint16_t row = static_cast<uint16_t>(399 - i * 399 / (count - 1));
        // Terrain changes every six records and stretch every four, both in a cycle: record 20 has
        // terrain 20 / 6 = 3 and stretch (20 / 4) % 4 = 1.
        const uint16_t terrain = static_cast<uint16_t>((i / 6) % 5);
        const uint16_t stretch = static_cast<uint16_t>((i / 4) % 4);
        uint16_t code = 0;
        if (i == 0) code = id == 32000 ? 5000 : 9000;
        if (id == 32000) {
            // The codes from 32200 up are ids of scenes in travelPictures. The record numbers are
            // fixed, so a shorter route would silently lose the stops beyond its end.
            if (i == 10) code = 32200;
            if (i == 22) code = 32201;
            if (i == 34) code = 32202;
            if (i == 46) code = 32203;
        } else {
            if (i == 12) code = 32300;
            if (i == 30) code = 32301;
            if (i == 71) code = 32303;
            if (i == 76) code = 32304;
        }
        // Set last so that it wins: a stop placed on the final record would be overwritten by this
        // 2, which also closes the ship and raft routes.
        if (i == count - 1) code = 2;
        r.push_back({row, terrain, stretch, 0, code});
    }
    return r;
}

// Rows here count upward, unlike the foot and raft routes. The last one, 170, equals the height of
// picture 31200, and the codes 31101 to 31103 are scenes in travelPictures.
std::vector<std::vector<uint16_t>> shipRoute() {
    // trailRow: rows of the 170-row route picture shown from its bottom.
    return {{14, 0, 0},  {28, 0, 0},   {42, 0, 31101}, {56, 0, 0},  {70, 1, 0},      {84, 1, 0},
            {98, 0, 31102}, {112, 0, 1}, {126, 0, 0},  {140, 0, 31103}, {155, 0, 0}, {170, 0, 2}};
}

std::vector<std::vector<uint16_t>> raftRoute() {
    // 75 records (0-74) on the first map, 10 on the second; rapids at 40.
    std::vector<std::vector<uint16_t>> r;
    for (int i = 0; i < 85; ++i) {
        const bool second = i > 74;
        // Counting restarts at the second map, so each map runs from row 399 to row 0: record 74
        // is at row 0 and record 75 back at 399.
        const int k = second ? i - 75 : i;
        const int n = second ? 10 : 75;
        const uint16_t row = static_cast<uint16_t>(399 - k * 399 / (n - 1));
        // && binds before ||, so the rough records are 30 to 39, just before the stop at 40, and
        // 79 to 84 on the second map.
        const uint16_t rough = (i >= 30 && i < 40) || i > 78 ? 1 : 0;
        uint16_t code = 0;
        if (i == 12) code = 33201;
        if (i == 24) code = 33202;
        if (i == 40) code = 33203;
        if (i == 84) code = 2;
        r.push_back({row, rough, code});
    }
    return r;
}

// Still pictures of the travel screens.
const std::vector<PictureDef>& travelPictures() {
    // The four trail and river maps, 30010, 30011, 30020 and 30021, are absent because addTravel
    // draws them through drawTrailPicture, which adds the route line.
    static const std::vector<PictureDef> table = {
        {30000, 600, 400, 6, "SHIP TRAVEL - DECK"},
        {31200, 400, 170, 4, "SHIP ROUTE"},
        {31101, 600, 400, 5, "SHIP SCENE - WHALES"},
        {31102, 600, 400, 3, "SHIP SCENE - GLACIER"},
        {31103, 600, 400, 6, "SHIP SCENE - HARBOUR"},
        {30300, 112, 40, 1, "INFO"},
        {30400, 144, 60, 2, "SPEED"},
        {32220, 120, 70, 3, "STAMP"},
        {32221, 120, 70, 5, "STAMP"},
        {32320, 120, 70, 6, "STAMP"},
        {32321, 120, 70, 1, "STAMP"},
        {33220, 120, 70, 2, "STAMP"},
        {33221, 120, 70, 4, "STAMP"},
        {32200, 600, 400, 1, "TRAIL SCENE - CAMP"},
        {32201, 600, 400, 2, "TRAIL SCENE - SCALES"},
        {32202, 600, 400, 3, "TRAIL SCENE - SUMMIT"},
        {32203, 600, 400, 4, "TRAIL SCENE - LAKE"},
        {32205, 600, 400, 5, "TRAIL SCENE - TENTS"},
        {32300, 600, 400, 6, "PASS SCENE - BOG"},
        {32301, 600, 400, 1, "PASS SCENE - FALLS"},
        {32303, 600, 400, 2, "PASS SCENE - RIDGE"},
        {32304, 600, 400, 3, "PASS SCENE - LAKE"},
        {33201, 600, 400, 4, "RIVER SCENE - BANKS"},
        {33202, 600, 400, 5, "RIVER SCENE - CANYON"},
        {33203, 600, 400, 6, "RIVER SCENE - RAPIDS"},
        {33204, 600, 400, 1, "RIVER SCENE - WHITE HORSE"},
        {33205, 600, 400, 2, "RIVER SCENE - LAKE"},
        {39051, 152, 400, 4, "OVERVIEW"},
    };
    return table;
}

// Cel animations with their hot spot (the same for every cel).
struct TravelAnimation {
    AnimationDef def;
    // Given as numbers because animationHotSpots offers just the bottom middle and the top-left
    // corner. The ship's (60, 0) is the middle of the top edge of a 120-wide cel.
    int16_t hotH, hotV;
};

// Makes sequences of two neighbouring cels that name themselves as follow-on and so repeat:
// sequence 3 shows cels 6 and 7 and goes on to 3. The remainder keeps cel numbers in range and
// needs cels above zero.
std::vector<SequenceDef> loops(int count, int cels, uint16_t delay) {
    std::vector<SequenceDef> s;
    for (int i = 0; i < count; ++i) {
        const uint16_t a = static_cast<uint16_t>((2 * i) % cels), b = static_cast<uint16_t>((2 * i + 1) % cels);
        s.push_back({{a, b}, delay, static_cast<uint16_t>(i)});
    }
    return s;
}

const std::vector<TravelAnimation>& travelAnimations() {
    // The moving figures have twice as many cels as sequences (9 and 18, 12 and 24), so each cel
    // belongs to exactly one loop.
    static const std::vector<TravelAnimation> table = {
        {{31100, 31100, 18, 120, 56, 6, "SHIP", loops(9, 18, 20)}, 60, 0},
        {{32100, 32100, 24, 120, 56, 3, "WALKER", loops(12, 24, 14)}, 60, 0},
        {{33100, 33100, 18, 120, 56, 4, "RAFT", loops(9, 18, 18)}, 60, 0},
        {{30401, 30401, 1, 6, 22, 1, "NEEDLE", {{{0}, 60, 0}}}, 3, 0},
        {{30500, 30500, 9, 44, 36, 2, "SCENERY", {{{0}, 60, 0}}}, 0, 0},
        {{39020, 39020, 1, 9, 9, 1, "MARKER", {{{0}, 60, 0}}}, 0, 0},
    };
    return table;
}

// The rapids' features: rocks, hazards, the second rock.
const std::vector<RunLengthDef>& featureCels() {
    // 39000 stands in the library's own table of run-length cels.
    static const std::vector<RunLengthDef> table = {{39001, 2, 16, 16, 3}, {39002, 2, 16, 16, 6}, {39003, 2, 16, 16, 2}};
    return table;
}

// A feature's two cels: a boulder (rocks) or a swirl of foam (hazards), a
// little smaller in the second cel so that it seems to move with the water.
std::vector<Pixels> featureCelPixels(const RunLengthDef& def) {
    // The id, not the hue, picks the look: 39002 is foam, and 39003 is a rock with less red than
    // 39001.
    const bool foam = def.id == 39002;
    const uint8_t body = foam ? artColour(235, 240, 250) : artColour(def.id == 39003 ? 90 : 130, 120, 110);
    const uint8_t edge = foam ? artColour(150, 200, 230) : artColour(60, 55, 50);
    std::vector<Pixels> cels;
    for (int c = 0; c < def.cels; ++c) {
        Pixels p{def.celWidth, def.celHeight, std::vector<uint8_t>(static_cast<size_t>(def.celWidth) * def.celHeight, 0)};
        const int r = def.celWidth / 2 - 1 - c;
        fillDisc(p, def.celWidth / 2, def.celHeight / 2, r, edge);
        // The inner disc is two pixels smaller and shifted one up and left, which leaves the edge
        // colour thicker at the lower right, like a shadow. A 16-pixel cel has radii 7 and 5, then
        // 6 and 4.
        fillDisc(p, def.celWidth / 2 - 1, def.celHeight / 2 - 1, r - 2, body);
        cels.push_back(std::move(p));
    }
    return cels;
}

// A broad boat pointing at a screen angle (y down), in a 24 x 24 cel.
Pixels boatCel(double degrees, uint8_t hull, uint8_t bow) {
    Pixels p{24, 24, std::vector<uint8_t>(24 * 24, 0)};
    const double r = degrees * 3.14159265358979 / 180.0;
    // A unit vector along the boat. As y grows downward, 90 degrees gives (0, 1), a boat pointing
    // down the screen.
    const double ux = std::cos(r), uy = std::sin(r);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            // Pixels 0 to 23 have their middle at 11.5, so measuring from there keeps the boat
            // centred at every angle.
            const double dx = x - 11.5, dy = y - 11.5;
            // Turns the pixel's offset into the boat's own axes, distance towards the bow and
            // distance sideways, so one outline test serves all angles and leaves no holes.
            const double along = dx * ux + dy * uy, across = -dx * uy + dy * ux;
            // The half-width is 7.5 up to 5 ahead of the middle, then narrows by 0.8 per pixel to
            // 2.7 at the tip, 11 ahead. The loops visit only the cel's pixels, so a slanting boat
            // loses its stern corners instead of writing outside.
            if (std::abs(along) <= 11 && std::abs(across) <= 7.5 - (along > 5 ? (along - 5) * 0.8 : 0))
                p.data[static_cast<size_t>(y) * 24 + x] = along > 6 ? bow : hull;
        }
    return p;
}

// The disc grows by one pixel per cel from radius 4. Eight cels end at radius 11, which reaches
// column 23, the last of the cel, so a ninth would not fit.
std::vector<Pixels> crashCels(int count, int hue) {
    std::vector<Pixels> cels;
    for (int c = 0; c < count; ++c) {
        Pixels p{24, 24, std::vector<uint8_t>(24 * 24, 0)};
        fillDisc(p, 12, 12, 4 + c, artColour(hue & 1 ? 240 : 120, 120 + 15 * c, hue & 4 ? 240 : 60));
        cels.push_back(std::move(p));
    }
    return cels;
}

// The weather over the party: the sun (fair), rain and snow, on a clear ground.
std::vector<Pixels> weatherCels() {
    // Cel 0 is the sun, 1 rain and 2 snow, and the three sequences added for 30100 rely on that
    // order.
    std::vector<Pixels> cels(3, Pixels{24, 24, std::vector<uint8_t>(24 * 24, 0)});
    fillDisc(cels[0], 12, 12, 7, artColour(255, 220, 40));
    const uint8_t rain = artColour(80, 140, 255), cloud = artColour(150, 150, 160), snow = artColour(255, 255, 255);
    for (int c = 1; c <= 2; ++c) {
        fillRect(cels[c], 2, 1, 20, 6, cloud);
        for (int k = 0; k < 6; ++k) {
            // Drops stand four columns apart, alternately at rows 10 and 16, so they look
            // scattered below the cloud in rows 1 to 6.
            const int x = 3 + 4 * k, y = 10 + (k % 2) * 6;
            if (c == 1) fillRect(cels[c], x, y, 1, 4, rain);
            else fillRect(cels[c], x - 1, y, 3, 3, snow);
        }
    }
    return cels;
}

// A partner's talk on the day's event: one tree for every day-event code,
// chosen by its condition, and a last one for any other day.
struct DayEventTalk {
    uint16_t op, code;
    const char* text;
};
// Codes must be unique, because each is added to a partner's base id to number a tree. The op is
// shared by a group of related events.
constexpr DayEventTalk kDayEventTalks[] = {
    {30, 31, "What a storm! Hold on to something."},
    {30, 32, "We will not get far in this weather."},
    {33, 34, "Look at them! I never saw a whale before."},
    {33, 35, "A bit of sea air never hurt anyone."},
    {33, 36, "The ice will hold us up for a while."},
    {33, 37, "I cannot see the shore in this fog."},
    {33, 38, "I hope they know how to mend that engine."},
    {33, 39, "The sea is rough today."},
    {40, 41, "The mud is up to my knees."},
    {40, 42, "Lean on me. We will rest a little."},
    {40, 43, "We are carrying too much. Let us rest."},
    {40, 44, "Poor horse. We will have to carry its load."},
    {40, 45, "These mosquitoes will eat us alive."},
    {40, 46, "Rest today. I will look after the camp."},
    {40, 47, "Everyone wants to cross at once."},
    {40, 48, "We will have to dig our way through."},
    {49, 50, "That was close! Keep away from the cliff."},
    {49, 51, "The water is freezing. Hurry across."},
    {49, 52, "Keep the food away from that bear!"},
    {49, 53, "Off the ice, quickly!"},
    {55, 56, "Our food is running low. We should go easy on it."},
    {57, 58, "We have no food left! We must find some."},
    {59, 60, "Somebody stole our food! Keep watch tonight."},
};

void addTalks(tavikres::LibraryWriter& library) {
    // The partners' talks on the day's events, partners 1-4.
    constexpr uint16_t kPartnerTalks[4] = {15, 415, 215, 615};
    // The base ids are in partner order, not number order: partner 2 has 415 and partner 3 has
    // 215.
    for (int partner = 0; partner < 4; ++partner) {
        const uint16_t id = kPartnerTalks[partner];
        const std::string who = "Partner " + std::to_string(partner + 1) + ": ";
        std::vector<tavikres::ConvRecordDef> records;
        for (const DayEventTalk& t : kDayEventTalks) {
            // Partner 1's trees run from 15 + 31 = 46 to 15 + 60 = 75 and partner 3's from 246 to
            // 275, so the four partners' ranges stay apart.
            const auto tree = static_cast<uint16_t>(id + t.code);
            records.push_back({tree, {{t.op, t.code}}});
            library.add(makeTag("TREE"), tree, tavikres::makeTree(remarkTree(who + t.text)));
        }
        // The record without a condition goes in after the loop, so it stands last, behind all the
        // day's events. Its tree takes the base id itself.
        records.push_back({id, {}});
        library.add(makeTag("CONV"), id, tavikres::makeConv(static_cast<uint16_t>(partner + 1), 38030, 38030, records));
        library.add(makeTag("TREE"), id, tavikres::makeTree(remarkTree(who + "Another day on the way north.")));
    }
    // The ship's doctor at a call with the party's medicine chest.
    library.add(makeTag("CONV"), 26000, tavikres::makeConv(21, 38040, 38040, {{26000, {}}}));
    library.add(makeTag("TREE"), 26000,
                tavikres::makeTree(remarkTree("The ship calls at a harbour. Someone asks to buy your medicine.")));
    // The camp after the fifth crash in the rapids: rest and go on (462), or
    // choose a new boat (463).
    const TreeRecordDef end = tavikres::treeMarker();
    constexpr uint16_t kCampTalks[4] = {19950, 19970, 19960, 19980};  // partners 1-4
    for (int partner = 0; partner < 4; ++partner) {
        const uint16_t id = kCampTalks[partner];
        // One line at level 0 with two choices at level 1, each followed by a marker. The choices
        // differ in the action they carry, 462 or 463, so the texts must stay beside their
        // numbers.
        const std::vector<TreeRecordDef> tree = {
            end,
            {0, {}, {}, 0, "That boat will not take another rock. Do we patch it, or build a new one?"},
            {1, {462, 0, 0}, {}, 0, "Patch it and rest a few days."},
            end,
            {1, {463, 0, 0}, {}, 0, "Build a new boat."},
            end,
            end,
        };
        library.add(makeTag("CONV"), id, tavikres::makeConv(static_cast<uint16_t>(partner + 1), 38030, 38030, {{id, {}}}));
        library.add(makeTag("TREE"), id, tavikres::makeTree(tree));
    }
}

// Gives every cel the same point. The count must equal the number of cels in the set stored under
// the same id.
Bytes hotSpots(int cels, int16_t h, int16_t v) {
    return tavikres::makeAcel(std::vector<std::array<int16_t, 2>>(static_cast<size_t>(cels), {h, v}));
}

// Wraps bare sequences in an AnimationDef so that animationSequences can encode them. It reads
// nothing but the sequences, so the zeros in the other fields have no effect.
Bytes singleSequences(const std::vector<SequenceDef>& seqs) {
    AnimationDef def{0, 0, 0, 0, 0, 0, "", seqs};
    return animationSequences(def);
}

Bytes encodeTone(double hz, double seconds, double wobble) {
    // 22050 samples make one second, so a tone of 0.5 seconds has 11025.
    std::vector<uint8_t> s(static_cast<size_t>(22050 * seconds));
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / 22050.0;
        // The volume rises over the first 1/40 second and falls over the last 1/10, so the tone
        // starts and ends near silence and does not click.
        const double env = std::min(1.0, std::min(t * 40, (seconds - t) * 10));
        // The wobble is a share of the pitch, and 0 leaves a steady tone.
        const double f = hz * (1 + wobble * std::sin(t * 9));
        // Samples are unsigned bytes with silence at 128. A swing of 60 keeps them between 68 and
        // 188, so the cast cannot wrap.
        s[i] = static_cast<uint8_t>(128 + 60 * env * std::sin(2 * 3.14159265 * f * t));
    }
    psnd::Options o;
    o.markers = psnd::markersEvery(static_cast<uint32_t>(s.size()), 4096);
    o.seekEvery = 32;
    return psnd::encode(s, o);
}

}  // namespace

// The middle number is the words per record. It has to match the records' length and also decides
// the tag in addTravel.
const std::vector<RouteDef>& travelRoutes() {
    static const std::vector<RouteDef> table = {
        {31000, 3, shipRoute()},
        {32000, 5, footRoute(32000, 60)},
        {32001, 5, footRoute(32001, 80)},
        {33000, 3, raftRoute()},
    };
    return table;
}

// Writes the record count and then the records, at a fixed width: short records are filled with
// zeros and longer ones cut. Route 32000 takes 2 + 60 x 5 x 2 = 602 bytes.
Bytes routeBytes(const RouteDef& route) {
    Bytes b;
    put16(b, static_cast<uint16_t>(route.records.size()));
    for (const auto& rec : route.records)
        for (int w = 0; w < route.words; ++w) put16(b, w < static_cast<int>(rec.size()) ? rec[w] : 0);
    return b;
}

Bytes worldMapBytes() {
    std::vector<uint16_t> cells(static_cast<size_t>(kWorldCols) * kWorldRows, 0);
    // Returns a reference into the row-by-row cell list, so the lines below can assign through it.
    // It does no range check: columns up to 27 and rows up to 44 are used by number and must
    // exist.
    auto at = [&](int c, int r) -> uint16_t& { return cells[static_cast<size_t>(r) * kWorldCols + c]; };
    for (int r = 0; r < kWorldRows; ++r) {
        // Banks: four columns of land each side, wider where the river bends.
        const int bend = (r >= 14 && r < 22) ? 2 : 0;
        // Bank values mix three neighbouring tiles by row and column, 38 to 40 on the left and 39
        // to 41 on the right, so the ground does not look uniform. The bend widens the left bank
        // to six columns in rows 14 to 21.
        for (int c = 0; c < 4 + bend; ++c) at(c, r) = static_cast<uint16_t>(38 + (r + c) % 3);
        for (int c = kWorldCols - 4; c < kWorldCols; ++c) at(c, r) = static_cast<uint16_t>(39 + (r + c) % 3);
    }
    // Comes after the side banks so that it replaces their cells in the last row.
    for (int c = 0; c < kWorldCols; ++c) at(c, kWorldRows - 1) = 41;  // the bottom bank
    // Currents: eastward at strength 2, southward, and straight up.
    for (int r = 30; r < 33; ++r)
        for (int c = 6; c < 11; ++c) at(c, r) = 2 + 2 + 8;
    for (int r = 8; r < 11; ++r)
        for (int c = 23; c < 28; ++c) at(c, r) = 2 + 6;
    // This current crosses column 18 between the start at row 44 and the rock at row 33.
    for (int c = 14; c < 22; ++c) at(c, 40) = 2;  // straight up, strength 1
    // Rocks above the start: a boat steered straight up meets one of them.
    at(21, 38) = 35;
    // Single cells are set after the banks and currents, since later writes win and a rock placed
    // earlier could be covered.
    at(18, 33) = 34;
    // Rocks and hazards, off the middle channel.
    at(8, 38) = 35;
    at(9, 38) = 34;
    at(26, 26) = 35;
    at(27, 18) = 34;
    at(9, 12) = 36;
    at(25, 36) = 36;
    at(7, 22) = 36;
    // Checkpoints: the start at the bottom and one half-way.
    at(18, 44) = 37;
    at(18, 24) = 37;
    Bytes b;
    // The size comes first, columns before rows, followed by the cells row by row.
    put16(b, kWorldCols);
    put16(b, kWorldRows);
    for (uint16_t v : cells) put16(b, v);
    return b;
}

Bytes worldTileBytes() {
    // Tile 0 is open water in the solid colour the world map erases with;
    // 1-37 stand under codes and are water too; 38-41 are banks.
    constexpr int kTiles = 42;
    // A tile is 16 x 16 = 256 bytes and tile t starts at t x 256. Filling everything with water
    // first leaves only the banks to draw.
    Bytes b(static_cast<size_t>(kTiles) * 256, kOpenWaterColour);
    // The map uses values up to 41, so 42 tiles are needed; a higher value in worldMapBytes needs
    // a tile added here.
    for (int t = 38; t < kTiles; ++t) {
        const uint8_t ground = artColour(60 + 30 * (t - 38), 140, 40), dark = artColour(40, 90, 20);
        // About one pixel in seven is dark, where the sum divides by 7. In tile 38's top row that
        // is x = 6, as 18 + 38 = 56, and x = 13. Adding t shifts the specks from tile to tile.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) b[static_cast<size_t>(t) * 256 + y * 16 + x] = (x * 3 + y * 5 + t) % 7 ? ground : dark;
    }
    return b;
}

Pixels drawTrailPicture(uint16_t id) {
    const bool raft = id == 30020 || id == 30021;
    // The label and background may happen to use the two route colours. They are moved up by one
    // before the route is drawn; done afterwards, this would recolour the route too.
    Pixels p = labelledPicture(600, 400, id, raft ? "RIVER MAP" : "TRAIL MAP", raft ? 4 : 3);
    // Keep 98 and 74 for the route alone.
    for (uint8_t& v : p.data)
        if (v == kTrailColour || v == kWalkedColour) v = static_cast<uint8_t>(v + 1);
    // The route winds from the bottom to the top of the map, three pixels wide.
    for (int y = 0; y < 400; ++y) {
        // x swings between 80 and 320, or 100 and 340 for the river, well inside the 600 columns.
        // The id's lowest bit shifts the wave, so the two maps of a pair differ.
        const int x = 200 + static_cast<int>(120 * std::sin(y / 60.0 + (id & 1))) + (raft ? 20 : 0);
        // The wave moves at most two columns per row, so three pixels are enough to keep the line
        // unbroken. Every row from 0 to 399 has a piece of it, the same range as the foot and raft
        // rows.
        for (int dx = -1; dx <= 1; ++dx) p.data[static_cast<size_t>(y) * 600 + x + dx] = kTrailColour;
    }
    return p;
}

void addTravel(tavikres::LibraryWriter& library, uint16_t edition) {
    // The record width picks the type: the five-word foot routes become FMAP, the three-word ship
    // and raft routes SMAP.
    for (const RouteDef& r : travelRoutes()) library.add(makeTag(r.words == 5 ? "FMAP" : "SMAP"), r.id, routeBytes(r));
    for (const PictureDef& p : travelPictures()) library.add(makeTag("CBMP"), p.id, tavikres::makeCbmp({drawPicture(p)}));
    for (uint16_t id : {30010, 30011, 30020, 30021})
        library.add(makeTag("CBMP"), id, tavikres::makeCbmp({drawTrailPicture(id)}));
    for (const TravelAnimation& a : travelAnimations()) {
        library.add(makeTag("CBMP"), a.def.pictureId, tavikres::makeCbmp(drawAnimationCels(a.def)));
        library.add(makeTag("ACEL"), a.def.animId, hotSpots(a.def.cels, a.hotH, a.hotV));
        library.add(makeTag("ASEQ"), a.def.animId, animationSequences(a.def));
    }
    library.add(makeTag("CBMP"), 30100, tavikres::makeCbmp(weatherCels()));
    // The negative value puts the hot spot 44 pixels left of the cel's edge, outside the picture.
    library.add(makeTag("ACEL"), 30100, hotSpots(3, -44, 0));
    // Each sequence holds one cel and follows itself, so a kind of weather stays until another
    // sequence is chosen.
    library.add(makeTag("ASEQ"), 30100, singleSequences({{{0}, 60, 0}, {{1}, 60, 1}, {{2}, 60, 2}}));
    addTalks(library);
    // The rapids map, its tiles, features and the three boats.
    library.add(makeTag("WRLD"), 39000, worldMapBytes());
    library.add(makeTag("BLCK"), 39000, worldTileBytes());
    // Describes the four cels stored as RLEA 39000 by addAll. Both the count here and the cels 0
    // to 3 in the next line must fit that set.
    library.add(makeTag("ACEL"), 39000, hotSpots(4, 4, 4));
    library.add(makeTag("ASEQ"), 39000, singleSequences({{{0, 1, 2, 3}, 15, 0}}));
    for (const RunLengthDef& f : featureCels()) {
        library.add(makeTag("RLEA"), f.id, tavikres::makeRlea(featureCelPixels(f)));
        library.add(makeTag("ACEL"), f.id, hotSpots(f.cels, 0, 0));
        library.add(makeTag("ASEQ"), f.id, singleSequences({{{0, 1}, 15, 0}}));
    }
    for (int design = 0; design < 3; ++design) {
        // Each design takes three ids in a row, 39010, 39013 and 39016 being the first ones. The
        // last used is 39018, just short of the marker's 39020.
        const uint16_t base = static_cast<uint16_t>(39010 + 3 * design);
        const uint8_t hull = artColour(design == 0 ? 160 : 90, design == 1 ? 160 : 90, design == 2 ? 160 : 60);
        const uint8_t bow = artColour(230, 230, 230);
        std::vector<Pixels> steering;
        // Cel k points at 90 - 24k degrees: 0 is straight down, 7 is -78, nearly straight up, and
        // 15 comes full circle to face down again.
        for (int k = 0; k < 16; ++k) steering.push_back(boatCel(90 - 24.0 * k, hull, bow));
        library.add(makeTag("RLEA"), base + 1, tavikres::makeRlea(steering));
        library.add(makeTag("ACEL"), base + 1, hotSpots(16, 12, 12));
        library.add(makeTag("ASEQ"), base + 1, singleSequences({{{15}, 60, 0}}));
        // Hues 1 to 3 lack bit 4 and hues 4 to 6, used for base + 2, have it, so the second set
        // has blue at 240 against 60 here.
        library.add(makeTag("RLEA"), base, tavikres::makeRlea(crashCels(8, design + 1)));
        library.add(makeTag("ACEL"), base, hotSpots(8, 12, 12));
        library.add(makeTag("ASEQ"), base, singleSequences({{{0}, 60, 0}}));
        library.add(makeTag("RLEA"), base + 2, tavikres::makeRlea(crashCels(7, design + 4)));
        library.add(makeTag("ACEL"), base + 2, hotSpots(7, 12, 12));
        library.add(makeTag("ASEQ"), base + 2, singleSequences({{{0}, 60, 0}}));
    }
    // Sounds: sea, rain, wind, stop, trail event, calm sea, clear weather,
    // calm water (and the boat's start), rock, hazard and its spare.
    const std::vector<std::pair<uint16_t, Bytes>> sounds = {
        {30001, encodeTone(180, 1.2, 0.3)}, {30003, encodeTone(900, 1.0, 0.5)}, {30004, encodeTone(300, 1.0, 0.6)},
        {30008, encodeTone(220, 0.4, 0.0)}, {30009, encodeTone(660, 0.5, 0.1)}, {7032, encodeTone(440, 0.6, 0.05)},
        {7009, encodeTone(520, 0.5, 0.05)}, {42000, encodeTone(350, 0.5, 0.2)}, {39000, encodeTone(120, 0.4, 0.4)},
        {39001, encodeTone(160, 0.4, 0.4)}, {39002, encodeTone(200, 0.3, 0.4)}};
    // 39000 to 39002 also number run-length cels; the PSND tag keeps the sounds apart from them.
    for (const auto& [id, bytes] : sounds) library.add(makeTag("PSND"), id, bytes);
    // Uses the same test as addAll: edition 2 goes without speech, and any other value gets it.
    if (edition != 2) library.add(makeTag("PSND"), 7028, psnd::encode(psnd::speechWarble(28, 1.5), psnd::Options{}));
}

}  // namespace tavikdata
