/*
 * Decodes sprite sets and pictures from file bytes already in memory, keeps loaded sprites in a
 * table, and encodes, scales and draws them. A set goes through ReadSpriteSet into a
 * SpriteSetFile, which SpriteTable::add then takes over, moving the streams to heap blocks while
 * the heap runs. Drawing goes either straight from the code stream through walkRuns and drawRun,
 * or through DecodeSpans once and DrawSpans as often as needed. The readers report failure through
 * an error string or a false result, so callers must check that before using what came back.
 */
#include "story/engine/sprites.h"

#include <algorithm>
#include <cstring>

#include "codecs/byteorder.h"
#include "story/engine/vmem.h"

namespace story {

namespace {

std::string unrecognized(const std::string& path) { return "Unrecognized header in " + path + "\n"; }

std::string problem(const std::string& path) {
    return "Problem reading file " + path + ".\nMake sure Fablorn is installed using INSTALL.EXE found on Disk 1.";
}

constexpr size_t kSetHeader = 10;

// Only the length is checked here: the four kind bytes are taken as they are, and each caller
// decides which kinds it accepts.
bool readInfo(const std::vector<uint8_t>& file, SpriteSetInfo& info) {
    if (file.size() < kSetHeader) return false;
    info.kind.assign(file.begin(), file.begin() + 4);
    info.count = codecs::getLe16(&file[4]);
    info.word1 = codecs::getLe16(&file[6]);
    info.word2 = codecs::getLe16(&file[8]);
    return true;
}

// One sprite from `p` (header, code, pixels) with `avail` bytes there.
bool takeSprite(const uint8_t* p, size_t avail, SpriteRecord& r, size_t& used) {
    // Both tests compare against what is left rather than adding to a position, so a huge length
    // in the header cannot wrap round. `used` and the block are set only when header and streams
    // are whole.
    if (avail < kSpriteHeaderBytes) return false;
    SpriteHeader::read(p).fill(r);
    const size_t streams = size_t{r.codeLength} + r.pixelLength;
    if (avail - kSpriteHeaderBytes < streams) return false;
    r.block.assign(p + kSpriteHeaderBytes, p + kSpriteHeaderBytes + streams);
    used = kSpriteHeaderBytes + streams;
    return true;
}

}  // namespace

// Height, top, bottom and the tints keep just the low byte of their word. Block and handle are
// left alone, so after a bare fill the lengths describe streams the record does not hold yet.
void SpriteHeader::fill(SpriteRecord& r) const {
    r.width = words[0];
    r.height = static_cast<uint8_t>(words[1]);
    r.left = words[2];
    r.right = words[3];
    r.top = static_cast<uint8_t>(words[4]);
    r.bottom = static_cast<uint8_t>(words[5]);
    r.tint1 = static_cast<uint8_t>(words[6]);
    r.tint2 = static_cast<uint8_t>(words[7]);
    r.codeLength = words[8];
    r.pixelLength = words[9];
}

// The byte-sized fields widen to words again, so their high bytes are written as zero whatever the
// file they came from had there.
SpriteHeader SpriteHeader::of(const SpriteRecord& r) {
    SpriteHeader h;
    h.words = {r.width, r.height, r.left, r.right, r.top, r.bottom, r.tint1, r.tint2, r.codeLength, r.pixelLength};
    return h;
}

// Word i goes to bytes 2i and 2i+1, so `out` needs room for 20 bytes; read() expects as many at
// `in`.
void SpriteHeader::write(uint8_t* out) const {
    for (size_t i = 0; i < words.size(); ++i) codecs::putLe16(out + 2 * i, words[i]);
}

SpriteHeader SpriteHeader::read(const uint8_t* in) {
    SpriteHeader h;
    for (size_t i = 0; i < h.words.size(); ++i) h.words[i] = codecs::getLe16(in + 2 * i);
    return h;
}

SpriteSetFile ReadSpriteSet(const std::vector<uint8_t>& file, const std::string& path, uint8_t* window) {
    SpriteSetFile set;
    if (!readInfo(file, set.info)) {
        set.error = problem(path);
        return set;
    }
    const std::string& kind = set.info.kind;
    if (kind == "UNCS") {
        // `at` grows only by what takeSprite found whole, so it never passes the file's end and
        // the subtraction below cannot wrap. On a bad sprite the ones before it stay in the set,
        // next to the error.
        size_t at = kSetHeader;
        for (int i = 0; i < set.info.count; ++i) {
            SpriteRecord r;
            size_t used = 0;
            if (!takeSprite(file.data() + at, file.size() - at, r, used)) {
                set.error = problem(path);
                return set;
            }
            set.offsets.push_back(static_cast<uint32_t>(at));
            set.sprites.push_back(std::move(r));
            at += used;
        }
        return set;
    }
    // Offsets are recorded for UNCS alone; a compressed set leaves them empty, since its sprites
    // have no position of their own in the file.
    if (kind != "LZST" && kind != "LZSP") {
        set.error = unrecognized(path);
        return set;
    }
    // The block is decoded through a 60,000-byte window: when a header or a
    // sprite's streams are not whole in what is left, the rest moves to the
    // front and the next piece is decoded behind it.
    MemorySource src(file.data() + kSetHeader, file.size() - kSetHeader);
    LzhufDecodeChunked decoder;
    std::vector<uint8_t> own;
    if (!window) {
        own.resize(kSetWindowBytes);
        window = own.data();
    }
    size_t filled = 0, at = 0;
    bool started = false;
    // Moves the undecoded-from rest (filled - at bytes) to the front and has the decoder continue
    // behind it. The result is taken as the new end of valid bytes counted from the window's
    // start, so `at` must go back to 0 with it. With filled 60000 and at 59990, ten bytes are kept
    // and the next piece lands at window + 10.
    auto refill = [&]() -> bool {
        const size_t kept = filled - at;
        std::memmove(window, window + at, kept);
        const long n = decoder.next(src, window, kSetWindowBytes, started ? kept : 0);
        started = true;
        if (n < 0) return false;
        filled = static_cast<size_t>(n);
        at = 0;
        return true;
    };
    if (!refill()) {
        set.error = problem(path);
        return set;
    }
    // Each sprite may need two refills, one to complete its header and one for its streams.
    // Refilling moves the data, so window + at must be worked out afresh afterwards and no pointer
    // kept across it.
    for (int i = 0; i < set.info.count; ++i) {
        if (filled - at < kSpriteHeaderBytes && !decoder.finished() && !refill()) break;
        if (filled - at < kSpriteHeaderBytes) break;
        SpriteRecord r;
        // This first look at the header serves only to learn the stream lengths; takeSprite reads
        // it again once the bytes are there. Code 300 and pixels 500 make need 820.
        SpriteHeader::read(window + at).fill(r);
        const size_t need = kSpriteHeaderBytes + r.codeLength + r.pixelLength;
        if (filled - at < need && !decoder.finished() && !refill()) break;
        size_t used = 0;
        if (!takeSprite(window + at, filled - at, r, used)) break;
        at += used;
        set.sprites.push_back(std::move(r));
    }
    // Every early exit from the loop ends here: a short count is the one sign that the data ran
    // out or failed to decode.
    if (set.sprites.size() != set.info.count) set.error = problem(path);
    return set;
}

SpriteSetFile ReadIndex(const std::vector<uint8_t>& file, const std::string& path) {
    SpriteSetFile set;
    if (!readInfo(file, set.info) || set.info.kind != "UNCS") {
        set.error = problem(path);
        return set;
    }
    // Hops from header to header without copying streams. A sprite at 10 with 30 code and 50 pixel
    // bytes puts the next at 10 + 20 + 80 = 110. Testing `at` against the file size after each hop
    // keeps the subtraction at the top of the next round from wrapping.
    size_t at = kSetHeader;
    for (int i = 0; i < set.info.count; ++i) {
        if (file.size() - at < kSpriteHeaderBytes) {
            set.error = problem(path);
            return set;
        }
        const SpriteHeader h = SpriteHeader::read(&file[at]);
        set.offsets.push_back(static_cast<uint32_t>(at));
        at += kSpriteHeaderBytes + size_t{h.words[8]} + h.words[9];
        if (at > file.size()) {
            set.error = problem(path);
            return set;
        }
    }
    return set;
}

bool SpriteAt(const std::vector<uint8_t>& file, uint32_t offset, SpriteRecord& out) {
    size_t used = 0;
    SpriteRecord r;
    // An offset equal to the file size passes the first test and fails in takeSprite with nothing
    // available. `out` is assigned only on success and otherwise keeps its old sprite.
    if (offset > file.size() || !takeSprite(file.data() + offset, file.size() - offset, r, used)) return false;
    out = std::move(r);
    return true;
}

int SpriteTable::add(SpriteSetFile&& set, const std::string& path, std::string& error) {
    // Both limits are tested before anything is stored, so a refused set leaves the table as it
    // was.
    if (sets_.size() >= kMaxSpriteSets || sprites_.size() + set.sprites.size() > kMaxSprites) {
        error = "Too many pictures loaded from " + path + ".";
        return -1;
    }
    // The set remembers where its sprites begin, which flush uses to cut the table back, and the
    // heap generation, so that its handles are never given to a later heap.
    sets_.push_back(Set{static_cast<int>(sprites_.size()), static_cast<int>(set.sprites.size()), set.info.word1,
                        set.info.word2, VmStarted() ? VmGeneration() : 0});
    for (auto& s : set.sprites) {
        // With the heap running, each sprite's streams get a block of it.
        if (VmStarted() && !s.handle) {
            s.handle = AllocHandle(static_cast<uint32_t>(s.streamBytes()));
            std::memcpy(LockHandle(s.handle), s.block.data(), std::min(s.block.size(), s.streamBytes()));
            UnlockHandle(s.handle);
            // With the block emptied, DrawSprite draws nothing for this record; its streams must
            // be reached through the handle and drawn with DrawSpriteStreams.
            s.block = {};
        }
        sprites_.push_back(std::move(s));
    }
    return static_cast<int>(sets_.size()) - 1;
}

// Sets go strictly last first, because each one's sprites are the tail of sprites_; that keeps the
// numbers of the remaining sprites valid. A negative n empties the table, and an n at or past the
// set count does nothing. Handles are freed only while the heap generation they came from is still
// running; otherwise just the records are dropped.
void SpriteTable::flush(int n) {
    if (n < 0) n = 0;
    while (static_cast<int>(sets_.size()) > n) {
        for (size_t i = sprites_.size(); i-- > static_cast<size_t>(sets_.back().first);)
            if (sprites_[i].handle && VmStarted() && sets_.back().heap == VmGeneration()) FreeHandle(sprites_[i].handle);
        sprites_.resize(static_cast<size_t>(sets_.back().first));
        sets_.pop_back();
    }
}

bool EncodeSprite(SpriteRecord& r, int width, int height, const uint8_t* pixels) {
    if (height >= 256 || width <= 0 || height <= 0 || width > 0xFFFF) return false;
    // Input rows are padded to an even length: a width of 41 is read with a step of 42.
    const int stride = (width + 1) & ~1;
    std::vector<uint8_t> code, pix;
    int left = 1000, right = 0, top = -1, bottom = 0;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = pixels + static_cast<size_t>(y) * stride;
        // The row flag goes on the first code of every row but the top one, since the decoder
        // already starts on row 0.
        uint8_t rowFlag = y > 0 ? 0x80 : 0;
        int end = width;
        while (end > 0 && row[end - 1] == 0) --end;  // a transparent tail gives no code
        if (end == 0) {
            // An empty row is written as a skip of one column. On the top row, which has no flag,
            // a count of 0 would give 00h and end the sprite there.
            code.push_back(static_cast<uint8_t>(rowFlag | 1));
            continue;
        }
        if (top < 0) top = y;
        bottom = y;
        for (int x = 0; x < end;) {
            // Runs stop at 63, the most six bits hold. On a row below the first, 3 transparent and
            // then 70 opaque pixels become 83h, 7Fh, 47h: a new row skipping 3, then 63 and 7
            // pixels to copy.
            const bool opaque = row[x] != 0;
            int n = 0;
            while (x + n < end && n < 63 && (row[x + n] != 0) == opaque) ++n;
            code.push_back(static_cast<uint8_t>(rowFlag | (opaque ? 0x40 : 0) | n));
            rowFlag = 0;
            if (opaque) {
                pix.insert(pix.end(), row + x, row + x + n);
                left = std::min(left, x);
                right = std::max(right, x + n - 1);
            }
            x += n;
        }
    }
    code.push_back(0);
    // The record is first touched after this test, which is how a refusal leaves it unchanged. The
    // cap also keeps both lengths within their 16-bit fields.
    if (code.size() + pix.size() > 20000) return false;
    r.width = static_cast<uint16_t>(width);
    r.height = static_cast<uint8_t>(height);
    // A wholly transparent bitmap ends with left still 1000 and right, top and bottom 0. The tints
    // and the handle are not set here and keep what the record had.
    r.left = static_cast<uint16_t>(left);
    r.right = static_cast<uint16_t>(right);
    r.top = static_cast<uint8_t>(top < 0 ? 0 : top);
    r.bottom = static_cast<uint8_t>(bottom);
    r.codeLength = static_cast<uint16_t>(code.size());
    r.pixelLength = static_cast<uint16_t>(pix.size());
    r.block = std::move(code);
    r.block.insert(r.block.end(), pix.begin(), pix.end());
    return true;
}

namespace {

// The clip rectangle within the canvas (and the screen's 200 rows).
struct Clip {
    int left, right, top, bottom;  // right exclusive, bottom inclusive
};
// Bottom is inclusive, so the canvas limit is height - 1, while right is exclusive and uses width
// itself. When nothing overlaps, the limits cross and the drawing loops find no pixels.
Clip within(const ClipRect& clip, Canvas target) {
    return Clip{std::max(clip.left, 0), std::min(clip.right, target.width), std::max(clip.top, 0),
                std::min({clip.bottom, target.height - 1, 199})};
}

// Walks the code stream, trusted no further than its own length, and hands
// each opaque run to `run(row, column, count, pixels)`: runs that follow on
// the same row as one, rows below the sprite's height, columns cut to its
// width. The walk ends past row `lastRow`.
template <class Run>
void walkRuns(const SpriteRecord& r, const uint8_t* code, const uint8_t* pix, int lastRow, Run run) {
    const uint8_t* codeEnd = code + r.codeLength;
    const uint8_t* pixEnd = pix + r.pixelLength;
    int row = 0, col = 0;
    for (; code < codeEnd && *code != 0; ++code) {
        const uint8_t c = *code;
        if (c & 0x80) {
            ++row;
            col = 0;
        }
        int n = c & 0x3F;
        if (c & 0x40) {
            // `have` counts the pixels really present, `n` those the code asks for. A stream that
            // runs short yields a shorter run, and the merging below stops there.
            int have = static_cast<int>(std::min<ptrdiff_t>(n, pixEnd - pix));
            // Only a copy code without the row flag may join. This puts back together what the
            // encoder split at 63: 7Fh then 47h reach `run` as one run of 70.
            while (have == n && code + 1 < codeEnd && (code[1] & 0xC0) == 0x40) {
                const int more = code[1] & 0x3F;
                const int got = static_cast<int>(std::min<ptrdiff_t>(more, pixEnd - (pix + have)));
                ++code;
                n += more;
                have += got;
            }
            const int to = std::min(col + have, static_cast<int>(r.width));
            if (row < r.height && col < to) run(row, col, to - col, pix);
            // Pixels are consumed even when the run was cut at the width or lies below the height;
            // otherwise later runs would take the wrong pixels.
            pix += have;
        }
        col += n;
        if (row > lastRow) break;
    }
}

// One run of sprite columns from `col` on a target row, clipped; mirrored,
// sprite column 0 lands on the sprite's right edge.
inline void drawRun(uint8_t* line, const Clip& c, int x, int spriteWidth, int col, int count, const uint8_t* pix, bool mirrored) {
    if (!mirrored) {
        // The clip limits are turned into sprite columns, so `from - col` is the number of pixels
        // cut off on the left.
        const int from = std::max(col, c.left - x), to = std::min(col + count, c.right - x);
        if (from < to) std::memcpy(line + x + from, pix + (from - col), static_cast<size_t>(to - from));
        return;
    }
    // Column sx lands on base - sx. With x 10 and width 8, base is 17, so column 0 goes to 17 and
    // column 7 to 10. A clip left of 12 gives base - 12 + 1 = 6 as the limit, leaving columns 0 to
    // 5 on pixels 17 down to 12.
    const int base = x + spriteWidth - 1;
    const int from = std::max(col, base - c.right + 1), to = std::min(col + count, base - c.left + 1);
    for (int sx = from; sx < to; ++sx) line[base - sx] = pix[sx - col];
}

}  // namespace

void DrawSprite(const SpriteRecord& r, Canvas target, const ClipRect& clip, int x, int y, bool mirrored) {
    // Needs the streams in the record's own block; a record whose streams lie in the heap has an
    // empty one and is passed over.
    if (r.block.size() < r.streamBytes()) return;
    DrawSpriteStreams(r, r.code(), r.pixels(), target, clip, x, y, mirrored);
}

void DrawSpriteStreams(const SpriteRecord& r, const uint8_t* code, const uint8_t* pix, Canvas target, const ClipRect& clip, int x,
                       int y, bool mirrored) {
    if (!code || r.codeLength == 0) return;
    const Clip c = within(clip, target);
    // The last row handed over is relative to the sprite, so the walk stops once past the clip's
    // bottom. Rows above the clip must still be walked, as their codes tell where the later pixels
    // begin.
    walkRuns(r, code, pix, c.bottom - y, [&](int row, int col, int count, const uint8_t* run) {
        const int ty = y + row;
        if (ty < c.top || ty > c.bottom) return;
        drawRun(target.pixels + static_cast<size_t>(ty) * target.width, c, x, r.width, col, count, run, mirrored);
    });
}

SpriteSpans DecodeSpans(const SpriteRecord& r) {
    SpriteSpans s;
    // Without complete streams the result has height 0, for which DrawSpans loops over no rows.
    if (r.codeLength == 0 || r.block.size() < r.streamBytes()) return s;
    s.width = r.width;
    s.height = r.height;
    SpriteSpans::Face& plain = s.plain;
    plain.pixels.assign(r.pixels(), r.pixels() + r.pixelLength);
    plain.rows.assign(static_cast<size_t>(s.height) + 1, 0);
    // Entry row + 1 is overwritten after each span and so ends as the index just past that row's
    // last one. Spans point into the copied pixel stream by offset.
    walkRuns(r, r.code(), r.pixels(), s.height - 1, [&](int row, int col, int count, const uint8_t* run) {
        plain.spans.push_back(SpriteSpans::Span{static_cast<uint16_t>(col), static_cast<uint16_t>(count),
                                                static_cast<uint32_t>(run - r.pixels())});
        plain.rows[static_cast<size_t>(row) + 1] = static_cast<uint32_t>(plain.spans.size());
    });
    // Rows without spans start where the row above ends.
    for (size_t y = 1; y < plain.rows.size(); ++y) plain.rows[y] = std::max(plain.rows[y], plain.rows[y - 1]);
    // Mirrored: each row's spans right to left, their pixels reversed.
    SpriteSpans::Face& mirrored = s.mirrored;
    mirrored.rows = plain.rows;
    mirrored.spans.reserve(plain.spans.size());
    for (int y = 0; y < s.height; ++y) {
        // Taking the spans from last to first leaves the mirrored ones in left-to-right order. In
        // a width of 10, a span at column 2 of length 3 moves to 10 - 2 - 3 = 5. Each row keeps
        // its number of spans, which is why the row table can be shared unchanged.
        for (uint32_t i = plain.rows[static_cast<size_t>(y) + 1]; i-- > plain.rows[static_cast<size_t>(y)];) {
            const SpriteSpans::Span& span = plain.spans[i];
            const auto from = plain.pixels.begin() + span.pixel;
            mirrored.spans.push_back(SpriteSpans::Span{static_cast<uint16_t>(s.width - span.column - span.length), span.length,
                                                       static_cast<uint32_t>(mirrored.pixels.size())});
            mirrored.pixels.insert(mirrored.pixels.end(), std::make_reverse_iterator(from + span.length), std::make_reverse_iterator(from));
        }
    }
    return s;
}

void DrawSpans(const SpriteSpans& s, Canvas target, const ClipRect& clip, int x, int y, bool mirrored) {
    const Clip c = within(clip, target);
    const SpriteSpans::Face& face = mirrored ? s.mirrored : s.plain;
    // The row range is clipped once here, so neither loop below tests rows again.
    const int first = std::max(0, c.top - y), last = std::min(s.height - 1, c.bottom - y);
    if (x >= c.left && x + s.width <= c.right) {
        // Every column inside the clip: each span is one copy as it stands.
        for (int row = first; row <= last; ++row) {
            uint8_t* line = target.pixels + static_cast<size_t>(y + row) * target.width + x;
            for (uint32_t i = face.rows[static_cast<size_t>(row)]; i < face.rows[static_cast<size_t>(row) + 1]; ++i) {
                const SpriteSpans::Span& span = face.spans[i];
                std::memcpy(line + span.column, face.pixels.data() + span.pixel, span.length);
            }
        }
        return;
    }
    for (int row = first; row <= last; ++row) {
        uint8_t* line = target.pixels + static_cast<size_t>(y + row) * target.width;
        for (uint32_t i = face.rows[static_cast<size_t>(row)]; i < face.rows[static_cast<size_t>(row) + 1]; ++i) {
            const SpriteSpans::Span& span = face.spans[i];
            // Mirrored is passed as false even for the mirrored face, whose columns and pixels are
            // already reversed; passing true would turn it back.
            drawRun(line, c, x, s.width, span.column, span.length, face.pixels.data() + span.pixel, false);
        }
    }
}

// A control byte of 0 to 127 copies that many plus one bytes; a negative one repeats the next byte
// 1 - d times, from 2 for -1 to 129 for -128. So 02 0A 0B 0C FD 07 gives three literal pixels and
// then four of 07. A false result may leave `out` partly written, and input left over once `count`
// is reached is ignored.
bool UnpackPixels(const uint8_t* in, size_t length, uint8_t* out, size_t count) {
    size_t at = 0, o = 0;
    while (o < count) {
        if (at >= length) return false;
        const auto d = static_cast<int8_t>(in[at++]);
        if (d >= 0) {
            const size_t n = static_cast<size_t>(d) + 1;
            if (length - at < n || count - o < n) return false;
            std::memcpy(out + o, in + at, n);
            at += n;
            o += n;
        } else {
            const size_t n = static_cast<size_t>(1 - d);
            if (at >= length || count - o < n) return false;
            std::memset(out + o, in[at++], n);
            o += n;
        }
    }
    return true;
}

// Treats the pixels as one stream, so a run may carry over from one row to the next. 5 5 5 9 packs
// to FE 05 00 09.
std::vector<uint8_t> PackPixels(const uint8_t* in, size_t count) {
    std::vector<uint8_t> out;
    size_t i = 0;
    while (i < count) {
        // A run stops at 129 because 1 - 129 = -128 is the lowest value the signed control byte
        // can hold.
        size_t run = 1;
        while (i + run < count && run < 129 && in[i + run] == in[i]) ++run;
        if (run >= 2) {
            out.push_back(static_cast<uint8_t>(static_cast<int8_t>(1 - static_cast<int>(run))));
            out.push_back(in[i]);
            i += run;
            continue;
        }
        // The literal stretch ends just before the next equal pair, leaving that pair to be packed
        // as a run, or at 128 pixels, whose control byte is 127.
        size_t lit = 1;
        while (i + lit < count && lit < 128 && !(i + lit + 1 < count && in[i + lit] == in[i + lit + 1])) ++lit;
        out.push_back(static_cast<uint8_t>(lit - 1));
        out.insert(out.end(), in + i, in + i + lit);
        i += lit;
    }
    return out;
}

Picture ReadPicture(const std::vector<uint8_t>& file, int n, const std::string& path, size_t maxPixels) {
    // The stored record: its header and at most two bytes per pixel packed.
    std::vector<uint8_t> scratch(kPictureHeader + 2 + maxPixels * 2), pixels(maxPixels);
    Picture pic = ReadPictureInto(file, n, path, scratch.data(), scratch.size(), pixels.data(), maxPixels);
    // The working buffer is maxPixels long, so only the width x height pixels that were filled are
    // copied out.
    if (pic.error.empty()) pic.pixels.assign(pixels.begin(), pixels.begin() + static_cast<long>(size_t{pic.width} * pic.height));
    return pic;
}

Picture ReadPictureInto(const std::vector<uint8_t>& file, int n, const std::string& path, uint8_t* scratch, size_t scratchBytes,
                        uint8_t* out, size_t maxPixels) {
    Picture pic;
    auto bad = [&]() {
        pic.error = problem(path);
        return pic;
    };
    if (file.size() < 8 || n < 0) return bad();
    const std::string kind(file.begin(), file.begin() + 4);
    if (kind != "LZPX" && kind != "UNCP") {
        pic.error = unrecognized(path);
        return pic;
    }
    // The offsets table ends where the first picture begins.
    const uint32_t first = codecs::getLe32(&file[4]);
    // Entry n lies at 4 + 4n, after the kind. If the first picture begins at 16, the table has
    // entries 0 to 2, and n = 3 would end at 20 and is refused. Negative numbers were turned away
    // above, before the cast could make them huge.
    const size_t slot = 4 + 4 * static_cast<size_t>(n);
    if (slot + 4 > file.size() || slot + 4 > std::max<size_t>(first, 8)) return bad();
    const uint32_t offset = codecs::getLe32(&file[slot]);
    if (offset >= file.size()) return bad();
    size_t recordBytes = 0;
    if (kind == "LZPX") {
        MemorySource src(file.data() + offset, file.size() - offset);
        const long got = LzhufDecode(src, scratch, scratchBytes);
        if (got < 0) return bad();
        recordBytes = static_cast<size_t>(got);
    } else {
        // The uncompressed kind puts a 32-bit length before the record. Four bytes must be known
        // to remain before they are subtracted in the next test.
        if (file.size() - offset < 4) return bad();
        const uint32_t length = codecs::getLe32(&file[offset]);
        if (length > file.size() - offset - 4 || length > scratchBytes) return bad();
        std::memcpy(scratch, file.data() + offset + 4, length);
        recordBytes = length;
    }
    if (recordBytes < kPictureHeader) return bad();
    // The record holds width, height, the palette from byte 4, the length of the pixel data at
    // 1540 and that data from 1542. Size and palette are filled in before the last checks, so they
    // can be set even when error is too.
    pic.width = codecs::getLe16(&scratch[0]);
    pic.height = codecs::getLe16(&scratch[2]);
    std::copy_n(scratch + 4, 768, pic.palette.begin());
    const size_t length = codecs::getLe16(&scratch[1540]);
    const size_t count = size_t{pic.width} * pic.height;
    if (count > maxPixels || length > recordBytes - kPictureHeader) return bad();
    const uint8_t* data = scratch + kPictureHeader;
    // Pictures up to 64 wide have their pixels stored plain and need at least `count` bytes; wider
    // ones are packed and must unpack to exactly that many.
    const bool ok = pic.width <= 64 ? length >= count && (std::copy_n(data, count, out), true) : UnpackPixels(data, length, out, count);
    if (!ok) return bad();
    return pic;
}

bool ScaleSprite(SpriteRecord& r, int percent, size_t limit) {
    if (percent == 100) return true;
    if (percent <= 0 || r.block.size() < r.streamBytes()) return false;
    const int w = r.width, h = r.height;
    // Sizes are rounded down, so 30 percent of a width of 3 gives 0 and is refused below.
    const int nw = w * percent / 100, nh = h * percent / 100;
    if (nw <= 0 || nh <= 0) return false;
    const size_t oldStride = static_cast<size_t>((w + 1) & ~1), newStride = static_cast<size_t>((nw + 1) & ~1);
    // For 41 x 30 at 50 percent the strides are 42 and 20, and the sum is 20 * 15 + 16 + 42 * 30 +
    // 16 = 1592 bytes.
    if (newStride * static_cast<size_t>(nh) + 16 + oldStride * static_cast<size_t>(h) + 16 > limit) return false;
    std::vector<uint8_t> old(oldStride * static_cast<size_t>(h)), scaled(newStride * static_cast<size_t>(nh));
    // The bitmap starts as zeros, so whatever the sprite does not cover stays transparent for the
    // encoder. The canvas is as wide as the even stride, because the blitter steps from row to row
    // by the canvas width.
    DrawSprite(r, Canvas{old.data(), static_cast<int>(oldStride), h}, ClipRect{0, 0, static_cast<int>(oldStride), h - 1}, 0, 0, false);
    // Each new row and column takes the source one its centre falls in.
    std::vector<int> columns(static_cast<size_t>(nw));
    // The source column is that of the new pixel's middle: from 10 to 5 columns it picks 1, 3, 5,
    // 7, 9, and from 4 to 8 it picks 0, 0, 1, 1, 2, 2, 3, 3.
    for (int x = 0; x < nw; ++x) columns[static_cast<size_t>(x)] = std::min(w - 1, (2 * x + 1) * w / (2 * nw));
    for (int y = 0; y < nh; ++y) {
        const uint8_t* from = &old[static_cast<size_t>(std::min(h - 1, (2 * y + 1) * h / (2 * nh))) * oldStride];
        uint8_t* to = &scaled[static_cast<size_t>(y) * newStride];
        for (int x = 0; x < nw; ++x) to[x] = from[columns[static_cast<size_t>(x)]];
    }
    const uint8_t tint1 = r.tint1, tint2 = r.tint2;
    if (!EncodeSprite(r, nw, nh, scaled.data())) return false;
    r.tint1 = tint1;
    r.tint2 = tint2;
    return true;
}

}  // namespace story
