/*
 * Builds the maths part of the demo libraries in code: number ranges for each grade, story
 * problems, speech texts, panel pictures and sounds. addCalculatorData and addCalculatorSounds put
 * the entries into a writer that the caller owns and finishes; the functions above them make the
 * values. A picture starts as blank and then takes its fills, frame and label, where each step
 * paints over the one before. Texts and the label face are built at first use and kept, so the
 * references handed out stay valid. The scripted switch alters only the table of grade 100 and the
 * three grade 1 stories.
 */
#include "math/data/calcdata.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "math/data/frimbledata.h"
#include "tools/ttf/glyphs.h"

namespace frimbledata {

using tavikres::Pixels;

namespace {

// Narrows without a check: a value below 0 or above 65535 would wrap. The largest number gsubTable
// passes is 1000.
uint16_t u(int v) { return static_cast<uint16_t>(v); }

// Takes three low and high pairs: first number, second number, result. Equal ends pin a value, as
// 4, 4, 5, 5, 9, 9 pins 4+5=9. The braces fill GsubBlock by position, so this order must follow
// the order of its fields.
qbl::GsubBlock blockOf(int low1, int high1, int low2, int high2, int lowR, int highR, int test, int count,
                       int regroup) {
    return {u(low1), u(high1), u(low2), u(high2), u(lowR), u(highR), static_cast<uint8_t>(test),
            static_cast<uint8_t>(count), u(regroup)};
}

}  // namespace

// Each whole grade teaches its own types; the tenths widen the numbers.
qbl::GsubTable gsubTable(int grade, bool scripted) {
    qbl::GsubTable t;
    t.grade = u(grade);
    // 350 splits into g 3 and tenth 5; % and / bind equally from the left, so the remainder is
    // taken before the division.
    const int g = grade / 100, tenth = grade % 100 / 10;
    auto& b = t.blocks;
    if (scripted && grade == 100) {
        // The scripted grade of the tests: every plain problem is 4+5, every
        // encounter one group of 3 by addition.
        b[1] = blockOf(4, 4, 5, 5, 9, 9, 0, 0, 0);
        // Types count from 1 and blocks from 0: type 2 stands for b[1], the only block filled
        // here, so no other type may be listed.
        t.types = {2};
        t.smallestTotal = t.largestTotal = 3;
        t.mostValues = 1;
        t.operations = 1;
        return t;
    }
    // The limit that b[1], b[2] and b[3] scale from: 9..18 in grade 1, 9..81 in grade 2, then 20
    // for each grade and 10 for each tenth, so 350 gives 60 + 50 = 110.
    const int top = (g <= 2 ? 9 + tenth * (g == 1 ? 1 : 8) : 20 * g + 10 * tenth);
    b[0] = blockOf(1, 10 + 5 * tenth * g, 1, 2 + g, 0, 0, 0, 0, g > 1 ? 1 : 0);
    // The result runs from 1 + 1 to top + top, the whole reach of two numbers in 1..top; at grade
    // 100 that is 2..18.
    b[1] = blockOf(1, top, 1, top, 2, 2 * top, g == 2 && tenth >= 5 ? 5 : 0, 0, g == 1 ? 0 : g == 2 ? 1 : 2);
    // max keeps the numbers at 1..9 or wider: at grade 100 top is 9, and half of it would be only
    // 4. The count goes 3, 4, and then 5 from grade 3 on.
    b[2] = blockOf(1, std::max(9, top / 2), 1, std::max(9, top / 2), 3, 4 * top, 0, 2 + std::min(g, 3), 3);
    b[3] = blockOf(4, top + 4, 1, top, 2, top, 0, 0, g == 1 ? 0 : 2);
    // From grade 5 the second number reaches 99 instead of 9, and test changes from 0 to 10 with
    // it. The first number ends at 5 + g + tenth, which is 20 at grade 690.
    b[4] = blockOf(2, 5 + g + tenth, 2, 9 + (g > 4 ? 90 : 0), 4, 1000, g > 4 ? 10 : 0, 0, 8);
    b[5] = blockOf(4, 100 + 50 * g, 2, 9 + tenth, 2, 50, 0, 0, 8);
    b[6] = blockOf(1, 8, 0, 0, 0, 1, 0, 0, 0);
    b[7] = blockOf(1, 8 + tenth, 0, 0, 0, 1, 0, 0, 0);  // a sum of at most one whole: proper parts
    b[8] = blockOf(1, 8 + tenth, 0, 0, 0, 1, 0, 0, 0);
    b[9] = blockOf(1, 6, 0, 0, 0, 1, 0, 0, 4);
    b[10] = blockOf(1, 3, 1, 6, 0, 20, 0, 0, 8);
    b[11] = blockOf(1, 8, 2, 40, 1, 40, 0, 0, 4);
    b[12] = blockOf(1, 99 + 100 * tenth, 1, 99, 2, 400, 0, g >= 5 ? 2 : 1, 3);
    b[13] = blockOf(10, 99 + 100 * tenth, 1, 99, 0, 400, 0, g >= 5 ? 2 : 1, 3);
    b[14] = blockOf(1, 9 + 10 * tenth, 1, 9, 1, 1000, g >= 6 ? 5 : 0, 1, 6);
    b[15] = blockOf(10, 99 + 10 * tenth, 1, 9, 1, 99, 0, 1, 6);
    b[16] = blockOf(1, 40, 2, 10, 0, 20, 2, 4, 5);
    // Repeats count as entries: grade 1 names type 2 three times and type 4 twice among its six.
    // Type n needs block b[n - 1] filled above; the highest, 17, uses b[16]. A grade outside 1..5
    // takes the default list.
    switch (g) {
        case 1: t.types = {1, 2, 2, 2, 4, 4}; break;
        case 2: t.types = {1, 2, 2, 3, 4, 4}; break;
        case 3: t.types = {1, 2, 3, 4, 5, 5, 6}; break;
        case 4: t.types = {4, 5, 6, 7, 8, 9, 13, 14, 17}; break;
        case 5: t.types = {5, 6, 8, 9, 10, 12, 13, 14, 15, 16, 17}; break;
        default: t.types = {7, 10, 11, 12, 13, 14, 15, 16, 17}; break;
    }
    // Grades 1, 2 and 3 give 2, 3 and 4 values, and grade 4 onwards 5. At six for each value
    // largestTotal becomes 12, 18, 24 and 30.
    t.mostValues = u(std::min(5, g + 1));
    t.smallestTotal = 2;
    t.largestTotal = u(std::min(30, 6 * t.mostValues));
    // One more low bit is set with each grade up to the fourth: 1, 3, 7, 15. Bit 0 alone is
    // addition, as in the scripted grade.
    t.operations = u(g == 1 ? 1 : g == 2 ? 3 : g == 3 ? 7 : 15);
    return t;
}

// Each text must open with its [#...] bracket, because gradTemplates looks for the grade digits
// only up to the first ']'. The three grade 1 stories must stay the first three entries, because
// the fixture replaces them by position.
const std::vector<std::pair<uint16_t, std::string>>& storyTemplates(bool scripted) {
    // No sentence starts with a name: the names are lower-case words.
    static const std::vector<std::pair<uint16_t, std::string>> templates = {
        // Grade 1: small sums, the numbers drawn.
        {1001, "[#1][@How many frogs are on the rock?]On a rock sat [A] frogs. Then [B] more hopped up."},
        {1002, "[#1][@How many worms in all?]In the morning [$Name] dug up [A] worms, and at noon [B] more."},
        {1003, "[#1][@How many rocks are there now?]A pile had [A] rocks. Then a friend of [$Name] put [B] more on "
               "it."},
        // Addition with words, repeated names and the days and times.
        {1010, "[#23][@How many pets in all?]At home [$Name1] has [A] [$Pet1]. Then [$Name2] gives [$Name1] [B] "
               "more [$Pet1]."},
        {1011, "[#234][@How many did they play?]On [$Day] at [$TimeAt], [$Name] played the [$Instrument] [A] times "
               "for [$TimeFor]. In [$Month] [$Name] played [B] more times."},
        {1012, "[#2345][@How many in all?][!1000,A+B]One day [$Name] counted [$Number1] [$Things]. Later [$Name] "
               "ate [A] [$FoodI] and [B] [$FoodII]."},
        // A list of addends.
        {1100, "[#2345][@How many did they find?]On [$Day] [$Name] found [A] [$Things1], [B] more on the next "
               "day."},
        // Subtraction with a lone 1: one of the pets crawls off.
        {1200, "[#23][@How many are left?][!1200,A-1-B]In a box [$Name] had [A] [$Pet3]. Then 1 [$Pet3] crawled off "
               "and [B] more [$Pet3] left."},
        {1201, "[#345][@How many are left?]Last week [$Name] had [A] [$Supply] and gave away [B] of them."},
        {1300, "[#345][@How many in all?][!1300,A*B]There are [A] boxes. Each box holds [B] [$Supply]."},
        {1400, "[#3456][@How many does each friend get?][!1400,A/B]At lunch [$Name] shares [A] [$FoodII] among [B] "
               "friends."},
        // Money.
        {1500, "[#456$][@How much did it cost?][!1500,p+q]At the shop [$Name] bought [$Clothes] for $[p] and "
               "[$Tool] for $[q]."},
        {1600, "[#456$][@How much money is left?][!1600,p-q]With $[p] to spend, [$Name] spent $[q] on [$Clothes]."},
        // Fractions (proper parts) and a favourite divisor.
        {1700, "[#456][@What part of the pizza was eaten?][!1700,A/j+B/j]Of a pizza [$Name1] ate [A]/[j] and "
               "[$Name2] ate [B]/[j]."},
        {1800, "[#456][@What part is left?][!1800,A/j-B/j]A pie was cut into [j] parts. [A]/[j] was on the plate "
               "and [$Name] ate [B]/[j]."},
        {1900, "[#56][@How many are new?][!1900,A/B*f]In the shed [$Name] has [f] [$Tool]. [A]/[B] of them are "
               "new."},
        {2000, "[#456][@How many groups?][!2000,A/B]For a game [$Name] puts [A] [$Things] into groups of [B]."},
    };
    // The tests' scripted grade 1: literal equations whose answer is 9.
    static const std::vector<std::pair<uint16_t, std::string>> fixture = [] {
        // The copy keeps every id, and the three new texts keep their [#1], so the id lists that
        // gradTemplates makes from the ordinary templates fit the scripted ones too.
        std::vector<std::pair<uint16_t, std::string>> t = templates;
        t[0].second = "[#1][@How many frogs are on the rock?][!,4+5]On a rock sat 4 frogs. Then 5 more hopped up.";
        t[1].second = "[#1][@How many worms in all?][!,5+4]In the morning 4 worms were dug up, and at noon 5 more.";
        t[2].second = "[#1][@How many rocks are there now?][!,3+6]A pile had 3 rocks. Then 6 more were put on it.";
        return t;
    }();
    return scripted ? fixture : templates;
}

std::vector<uint16_t> gradTemplates(int grade) {
    std::vector<uint16_t> ids;
    const char digit = static_cast<char>('0' + grade / 100);
    for (const auto& [id, text] : storyTemplates()) {
        // The search ends before the first ']', so digits in later brackets such as [!1300,A*B] do
        // not count. Grade 300 looks for '3', which is in [#23] and [#3456] but not in [#456$].
        // The ids come out in template order.
        const size_t close = text.find(']');
        if (text.substr(0, close).find(digit) != std::string::npos) ids.push_back(id);
    }
    return ids;
}

const std::vector<std::pair<uint16_t, std::string>>& speeches() {
    static const std::vector<std::pair<uint16_t, std::string>> texts = [] {
        std::vector<std::pair<uint16_t, std::string>> t;
        for (int id = 2301; id <= 2317; ++id) {
            // Two ids share a level, the odd one greeting and the even one giving a tip: 2305 and
            // 2306 both yield 2. 2301 yields 0, which max lifts to 1 in the greeting, so 2301 and
            // 2303 both welcome to level 1.
            const int level = (id - 2301) / 2;
            // 2308 and 2316 are even and would otherwise carry the tips for levels 3 and 7, so
            // both tests must come before the choice between odd and even.
            if (id == 2308) {
                t.emplace_back(id, "Zoruviz here: the wanderer has gone, and the far levels are open to you.");
            } else if (id == 2316) {
                t.emplace_back(id, "Zoruviz here: you did it! The villain is gone and the frimbles are free.");
            } else {
                t.emplace_back(id, id % 2 ? "Zoruviz here: welcome to level " + std::to_string(std::max(1, level)) +
                                                ". Frimbulate the frimbles with equations!"
                                          : "Zoruviz's tip for level " + std::to_string(level) +
                                                ": energize when your cells run low.");
            }
        }
        // Subtracting 2399 makes the halves start at 1: 2401 and 2402 speak of level 1, 2403 and
        // 2404 of level 2, and 2415 alone of level 8.
        for (int id = 2401; id <= 2415; ++id)
            t.emplace_back(id, "Zoruviz on level " + std::to_string((id - 2399) / 2) +
                                   ", the farthest you have come: find the crystals!");
        t.emplace_back(2601, "Zoruviz signing off. Press P to call me again.");
        return t;
    }();
    return texts;
}

// ---- the panel's pictures ----

Pixels blank(int w, int h, uint8_t c) { return Pixels{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h, c)}; }

// Clips the rectangle to the picture, so it may hang over an edge or lie wholly outside. With x =
// -5 and w = 10 only columns 0..4 are painted; a width or height of 0 paints nothing.
void fill(Pixels& p, int x, int y, int w, int h, uint8_t c) {
    for (int j = std::max(0, y); j < std::min(p.height, y + h); ++j)
        for (int i = std::max(0, x); i < std::min(p.width, x + w); ++i) p.data[static_cast<size_t>(j) * p.width + i] = c;
}

// The dark edges are drawn last and so own the two shared corners, top right and bottom left.
void frame(Pixels& p, uint8_t light, uint8_t dark) {
    fill(p, 0, 0, p.width, 1, light);
    fill(p, 0, 0, 1, p.height, light);
    fill(p, 0, p.height - 1, p.width, 1, dark);
    fill(p, p.width - 1, 0, 1, p.height, dark);
}

const ttf::Glyphs& labelFace() {
    // Rendered once, at the first label. If Render fails, the exception leaves the static unset,
    // and the next call tries again.
    static const ttf::Glyphs g = [] {
        ttf::Glyphs glyphs;
        std::string error;
        // label subtracts the same 32 from each byte to find its glyph, so the two numbers must
        // change together.
        if (!ttf::Render("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 13, 32, 255, glyphs, error))
            throw std::runtime_error(error);
        return glyphs;
    }();
    return g;
}

// Writes a label centred in the picture.
void label(Pixels& p, const std::string& text, uint8_t ink, int dy) {
    const ttf::Glyphs& g = labelFace();
    int width = 0;
    // unsigned char keeps bytes above 127 positive; as a signed char \xD7 would be -41 and index
    // before the table. A byte below 32 has no glyph, so a text must not hold one.
    for (unsigned char c : text) width += g.widths[c - 32];
    // This turns negative when the text is wider than the picture; the bounds test below then cuts
    // it at both sides.
    int x = (p.width - width) / 2;
    const int y = (p.height - g.height) / 2 + dy;
    for (unsigned char c : text) {
        const auto& ink1 = g.ink[c - 32];
        const int w = g.widths[c - 32];
        // Ink lies row after row, w entries to a row, and the size test stops at the end of a
        // glyph's data. Entries of 0 are skipped, so the face of the key shows around the letter.
        for (int j = 0; j < g.height; ++j)
            for (int i = 0; i < w && static_cast<size_t>(j * w + i) < ink1.size(); ++i)
                if (ink1[static_cast<size_t>(j * w + i)] && x + i >= 0 && x + i < p.width && y + j >= 0 &&
                    y + j < p.height)
                    p.data[static_cast<size_t>(y + j) * p.width + x + i] = ink;
        x += w;
    }
}

std::vector<Pixels> button(int w, int h, const std::string& text, uint8_t face, uint8_t ink) {
    std::vector<Pixels> looks;
    // The order is fixed: look 0 is up and look 1 pressed, as the sequences in dataLibrary number
    // them.
    for (int pressed = 0; pressed < 2; ++pressed) {
        Pixels k = blank(w, h, pressed ? colour(1, 1, 1) : face);
        // Swapping the two edge colours moves the light to the bottom and right, which makes the
        // key look sunk.
        frame(k, pressed ? colour(0, 0, 0) : colour(5, 5, 5), pressed ? colour(5, 5, 5) : colour(0, 0, 0));
        label(k, text, pressed ? colour(5, 5, 5) : ink, pressed);
        looks.push_back(k);
    }
    return looks;
}

std::vector<Pixels> button(int w, int h, const std::string& text, uint8_t face) {
    return button(w, h, text, face, colour(5, 5, 5));
}

namespace {

struct KeyPicture {
    uint16_t id;
    const char* text;
};
// The escapes hold one byte each because label draws one glyph for each byte; the same signs in
// UTF-8 would take two bytes and come out as two glyphs.
const KeyPicture kKeys[] = {
    {10100, "0"},  {10101, "1"},    {10102, "2"},    {10103, "3"},    {10104, "4"},  {10105, "5"},  {10106, "6"},
    {10107, "7"},  {10108, "8"},    {10109, "9"},    {10110, "."},    {10111, "="},  {10112, "+"},  {10113, "-"},
    {10114, "\xD7"}, {10115, "\xF7"}, {10116, "("},  {10117, ")"},    {10118, "%"},  {10119, "\xAF"}, {10120, "/"},
    {10121, "C"},  {10122, "<"},    {10123, "#"},    {10124, "*"},    {10126, "U"},  {10127, "P"},  {10145, ""},
    {10150, "A"},  {10151, "S"},    {10152, "D"},    {10153, "F"},
};

}  // namespace

void addCalculatorData(tavikres::LibraryWriter& w, bool scripted) {
    const auto tag = [](const char (&t)[5]) { return trail::makeTag(t); };
    // The tables go by tenths, sixty in all, and the template lists below by whole grades, six in
    // all: 350 has a table of its own but no list.
    for (int grade = 100; grade <= 690; grade += 10)
        w.add(tag("GSUB"), u(grade), qbl::makeGsub(gsubTable(grade, scripted)));
    for (int grade = 100; grade <= 600; grade += 100)
        w.add(tag("GRAD"), u(grade), qbl::makeGrad(u(grade), gradTemplates(grade)));
    for (const auto& [id, text] : storyTemplates(scripted)) w.add(tag("STRP"), id, qbl::makeText(text));
    for (const auto& [id, text] : speeches()) w.add(tag("STR5"), id, qbl::makeText(text));

    const uint8_t face = colour(4, 4, 5), dark = colour(0, 0, 1);
    for (const KeyPicture& k : kKeys) {
        const bool digit = k.text[0] >= '0' && k.text[0] <= '9' && k.text[1] == 0;
        w.add(tag("CBMP"), k.id, tavikres::makeCbmp(button(22, 19, k.text, digit ? colour(5, 5, 4) : face, dark)));
    }
    // The large keys: frimbulate, Zoruviz's phone, energize; each blinks to a third look.
    const struct {
        uint16_t id;
        const char* text;
        uint8_t face;
    } big[] = {{10162, "T", colour(5, 2, 1)}, {10161, "P", colour(2, 4, 1)}, {10160, "E", colour(1, 3, 5)}};
    for (const auto& b : big) {
        std::vector<Pixels> looks = button(32, 30, b.text, b.face, colour(5, 5, 5));
        Pixels lit = blank(32, 30, colour(5, 5, 0));
        frame(lit, colour(5, 5, 5), colour(0, 0, 0));
        label(lit, b.text, dark);
        looks.push_back(lit);
        w.add(tag("CBMP"), b.id, tavikres::makeCbmp(looks));
    }
    // The panel's face, its windows and frames: a colour with a light and a dark edge.
    const struct {
        uint16_t id;
        int w, h;
        uint8_t face, light, dark;
    } plates[] = {
        {10003, 112, 363, colour(1, 2, 3), colour(3, 4, 5), colour(0, 0, 1)},
        {10004, 100, 22, colour(3, 4, 3), colour(0, 1, 0), colour(5, 5, 5)},
        {10007, 104, 62, colour(0, 0, 1), colour(0, 0, 0), colour(3, 4, 5)},
        {10008, 64, 20, colour(0, 0, 0), colour(3, 3, 3), colour(5, 5, 5)},
        {10009, 100, 176, colour(1, 1, 2), colour(0, 0, 0), colour(3, 3, 4)},
        {10010, 106, 38, colour(1, 1, 2), colour(0, 0, 0), colour(3, 3, 4)},
        {10170, 100, 14, colour(1, 2, 3), colour(1, 2, 3), colour(1, 2, 3)},
    };
    // frame puts light on the top and left and dark on the bottom and right. A brighter second
    // colour, as for 10007, makes a plate look sunk; three equal colours, as for 10170, leave no
    // visible edge.
    for (const auto& p : plates) {
        Pixels plate = blank(p.w, p.h, p.face);
        frame(plate, p.light, p.dark);
        w.add(tag("CBMP"), p.id, tavikres::makeCbmp({plate}));
    }
    // The energy gauge: frame k shows 15 - k cells; 16 is the empty blink.
    std::vector<Pixels> gauge;
    for (int k = 0; k <= 16; ++k) {
        Pixels g = blank(60, 16, colour(0, 0, 0));
        const int cells = k <= 15 ? 15 - k : 0;
        // A cell fills 3 columns of every 4, so the fifteenth ends at column 59, the last of the
        // 60. Frame 3 lights 12 cells and leaves 3 grey; in frame 16 all are red.
        for (int c = 0; c < 15; ++c)
            fill(g, 1 + c * 4, 2, 3, 12, c < cells ? colour(0, 5, 1) : (k == 16 ? colour(5, 0, 0) : colour(1, 1, 1)));
        gauge.push_back(g);
    }
    w.add(tag("CBMP"), 10005, tavikres::makeCbmp(gauge));
    // Zoruviz at her telephone: two looks, mouth closed and open.
    std::vector<Pixels> zoruviz;
    for (int talk = 0; talk < 2; ++talk) {
        Pixels z = blank(90, 44, colour(0, 0, 1));
        for (int j = 0; j < 44; ++j)
            for (int i = 0; i < 90; ++i) {
                // Comparing squares keeps the circle test in integers. Radius 18 about row 22
                // covers rows 4..40 of the 44, so no clipping is needed.
                const int dx = i - 45, dy = j - 22;
                if (dx * dx + dy * dy <= 18 * 18) z.data[static_cast<size_t>(j) * 90 + i] = colour(4, 1, 5);
            }
        fill(z, 35, 14, 6, 6, colour(5, 5, 5));
        fill(z, 50, 14, 6, 6, colour(5, 5, 5));
        fill(z, 37, 16, 3, 3, colour(0, 0, 0));
        fill(z, 52, 16, 3, 3, colour(0, 0, 0));
        // Only the mouth differs between the looks: rows 28..29 when closed, 28..33 when open.
        fill(z, 38, 28, 15, talk ? 6 : 2, colour(1, 0, 0));
        fill(z, 20, 38, 50, 6, colour(4, 1, 5));
        zoruviz.push_back(z);
    }
    w.add(tag("CBMP"), 8013, tavikres::makeCbmp(zoruviz));
    // The ground has the face colour of the panel plate 10003.
    Pixels m = blank(10, 12, colour(1, 2, 3));
    label(m, "M", colour(5, 5, 0));
    w.add(tag("CBMP"), kMemoryIndicator, tavikres::makeCbmp({m}));
    Pixels clock = blank(26, 26, 0);
    for (int j = 0; j < 26; ++j)
        for (int i = 0; i < 26; ++i) {
            const int dx = i - 13, dy = j - 13, r = dx * dx + dy * dy;
            // The rim lies where r is 121..144. The corners keep index 0, which colour() does not
            // yield for steps 0..5: the black of the rim is index 10, so the two stay distinct.
            if (r <= 12 * 12) clock.data[static_cast<size_t>(j) * 26 + i] = r >= 11 * 11 ? colour(0, 0, 0) : colour(5, 5, 5);
        }
    w.add(tag("CBMP"), kClockFace, tavikres::makeCbmp({clock}));
}

void addCalculatorSounds(tavikres::LibraryWriter& w) {
    const auto rsnd = trail::makeTag("RSND");
    // Key clicks and the panel's signals: a short tone each, pitched by id.
    auto add = [&](int id, int hz, int ms) {
        w.add(rsnd, u(id), qbl::makeRsnd(tone(hz, 11025, ms)));
    };
    // The pitch climbs 40 Hz with each id, from 300 at 1035 to 1460 at 1064.
    for (int id = 1035; id <= 1064; ++id) add(id, 300 + (id - 1035) * 40, 60);
    add(1078, 1400, 60);
    add(1085, 1320, 250);
    add(1086, 220, 250);
    for (int id = 1104; id <= 1108; ++id) add(id, 500 + (id - 1104) * 120, 80);
    // Zoruviz's speeches play at 7,418 samples a second, five seconds each
    // (2301 stays the short tone of the sound tests).
    for (const auto& [id, text] : speeches())
        if (id != 2301) w.add(rsnd, id, qbl::makeRsnd(tone(440 + (id - 2301) % 7 * 30, 7418, 5000)));
}

}  // namespace frimbledata
