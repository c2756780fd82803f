// The reef game's demo texts and lists: the creature names (program strings
// 1101 + kind and the field guide's common names), the field guide's facts,
// descriptions and glossary (INFORES.DLL), the creature lists, the
// prototype table of the created fish, and the instruction pages.
#include <cmath>
#include <cstdio>
#include <map>

#include "reef/bytes.h"
#include "reef/data/demodata.h"
#include "reef/data/demokinds.h"
#include "reef/savegame.h"

namespace reef::demo {

namespace {

// Kind names, indexed by kind number. CreatureName, GuideLine and KindNameStrings index this table
// directly, so the position of a name is its kind: entry 0 is the Semicircle Angelfish and entry
// 81 the Sea Wasp. Inserting or removing a name in the middle shifts the later ones away from
// their rows in DemoFishKinds, so rename in place.
const char* const kKindNames[kNumKinds] = {
    "Semicircle Angelfish",
    "Blacktip Shark",
    "Bluestreak Cleaner Wrasse",
    "Short-tail Electric Ray",
    "Giant Grouper",
    "Whitemouth Moray Eel",
    "Cuttlefish",
    "Blackspotted Puffer",
    "Reef Starfish",
    "Palette Surgeonfish",
    "Clown Triggerfish",
    "Blackfin Barracuda",
    "Cleaner Mimic Blenny",
    "Threadfin Butterflyfish",
    "Lined Cardinalfish",
    "Neon Damselfish",
    "Pygmy Parrotfish",
    "Bluelined Snapper",
    "Silver Sprat",
    "Bloodspot Squirrelfish",
    "Missing Image",
    "Snail",
    "Banded Coral Shrimp",
    "Great White Shark",
    "Painted Flutemouth, or Trumpetfish",
    "Doublelined Mackerel",
    "Moorish Idol",
    "Pencile Streaked Rabbitfish",
    "Devil Scorpionfish",
    "Sea Slug",
    "Sponge",
    "Oriental Sweetlip",
    "Needle Spined Sea Urchin",
    "Yellow Seahorse",
    "Football Trout",
    "White-spotted Guitarfish",
    "Longfin Spadefish",
    "Lyretail Coral Trout",
    "Cluster Anemone",
    "Dusky Anemonefish",
    "Longhorn Cowfish",
    "Achilles Tang",
    "Painted Frogfish",
    "Orange Coral Goby",
    "Sea Cucumber",
    "Giant Clam",
    "Oyster",
    "Crab",
    "Lobster",
    "Shrimp",
    "Worm",
    "Brittle Star",
    "Coral Grouper",
    "Peach Fairy Basslet",
    "Picassofish",
    "Lionfish",
    "Dash and Dot Goatfish",
    "Variegated Lizardfish",
    "Crocodile Needlefish",
    "Flashlightfish",
    "Longsnout Flathead",
    "Bluegill Longfin",
    "Whitespot Hawkfish",
    "Black and White Spinecheek",
    "Yellowspot Emperor",
    "Bronze Sweeper",
    "Long-nosed Butterflyfish",
    "Humphead Wrasse",
    "Ringtail Wrasse",
    "Redtooth Triggerfish",
    "Whitemargin Unicornfish",
    "Prawn Goby",
    "Clown Coris",
    "Rainbow Runner",
    "Small Spotted Pompano",
    "Marbled Grouper",
    "Bluespotted Ray",
    "Algae",
    "Grass",
    "Plankton",
    "Coral",
    "Sea Wasp"};

// Names for list numbers from kNumKinds up; the index is the list number less kNumKinds. The order
// matters to ProgramTexts, which files the first ten of these, Sea Fan to Fire Coral, under the
// corals and the remaining ones under the others.
const char* const kStillNames[kListNumbers - kNumKinds] = {
    "Sea Fan",      "Brain Coral",   "Staghorn Coral", "Table Coral",  "Mushroom Coral", "Sea Whip",
    "Tube Sponge",  "Barrel Sponge", "Vase Sponge",    "Fire Coral",   "Sea Turtle",     "Dugong",
    "Manta Ray",    "Octopus",       "Jellyfish",      "Nudibranch",   "Feather Star",   "Sea Squirt",
    "Hermit Crab",  "Mantis Shrimp", "Christmas Tree Worm", "Sea Snake"};

// The characters followed by one zero byte, so the resource is one byte longer than the string and
// an empty string still yields one byte.
Bytes Text(const std::string& s) {
    Bytes b(s.begin(), s.end());
    b.push_back(0);
    return b;
}


// Packs each number as a little-endian 16-bit word. The cast keeps the low 16 bits, so a negative
// coordinate is stored in two's complement: -12 becomes 65524.
Bytes Words(const std::vector<int>& words) {
    Bytes b(2 * words.size());
    for (size_t i = 0; i < words.size(); ++i) putLe16(b.data() + 2 * i, static_cast<uint16_t>(words[i]));
    return b;
}

// A word list led by its own count: {5, 9} is stored as 2, 5, 9, and an empty list as the single
// word 0.
Bytes List(const std::vector<int>& numbers) {
    std::vector<int> w{static_cast<int>(numbers.size())};
    w.insert(w.end(), numbers.begin(), numbers.end());
    return Words(w);
}

// True for kinds that move about. The test against kNumKinds must come first, since the still
// creatures have no row in the kinds table to index. Movement 2 marks a kind fixed in place. Each
// call that gets as far as the movement test builds the whole kinds table again, so it suits short
// setup loops.
bool Swimmer(int n) {
    return n < kNumKinds && n != kCreatedFish && n != kGrass && n != kPlankton &&
           DemoFishKinds()[static_cast<size_t>(n)].movement != 2;
}

}  // namespace

// Covers both name tables as one run of list numbers; a number outside them, negative ones
// included, gives an empty string.
std::string CreatureName(int n) {
    if (n >= 0 && n < kNumKinds) return kKindNames[n];
    if (n >= kNumKinds && n < kListNumbers) return kStillNames[n - kNumKinds];
    return {};
}

// Packs strings the way Windows stores string tables: sixteen consecutive ids to a bundle, each
// string preceded by its length. The id's upper bits pick the bundle and its low four bits the
// slot, with bundle names starting at 1. Id 64 gives 64 >> 4 = 4, so it is slot 0 of bundle 5.
std::vector<win16::ResourceEntry> StringBundles(const std::map<int, std::string>& strings) {
    std::map<int, std::vector<std::string>> blocks;
    for (const auto& [id, s] : strings) {
        auto& block = blocks[id >> 4];
        // Fixes the block at sixteen slots. On later visits the size is already right, so strings
        // placed earlier stay; slots without a string remain empty and are written as a lone zero
        // length, which keeps the following slots in position.
        block.resize(16);
        // The length is written as a single byte, so longer strings are cut to 255 characters.
        block[static_cast<size_t>(id & 15)] = s.substr(0, 255);
    }
    std::vector<win16::ResourceEntry> out;
    for (const auto& [block, list] : blocks) {
        win16::ResourceEntry e;
        e.type.number = win16::RT_STRING;
        e.name.number = static_cast<uint16_t>(block + 1);
        for (const std::string& s : list) {
            e.bytes.push_back(static_cast<uint8_t>(s.size()));
            e.bytes.insert(e.bytes.end(), s.begin(), s.end());
        }
        out.push_back(std::move(e));
    }
    return out;
}

// Names go between the quotes unescaped, so a name containing a quote mark or a backslash would
// upset the script.
std::string KindNameStrings() {
    std::string rc = "STRINGTABLE\nBEGIN\n";
    for (int k = 0; k < kNumKinds; ++k) rc += "    " + std::to_string(1101 + k) + ", \"" + kKindNames[k] + "\"\n";
    return rc + "END\n";
}

// The field guide's line on creature n, told from the reef's own tables:
// when it is about, whether it swims, what it eats and what hunts it.
std::string GuideLine(int n) {
    const std::string name = CreatureName(n);
    // Leaves before the kinds table is indexed, because still creatures have no row there.
    if (n >= kNumKinds) return "The " + name + " is shown here still; it is not among the creatures of this reef.";
    const auto kinds = DemoFishKinds();
    const FTYPE_DATA& t = kinds[static_cast<size_t>(n)];
    // Food codes 1 and 11 count as eating. Other codes do not, so the puffer (kind 7), which is
    // code 6 to the tier above it, is told as hunted by nothing.
    auto eats = [](const FTYPE_DATA& a, int b) { return a.food[static_cast<size_t>(b)] == 1 || a.food[static_cast<size_t>(b)] == 11; };
    // One pass fills both lists: row n is read for the prey, and column n of the other rows for
    // the hunters. Both are in kind order, and the sentence names the first and counts the rest.
    // For kind 81 the hunters are the seven kinds of tier 4, giving "the Blacktip Shark and 6
    // others hunt it."
    std::vector<int> prey, hunters;
    for (int k = 0; k < kNumKinds; ++k) {
        if (k == n || k == kCreatedFish) continue;
        if (eats(t, k)) prey.push_back(k);
        if (eats(kinds[static_cast<size_t>(k)], n)) hunters.push_back(k);
    }
    const char* when = t.nocturnal == 1 ? "by day" : t.nocturnal == 2 ? "at night" : "by day and at night";
    std::string line = "The " + name + (t.movement == 2 ? " stays in one place" : " swims the reef") + " " + when + ". ";
    if (prey.empty()) line += "It eats none of the other creatures here";
    else line += "It eats the " + std::string(CreatureName(prey[0])) + (prey.size() > 1 ? " and " + std::to_string(prey.size() - 1) + " other kinds" : "");
    if (hunters.empty()) line += ", and nothing here hunts it.";
    else line += "; the " + std::string(CreatureName(hunters[0])) + (hunters.size() > 1 ? " and " + std::to_string(hunters.size() - 1) + " others hunt it." : " hunts it.");
    return line;
}

// Builds five string columns plus one fact text per list number. The columns start 104 ids apart
// (64, 168, 272, 376, 480), so kListNumbers may not exceed 104 without one column overwriting the
// next.
std::vector<win16::ResourceEntry> InforesResources() {
    std::map<int, std::string> strings;
    std::vector<win16::ResourceEntry> out;
    const auto kinds = DemoFishKinds();
    for (int n = 0; n < kListNumbers; ++n) {
        const std::string name = CreatureName(n);
        // Made-up lengths from 2 to 41 inches. The centimetres are cut to whole numbers: n = 5
        // gives 2 + 35 = 37 inches, and 9398 / 100 = 93 cm.
        const int inches = 2 + (n * 7) % 40;
        strings[64 + n] = name;
        strings[168 + n] = "Demo scientific name " + std::to_string(n);
        strings[272 + n] = std::to_string(inches) + " inches";
        strings[376 + n] = std::to_string(inches * 254 / 100) + " cm";
        // Still creatures have no kinds row, so they take 3, which falls through to "Day and
        // Night".
        const int time = n < kNumKinds ? kinds[static_cast<size_t>(n)].nocturnal : 3;
        strings[480 + n] = time == 1 ? "Day" : time == 2 ? "Night" : "Day and Night";
        out.push_back(RcData(500 + n, Text(GuideLine(n))));
    }
    const char* const glossary[5] = {
        "Glossary, page 1.\n\nAlgae: simple plants that grow on rocks and coral.\n\nAnemone: an animal with "
        "stinging arms that lives fixed to the reef.",
        "Glossary, page 2.\n\nCamouflage: colours that help a creature hide.\n\nCleaner: a fish that eats the "
        "parasites off other fish.",
        "Glossary, page 3.\n\nCoral: tiny animals that build the reef out of stone.\n\nNocturnal: active at night.",
        "Glossary, page 4.\n\nPlankton: tiny plants and animals that drift in the water.\n\nPredator: a creature "
        "that hunts others.",
        "Glossary, page 5.\n\nPrey: a creature that is hunted.\n\nSchool: a group of fish swimming together.",
    };
    for (int i = 0; i < 5; ++i) out.push_back(RcData(700 + i, Text(glossary[i])));
    // Bundling waits until the loop is done, since ids from different columns can share a bundle:
    // 168 to 175 belong with 160 to 167.
    for (auto& e : StringBundles(strings)) out.push_back(std::move(e));
    return out;
}

// Each screen gets three parallel resources: kinds at 600 + s, rectangles at 609 + s and groups at
// 618 + s. The blocks are nine ids wide, exactly filled by the nine screens. A kind is an index
// into the names stored here as strings 0 to 26.
std::vector<win16::ResourceEntry> PntresResources() {
    std::vector<win16::ResourceEntry> out;
    const char* const names[27] = {"Brain", "Staghorn", "Table", "Mushroom", "Pillar", "Star", "Lettuce",
                                   "Plate", "Finger", "Elkhorn", "Bubble", "Cauliflower", "Fire", "Boulder",
                                   "Leather", "Organ Pipe", "Tube", "Bush", "Cup", "Algae", "Grass", "Sponge",
                                   "Rock", "Sand", "Sea Fan", "Soft Coral", "Sea Whip"};
    std::map<int, std::string> strings;
    for (int i = 0; i < 27; ++i) strings[i] = names[i];
    for (auto& e : StringBundles(strings)) out.push_back(std::move(e));
    for (int s = 0; s < 9; ++s) {
        // The rocks and coral heads the background draws (see Background),
        // each a spot of two rectangles; a sand spot on the bottom row.
        std::vector<int> rects, kinds, groups{0};
        for (int i = 0; i < 3 + s % 3; ++i) {
            // Positions are computed from s and i alone, so they come out the same on each run.
            // They have to agree with what the background draws, or the named spots would lie
            // beside the pictures.
            const int cx = 60 + ((s * 97 + i * 151) % 400), cy = 200 + ((s * 37 + i * 53) % 110);
            const int rx = 40 + i * 6, ry = 22 + i * 3;
            // One wide, low rectangle and one narrow, tall one form a cross that approximates a
            // rounded shape. For s = 0, i = 0 the centre is (60, 200) with radii 40 and 22, giving
            // (20, 189, 100, 211) and (40, 178, 80, 222).
            rects.insert(rects.end(), {cx - rx, cy - ry / 2, cx + rx, cy + ry / 2, cx - rx / 2, cy - ry, cx + rx / 2, cy + ry});
            // Records the running rectangle total, so group g spans the rectangles from groups[g]
            // up to but not including groups[g + 1]. The leading 0 gives the first group its
            // start.
            groups.push_back(static_cast<int>(rects.size() / 4));
            // Cycles through a coral (0 to 18), the rock (22) and one of 24 to 26. Each group
            // needs exactly one kind, as the group count below is taken from this list.
            kinds.push_back(i % 3 == 0 ? (s * 3 + i) % 19 : i % 3 == 1 ? 22 : 24 + s % 3);
        }
        if (s / 3 == 2) {
            rects.insert(rects.end(), {0, 290, 512, 320});
            groups.push_back(static_cast<int>(rects.size() / 4));
            kinds.push_back(23);
        }
        // The count precedes the boundaries, which number one more than the groups. Screen 6, with
        // three rocks and the sand spot, stores 4, 0, 2, 4, 6, 7.
        std::vector<int> groupList{static_cast<int>(kinds.size())};
        groupList.insert(groupList.end(), groups.begin(), groups.end());
        out.push_back(RcData(609 + s, Words(rects)));
        out.push_back(RcData(618 + s, Words(groupList)));
        out.push_back(RcData(600 + s, Words(kinds)));
    }
    return out;
}

// Each animation is one cast list at base + 3000 and one frame list per channel at base + 4001 +
// channel. Cast numbers tie them together: channel c owns 2c and 2c + 1, one for each pose, and
// its frames refer to those.
std::vector<win16::ResourceEntry> AttresResources() {
    std::vector<win16::ResourceEntry> out;
    std::vector<int> swimmers;
    for (int k = 0; k < kNumKinds; ++k)
        if (Swimmer(k)) swimmers.push_back(k);
    // Three animations of fish crossing the title: 29 channels, 12, and 10
    // with channel 3 left out.
    const int channelCounts[3] = {29, 12, 10};
    constexpr int kFrames = 60;
    for (int w = 0; w < 3; ++w) {
        const int base = w * 100;
        std::vector<int> cast;
        for (int c = 1; c <= channelCounts[w]; ++c) {
            if (w == 2 && c == 3) continue;
            // Stepping by 5 spreads the cast over the swimmers, and the remainder keeps the index
            // in range. The swimmer list must not be empty, or this divides by zero.
            const int kind = swimmers[static_cast<size_t>((c * 5 + w * 11) % static_cast<int>(swimmers.size()))];
            const bool left = (c + w) % 2 == 1;
            for (int pose = 0; pose < 2; ++pose) cast.insert(cast.end(), {2 * c + pose, kind, pose, left ? 1 : 0});
            std::vector<int> frames{kFrames};
            // Height, speed (6, 9, 12 or 15 pixels a frame) and starting point all derive from the
            // channel number, so the fish are scattered yet the result is repeatable.
            const int y = 30 + (c * 37 + w * 13) % 280, speed = 6 + (c % 4) * 3, start = (c * 53) % 200;
            for (int f = 0; f < kFrames; ++f) {
                // Runs from -90 to 609 and then wraps, so a fish leaves past one edge of the
                // 512-wide picture before it reappears at the other.
                const int along = (start + f * speed) % 700 - 90;
                const int x = left ? 512 - along : along;
                // A frame is cast number, x and y. The pose changes every two frames, and the sine
                // adds a bob of up to 6 pixels, shifted by channel so the fish do not rise
                // together. Channel 1 of the first animation starts with along = -37, x = 549 and
                // y = 67, stored as 2, 627, 149.
                frames.insert(frames.end(), {2 * c + f / 2 % 2, x + 78, y + 77 + static_cast<int>(6 * std::sin(f / 5.0 + c))});
            }
            out.push_back(RcData(base + 4001 + c, Words(frames)));
        }
        // Counts entries of four words, not words: 29 channels with two poses make 58.
        std::vector<int> castList{static_cast<int>(cast.size() / 4)};
        castList.insert(castList.end(), cast.begin(), cast.end());
        out.push_back(RcData(base + 3000, Words(castList)));
    }
    return out;
}

std::vector<std::pair<std::string, Bytes>> ProgramTexts() {
    std::vector<std::pair<std::string, Bytes>> out;
    out.push_back({"intro.txt", Text("Welcome to the reef!\n\nYou are a fish on a coral reef. Swim with the "
                                     "mouse, eat what is good for you, and keep away from the creatures that "
                                     "would eat you.\n\nThis is the demo introduction.")});
    out.push_back({"help1.txt", Text("Move the mouse to steer your fish: it swims toward the pointer.\n\nClick on "
                                     "a creature to attack it. Press the space bar to use your special "
                                     "ability.\n\nPress Esc or the Info button to pause; click a creature in "
                                     "the paused reef to learn what it is doing.")});
    out.push_back({"help2.txt", Text("Scoring\n\nEvery good meal gives you points; a bad one costs you. "
                                     "Staying healthy and full of energy adds points all the time.\n\nReach the "
                                     "target to go on to the next fish.")});
    out.push_back({"help3.txt", Text("Information\n\nThe bar under the reef shows your score, your energy and "
                                     "health, day or night, and where you are on the map of the reef.")});
    out.push_back({"levels.txt", Text("Levels of Play\n\nPractice: any fish, no target.\nChallenge: four fish "
                                      "chosen for you, each with a target.\nTournament: every fish in "
                                      "turn.\nCreate-A-Fish: design your own fish.")});
    // The index list holds every number but the created fish, and the other three lists divide
    // those same numbers without overlap. Swimmers are taken first; stationary kinds then split by
    // parity, so kind 8 goes to the corals and kind 21 to the others.
    std::vector<int> fishList, corals, other, index;
    for (int n = 0; n < kListNumbers; ++n) {
        if (n == kCreatedFish) continue;
        index.push_back(n);
        if (Swimmer(n)) fishList.push_back(n);
        else if (n == kSponge || n == kCoral || (n >= kNumKinds && n < kNumKinds + 10) ||
                 (n < kNumKinds && DemoFishKinds()[static_cast<size_t>(n)].movement == 2 && n % 2 == 0))
            corals.push_back(n);
        else other.push_back(n);
    }
    out.push_back({"list124.bin", List(index)});
    out.push_back({"list128.bin", List(corals)});
    out.push_back({"list130.bin", List(other)});
    out.push_back({"list131.bin", List(fishList)});
    // The seven kinds of the top size tier, followed by the first five that Tier lists for the
    // tier below.
    out.push_back({"list137.bin", List({1, 4, 11, 23, 37, 52, 75, 5, 24, 25, 28, 35})});
    // The created fish's prototypes: row shape + poisonous, day then night.
    out.push_back({"proto.bin", Words({0, 36, 35, 57, 25, 73, 63, 74, 34, 10, 75, 4, 52, 68, 23, 62, 11, 58, 54, 24, 1, 28, 55, 20, 61, 5, 35, 57, 25, 73, 63, 74, 34, 65, 75, 4, 52, 68, 23, 64, 11, 5, 19, 31, 1, 28, 55, 20})});
    return out;
}

}  // namespace reef::demo
