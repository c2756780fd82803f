// The preferences: a 9-byte record kept for the whole run, read from
// QVR.PRF in the configuration directory at start-up and written back when
// the preferences dialog (129) is confirmed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace story {

struct Preferences {
    int16_t defaultFont = 0;     // 0-4: the font of a new text record
    int16_t newPageLayout = 0;   // 0 ask, 1 picture page, 2 text-only page
    int16_t printSize = 0;       // 0-2
    uint8_t objectToFront = 1;   // a picked-up object goes to the front
    uint8_t dropResetsSize = 1;  // a dropped object starts at size 100
    uint8_t colourRegion = 1;    // chosen in the Page menu
};
constexpr size_t kPreferencesBytes = 9;

Preferences& Prefs();
// The record from a file's bytes: a file of fewer than 9 bytes gives the
// defaults; a field out of its range takes its default.
Preferences ParsePreferences(const uint8_t* data, size_t size);
std::array<uint8_t, kPreferencesBytes> PreferencesBytes(const Preferences& p);

void LoadPreferences();
// Dialog 129; true when confirmed (the caller writes the file).
bool PreferencesDialog();
// Writes QVR.PRF; shows the alert and answers false when it cannot.
bool SavePreferences();

}  // namespace story
