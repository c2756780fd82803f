// links: story_engine
// The story maker's text engine and object lists over fuzzed input: the
// first bytes are a page text as its file holds it (a 16-bit length, the
// characters, one style byte each), loaded into a box and laid out; the
// rest are keys, clicks and clipboard commands on the box, then 20-byte
// object records inserted and removed at fuzzed places of a page's list.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/dos_scratch.h"
#include "platform/dos/machine.h"
#include "story/engine/datafiles.h"
#include "story/engine/display.h"
#include "story/engine/document.h"
#include "story/engine/textedit.h"
#include "story/engine/vmem.h"

namespace {

// Two fonts of small block glyphs.
void loadFonts() {
    story::Sprites().flush(0);
    for (int font = 0; font < 2; ++font) {
        story::SpriteSetFile set;
        for (int c = 32; c < 128; ++c) {
            const int w = 3 + font + c % 3, h = 5 + 3 * font;
            // Rows of the width taken to the next even number.
            std::vector<uint8_t> px(static_cast<size_t>(((w + 1) & ~1) * h), c == ' ' ? 0 : story::kGlyphInk);
            story::SpriteRecord r;
            story::EncodeSprite(r, w, h, px.data());
            set.sprites.push_back(r);
        }
        std::string error;
        story::Fonts()[static_cast<size_t>(font)].first = static_cast<int16_t>(story::Sprites().spriteCount());
        story::Sprites().add(std::move(set), "font", error);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    dos::Machine machine(fuzzing::scratchMachineConfig("story_text"));
    dos::Machine::Scope scope(machine);
    story::InitVirtualMemory(1200, 0, {-1});
    story::InitLockTable();
    story::MakeBuffers();
    story::MakeTextWork();
    loadFonts();
    story::Story() = story::StoryState{};
    story::InitObjectLists();

    size_t at = 0;
    auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    const int length = next() | next() << 8;
    std::vector<uint8_t> text, styles;
    for (int i = 0; i < length && at < size; ++i) text.push_back(next());
    for (size_t i = 0; i < text.size(); ++i) styles.push_back(next());
    story::Rect textRect{20, 30, 60, 230}, frame{18, 28, 62, 232};
    story::TextRecord* r = story::NewTextRecord(textRect, frame);
    story::AppendText(text.data(), static_cast<int>(text.size()), *r);
    for (size_t i = 0; i < r->styles.size() && i < styles.size(); ++i) r->styles[i] = styles[i];
    story::ActivateText(*r);
    static const uint16_t kKeys[] = {8, 9, 13, 'a', ' ', 0xC8, story::kKeyHome, story::kKeyEnd, story::kArrowLeft, story::kArrowRight,
                                     story::kArrowUp, story::kArrowDown, story::kKeyDelete, story::kKeyPageDown};
    for (int step = 0; step < 64 && at < size; ++step) {
        const uint8_t op = next();
        switch (op % 8) {
        case 0: story::TextKey(kKeys[next() % std::size(kKeys)], *r, op & 0x80); break;
        case 1: story::TextKey(static_cast<uint16_t>(next()), *r, false); break;
        case 2: {
            const story::Point p{static_cast<int16_t>(next()), static_cast<int16_t>(next() + 10)};
            r->selStart = static_cast<int16_t>(story::CharAtPoint(p, *r));
            r->selEnd = static_cast<int16_t>(story::CharAtPoint(story::Point{p.h, p.v}, *r));
            story::CharPoint(r->selEnd + (op >> 4), *r);
            story::LineAtY(p.v, *r);
            break;
        }
        case 3: story::CopyText(*r); break;
        case 4: story::CutText(*r); break;
        case 5: story::PasteText(*r); break;
        case 6: story::SetRangeFont(*r, next() % 10); break;
        default: story::SetRangeColour(*r, next()); break;
        }
        story::DrawText(*r);
    }
    story::DeactivateText();
    story::FreeTextRecord(story::TextClipboard());
    story::FreeTextRecord(r);

    story::ObjectList& list = story::Story().pageObjects;
    while (size - at >= story::ObjectRecord::kBytes + 1) {
        const int index = static_cast<int8_t>(next());
        const story::ObjectRecord o = story::ObjectRecord::read(data + at);
        at += story::ObjectRecord::kBytes;
        if (index & 1)
            story::InsertObject(list, o, index / 2);
        else
            story::RemoveObject(list, index / 2);
        story::ObjectAtPoint(story::Point{o.bounds.top, o.bounds.left});
    }
    story::ShutdownDisplay();
    story::ShutdownVirtualMemory();
    return 0;
}
