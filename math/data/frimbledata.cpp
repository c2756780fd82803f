/*
 * Assembles the demo's data library, its sound library and the title tune in memory, with the
 * palette and drawing code they rest on. dataLibrary and soundLibrary each make a writer, add the
 * title screen's entries, pass the writer through the calculator, level and scene parts, and build
 * the bytes last. Pictures store palette indexes: colour() computes the place of an entry in the
 * colour cube of demoPalette, so the two must change together.
 */
#include "math/data/frimbledata.h"

#include <cmath>

#include "math/data/calcdata.h"
#include "math/data/leveldata.h"
#include "math/data/scenedata.h"
#include "tools/midi/smfwriter.h"

namespace frimbledata {

using tavikres::Pixels;
using tavikres::Rgb;

const std::array<Rgb, 256>& demoPalette() {
    static const std::array<Rgb, 256> palette = [] {
        std::array<Rgb, 256> p{};
        const Rgb low[10] = {{0, 0, 0},     {128, 0, 0},   {0, 128, 0},   {128, 128, 0},   {0, 0, 128},
                             {128, 0, 128}, {0, 128, 128}, {192, 192, 192}, {192, 220, 192}, {166, 202, 240}};
        const Rgb high[10] = {{255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},   {0, 255, 0},
                              {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255}, {255, 255, 255}};
        for (int i = 0; i < 10; ++i) {
            p[i] = low[i];
            p[246 + i] = high[i];
        }
        // i is read as three base 6 digits, blue changing fastest, each worth 51. i = 83 has the
        // digits 2, 1, 5 and puts {102, 51, 255} at index 93, which is colour(2, 1, 5).
        for (int i = 0; i < 216; ++i) {
            p[10 + i] = {static_cast<uint8_t>(i / 36 * 51), static_cast<uint8_t>(i / 6 % 6 * 51),
                         static_cast<uint8_t>(i % 6 * 51)};
        }
        // Twenty greys fill 226..245, the gap between the cube and the high colours; dividing by
        // 19 makes the last exactly 255.
        for (int i = 0; i < 20; ++i) {
            const auto v = static_cast<uint8_t>(i * 255 / 19);
            p[226 + i] = {v, v, v};
        }
        return p;
    }();
    return palette;
}

// Each step must be 0..5, giving 10..225. A 6 would carry over: colour(0, 0, 6) equals colour(0,
// 1, 0).
uint8_t colour(int r, int g, int b) { return static_cast<uint8_t>(10 + r * 36 + g * 6 + b); }

// Each pixel is tested against the picture, so a disc may hang over its edges, as the hills of the
// title do.
void disc(Pixels& p, int cx, int cy, int r, uint8_t c) {
    for (int j = cy - r; j <= cy + r; ++j)
        for (int i = cx - r; i <= cx + r; ++i)
            if ((i - cx) * (i - cx) + (j - cy) * (j - cy) <= r * r && i >= 0 && j >= 0 && i < p.width && j < p.height)
                p.data[static_cast<size_t>(j) * p.width + i] = c;
}

Pixels titlePicture() {
    Pixels p = blank(512, 364, colour(2, 4, 5));
    // Sky bands, hills and a sun; the buttons sit on the ground strip.
    for (int band = 0; band < 6; ++band) fill(p, 0, band * 30, 512, 30, colour(band / 2, 3 + band / 3, 5));
    disc(p, 440, 60, 34, colour(5, 5, 1));
    disc(p, 120, 330, 170, colour(1, 4, 1));
    disc(p, 400, 360, 200, colour(0, 3, 1));
    // The ground comes after the hills, whose discs reach below row 290 and would cover it.
    fill(p, 0, 290, 512, 74, colour(3, 2, 1));
    // A frame for the name of the game, with blocks that stand for letters.
    fill(p, 140, 20, 232, 70, colour(5, 5, 5));
    fill(p, 144, 24, 224, 62, colour(4, 1, 4));
    for (int i = 0; i < 7; ++i) fill(p, 156 + i * 30, 36, 22, 38, colour(5, 5, 2 + i % 3));
    return p;
}

// An id outside 601..609 gives an empty set. The two or four frames must match the frame numbers
// in the sequences of dataLibrary.
std::vector<Pixels> celSet(int id) {
    std::vector<Pixels> cels;
    if (id >= 601 && id <= 606) {
        // A labelled button: up, then pressed.
        static const char* const kLabels[] = {"Calculator", "Intro", "Heroes", "Load Game", "New Game", "Close"};
        static const uint8_t kFaces[] = {colour(0, 2, 4), colour(3, 0, 3), colour(4, 2, 0),
                                         colour(0, 3, 2), colour(0, 3, 0), colour(3, 0, 0)};
        cels = button(100, 36, kLabels[id - 601], kFaces[id - 601]);
    } else if (id >= 607 && id <= 609) {
        // A small figure whose arm waves through four frames.
        for (int f = 0; f < 4; ++f) {
            Pixels c = blank(40, 48, 0);
            disc(c, 20, 12, 9, colour(5, 4, 3));
            fill(c, 12, 22, 16, 20, colour(id - 607 + 2, 1, 4));
            // The arm drops 4 rows with each frame, from row 14 to row 26.
            fill(c, 28, 14 + 4 * f, 8, 4, colour(5, 4, 3));
            fill(c, 12, 42, 5, 6, colour(1, 1, 1));
            fill(c, 23, 42, 5, 6, colour(1, 1, 1));
            cels.push_back(c);
        }
    }
    return cels;
}

std::vector<uint8_t> tone(int hz, int rate, int ms) {
    // Fractions of a sample are dropped: 400 ms at 7418 Hz gives 2967. When n is 0 the loop, and
    // with it the division by n, does not run.
    const int n = rate * ms / 1000;
    std::vector<uint8_t> s(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double fade = 1.0 - static_cast<double>(i) / n;
        // 128 is the silent middle of unsigned 8-bit sound. A swing of at most 90 stays within
        // 38..218, so the cast cannot wrap, and the fade lets the tone end near silence.
        s[i] = static_cast<uint8_t>(128 + 90 * fade * std::sin(2 * M_PI * hz * i / rate));
    }
    return s;
}

tavikres::Bytes dataLibrary(bool scripted) {
    tavikres::LibraryWriter w(tavikres::LibraryLayout::Math);
    const auto tag = [](const char (&t)[5]) { return trail::makeTag(t); };
    w.add(tag("CBMP"), 600, tavikres::makeCbmp({titlePicture()}));
    for (int id = 601; id <= 609; ++id) {
        const std::vector<Pixels> cels = celSet(id);
        w.add(tag("RLES"), static_cast<uint16_t>(id), qbl::makeRles(cels));
        // One pair for each cel, so the two entries agree in count.
        std::vector<std::array<int16_t, 2>> spots(cels.size(), {0, 0});
        w.add(tag("ACEL"), static_cast<uint16_t>(id), qbl::makeAcel(spots));
        if (id <= 606) {
            // Sequence 0 shows the up look, 1 the down look.
            w.add(tag("ASEQ"), static_cast<uint16_t>(id),
                  qbl::makeAseq({{0, 0, 0, 1}, {1, 1, 0, 1}}, {{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}}));
        } else {
            w.add(tag("ASEQ"), static_cast<uint16_t>(id),
                  qbl::makeAseq({{0, 0, 12, 4}}, {{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {2, 0, 0, 0, 0}, {3, 0, 0, 0, 0}}));
        }
    }
    addCalculatorData(w, scripted);
    addLevelData(w);
    addSceneData(w);
    return w.build();
}

tavikres::Bytes soundLibrary() {
    tavikres::LibraryWriter w(tavikres::LibraryLayout::Math);
    const auto rsnd = trail::makeTag("RSND");
    // 1100 (a life won) plays at 11,025 Hz; 2301 at 7,418 Hz.
    w.add(rsnd, 1100, qbl::makeRsnd(tone(880, 11025, 400)));
    w.add(rsnd, 2301, qbl::makeRsnd(tone(440, 7418, 400)));
    addCalculatorSounds(w);
    addLevelSounds(w);
    addSceneSounds(w);
    return w.build();
}

std::vector<uint8_t> titleTune() {
    midi::SmfWriter smf(96);
    const int t = smf.addTrack();
    smf.tempo(t, 0, 500000);
    smf.program(t, 0, 0, 11);  // vibraphone
    const uint8_t notes[] = {60, 64, 67, 72, 67, 64, 62, 65, 69, 74, 69, 65};
    uint32_t tick = 0;
    // At 96 ticks and 500,000 microseconds to the quarter, notes start half a second apart; the
    // twelve end at tick 1152, after six seconds.
    for (uint8_t n : notes) {
        smf.note(t, tick, 90, 0, n, 96);
        tick += 96;
    }
    smf.endAt(t, tick);
    return smf.bytes();
}

}  // namespace frimbledata
