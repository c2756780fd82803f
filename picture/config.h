// The configuration file: six settings in a 52-byte record that starts
// "QUOB", version 1, a 0 word; a missing or damaged file is replaced whole by
// the default record (resource CONF 1000).
#pragma once

#include <cstdint>
#include <string>

namespace picture {

constexpr int kConfigSize = 52;

struct Settings {
    int16_t s1 = 0, size = 4, printing = 0, port = 0, s5 = 0, resolution = 0;
};
Settings& settings();

// The file's name, set at start from the command line (or "glimmrpd.cfg").
std::string& ConfigName();

void ReadConfiguration();
void RereadConfiguration();
bool WriteConfiguration();
void FreeConfiguration();

// Settings as read: the mini-game size 4..10, printing and port 0..1, the
// resolution 0..2.
void ClampSettings(Settings& s);
// The six settings of a record (little-endian words at offsets 40..50).
Settings SettingsOf(const uint8_t* record);
bool ValidRecord(const uint8_t* record, uint32_t length);

}  // namespace picture
