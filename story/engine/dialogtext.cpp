// The edit field of a dialog over the text engine: the record of the
// item's rectangle inset by 2, its text in colour 12, edited by the
// engine's keys and clicks.
#include <algorithm>

#include "story/engine/dialogitems.h"
#include "story/engine/display.h"
#include "story/engine/textedit.h"

namespace story {

TextRecord* NewEditText(const Rect& frame) {
    Rect r = frame;
    InsetRect(r, 2, 2);
    return NewTextRecord(r, r);
}

void FreeEditText(DialogRecord& d) {
    if (!d.edit) return;
    if (ActiveText() == d.edit) {
        ActiveText() = nullptr;
        d.edit->active = 0;
    }
    FreeTextRecord(d.edit);
    d.edit = nullptr;
}

void SetEditText(TextRecord& e, std::string_view text) {
    ResetTextRecord(e);
    int& colour = CurrentTextColour();
    const int saved = colour;
    colour = 12;
    AppendText(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int>(text.size()), e);
    colour = saved;
}

std::string EditTextString(const TextRecord& e) { return std::string(e.text.begin(), e.text.end()); }

void ActivateEditText(TextRecord& e) { ActivateText(e); }

void DeactivateEditText(TextRecord& e) {
    if (ActiveText() == &e) {
        DeactivateText();
        return;
    }
    if (!e.active) return;
    e.active = 0;
    e.selEnd = e.selStart;
    DrawText(e);
    RefreshScreen();
}

void SelectAllEditText(TextRecord& e) { SelectAllText(e); }

void EditTextKey(TextRecord& e, int key) {
    // Page Up and Page Down would turn the story's page under the dialog.
    if (key == kKeyPageUp || key == kKeyPageDown) return;
    if (ActiveText() != &e) ActivateText(e);
    TextKey(static_cast<uint16_t>(key), e, false);
    DrawText(e);
    RefreshScreen();
}

void EditTextClick(TextRecord& e, Point local, bool shift) {
    if (ActiveText() != &e) ActivateText(e);
    TrackTextClick(local, shift, e);
}

}  // namespace story
