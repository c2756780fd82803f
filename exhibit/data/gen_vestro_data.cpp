// Builds the exhibit game's demo data set: the archive vestro.NDX/vestro.RES
// with the fonts (drawn from an installed TrueType font), the dialog texts,
// the common sprite set G0 and the hub's set G1, the sound-driver images,
// instrument banks, songs and sound effects; the closing text VESTRO.TXT and
// a configuration VESTRO.CFG.
// Usage: gen_vestro_data OUTDIR

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "exhibit/data/demo_art.h"
#include "tools/midi/smfwriter.h"
#include "tools/wave/wavewriter.h"

namespace {

using namespace demo;

// Renders characters 32 to 126, the 95 glyphs that FontFrom walks and the range Label accepts; the
// three have to change together.
bool Render(const char* path, int pixels, Glyphs& out, std::string& error) { return ttf::Render(path, pixels, 32, 126, out, error); }

// Lays the glyphs side by side in one wide bitmap. characters[i] is the column where glyph i
// starts, so its width is the difference from the next entry.
vestro::FontDef FontFrom(const Glyphs& g) {
    vestro::FontDef f;
    int x = 0;
    for (int i = 0; i < 95; ++i) {
        f.characters[static_cast<size_t>(i)] = static_cast<uint16_t>(x);
        x += g.widths[static_cast<size_t>(i)];
    }
    // The extra 96th entry marks the end of the last glyph, which has no successor to measure
    // against.
    f.characters[95] = static_cast<uint16_t>(x);
    // Rounds the row up to a multiple of 8 pixels: a total of 501 becomes 504. The spare columns
    // keep the 0 they are assigned below.
    f.width = static_cast<uint16_t>((x + 7) / 8 * 8);
    f.height = static_cast<uint16_t>(g.height);
    f.ink_.assign(static_cast<size_t>(f.width) * f.height, 0);
    // Copies each glyph from its own tightly packed rows into the shared ones, hence the two
    // different row lengths: the glyph's width on the source side and f.width on the destination
    // side.
    for (int i = 0; i < 95; ++i)
        for (int y = 0; y < g.height; ++y)
            for (int k = 0; k < g.widths[static_cast<size_t>(i)]; ++k)
                f.ink_[static_cast<size_t>(y) * f.width + f.characters[static_cast<size_t>(i)] + k] =
                    g.ink[static_cast<size_t>(i)][static_cast<size_t>(y * g.widths[static_cast<size_t>(i)] + k)];
    return f;
}

// The cursor shapes: an arrow (0), and a marked arrow for every other shape.
CelDef Cursor(int shape) {
    // One character per pixel, read as a hexadecimal palette index. Rows may be shorter than 16,
    // and the pixels past their end keep the transparent 0 of the blank cel; a row longer than 16
    // would spill into the next.
    static const char* rows[16] = {
        "22",           "2F2",           "2FF2",          "2DDF2",        "2DDDF2",       "2DDDDF2",
        "2DDDDDF2",     "2DDDDDDF2",     "2DDDDDDDF2",    "2DDDDDA22",    "2DD2DD2",      "2A202DD2",
        "22002AD2",     "0000002DD2",    "0000002AD2",    "00000022",
    };
    CelDef c = Blank(16, 16, 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; rows[y][x]; ++x) {
            char ch = rows[y][x];
            // Digits map to 0 to 9 and capitals from A to 10 upwards, so 'D' gives 13 and 'F'
            // gives 15.
            c.pixels[static_cast<size_t>(y) * 16 + x] = static_cast<uint8_t>(ch <= '9' ? ch - '0' : ch - 'A' + 10);
        }
    // The mark fills the lower right 6 x 6 pixels. Its hue wraps after eight, so shapes 1 and 9
    // look the same.
    if (shape > 0) FillBox(c, 10, 10, 16, 16, static_cast<uint8_t>(Hue(shape, 12)));
    return c;
}

// Fills sequences 0 to 17, each with at least one frame. People get their hot spot at the bottom
// centre of the cel, (15, 60) for the 30 x 60 size and (12, 48) for the small 24 x 48 one, so both
// sizes stand on the point they are placed at.
SpriteSetDef CommonSet(const Glyphs& small) {
    SetBuilder b(18);
    // The guide: idle, idle facing away, walking sideways, down and up.
    for (int s = 0; s < 5; ++s)
        for (int f = 0; f < (s < 2 ? 1 : 4); ++f) b.frame(s, Person(5, s < 2 ? 0 : f, false), 15, 60);
    // The companion: resting (6), talk (8), walk (9), start (10), stop (11);
    // sequence 8 is the receptionist's talk too.
    for (int s : {6, 7})
        b.frame(s, Person(3, 0, true), 12, 48);
    // Drawn in hue 1, while the neighbouring sequences 6, 7 and 9 to 11 use hue 3.
    for (int f = 0; f < 4; ++f) b.frame(8, Person(1, f, true), 12, 48);
    for (int s : {9, 10, 11})
        for (int f = 0; f < 4; ++f) b.frame(s, Person(3, f, true), 12, 48);
    // A single transparent pixel: the sequence gets a frame that shows nothing. The other 1 x 1
    // blanks here and in HubSet do the same.
    b.frame(5, Blank(1, 1, 0));
    b.frame(12, Blank(1, 1, 0));
    // The screen frame: a border around the whole screen.
    CelDef frame = Blank(320, 200, 0);
    // The order decides the corners: the left and right bars come last and run the full height, so
    // the bottom left corner is light and the top right one dark. The middle stays 0 and lets the
    // picture through.
    FillBox(frame, 0, 0, 320, 3, 11);
    FillBox(frame, 0, 197, 320, 200, 5);
    FillBox(frame, 0, 0, 3, 200, 11);
    FillBox(frame, 317, 0, 320, 200, 5);
    b.frame(13, frame);
    // Frame n of sequence 14 is cursor shape n, so the order of this loop is the numbering.
    for (int s = 0; s < 17; ++s) b.frame(14, Cursor(s));
    b.frame(15, Blank(1, 1, 0));
    b.frame(16, Blank(1, 1, 0));
    // The information spot: a sign with an "i".
    CelDef spot = Blank(16, 16, 0);
    FillEllipse(spot, 8, 8, 7, 7, static_cast<uint8_t>(Hue(5, 12)));
    Label(spot, small, "i", 8, 8, 15);
    b.frame(17, spot);
    return b.def;
}

// Fills sequences 0 to 38 of the hub. Full-screen pictures are built by Room and then painted
// over, and most are placed with the hot spot (24, 12).
SpriteSetDef HubSet(const Glyphs& small, const Glyphs& large) {
    SetBuilder b(39);
    static const char* views[19] = {"A street in town",  "The museum", "The great doors", "Once upon a visit",
                                    "The storyteller", "A page of the story", "On the museum steps",
                                    "Welcome to the Exhibit Hall", "View 10", "View 11", "View 12", "View 13", "View 14",
                                    "View 15", "View 16", "View 17", "View 18", "View 19", "The Hall"};
    // The view manager stands at (24, 12): the views are placed from there.
    for (int s = 0; s < 18; ++s) b.frame(s, Room(large, s, views[s]), 24, 12);
    // The hall: the doorway to the board behind the receptionist's desk.
    CelDef hall = Room(large, 18, views[18]);
    FillBox(hall, 130, 40, 190, 120, 2);
    // Inset by 4 pixels at the sides and top but level with the dark box at the bottom, which
    // leaves a door frame open at the floor.
    FillBox(hall, 134, 44, 186, 120, static_cast<uint8_t>(Hue(4, 4)));
    Label(hall, small, "Exhibits", 160, 60, 15);
    FillBox(hall, 196, 128, 250, 152, static_cast<uint8_t>(Hue(1, 6)));
    // Painted after the desk's front and overlapping its first row, so the brighter top edge has
    // no gap beneath it.
    FillBox(hall, 196, 126, 250, 129, static_cast<uint8_t>(Hue(1, 12)));
    b.frame(18, hall, 24, 12);
    // The story teller's speakers (19, 20), items (23), the board close-up (24),
    // the opening's animations (26-29).
    b.frame(19, Person(2, 0, false), 15, 60);
    b.frame(20, Person(6, 0, false), 15, 60);
    b.frame(21, Blank(1, 1, 0));
    b.frame(22, Blank(1, 1, 0));
    // Frame i shows item number i. The count matches the nineteen names of text 28101, whose order
    // uses the same numbers, so items should be added to both.
    for (int i = 0; i < 19; ++i) {
        CelDef item = Blank(26, 26, 0);
        FillEllipse(item, 13, 13, 11, 11, static_cast<uint8_t>(Hue(i, 11)));
        Label(item, small, std::to_string(i), 13, 13, 15);
        b.frame(23, item, 13, 26);
    }
    CelDef boardView = Room(large, 4, "");
    FillBox(boardView, 60, 20, 260, 90, 2);
    // Left edges of the five columns. They are listed because the spacing is uneven, 34 to 36
    // pixels; each cell is 22 wide and 8 high, with rows 10 apart.
    static const int left[5] = {77, 111, 146, 182, 218};
    // Cells are numbered down the columns, 5 * c + r. The bright green ones, column 1 with rows 3
    // and 4, are therefore cells 8 and 9, the two that text 28102 names as open; a change to
    // either place needs the other. The remaining cells use the darker shade 6, so one that
    // happens to fall on the green hue still looks different.
    for (int c = 0; c < 5; ++c)
        for (int r = 0; r < 5; ++r)
            FillBox(boardView, left[c], 33 + 10 * r, left[c] + 22, 41 + 10 * r,
                    static_cast<uint8_t>(c == 1 && r >= 3 ? Hue(3, 12) : Hue(c + r, 6)));
    Label(boardView, large, "The Exhibit Board", 160, 110, 15);
    Label(boardView, small, "Click a green exhibit to visit it", 160, 130, 15);
    FillBox(boardView, 38, 182, 283, 193, 1);
    // The board close-up covers the hall.
    b.frame(24, boardView, 0, 0);
    b.frame(25, Blank(1, 1, 0));
    // Each of the four sequences is a growing disc: radii 3, 5, 7 and 9 around the centre (10,
    // 10), which just fit the 20 x 20 cel, with the shade rising from 8 to 11.
    for (int s = 26; s <= 29; ++s)
        for (int f = 0; f < 4; ++f) {
            CelDef spark = Blank(20, 20, 0);
            FillEllipse(spark, 10, 10, 3 + 2 * f, 3 + 2 * f, static_cast<uint8_t>(Hue(s, 8 + f)));
            b.frame(s, spark, 10, 10);
        }
    for (int s = 30; s <= 31; ++s) b.frame(s, Blank(1, 1, 0));
    // The closing screens' exhibit pictures.
    static const char* titles[9] = {"Revolutionary War", "Salem Witch Trials", "Louisiana Purchase", "Louisiana Purchase",
                                    "Discovery of Radio", "Prehistoric People", "Prehistoric People",
                                    "The Development of Writing", "The Development of Writing"};
    // The nine pictures are frames of one sequence, 32, in the order of titles.
    for (int n = 0; n < 9; ++n) {
        CelDef pic = Blank(272, 136, 1);
        // Squares of 17 pixels divide 272 x 136 exactly into 16 by 8. Adding n swaps light and
        // dark from one picture to the next, and hue 8 wraps round to hue 0.
        for (int y = 0; y < 136; ++y)
            for (int x = 0; x < 272; ++x)
                pic.pixels[static_cast<size_t>(y) * 272 + x] =
                    static_cast<uint8_t>(Hue(n, ((x / 17 + y / 17 + n) % 2) ? 9 : 5));
        // The light bars and the title go on after the chequer, which writes every pixel and would
        // cover them.
        FillBox(pic, 0, 0, 272, 3, 15);
        FillBox(pic, 0, 133, 272, 136, 15);
        Label(pic, large, titles[n], 136, 68, 15);
        b.frame(32, pic);
    }
    for (int s = 33; s <= 37; ++s) b.frame(s, Blank(1, 1, 0));
    // The board as a view of its own.
    b.frame(38, boardView, 24, 12);
    return b.def;
}

// Pairs each resource id with its item list. The ids are distinct but not in order. An item's
// middle number depends on its kind: for a button it is the result, such as 1 for Yes and 0 for
// No, and for a text it tells who speaks.
std::vector<std::pair<uint16_t, std::vector<ItemDef>>> Texts() {
    std::vector<std::pair<uint16_t, std::vector<ItemDef>>> t = {
        {100, Ask("Do you want to leave the exhibit hall? Your visit ends here.", {{"Yes", 1}, {"No", 0}})},
        {101, Ask("Do you want to leave this exhibit and go back to the hall?", {{"Yes", 1}, {"No", 0}})},
        {102, Ask("That does not fit here. Try giving it to someone else.", {{"OK", 1}})},
        {103, Ask("Hmm, nobody here needs that. Look for another place.", {{"OK", 1}})},
        {104, Ask("Not this one. Keep exploring the hall.", {{"OK", 1}})},
        {105, Ask("That is not what is needed. Open your bag and try another thing.", {{"OK", 1}})},
        {106, Text("No mouse was found. Use the arrow keys to move the pointer and Enter or the space bar to click.")},
        {28113, Text("Welcome to the exhibit hall! Click on the receptionist at the desk to say hello.")},
        {28114, Text("Hello! Before you visit the exhibits, please show me your ticket. Move the mouse to the top of the "
                     "screen to open your bag, pick up the ticket and drop it on me.")},
        {28115, Text("Please show me your ticket: open your bag at the top of the screen and drop it on me.")},
        {28116, Text("Thank you! Here is your museum map. Now bring me the guide book from your bag.")},
        {28117, Text("I still need the guide book. Open your bag at the top of the screen and drop it on me.")},
        {28118, Text("Wonderful, the guide book! Now give me the map back and I will tell you a story.")},
        {28119, Text("Remember: open your bag at the top of the screen and bring me what I asked for.")},
        {28124, Text("Do not forget: give me the map from your bag to hear the story.")},
        {28125, Ask("Do you really want to end your visit?", {{"Yes", 1}, {"No", 0}})},
        {28127, Text("Goodbye, and come back soon!")},
        {28128, Ask("Game menu. Alt+M switches the music on or off, Alt+S the sound effects.", {{"Quit", 3}, {"Back", 0}})},
        {28142, Text("Click the doorway behind me to see the exhibit board and choose an exhibit.")},
        {28143, Text("This is the exhibit board. Click an exhibit to visit it. The green ones are open today.")},
    };
    // The receptionist's story: who speaks (5 on the right) and what.
    t.push_back({28120,
                 {{kText, 0, "Long ago this hall was built to keep the stories of the past."},
                  {kText, 5, "Every exhibit is a door into another time."},
                  {kText, 0, "Choose one on the board, and find what its people left behind."}}});
    // The opening's story: 28129, 28130 and the even ids to 28140 are spoken
    // at the bottom of the screen (5: on the right, the companion), the odd
    // ids from 28131 to 28139 revealed in a box.
    t.push_back({28129,
                 {{kText, 0, "Today is your visit to the exhibit hall."},
                  {kText, 5, "I am coming with you! Press ESC to skip the story and go straight in."}}});
    t.push_back({28130, {{kText, 0, "The hall opens its exhibits through a board behind the desk."}}});
    t.push_back({28131, Text("Each exhibit is a room of the past, with things to find and machines to set going.")});
    // Spelled out as a list because Text() always sets the middle number to 0, and this line needs
    // 5.
    t.push_back({28132, {{kText, 5, "Click on the floor to walk there, and click on people to talk to them."}}});
    t.push_back({28133, Text("What you find goes in your bag. Move the pointer to the top of the screen to open it.")});
    t.push_back({28134, {{kText, 0, "Take a thing out of the bag and drop it where it is needed."}}});
    t.push_back({28135, Text("The receptionist at the desk will ask for your ticket first.")});
    t.push_back({28136, {{kText, 5, "Stuck? Click on me and I will give you a hint."}}});
    t.push_back({28137, Text("When she has told you her story, the doorway behind her shows the exhibit board.")});
    t.push_back({28138, {{kText, 0, "The green exhibits on the board are open today."}}});
    t.push_back({28139, Text("Finish both of them and your visit is complete.")});
    t.push_back({28140, {{kText, 5, "Let's go in!"}}});
    std::vector<ItemDef> items;
    // The position in the list is the item's number: 0 is the museum map, 1 the ticket and 17 the
    // guide book. Inserting a name in the middle would renumber those after it.
    for (int i = 0; i < 19; ++i) {
        static const char* names[19] = {"Museum map", "Ticket", "Pencil", "Notebook", "Coin", "Flashlight", "Apple",
                                        "Key", "Magnifier", "Compass", "Rope", "Lantern", "Feather", "Shell",
                                        "Sandwich", "Postcard", "Badge", "Guide book", "Umbrella"};
        items.push_back({kText, 0, names[i]});
    }
    t.push_back({28101, items});
    std::vector<ItemDef> exhibits;
    for (int cell = 0; cell < 25; ++cell) {
        static const char* open[2] = {"Discovery of Radio", "Prehistoric People"};
        // Cells count from 0 but the captions from 1, so cell 0 reads "Closed: exhibit 1". Cells 8
        // and 9 are the ones HubSet paints bright green.
        exhibits.push_back({kText, 0, cell == 8 ? open[0] : cell == 9 ? open[1] : "Closed: exhibit " + std::to_string(cell + 1)});
    }
    t.push_back({28102, exhibits});
    return t;
}

// ---- sound ----
// An instrument of our 48-byte layout: a two-operator voice.
std::vector<uint8_t> Instrument(int program) {
    // Only the first 11 bytes are filled: five for each operator and one shared byte. The other 37
    // stay zero.
    std::vector<uint8_t> i(48, 0);
    // Gives 1 to 4 and goes into the low bits of the first byte, so neighbouring programs sound
    // different: program 5 has 2 and the byte 0x22.
    int mult = 1 + program % 4;
    const uint8_t voice[11] = {static_cast<uint8_t>(0x20 | mult), static_cast<uint8_t>(0x10 + program % 16),
                               static_cast<uint8_t>(0xF0 | (program % 5)), 0x56, 0,
                               0x21, 0x00, 0xF2, 0x56, 0, static_cast<uint8_t>(0x02 | (program % 3) << 1)};
    std::copy(voice, voice + 11, i.begin());
    return i;
}

// Joins 128 records of 48 bytes, 6144 in all, so record p starts at p * 48. The argument is both
// the first program number and the switch to percussion, which begins at 128.
std::vector<uint8_t> Bank(int first) {
    std::vector<uint8_t> out;
    for (int p = 0; p < 128; ++p) {
        std::vector<uint8_t> ins = Instrument(first + p);
        if (first >= 128) {
            // Bytes 2 and 7 hold the same setting for the two operators, as the second operator's
            // group starts at byte 5; both are replaced together.
            ins[2] = 0xF8;  // percussion: a short decay
            ins[7] = 0xF8;
        }
        out.insert(out.end(), ins.begin(), ins.end());
    }
    return out;
}

// Writes a one-track MIDI song of four bars, each with eight steps of 48 ticks. n picks the tune,
// and must be 0 to 2 because tunes has three rows.
std::vector<uint8_t> Song(int n) {
    midi::SmfWriter w(96);
    int t = w.addTrack();
    // Microseconds per quarter note, as MIDI counts tempo, so a higher n plays faster: 600000 is
    // 100 beats a minute and 500000, for n = 2, is 120.
    w.tempo(t, 0, 600000 - 50000 * n);
    w.program(t, 0, 0, static_cast<uint8_t>(n * 3));
    w.program(t, 0, 1, 32);
    static const int tunes[3][8] = {{60, 64, 67, 72, 67, 64, 62, 60},
                                    {57, 60, 64, 62, 60, 59, 57, 52},
                                    {62, 66, 69, 74, 71, 69, 66, 62}};
    for (int bar = 0; bar < 4; ++bar)
        for (int k = 0; k < 8; ++k) {
            uint32_t at = static_cast<uint32_t>((bar * 8 + k) * 48);
            // Held for 44 of the 48 ticks, which leaves a short gap so that repeated keys are
            // struck anew. The third bar is the same tune five semitones higher: 60 becomes 65.
            w.note(t, at, 44, 0, static_cast<uint8_t>(tunes[n][k] + (bar == 2 ? 5 : 0)), 100);
            // The bass sounds on steps 0 and 4, two octaves below the tune's first note, and stays
            // there when the third bar moves up.
            if (k % 4 == 0) w.note(t, at, 90, 1, static_cast<uint8_t>(tunes[n][0] - 24), 90);
            // Beats fall on the even steps of channel 9: key 36 on steps 0 and 4, key 42 on steps
            // 2 and 6.
            if (k % 2 == 0) w.note(t, at, 20, 9, static_cast<uint8_t>(k % 4 ? 42 : 36), 80);
        }
    // 32 steps of 48 ticks make 1536, the end of the fourth bar. The last note stops 4 ticks
    // earlier, so the end mark keeps the full bar length.
    w.endAt(t, 32 * 48);
    return w.bytes();
}

// A RIFF WAVE of 8-bit mono samples at 11025 Hz: a tone that falls, a
// click or a noise burst, by the effect's number.
std::vector<uint8_t> Effect(int n) {
    const int rate = 11025;
    // A quarter of a second for every third effect, 2756 samples, and 0.12 seconds for the others,
    // 1323. Multiplying before dividing keeps the integer result exact to the sample.
    int length = rate * (n % 3 == 0 ? 25 : 12) / 100;
    std::vector<uint8_t> samples(static_cast<size_t>(length));
    // The seed depends on the effect's number alone, so each run produces the same bytes.
    uint32_t noise = 12345u + static_cast<uint32_t>(n);
    for (int i = 0; i < length; ++i) {
        // The fade falls in a straight line from 1 towards 0 at the last sample, so the effect
        // ends without a jump.
        double t = double(i) / rate, fade = 1.0 - double(i) / length;
        double v;
        if (n % 3 == 1) {
            // A linear congruential generator; the unsigned arithmetic wraps by definition. The
            // next line takes bits 16 to 23, whose 0 to 255 become -1 to just under 1.
            noise = noise * 1103515245u + 12345u;
            v = ((noise >> 16) & 0xFF) / 128.0 - 1.0;
        } else {
            // The falling value is multiplied by t again in the sine, so the pitch heard drops
            // twice as fast as this line suggests: effect 0 starts at 300 Hz and is near 200 Hz
            // after a quarter of a second.
            double hz = 300.0 + 40.0 * n - 200.0 * t;
            // Taking just the sign of the sine turns it into a square wave.
            v = std::sin(2 * M_PI * hz * t) > 0 ? 1.0 : -1.0;
        }
        // Unsigned 8-bit samples rest at 128. A swing of 90 keeps them between 38 and 218, so the
        // cast cannot overflow.
        samples[static_cast<size_t>(i)] = static_cast<uint8_t>(128 + 90 * v * fade);
    }
    return tools::wave::makeWave(samples, rate);
}

// Picks the first of two installed fonts. With neither present it still returns the first path,
// which leaves the failure to Render, whose result main checks.
const char* FontPath(bool bold) {
    static const char* paths[2][2] = {
        {"/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
        {"/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"}};
    for (const char* p : paths[bold ? 1 : 0])
        if (std::filesystem::exists(p)) return p;
    return paths[bold ? 1 : 0][0];
}

}  // namespace

// Collects all resources in memory and writes the files at the end, so a font failure leaves no
// more than the output directory behind. Returns 2 for wrong arguments and 1 when rendering or
// writing fails.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gen_vestro_data OUTDIR\n");
        return 2;
    }
    std::string out = argv[1], error;
    // An existing directory is accepted. A real failure throws here, since no error code is passed
    // in.
    std::filesystem::create_directories(out);
    Glyphs small, large;
    // The large face is not tried when the small one fails, so error holds the message of the
    // first failure.
    if (!Render(FontPath(false), 11, small, error) || !Render(FontPath(true), 14, large, error)) {
        std::fprintf(stderr, "gen_vestro_data: %s\n", error.c_str());
        return 1;
    }
    vestro::ArchiveWriter archive;
    archive.add(32033, vestro::BuildFont(FontFrom(small)), true);
    archive.add(32034, vestro::BuildFont(FontFrom(large)), true);
    for (const auto& [id, items] : Texts()) archive.add(id, vestro::BuildItemList(items), true);
    vestro::AddSpriteSet(archive, 0, CommonSet(small), true);
    vestro::AddSpriteSet(archive, 28000, HubSet(small, large), true);
    AddExhibitFourData(archive, small, large);
    AddExhibitFiveData(archive, small, large);
    static const char* drivers[4] = {"ADLIB", "SBL", "SBPRO", "SPEAKER"};
    // The ids 32000 to 32003 follow the order of drivers. The content is a line of plain text
    // standing in the driver's place.
    for (int d = 0; d < 4; ++d) {
        std::string stub = std::string("Sound driver image: ") + drivers[d] + " (never run)";
        archive.add(static_cast<uint16_t>(32000 + d), std::vector<uint8_t>(stub.begin(), stub.end()), false);
    }
    archive.add(32004, Bank(0), true);
    archive.add(32005, Bank(128), true);
    // The sound ids run on without gaps: banks 32004 and 32005, songs 32006 to 32008, effects
    // 32009 to 32032, then the fonts at 32033 and 32034. One more song or effect would collide
    // with the next range unless the ids move.
    for (int n = 0; n < 3; ++n) archive.add(static_cast<uint16_t>(32006 + n), Song(n), true);
    for (int n = 0; n < 24; ++n) archive.add(static_cast<uint16_t>(32009 + n), Effect(n), true);
    if (!archive.write(out + "/vestro", error)) {
        std::fprintf(stderr, "gen_vestro_data: %s\n", error.c_str());
        return 1;
    }
    std::string text =
        "Thank you for visiting the exhibit hall.\r\n\r\n"
        "Press the space bar to see the exhibits, or ESC to leave.";
    std::vector<uint8_t> bytes(text.begin(), text.end());
    std::string cfg = "-sSBPRO -p220 -i7 -d1 -m1 -w1";
    std::vector<uint8_t> cfgBytes(cfg.begin(), cfg.end());
    // The configuration is not attempted when the text fails. The archive is already written by
    // then, so a failure here leaves the set incomplete and the exit code says so.
    if (!vestro::WriteFileAtomically(out + "/VESTRO.TXT", bytes, error) ||
        !vestro::WriteFileAtomically(out + "/VESTRO.CFG", cfgBytes, error)) {
        std::fprintf(stderr, "gen_vestro_data: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
