// The game's font list (FNTL) and the translation of its texts' upper-half
// characters into the platform's character set.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win16/windows.h"
#include "trail/engine/foundation.h"

namespace trail {

// One entry of an FNTL resource (68 bytes each after a 16-bit count).
struct FontListEntry {
    std::string face;  // at most 31 characters are used
    uint8_t number = 0;
    int8_t size = 0;   // >= 0 points; < 0 minus the cell height in pixels
    uint8_t style = 0; // bit 0 bold, 1 italic, 2 underline, 5 condensed
    uint8_t extra = 0;
};

enum : uint8_t { kFontBold = 1, kFontItalic = 2, kFontUnderline = 4, kFontCondensed = 32 };

// Parses an FNTL resource in native order; entries past the data are dropped.
std::vector<FontListEntry> parseFontList(const uint8_t* data, size_t size);

// What the font of an entry is made with.
struct FontRequest {
    int height = 0;  // negative: character height; positive: cell height
    int width = 0;   // 0: the platform's default
    int weight = 400;
    bool italic = false;
    bool underline = false;
    std::string face;
};
FontRequest fontRequestFor(const FontListEntry& e, int pixelsPerInch);

// The upper-half translation table (bytes 0x80 to 0xFF).
extern const uint8_t kHighCharTable[128];

// Mode 1 leaves the text alone; any other mode translates every byte >= 0x80.
void translateHighChars(char* text, int mode);

class ResourceBlock;

// One registered font.
class FontEntry : public RootObject {
public:
    FontEntry(int16_t number, win16::HFONT font, int16_t size, int16_t style, int16_t extra)
        : number(number), font(font), size(size), style(style), extra(extra) {}
    ~FontEntry() override;
    int16_t number;
    win16::HFONT font;
    int16_t size;
    int16_t style;
    int16_t extra;
    bool stock = false;  // the system font: never deleted
};

// The registry, in registration order; entry 0 is the system font.
class FontList : public RootObject {
public:
    ~FontList() override;
    FontEntry* get(int i) const;
    FontEntry* findByNumber(int number) const;
    void add(FontEntry* entry);
    int count() const { return static_cast<int>(entries_.size()); }

private:
    std::vector<FontEntry*> entries_;
};

// Holds an FNTL resource from construction to destruction.
class FontListResource : public RootObject {
public:
    explicit FontListResource(uint16_t id);
    ~FontListResource() override;
    ResourceBlock* block = nullptr;
};

extern FontList* gFontList;
bool fontsRegistered();

// Builds the registry once: 0 when registered (or already), 1 without a list.
int registerFonts(FontListResource* list);
// Deletes the fonts once no port is left.
void releaseFonts();

}  // namespace trail
