// The picture program's demo data: placeholder pictures drawn by code, the
// palettes, the default configuration and the sound bank of the opening and
// the hub, written as the two resource files MAIN.RES and MCGA.RES.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace glimmrpd_demo {

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
};

// Every image of MCGA.RES by id, as drawn.
const std::map<uint16_t, Picture>& Pictures();
// Ids stored as packed images (the others are PCX only).
bool Packed(uint16_t id);
std::vector<uint8_t> Palette(uint16_t id);  // 768 bytes, 0..63
std::vector<uint8_t> MainRes();
std::vector<uint8_t> McgaRes();
// BD.PDT: five printers of 75, 150 and 300 dots per inch on 10.5 x 8
// printable inches; the second installed.
std::vector<uint8_t> PrinterTable();

}  // namespace glimmrpd_demo
