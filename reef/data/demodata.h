// The reef game's demo data: the palette, placeholder pictures drawn by
// code, the libraries' records and the program's own data files.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win16/resdata.h"

namespace reef::demo {

using Bytes = std::vector<uint8_t>;

struct Rgb {
    uint8_t r, g, b;
};
std::array<Rgb, 256> DemoPalette();

// An RCDATA resource of a library.
win16::ResourceEntry RcData(int id, Bytes bytes);

// The libraries' resources.
std::vector<win16::ResourceEntry> ImgresResources();
std::vector<win16::ResourceEntry> FishresResources();
std::vector<win16::ResourceEntry> DataresResources();

// The program's own data files, by resource-script file name.
std::vector<std::pair<std::string, Bytes>> ProgramFiles();

// INFORES (the field guide's facts, texts and glossary) and ATTRES (the
// attract sequence's canned animations).
std::vector<win16::ResourceEntry> InforesResources();
std::vector<win16::ResourceEntry> AttresResources();
// PNTRES: the background's named spots of each screen.
std::vector<win16::ResourceEntry> PntresResources();

// The field guide's creature N: the kind names, then the creatures shown by
// still pictures.
std::string CreatureName(int n);
// The kind names as program strings 1101 + kind, in resource-script form.
std::string KindNameStrings();
// The program's texts (RCDATA 113-117), creature lists and prototype table.
std::vector<std::pair<std::string, Bytes>> ProgramTexts();

// The songs: file name and Standard MIDI File.
std::vector<std::pair<std::string, Bytes>> Songs();

// An 8-bit mono WAVE of a tone.
Bytes Tone(double hz, double seconds, uint32_t rate);

// The practice list (RCDATA 127) and the list-number-to-kind table (RCDATA 3001).
Bytes PracticeList();
Bytes ListToKind();

// Sponge spots of screen s: rectangles in screen coordinates.
std::vector<std::array<int, 4>> SpongeSpots(int screen);

}  // namespace reef::demo
