// The packed-image encoder (see pakf.h).
#include "tools/glimres/pakf.h"

#include <algorithm>
#include <stdexcept>

#include "tools/glimres/pcx.h"
#include "tools/glimres/resfile.h"

namespace glimres {

namespace {

// Method in bits 7..6, p in 5..3, s in 2..0: control(3, 5, 1) is E9h. Nothing is masked, so p and
// s must be at most 7.
uint8_t control(int method, int p, int s) { return static_cast<uint8_t>(method << 6 | p << 3 | s); }

// Packs the low p bits of each value, lowest bit first, with no padding between values: 1, 2, 3 at
// p = 3 give D1h 00h. With p = 0 the result is empty.
std::vector<uint8_t> packBits(const std::vector<int>& values, int p) {
    std::vector<uint8_t> out((values.size() * static_cast<size_t>(p) + 7) / 8, 0);
    for (size_t j = 0; j < values.size(); ++j) {
        // Cuts negative deltas to p-bit two's complement: -1 at p = 3 becomes 7.
        const unsigned v = static_cast<unsigned>(values[j]) & ((1u << p) - 1);
        for (int b = 0; b < p; ++b)
            if (v & (1u << b)) {
                const size_t bit = j * static_cast<size_t>(p) + static_cast<size_t>(b);
                out[bit / 8] |= static_cast<uint8_t>(1 << (bit % 8));
            }
    }
    return out;
}

}  // namespace

// Greedy run coder. A count byte below 128 means count + 1 repeats of the unit that follows; from
// 128 up it means count - 127 literal bytes. With unit 1, AA AA AA BB becomes 02 AA 80 BB.
std::vector<uint8_t> RunCode(const std::vector<uint8_t>& data, int unit) {
    if (unit < 1 || unit > 7) throw std::invalid_argument("run unit 1..7");
    std::vector<uint8_t> out;
    std::vector<uint8_t> literal;
    auto flush = [&] {
        // One count byte covers at most 128 literals, so 130 pending bytes go out as 128 and 2.
        for (size_t i = 0; i < literal.size(); i += 128) {
            const size_t n = std::min<size_t>(128, literal.size() - i);
            out.push_back(static_cast<uint8_t>(127 + n));
            out.insert(out.end(), literal.begin() + static_cast<long>(i), literal.begin() + static_cast<long>(i + n));
        }
        literal.clear();
    };
    // With unit 7 each run states its own unit after the count; this encoder picks 1 for all of
    // them.
    const size_t u = unit == 7 ? 1 : static_cast<size_t>(unit);
    size_t i = 0;
    while (i < data.size()) {
        size_t repeats = 0;
        // A tail shorter than the unit leaves repeats at 0 and goes out as literals.
        if (i + u <= data.size()) {
            repeats = 1;
            // Stopping at 128 repeats keeps the stored count at 127 or less, clear of the literal
            // range.
            while (repeats < 128 && i + (repeats + 1) * u <= data.size() &&
                   std::equal(data.begin() + static_cast<long>(i), data.begin() + static_cast<long>(i + u),
                              data.begin() + static_cast<long>(i + repeats * u)))
                ++repeats;
        }
        if (repeats >= 2) {
            // Pending literals come before the run in the data, so they must be written first.
            flush();
            out.push_back(static_cast<uint8_t>(repeats - 1));
            if (unit == 7) out.push_back(static_cast<uint8_t>(u));
            out.insert(out.end(), data.begin() + static_cast<long>(i), data.begin() + static_cast<long>(i + u));
            i += repeats * u;
        } else {
            // Moves on by one byte, not one unit, so a run can start at any offset.
            literal.push_back(data[i]);
            ++i;
        }
    }
    flush();
    return out;
}

PakfWriter::PakfWriter(int width, int lines) : width_(width), lines_(lines), definitions_(200) {
    if (width < 1 || width > 0xFFFF || lines < 0 || lines > 32000) throw std::invalid_argument("bad image size");
}

// Of equal map entries the first is used. An empty map throws for any pixel, so defineMap or a
// recall must come before delta, sum or indexed.
int PakfWriter::indexOf(uint8_t pixel) const {
    for (size_t i = 0; i < map_.size(); ++i)
        if (map_[i] == pixel) return static_cast<int>(i);
    throw std::invalid_argument("a pixel that the colour map lacks");
}

// Called by each code that produces a line, and not by the map codes or nothing(), so line_ is the
// number of the line to be written next.
void PakfWriter::advance() {
    if (++line_ > lines_) throw std::logic_error("more lines than the image has");
}

void PakfWriter::samples(int method, int p, int runUnit, int count, const std::vector<int>& values) {
    codes_.push_back(control(method, p, runUnit));
    // Escapes make the number of samples in methods 0 and 1 vary, so it is stored. Method 2 has
    // one sample per pixel and leaves it out.
    if (method != 2) put16(codes_, static_cast<uint32_t>(count));
    std::vector<uint8_t> bits = packBits(values, p);
    if (runUnit == 0) codes_.insert(codes_.end(), bits.begin(), bits.end());
    else {
        std::vector<uint8_t> coded = RunCode(bits, runUnit);
        codes_.insert(codes_.end(), coded.begin(), coded.end());
    }
    advance();
}

// Stores each pixel as the step from the previous map index, starting each line from 0. The search
// below follows the decoder's arithmetic, so the accumulator here must change exactly as it does
// there.
void PakfWriter::delta(const std::vector<uint8_t>& pixels, int p, int runUnit) {
    if (p < 2 || p > 7 || static_cast<int>(pixels.size()) != width_) throw std::invalid_argument("delta line");
    const int n = static_cast<int>(map_.size());
    // The two extreme samples are escapes that add their value and go on: at p = 3 they are 3 and
    // -4, leaving -3 to 2 as final steps.
    const int escHigh = (1 << (p - 1)) - 1, escLow = -(1 << (p - 1));
    std::vector<int> values;
    int8_t acc = 0;
    for (uint8_t px : pixels) {
        const int target = indexOf(px);
        // Of the deltas that land on the target after the decoder's one
        // wrap, the one with the fewest escapes.
        std::vector<int> best;
        int8_t bestAcc = 0;
        // The straight step and the two that go round the map. With 16 entries, from 1 to 15 at p
        // = 3, the step 14 takes five samples (3, 3, 3, 3, 2), but -2 takes one: it reaches -1,
        // which wraps to 15.
        for (int d : {target - acc, target - acc - n, target - acc + n}) {
            std::vector<int> seq;
            int rest = d;
            int8_t a = acc;
            // A remainder equal to an escape value needs one sample more: 3 at p = 3 is written 3,
            // 0.
            while (rest > escHigh - 1 || rest < escLow + 1) {
                const int e = rest > 0 ? escHigh : escLow;
                seq.push_back(e);
                a = static_cast<int8_t>(a + e);
                rest -= e;
            }
            seq.push_back(rest);
            a = static_cast<int8_t>(a + rest);
            if (a < 0) a = static_cast<int8_t>(a + n);
            else if (a > n - 1) a = static_cast<int8_t>(a - n);
            // The accumulator is a signed byte, so a candidate may overflow and miss. An index
            // above 127 is out of reach by any of them and ends in the exception below.
            if (a != target) continue;
            // On a tie the earlier candidate stays, so the straight step is preferred.
            if (best.empty() || seq.size() < best.size()) {
                best = seq;
                bestAcc = a;
            }
        }
        if (best.empty()) throw std::invalid_argument("no delta reaches the pixel");
        values.insert(values.end(), best.begin(), best.end());
        acc = bestAcc;
    }
    samples(0, p, runUnit, static_cast<int>(values.size()), values);
}

void PakfWriter::sum(const std::vector<uint8_t>& pixels, int p, int runUnit) {
    if (p < 1 || p > 7 || static_cast<int>(pixels.size()) != width_) throw std::invalid_argument("sum line");
    const int esc = (1 << p) - 1;
    std::vector<int> values;
    for (uint8_t px : pixels) {
        int rest = indexOf(px);
        // The all-ones sample means add and go on, so each pixel ends with a smaller one: index 7
        // at p = 2 is 3, 3, 1, and index 3 is 3, 0.
        while (rest >= esc) {
            values.push_back(esc);
            rest -= esc;
        }
        values.push_back(rest);
    }
    samples(1, p, runUnit, static_cast<int>(values.size()), values);
}

// With p = 0 only index 0 is allowed and no sample bits are stored, so the line is all the first
// map entry.
void PakfWriter::indexed(const std::vector<uint8_t>& pixels, int p, int runUnit) {
    if (p < 0 || p > 7 || static_cast<int>(pixels.size()) != width_) throw std::invalid_argument("indexed line");
    std::vector<int> values;
    for (uint8_t px : pixels) {
        const int i = indexOf(px);
        if (i >= (1 << p)) throw std::invalid_argument("an index wider than the samples");
        values.push_back(i);
    }
    samples(2, p, runUnit, 0, values);
}

void PakfWriter::raw(const std::vector<uint8_t>& pixels) {
    if (static_cast<int>(pixels.size()) != width_) throw std::invalid_argument("raw line");
    codes_.push_back(control(3, 0, 0));
    codes_.insert(codes_.end(), pixels.begin(), pixels.end());
    advance();
}

void PakfWriter::fill(uint8_t value) {
    codes_.push_back(control(3, 1, 0));
    codes_.push_back(value);
    advance();
}

// k is an absolute line number counted from 0 at the top, unlike the distance back that recallMap
// takes.
void PakfWriter::copyLine(int k) {
    if (k < 0 || k > 255) throw std::invalid_argument("line number of one byte");
    codes_.push_back(control(3, 2, 0));
    codes_.push_back(static_cast<uint8_t>(k));
    advance();
}

void PakfWriter::copyLineFar(int k) {
    codes_.push_back(control(3, 3, 0));
    put16(codes_, static_cast<uint32_t>(k));
    advance();
}

void PakfWriter::copyPrevious() {
    codes_.push_back(control(3, 4, 0));
    advance();
}

void PakfWriter::runs(const std::vector<uint8_t>& pixels, int runUnit) {
    if (static_cast<int>(pixels.size()) != width_) throw std::invalid_argument("run line");
    codes_.push_back(control(3, 5, runUnit));
    std::vector<uint8_t> coded = RunCode(pixels, runUnit);
    codes_.insert(codes_.end(), coded.begin(), coded.end());
    advance();
}

void PakfWriter::defineMap(const std::vector<uint8_t>& map) {
    if (map.size() > 255) throw std::invalid_argument("a map of at most 255 entries");
    codes_.push_back(control(3, 6, 0));
    codes_.push_back(static_cast<uint8_t>(map.size()));
    codes_.insert(codes_.end(), map.begin(), map.end());
    map_ = map;
    if (line_ < 200) definitions_[static_cast<size_t>(line_)] = map;
}

void PakfWriter::recallMap(int back) {
    const int from = line_ - back;
    if (back < 0 || back > 255 || from < 0 || from >= 200) throw std::invalid_argument("no such definition");
    codes_.push_back(control(3, 6, 1));
    codes_.push_back(static_cast<uint8_t>(back));
    map_ = definitions_[static_cast<size_t>(from)];
}

void PakfWriter::recallMapPart(int count, int back) {
    const int from = line_ - back;
    if (back < 0 || back > 255 || from < 0 || from >= 200 || count < 0 ||
        count > static_cast<int>(definitions_[static_cast<size_t>(from)].size()))
        throw std::invalid_argument("no such definition");
    codes_.push_back(control(3, 6, 2));
    codes_.push_back(static_cast<uint8_t>(count));
    codes_.push_back(static_cast<uint8_t>(back));
    const std::vector<uint8_t>& d = definitions_[static_cast<size_t>(from)];
    // Keeps the first count entries of the stored map, which itself stays whole for later recalls.
    map_.assign(d.begin(), d.begin() + count);
}

void PakfWriter::nothing() { codes_.push_back(control(3, 7, 0)); }

// Width, line count and a zero byte go before the codes. The line count is the one given to the
// constructor, so the caller must have written that many lines.
std::vector<uint8_t> PakfWriter::body() const {
    std::vector<uint8_t> out;
    put16(out, static_cast<uint32_t>(width_));
    put16(out, static_cast<uint32_t>(lines_));
    out.push_back(0);
    out.insert(out.end(), codes_.begin(), codes_.end());
    return out;
}

// Takes the first code that fits each row: fill, copy of the row above, copy of an earlier row,
// then runs or raw bytes. No colour map is used, so any byte value can be a pixel.
std::vector<uint8_t> PackImage(int width, int height, const std::vector<uint8_t>& pixels) {
    if (pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
        throw std::invalid_argument("pixels of the wrong size");
    PakfWriter w(width, height);
    auto row = [&](int y) {
        return std::vector<uint8_t>(pixels.begin() + static_cast<long>(y) * width,
                                    pixels.begin() + static_cast<long>(y + 1) * width);
    };
    for (int y = 0; y < height; ++y) {
        const std::vector<uint8_t> line = row(y);
        // The constructor has refused a width below 1, so line[0] exists.
        if (std::all_of(line.begin(), line.end(), [&](uint8_t v) { return v == line[0]; })) {
            w.fill(line[0]);
            continue;
        }
        if (y > 0 && row(y - 1) == line) {
            w.copyPrevious();
            continue;
        }
        int same = -1;
        // Starts at y - 2 because the row above has just been compared, and stops at the nearest
        // match. Each row may be compared with all rows before it, so the time grows with the
        // square of the height.
        for (int k = y - 2; k >= 0 && same < 0; --k)
            if (row(k) == line) same = k;
        if (same >= 0) {
            // Row 255 is the last that fits the one-byte form; row 256 needs the two-byte one.
            if (same < 256) w.copyLine(same);
            else w.copyLineFar(same);
            continue;
        }
        // Both forms cost one control byte, so comparing the data alone is enough; on equal size
        // the row is stored raw.
        if (RunCode(line, 1).size() < line.size()) w.runs(line, 1);
        else w.raw(line);
    }
    std::vector<uint8_t> out = PcxHeader(width, height);
    std::vector<uint8_t> body = w.body();
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

}  // namespace glimres
