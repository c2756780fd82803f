/*
 * Turns a story in memory into the bytes of its file and back, and reads the reading program's
 * export and the small printer choice file. Everything works on byte buffers in memory, so opening
 * and saving the files is left to the callers. Encoding appends field after field without checking
 * them. Decoding walks the same order with a cursor and stops at the first field out of range,
 * handing back the reason as text, where an empty string means success. The writing and reading
 * halves must change together, since the story format has no tags or version field to tell one
 * layout from another.
 */
#include "story/engine/storyfile.h"

#include <algorithm>
#include <cstring>

#include "codecs/byteorder.h"
#include "story/engine/appinit.h"
#include "story/engine/lzhuf.h"
#include "story/engine/textedit.h"

namespace story {

namespace {

constexpr uint8_t kPlainStyle = 12;  // font 0, colour 12
// Matches the length of StoryLimits::setEntries, which validObject indexes by set number.
constexpr int kSets = 8;

// Collects the file in out, each word low byte first. EncodeStory takes the buffer away at the
// end, so a Writer serves for one story.
class Writer {
public:
    void word(int v) {
        uint8_t b[2];
        codecs::putLe16(b, static_cast<uint16_t>(v));
        out.insert(out.end(), b, b + 2);
    }
    void bytes(const std::vector<uint8_t>& v) { out.insert(out.end(), v.begin(), v.end()); }
    // The font word, when there is one, sits between the length and the text. As many style bytes
    // as text bytes must follow, because readText takes both runs by the one stored length.
    void text(const StoredText& t, const int16_t* font) {
        word(static_cast<int>(t.text.size()));
        if (font) word(*font);
        bytes(t.text);
        // A text whose styles were never set carries the plain style.
        if (t.styles.size() == t.text.size())
            bytes(t.styles);
        else
            out.insert(out.end(), t.text.size(), kPlainStyle);
    }
    void objects(uint16_t capacity, const std::vector<ObjectRecord>& list) {
        word(static_cast<int>(list.size()));
        word(capacity);
        for (const ObjectRecord& r : list) {
            uint8_t b[ObjectRecord::kBytes];
            r.write(b);
            out.insert(out.end(), b, b + sizeof b);
        }
    }
    std::vector<uint8_t> out;
};

// A cursor over the caller's bytes, which it doesn't copy, so they must outlive it. at_ moves only
// after a check that enough bytes are left; it therefore never passes size_, and size_ - at_
// cannot wrap round.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool word(int16_t& v) {
        if (size_ - at_ < 2) return fail("the file ends early");
        v = static_cast<int16_t>(codecs::getLe16(data_ + at_));
        at_ += 2;
        return true;
    }
    bool bytes(size_t n, std::vector<uint8_t>& v) {
        if (size_ - at_ < n) return fail("the file ends early");
        v.assign(data_ + at_, data_ + at_ + n);
        at_ += n;
        return true;
    }
    // Keeps the first reason given and answers false, so that a caller can return the result
    // directly and DecodeStory still reports the original cause.
    bool fail(std::string why) {
        if (problem.empty()) problem = std::move(why);
        return false;
    }
    size_t left() const { return size_ - at_; }
    std::string problem;

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// Both ends count as inside.
bool inRange(int v, int low, int high) { return v >= low && v <= high; }

// Reads what Writer::text wrote; font must be non-null for exactly the text that was written with
// a font word. The length is signed, so a stored 0x8000 or more reads as negative and is refused
// before it is used as a size.
bool readText(Reader& in, int maxChars, int16_t* font, StoredText& t, const char* what) {
    int16_t n = 0;
    if (!in.word(n)) return false;
    if (n < 0 || n > maxChars) return in.fail(std::string(what) + " is longer than its box");
    if (font) {
        if (!in.word(*font)) return false;
        if (!inRange(*font, 0, kFonts - 1)) return in.fail(std::string(what) + " has no such font");
    }
    if (!in.bytes(static_cast<size_t>(n), t.text) || !in.bytes(static_cast<size_t>(n), t.styles)) return false;
    // The font is the high nibble: style 0x8C means font 8 and passes, 0x9C means font 9 and is
    // refused. The low nibble needs no check, as any value from 0 to 15 is a colour.
    for (uint8_t s : t.styles)
        if ((s >> 4) >= kFonts) return in.fail(std::string(what) + " has no such font");
    return true;
}

// An object with set and entry both -1 passes whatever its other fields hold. For the rest, the
// set is checked before it is used as an index. A set whose limit is 0, the default in
// StoryLimits, accepts no entry at all, so callers must fill setEntries first, as BoxLimits does.
bool validObject(const ObjectRecord& r, const StoryLimits& limits) {
    if (r.set == -1 && r.entry == -1) return true;  // the empty record
    if (!inRange(r.set, 0, kSets - 1)) return false;
    const int entries = std::min(limits.setEntries[static_cast<size_t>(r.set)], kMaxSetEntries);
    return inRange(r.entry, 0, entries - 1) && inRange(r.size, 10, 999) && inRange(r.sound, 0, kSoundEffects - 1);
}

bool readObjects(Reader& in, const StoryLimits& limits, uint16_t& capacity, std::vector<ObjectRecord>& list) {
    int16_t count = 0, cap = 0;
    if (!in.word(count) || !in.word(cap)) return false;
    // With count known to be 0 or more, cap < count also refuses a capacity that reads as
    // negative.
    if (count < 0 || count > kListCapacity || cap < count) return in.fail("a page has too many objects");
    // Checking the room for the whole list here is what lets the loop below ignore the result of
    // in.bytes.
    if (in.left() < static_cast<size_t>(count) * ObjectRecord::kBytes) return in.fail("the file ends early");
    capacity = static_cast<uint16_t>(cap);
    std::vector<uint8_t> b;
    list.clear();
    for (int i = 0; i < count; ++i) {
        in.bytes(ObjectRecord::kBytes, b);
        list.push_back(ObjectRecord::read(b.data()));
        if (!validObject(list.back(), limits)) return in.fail("an object is damaged");
    }
    return true;
}

// Pictures share one numbering, 0 to 23 for grounds and 24 to 47 for skies, so picture 23 is good
// as a ground but refused as a sky. Without the picture flag the value may be anything from 0 to
// 255.
bool validHeader(const PageHeader& h) {
    if (!inRange(h.layout, 0, 1) || !inRange(h.scenerySet, 0, kSceneSets - 1) || !inRange(h.skyIsPicture, 0, 1) ||
        !inRange(h.groundIsPicture, 0, 1))
        return false;
    const bool sky = h.skyIsPicture ? inRange(h.sky, 24, 47) : inRange(h.sky, 0, 255);
    const bool ground = h.groundIsPicture ? inRange(h.ground, 0, 23) : inRange(h.ground, 0, 255);
    return sky && ground;
}

}  // namespace

StoryLimits BoxLimits() {
    MakeLayout();
    const Layout& l = ScreenLayout();
    // The rectangle comes by value, so the inset of 2 on each side leaves the layout's own
    // rectangle as it was.
    auto chars = [](Rect r) {
        InsetRect(r, 2, 2);
        return TextCapacity(r);
    };
    StoryLimits limits;
    for (size_t i = 0; i < 3; ++i) limits.titleChars[i] = chars(l.titleTextRects[i]);
    limits.stripChars = chars(l.textStripRect);
    limits.fullChars = chars(l.fullPageRect);
    limits.setEntries.fill(kMaxSetEntries);
    return limits;
}

// The order of the fields here is the file format, and DecodeStory reads them back in the same
// order. The page count includes the title page: a story with two entries in pages is written with
// a count of 3.
std::vector<uint8_t> EncodeStory(const StoredStory& story) {
    Writer w;
    w.word(story.header.titleBorder);
    w.word(story.header.titleMusic);
    w.word(story.header.endingMusic);
    w.text(story.title[0], &story.titleFont);
    w.text(story.title[1], nullptr);
    w.text(story.title[2], nullptr);
    w.word(story.pageCount());
    w.objects(story.titleCapacity, story.titleObjects);
    for (const StoredPage& p : story.pages) {
        for (int16_t v : {p.header.layout, p.header.scenerySet, p.header.skyIsPicture, p.header.groundIsPicture, p.header.sky,
                          p.header.ground})
            w.word(v);
        w.text(p.text, nullptr);
        w.objects(p.capacity, p.objects);
    }
    // The move is needed because a member of a local object is not moved on return by itself;
    // without it the whole buffer would be copied.
    return std::move(w.out);
}

// out is cleared first and then filled as reading goes on, so after a failure it holds the fields
// read up to that point. Bytes after the last page are not looked at.
std::string DecodeStory(const uint8_t* data, size_t size, const StoryLimits& limits, StoredStory& out) {
    Reader in(data, size);
    out = StoredStory{};
    StoryHeader& h = out.header;
    if (!in.word(h.titleBorder) || !in.word(h.titleMusic) || !in.word(h.endingMusic)) return in.problem;
    if (!inRange(h.titleBorder, 0, kBorderStyles - 1)) return "the title border is not one there is";
    if (!inRange(h.titleMusic, 0, kMoods - 1) || !inRange(h.endingMusic, 0, kMoods - 1)) return "the music is not one there is";
    static const char* const kTitles[3] = {"the top title", "the middle title", "the bottom title"};
    for (size_t k = 0; k < 3; ++k)
        if (!readText(in, limits.titleChars[k], k == 0 ? &out.titleFont : nullptr, out.title[k], kTitles[k])) return in.problem;
    int16_t pages = 0;
    if (!in.word(pages)) return in.problem;
    if (pages < 1) return "the story has no pages";
    if (!readObjects(in, limits, out.titleCapacity, out.titleObjects)) return in.problem;
    // Starts at 1 because the title page is in the count but was read above: a count of 3 reads
    // pages 1 and 2, and a count of 1 reads none.
    for (int p = 1; p < pages; ++p) {
        StoredPage page;
        int16_t words[6];
        for (int16_t& v : words)
            if (!in.word(v)) return in.problem;
        page.header = PageHeader{words[0], words[1], words[2], words[3], words[4], words[5]};
        // Must come before the text is read, since the layout decides whether the full page's or
        // the strip's character limit applies.
        if (!validHeader(page.header)) return "page " + std::to_string(p) + "'s scene is damaged";
        const std::string what = "page " + std::to_string(p) + "'s text";
        if (!readText(in, page.header.layout == 1 ? limits.fullChars : limits.stripChars, nullptr, page.text, what.c_str()) ||
            !readObjects(in, limits, page.capacity, page.objects))
            return in.problem;
        out.pages.push_back(std::move(page));
    }
    return {};
}

// The full stop is among the refused characters, so the name must come without its extension: TALE
// passes, while TALE.QVR fails although it has only 8 characters.
bool IsValidFileName(const std::string& name) {
    if (name.empty() || name.size() > 8) return false;
    return name.find_first_of("<>, .\"+?*/\\:=|[]") == std::string::npos;
}

PrinterChoice ParsePrinterChoice(const uint8_t* data, size_t size) {
    PrinterChoice c;
    if (size < 2) return c;
    c.printer = static_cast<int16_t>(codecs::getLe16(data));
    // A file of 2 or 3 bytes still gives its printer; the port counts as 0 here and so becomes 1
    // on the next line.
    const int port = size >= 4 ? static_cast<int16_t>(codecs::getLe16(data + 2)) : 0;
    c.port = inRange(port, 1, 3) ? port : 1;
    return c;
}

// Printer 0, which ParsePrinterChoice can return, is not kept when written: with 5 printers,
// printer 0 and port 2 become the bytes 1, 0, 2, 0.
std::array<uint8_t, 4> PrinterChoiceBytes(PrinterChoice choice, int printers) {
    std::array<uint8_t, 4> b{};
    codecs::putLe16(b.data(), static_cast<uint16_t>(inRange(choice.printer, 1, printers) ? choice.printer : 1));
    codecs::putLe16(b.data() + 2, static_cast<uint16_t>(inRange(choice.port, 1, 3) ? choice.port : 1));
    return b;
}

std::string DecodeReaderStory(const uint8_t* data, size_t size, ReaderStory& out) {
    out = ReaderStory{};
    if (size < 8) return "the file ends early";
    if (data[0] != 1) return "the format byte is not 1";
    if (data[1] > 1) return "the plain flag is neither 0 nor 1";
    out.plain = data[1] == 1;
    out.titleMusic = static_cast<int16_t>(codecs::getLe16(data + 2));
    out.endingMusic = static_cast<int16_t>(codecs::getLe16(data + 4));
    const int pages = static_cast<int16_t>(codecs::getLe16(data + 6));
    if (!inRange(out.titleMusic, 0, kMoods - 1) || !inRange(out.endingMusic, 0, kMoods - 1)) return "the music is not one there is";
    if (pages < 1) return "the story has no pages";
    size_t at = 8;
    for (int p = 0; p < pages; ++p) {
        // at only moves by amounts already checked against size, so size - at cannot wrap. For the
        // same reason the length is compared with what is left rather than added to at.
        if (size - at < 4) return "the file ends early";
        const uint32_t length = codecs::getLe32(data + at);
        at += 4;
        if (length == 0 || length > size - at) return "page " + std::to_string(p) + " ends early";
        out.pages.emplace_back(data + at, data + at + length);
        at += length;
        // The page is appended before it is checked because ReaderPagePixels finds it by index, so
        // a damaged page is still the last one in out. The pixels are thrown away; a caller who
        // wants them decodes the page again.
        if (ReaderPagePixels(out, out.pages.size() - 1).empty()) return "page " + std::to_string(p) + " is damaged";
    }
    return {};
}

// An empty result covers an index past the end, a plain page that is not exactly 43,776 bytes, and
// a compressed one that does not decode to that many.
std::vector<uint8_t> ReaderPagePixels(const ReaderStory& story, size_t page) {
    if (page >= story.pages.size()) return {};
    const std::vector<uint8_t>& stored = story.pages[page];
    if (story.plain) return stored.size() == kReaderPageBytes ? stored : std::vector<uint8_t>{};
    std::vector<uint8_t> pixels(kReaderPageBytes);
    MemorySource src(stored.data(), stored.size());
    if (LzhufDecode(src, pixels.data(), pixels.size()) != static_cast<long>(kReaderPageBytes)) return {};
    return pixels;
}

}  // namespace story
