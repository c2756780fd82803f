/*
 * Keeps the program's preferences in one shared object, moves them to and from QVR.PRF as a fixed
 * block of bytes, and runs the dialog that edits them. LoadPreferences reads the block through
 * ParsePreferences, which replaces bad values by defaults; SavePreferences writes what
 * PreferencesBytes packs. The dialog changes a copy and hands it over on OK, without writing the
 * file, so saving is a separate call. The default font is also held in DefaultFont(), which must
 * be set whenever the preference changes.
 */
#include "story/engine/prefs.h"

#include <string>

#include "codecs/byteorder.h"
#include "platform/dos/crt.h"
#include "story/engine/app.h"
#include "story/engine/dialogitems.h"
#include "story/engine/dialogs.h"
#include "story/engine/display.h"
#include "story/engine/editorlink.h"
#include "story/engine/pageview.h"
#include "story/engine/undo.h"
#include "story/engine/fileutil.h"
#include "story/engine/textedit.h"

namespace story {

namespace {

constexpr uint16_t kPreferencesDialog = 129;
// The groups are runs of consecutive items, so an item minus its group's first is the preference
// value: fonts 9-13, layouts 14-16, keep or reset 17-18, sizes 19-21.
enum {
    kCancel = 1,
    kOk = 2,
    kToFront = 8,
    kFirstFont = 9,
    kFirstLayout = 14,
    kKeepSize = 17,
    kResetSize = 18,
    kFirstSize = 19
};

std::string prefsPath() { return ConfigDirectory() + "QVR.PRF"; }

void radioGroup(DialogRecord& d, int first, int count, int on) {
    for (int i = 0; i < count; ++i) SetRadio(first + i, d, i == on);
}

// The sample "ABC" beside each font's button, in its own font.
void drawSamples(DialogRecord& d) {
    static const uint8_t kAbc[3] = {'A', 'B', 'C'};
    for (int f = 0; f < 5; ++f) {
        Rect g;
        LocalToGlobalR(g, GetItemRect(d, kFirstFont + f));
        // The font sits in the high four bits and colour 12 in the low ones: font 2 gives 0x2C.
        const uint8_t style = static_cast<uint8_t>(f << 4 | 12);
        const uint8_t styles[3] = {style, style, style};
        DrawStyledText(kAbc, styles, 3, g.left + 10, g.top, kToBufferB);
        MarkDirtyR(Rect{g.top, g.left, static_cast<int16_t>(g.top + 20), static_cast<int16_t>(g.left + 60)});
    }
}

void frameSizes(DialogRecord& d, int chosen) {
    for (int s = 0; s < 3; ++s) {
        Rect g;
        LocalToGlobalR(g, GetItemRect(d, kFirstSize + s));
        // The frame lies one pixel outside the item. All three are drawn each time, so the
        // previous choice loses its colour 158.
        InsetRect(g, -1, -1);
        FrameRectIn(kToBufferB, g, s == chosen ? 158 : 15);
    }
}

}  // namespace

Preferences& Prefs() {
    static Preferences p;
    return p;
}

Preferences ParsePreferences(const uint8_t* data, size_t size) {
    const Preferences defaults;
    Preferences p;
    // A block that is too short is not used in part; all the defaults stand.
    if (size < kPreferencesBytes) return p;
    // Every field is judged by itself, so one bad value does not spoil the others. Words are read
    // as signed: 0xFFFF becomes -1 and, like a font of 5, gives way to the default.
    const auto word = [&](size_t at, int16_t max, int16_t fallback) {
        const int16_t v = static_cast<int16_t>(codecs::getLe16(data + at));
        return v >= 0 && v <= max ? v : fallback;
    };
    const auto flag = [&](size_t at, uint8_t fallback) { return data[at] <= 1 ? data[at] : fallback; };
    p.defaultFont = word(0, 4, defaults.defaultFont);
    p.newPageLayout = word(2, 2, defaults.newPageLayout);
    p.printSize = word(4, 2, defaults.printSize);
    p.objectToFront = flag(6, defaults.objectToFront);
    p.dropResetsSize = flag(7, defaults.dropResetsSize);
    p.colourRegion = flag(8, defaults.colourRegion);
    return p;
}

std::array<uint8_t, kPreferencesBytes> PreferencesBytes(const Preferences& p) {
    // Three little-endian words at 0, 2 and 4, then three single bytes at 6 to 8, the offsets
    // ParsePreferences reads. Any further byte stays 0.
    std::array<uint8_t, kPreferencesBytes> b{};
    codecs::putLe16(&b[0], static_cast<uint16_t>(p.defaultFont));
    codecs::putLe16(&b[2], static_cast<uint16_t>(p.newPageLayout));
    codecs::putLe16(&b[4], static_cast<uint16_t>(p.printSize));
    b[6] = p.objectToFront;
    b[7] = p.dropResetsSize;
    b[8] = p.colourRegion;
    return b;
}

void LoadPreferences() {
    // Defaults go in first, so a missing file is no error. A short file passes its real length on
    // and ends in defaults as well.
    Prefs() = Preferences{};
    DefaultFont() = 0;
    dos::crt::File* f = dos::crt::fopen(prefsPath(), "rb");
    if (!f) return;
    uint8_t bytes[kPreferencesBytes] = {};
    const size_t got = dos::crt::fread(bytes, 1, sizeof bytes, f);
    dos::crt::fclose(f);
    Prefs() = ParsePreferences(bytes, got);
    DefaultFont() = Prefs().defaultFont;
}

bool PreferencesDialog() {
    Preferences w = Prefs();
    DialogPtr d = NewDialog(kPreferencesDialog);
    // The box is toggled just when the preference is off, which relies on the dialog starting with
    // it ticked.
    if (w.objectToFront == 0) ToggleCheckBox(kToFront, *d);
    radioGroup(*d, kFirstFont, 5, w.defaultFont);
    drawSamples(*d);
    radioGroup(*d, kFirstLayout, 3, w.newPageLayout);
    radioGroup(*d, kKeepSize, 2, w.dropResetsSize);
    frameSizes(*d, w.printSize);
    RefreshScreen();
    int hit = 0;
    while (hit != kCancel && hit != kOk) {
        hit = RunModalDialog(*d);
        // ClickItem comes before the box's value is read below, so that the value is the one after
        // the click.
        ClickItem(hit, *d);
        if (hit == kToFront) {
            const DialogItem* box = GetDialogItem(*d, kToFront);
            w.objectToFront = box && box->value ? 1 : 0;
        } else if (hit >= kFirstFont && hit < kFirstFont + 5) {
            w.defaultFont = static_cast<int16_t>(hit - kFirstFont);
            radioGroup(*d, kFirstFont, 5, w.defaultFont);
            drawSamples(*d);
        } else if (hit >= kFirstLayout && hit < kFirstLayout + 3) {
            w.newPageLayout = static_cast<int16_t>(hit - kFirstLayout);
            radioGroup(*d, kFirstLayout, 3, w.newPageLayout);
        } else if (hit == kKeepSize || hit == kResetSize) {
            // Item 17 keeps the size and 18 resets it, matching values 0 and 1 as radioGroup
            // expects them.
            w.dropResetsSize = hit == kResetSize ? 1 : 0;
            radioGroup(*d, kKeepSize, 2, w.dropResetsSize);
        } else if (hit >= kFirstSize && hit < kFirstSize + 3) {
            w.printSize = static_cast<int16_t>(hit - kFirstSize);
            frameSizes(*d, w.printSize);
        }
        RefreshScreen();
    }
    DisposeDialog(d);
    if (hit == kOk) {
        // The fields are copied one by one, and `colourRegion` is left out: it is set from the
        // Page menu, not in this dialog.
        Preferences& p = Prefs();
        p.defaultFont = w.defaultFont;
        p.newPageLayout = w.newPageLayout;
        p.printSize = w.printSize;
        p.objectToFront = w.objectToFront;
        p.dropResetsSize = w.dropResetsSize;
        DefaultFont() = p.defaultFont;
    }
    RedrawScreen();
    return hit == kOk;
}

bool SavePreferences() {
    const std::string path = prefsPath();
    dos::crt::File* f = OpenFile(path, "wb");
    bool written = false;
    if (!f) {
        ShowAlert(
            "Could not create a preferences file. Make sure you have write access and space available at " +
            ConfigDirectory() + ".");
    } else {
        const auto bytes = PreferencesBytes(Prefs());
        written = SafeWrite(bytes.data(), 1, bytes.size(), f, DriveOf(path));
        // Buffered bytes may reach the disk only on closing, so a failed close counts as a failed
        // write.
        if (dos::crt::fclose(f) != 0) written = false;
        if (!written)
            ShowAlert(
                "Could not write to your preferences file. Make sure you have disk space available at " +
                path + ".");
    }
    // A failure has shown an alert, so the story's screen is drawn again; with no story open that
    // is left to the caller.
    if (!written && StoryOpen()) RedrawScreen();
    return written;
}

}  // namespace story
