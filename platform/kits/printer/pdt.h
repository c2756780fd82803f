// The printer description table (BD.PDT): reader and writer.
//
// Little-endian. Header, 8 bytes: "PDT2", 16-bit printer count, 16-bit
// installed printer number (from 1; 0 or less: none). From offset 8, count + 1
// 32-bit file offsets: printer n's record (n from 1) runs from the offset at
// 4 + 4n to the next one. A record is at most 1204 bytes: the name at 0
// (31 bytes, NUL-terminated), the type letter at 64, the colour letter at 65,
// the colour order at 66, from 76 three 12-byte mode entries.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kits::printer {

constexpr size_t kHeaderSize = 8;
constexpr size_t kMaxRecord = 1204;
constexpr size_t kNameSize = 31;
constexpr uint16_t kMaxPrinters = 4096;

struct Pdt {
    int16_t installed = 0;
    std::vector<std::vector<uint8_t>> records;  // printer 1 first
};

// Reads a table; nothing (with the reason in `error`) when it is not one.
std::optional<Pdt> ReadPdt(const std::vector<uint8_t>& bytes, std::string* error = nullptr);
std::vector<uint8_t> WritePdt(const Pdt& table);
// A printer's name from its record.
std::string PrinterName(const std::vector<uint8_t>& record);
// A record with a name, a type letter and a colour letter (the rest zero).
std::vector<uint8_t> MakeRecord(const std::string& name, char type = 'D', char colour = 'K');

// The order in which a printer takes the colours its program sends: red
// first (0, as the kit holds them), or 'B', blue first, for a printer whose
// program exchanges red and blue in the kit's entries before it prints.
constexpr size_t kColourOrderAt = 66;
constexpr uint8_t kBlueFirst = 'B';
bool TakesBlueFirst(const std::vector<uint8_t>& record);
void SetBlueFirst(std::vector<uint8_t>& record);

// A mode entry of a record (resolution choice 0 to 2, 12 bytes from byte
// 76): W0 the dots per inch down the sheet, W1 across, then the printable
// width and height in dots; the last four bytes are unused.
struct Mode {
    uint16_t dpiDown = 0, dpiAcross = 0, width = 0, height = 0;
};
constexpr size_t kModesAt = 76, kModeSize = 12, kModes = 3;
// The entry of `choice`; zero when the record is too short for it.
Mode ReadMode(const std::vector<uint8_t>& record, int choice);
// Writes the entry, growing the record to hold it.
void SetMode(std::vector<uint8_t>& record, int choice, const Mode& mode);
// The demo tables' modes: 75, 150 and 300 dots per inch on 10.5 x 8 printable inches.
Mode DemoMode(int choice);
// Rewrites the installed number in a table's bytes; false when it is no table
// or `n` is not between 1 and the count.
bool SetInstalled(std::vector<uint8_t>& bytes, int n);

}  // namespace kits::printer
