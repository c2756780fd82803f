/*
 * Synthesizes the demo sounds sample by sample and packs them into resources. Each generator
 * computes a value around 0 for a point in time and passes it through sample(), which clips it and
 * turns it into an unsigned byte. openingSounds runs the generators, encodes their output with one
 * Options object that it adjusts between sounds, and attaches a cue table to the tune alone.
 */
#include "tools/psnd/demosounds.h"

#include <algorithm>
#include <cmath>

#include "tools/psnd/psndwriter.h"

namespace psnd {

namespace {
constexpr double kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

// Silence becomes 128, and the clamp bounds the result to 18..238, so the conversion to a byte
// cannot wrap.
uint8_t sample(double v) { return static_cast<uint8_t>(std::lround(128 + std::clamp(v, -1.0, 1.0) * 110)); }

// Twelve semitones double the frequency: 0 gives 440 Hz, 12 gives 880 Hz and -9 about 261.6 Hz.
double note(double semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }
}  // namespace

std::vector<uint8_t> titleChime() {
    // A rising arpeggio, each note ringing out.
    const double notes[] = {-9, -5, -2, 3, 7};
    const uint32_t n = static_cast<uint32_t>(kRate * 1.6);
    std::vector<uint8_t> s(n);
    for (uint32_t i = 0; i < n; ++i) {
        const double t = i / kRate;
        double v = 0;
        for (int k = 0; k < 5; ++k) {
            const double start = k * 0.18;
            if (t < start) continue;
            const double age = t - start;
            // Notes overlap, since older ones decay but are not cut off. When the fifth starts at
            // 0.72 s the five envelopes add up to about 0.78, still below the clipping level.
            v += 0.35 * std::exp(-age * 3.0) * std::sin(2 * kPi * note(notes[k]) * age);
        }
        s[i] = sample(v);
    }
    return s;
}

std::vector<uint8_t> speechWarble(uint32_t seed, double seconds) {
    // Syllables: a buzzy tone whose pitch wanders, with short gaps.
    const uint32_t n = static_cast<uint32_t>(kRate * seconds);
    std::vector<uint8_t> s(n);
    double phase = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const double t = i / kRate;
        const double syllable = std::fmod(t, 0.22);
        // Each 0.22 s period has a half-sine swell of 0.17 s, then 0.05 s of exact silence; the
        // swell starts and ends at zero, which avoids clicks.
        const double envelope = syllable < 0.17 ? std::sin(kPi * syllable / 0.17) : 0.0;
        const double pitch = 140 + 30 * std::sin(t * 3.1 + seed) + 15 * std::sin(t * 7.7 + seed * 0.5);
        // The phase is accumulated because the pitch moves between 95 and 185 Hz; computing it as
        // pitch times t would make the wave jump whenever the pitch changed.
        phase += 2 * kPi * pitch / kRate;
        const double v = std::sin(phase) + 0.4 * std::sin(2 * phase) + 0.2 * std::sin(3 * phase);
        s[i] = sample(0.5 * envelope * v);
    }
    return s;
}

std::vector<uint8_t> loopingTune(double introSeconds, double loopSeconds) {
    // The intro holds a chord; the loop walks a bass line under a melody.
    const uint32_t intro = static_cast<uint32_t>(kRate * introSeconds);
    const uint32_t n = intro + static_cast<uint32_t>(kRate * loopSeconds);
    const double melody[] = {0, 4, 7, 12, 7, 4, 2, 5};
    std::vector<uint8_t> s(n);
    for (uint32_t i = 0; i < n; ++i) {
        const double t = i / kRate;
        double v;
        if (i < intro) {
            v = 0.25 * (std::sin(2 * kPi * note(-9) * t) + std::sin(2 * kPi * note(-5) * t) +
                        std::sin(2 * kPi * note(-2) * t)) *
                std::min(1.0, t * 4);
        } else {
            const double lt = (i - intro) / kRate;
            // The loop has eight equal steps, half a second each for a 4 s loop; the modulo keeps
            // the index inside melody.
            const int step = static_cast<int>(lt / (loopSeconds / 8)) % 8;
            const double age = std::fmod(lt, loopSeconds / 8);
            // The melody note fades from the start of its step, while the bass holds its level and
            // rises two semitones every second step, from -21 to -15.
            v = 0.45 * std::exp(-age * 4) * std::sin(2 * kPi * note(melody[step] - 9) * lt) +
                0.3 * std::sin(2 * kPi * note(-21 + (step / 2) * 2) * lt);
        }
        s[i] = sample(v);
    }
    return s;
}

std::vector<uint8_t> cueTable(const std::vector<std::pair<uint32_t, uint32_t>>& entries) {
    std::vector<uint8_t> t;
    for (auto [position, cue] : entries)
        for (uint32_t v : {position, cue})
            for (int i = 0; i < 4; ++i) t.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return t;
}

std::vector<DemoSound> openingSounds(const std::vector<uint16_t>& speechIds) {
    std::vector<DemoSound> out;
    Options o;
    o.order = 1;
    o.seekEvery = 32;
    const auto title = titleChime();
    o.markers = markersEvery(static_cast<uint32_t>(title.size()), 4096);
    out.push_back({36010, encode(title, o), std::nullopt});

    const double introSeconds = 2.0, loopSeconds = 4.0;
    const auto tune = loopingTune(introSeconds, loopSeconds);
    // Must match how loopingTune computes its intro length, so that cue 2 falls on the first
    // sample of the loop, here 44100.
    const uint32_t loopStart = static_cast<uint32_t>(kRate * introSeconds);
    o.order = 2;
    o.markers = markersEvery(static_cast<uint32_t>(tune.size()), 4096);
    o.markers.push_back(loopStart);  // the loop starts without a long decode
    out.push_back({50002, encode(tune, o), cueTable({{0, 1}, {loopStart, 2}, {static_cast<uint32_t>(tune.size()), 3}})});

    o.order = 1;
    uint32_t seed = 1;
    for (uint16_t id : speechIds) {
        // The seed follows the position in the list and the length follows the id: 7001 % 3 is 2,
        // which gives 2.5 s.
        const auto speech = speechWarble(seed++, 1.5 + (id % 3) * 0.5);
        o.markers = markersEvery(static_cast<uint32_t>(speech.size()), 4096);
        out.push_back({id, encode(speech, o), std::nullopt});
    }
    return out;
}

}  // namespace psnd
