// The packed-image (`PAKF`) encoder, the exact inverse of the program's
// unpack: each line code of the format has its writer, and `PackImage`
// chooses codes for a whole picture.
#pragma once

#include <cstdint>
#include <vector>

namespace glimres {

class PakfWriter {
public:
    // A body for lines of `width` pixels, `lines` of them.
    PakfWriter(int width, int lines);

    // Samples through the colour map (the indices of the pixels in it):
    // delta (method 0, P >= 2), sum (method 1, P >= 1) and indexed (method 2,
    // every index below 2^P). `runUnit` 0 stores the samples, 1..6 run-codes
    // them with that unit, 7 with a unit per run.
    void delta(const std::vector<uint8_t>& pixels, int p, int runUnit);
    void sum(const std::vector<uint8_t>& pixels, int p, int runUnit);
    void indexed(const std::vector<uint8_t>& pixels, int p, int runUnit);
    // Method 3.
    void raw(const std::vector<uint8_t>& pixels);
    void fill(uint8_t value);
    void copyLine(int k);      // one byte
    void copyLineFar(int k);   // two bytes
    void copyPrevious();
    void runs(const std::vector<uint8_t>& pixels, int runUnit);
    void defineMap(const std::vector<uint8_t>& map);
    void recallMap(int back);               // the definition `back` lines up
    void recallMapPart(int count, int back);
    void nothing();

    // The map as the decoder holds it after the codes so far.
    const std::vector<uint8_t>& map() const { return map_; }
    std::vector<uint8_t> body() const;

private:
    int indexOf(uint8_t pixel) const;
    void samples(int method, int p, int runUnit, int count, const std::vector<int>& values);
    void advance();

    int width_, lines_, line_ = 0;
    std::vector<uint8_t> codes_;
    std::vector<uint8_t> map_;
    std::vector<std::vector<uint8_t>> definitions_;  // by line number
};

// Run coding of `data` with a unit of 1..6 bytes, or 7 for a unit per run.
std::vector<uint8_t> RunCode(const std::vector<uint8_t>& data, int unit);

// A whole picture: the 128-byte header and a body whose line codes are
// chosen for size (fills, copies of earlier lines, runs or raw bytes).
std::vector<uint8_t> PackImage(int width, int height, const std::vector<uint8_t>& pixels);

}  // namespace glimres
