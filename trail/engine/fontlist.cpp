// The registry of the game's fonts, made once from FNTL 1001 at start-up.
#include <cstring>

#include "trail/engine/fonts.h"
#include "trail/engine/port.h"
#include "trail/engine/resourcefile.h"

namespace trail {

FontList* gFontList = nullptr;
namespace {
bool gFontsRegistered = false;
}

// True only between a registerFonts call and the releaseFonts call that really deletes the list.
bool fontsRegistered() { return gFontsRegistered && gFontList; }

FontEntry::~FontEntry() {
    // Stock objects belong to the system, so only fonts made here are deleted.
    if (font && !stock) win16::DeleteObject(font);
}

FontList::~FontList() {
    for (FontEntry* e : entries_) delete e;
}

FontEntry* FontList::get(int i) const { return i >= 0 && i < count() ? entries_[i] : nullptr; }

// The first match in registration order wins, so number 0 finds the system font even if a later
// entry has that number too.
FontEntry* FontList::findByNumber(int number) const {
    for (FontEntry* e : entries_)
        if (e->number == number) return e;
    return nullptr;
}

// Takes ownership, as the destructor deletes each entry. The check compares pointers, which
// prevents a double delete but lets two entries share a number.
void FontList::add(FontEntry* entry) {
    for (FontEntry* e : entries_)
        if (e == entry) return;
    entries_.push_back(entry);
}

FontListResource::FontListResource(uint16_t id) : block(new ResourceBlock(makeTag("FNTL"), id)) {}

FontListResource::~FontListResource() { delete block; }

int registerFonts(FontListResource* list) {
    if (gFontsRegistered) return 0;
    gFontList = new FontList();
    auto* system = new FontEntry(0, static_cast<win16::HFONT>(win16::GetStockObject(win16::SYSTEM_FONT)), 12, 0, 1);
    system->stock = true;
    gFontList->add(system);
    int result = 1;
    if (list) {
        // With a list given the result is 0 even when its resource is missing; the registry then
        // holds just the system font.
        result = 0;
        if (list->block && !list->block->missing()) {
            uint8_t* data = list->block->lock();
            win16::HDC screen = win16::GetDC(win16::HWND{});
            // Falls back to 96 pixels per inch when no screen context is available.
            const int ppi = screen ? win16::GetDeviceCaps(screen, win16::LOGPIXELSX) : 96;
            if (screen) win16::ReleaseDC(win16::HWND{}, screen);
            for (const FontListEntry& e : parseFontList(data, list->block->size())) {
                FontRequest r = fontRequestFor(e, ppi);
                win16::LOGFONT lf;
                lf.lfHeight = r.height;
                lf.lfWidth = r.width;
                lf.lfWeight = r.weight;
                lf.lfItalic = r.italic;
                lf.lfUnderline = r.underline;
                std::strncpy(lf.lfFaceName, r.face.c_str(), win16::LF_FACESIZE - 1);
                win16::HFONT f = win16::CreateFontIndirect(&lf);
                // A font that cannot be created is skipped, so a position in the registry need not
                // match the position in the resource.
                if (f) gFontList->add(new FontEntry(e.number, f, e.size, e.style, e.extra));
            }
            list->block->unlock();
        }
    }
    gFontsRegistered = true;
    return result;
}

void releaseFonts() {
    // Does nothing while a port is still live, so it has to be called again after the last one
    // goes. Afterwards registerFonts can build a new registry.
    if (liveNumberOfPorts != 0 || !gFontsRegistered) return;
    delete gFontList;
    gFontList = nullptr;
    gFontsRegistered = false;
}

}  // namespace trail
