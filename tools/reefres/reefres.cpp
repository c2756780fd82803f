// Writers of the reef game's resource formats.
#include "tools/reefres/reefres.h"

#include "reef/bytes.h"
#include "reef/image.h"

namespace tools::reefres {

using reef::putLe16;
using reef::putLe32;
using reef::kImageHeaderSize;

// Writes a 16-bit count and two zero bytes, then one header per picture, then the rows of the
// pictures in order. The headers are reserved up front and filled in as the rows are appended;
// appending can move the buffer, so `h` is taken anew for each picture and not used after its rows
// begin.
std::vector<uint8_t> WriteImageList(const std::vector<PictureSpec>& pictures) {
    std::vector<uint8_t> b(4 + pictures.size() * kImageHeaderSize);
    putLe16(b.data(), static_cast<uint16_t>(pictures.size()));
    for (size_t i = 0; i < pictures.size(); ++i) {
        const PictureSpec& s = pictures[i];
        // Four bytes for the span, then the width rounded up to a multiple of 4: width 5 gives 4 +
        // 8 = 12.
        const int linelen = 4 + ((s.width + 3) & ~3);
        uint8_t* h = b.data() + 4 + i * kImageHeaderSize;
        putLe16(h, static_cast<uint16_t>(s.height));
        putLe16(h + 2, static_cast<uint16_t>(s.width));
        putLe16(h + 4, static_cast<uint16_t>(linelen));
        putLe16(h + 6, 0);
        putLe16(h + 8, static_cast<uint16_t>(s.offsetPnt.x));
        putLe16(h + 10, static_cast<uint16_t>(s.offsetPnt.y));
        putLe16(h + 12, 0);
        putLe16(h + 14, 0);
        putLe16(h + 16, static_cast<uint16_t>(s.width));
        putLe16(h + 18, static_cast<uint16_t>(s.height));
        // Must come before the rows are appended: the present end of the buffer is where they
        // start, counted from byte 4.
        putLe32(h + 20, static_cast<uint32_t>(b.size() - 4));
        for (int y = 0; y < s.height; ++y) {
            const uint8_t* px = s.pixels.data() + static_cast<size_t>(y) * s.width;
            // The span is half open: pixels 0 0 7 8 0 with 0 transparent give first 2, last 4. A
            // `transparent` of -1 equals no byte, so the whole row stays inside.
            int first = 0, last = s.width;
            while (first < s.width && px[first] == s.transparent) ++first;
            while (last > first && px[last - 1] == s.transparent) --last;
            // A wholly transparent row leaves both at the width; it is stored as the empty span 0,
            // 0.
            if (first == s.width) first = last = 0;
            std::vector<uint8_t> r(static_cast<size_t>(linelen), 0);
            putLe16(r.data(), static_cast<uint16_t>(first));
            putLe16(r.data() + 2, static_cast<uint16_t>(last));
            std::copy(px, px + s.width, r.begin() + 4);
            b.insert(b.end(), r.begin(), r.end());
        }
    }
    return b;
}


// Boundaries count words, not bytes, and must fit 16 bits. {5, 6} and {7} give 3, 5, 6, then 5, 6,
// 7; an empty sequence has two equal boundaries.
std::vector<uint8_t> WritePhaseList(const std::vector<std::vector<uint16_t>>& sequences) {
    const size_t w0 = sequences.size() + 1;
    std::vector<uint16_t> words(w0);
    size_t at = w0;
    for (size_t k = 0; k < sequences.size(); ++k) {
        words[k] = static_cast<uint16_t>(at);
        at += sequences[k].size();
    }
    words[w0 - 1] = static_cast<uint16_t>(at);
    for (const auto& s : sequences) words.insert(words.end(), s.begin(), s.end());
    std::vector<uint8_t> b(words.size() * 2);
    for (size_t i = 0; i < words.size(); ++i) putLe16(b.data() + 2 * i, words[i]);
    return b;
}

std::vector<uint8_t> WriteHotPoints(const std::vector<reef::POINT16>& points) {
    std::vector<uint8_t> b(points.size() * 4);
    for (size_t i = 0; i < points.size(); ++i) {
        putLe16(b.data() + 4 * i, static_cast<uint16_t>(points[i].x));
        putLe16(b.data() + 4 * i + 2, static_cast<uint16_t>(points[i].y));
    }
    return b;
}

std::vector<uint8_t> WriteDelays(const std::vector<DelayPairs>& delays) {
    std::vector<uint8_t> b(delays.size() * 36);
    for (size_t k = 0; k < delays.size(); ++k)
        for (size_t i = 0; i < 9; ++i) {
            // A kind takes 9 pairs of 4 bytes, so pair 2 of kind 1 starts at 36 + 8 = 44.
            putLe16(b.data() + 36 * k + 4 * i, delays[k][i][0]);
            putLe16(b.data() + 36 * k + 4 * i + 2, delays[k][i][1]);
        }
    return b;
}

}  // namespace tools::reefres
