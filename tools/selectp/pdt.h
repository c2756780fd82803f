// The printer description table (BD.PDT): reader and writer.
//
// Little-endian. Header, 8 bytes: "PDT2", 16-bit printer count, 16-bit
// installed printer number (from 1; 0 or less: none). From offset 8, count + 1
// 32-bit file offsets: printer n's record (n from 1) runs from the offset at
// 4 + 4n to the next one. A record is at most 1204 bytes: the name at 0
// (31 bytes, NUL-terminated), the type letter at 64, the colour letter at 65,
// from 76 three 12-byte mode entries.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace selectp {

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
// Rewrites the installed number in a table's bytes; false when it is no table
// or `n` is not between 1 and the count.
bool SetInstalled(std::vector<uint8_t>& bytes, int n);

}  // namespace selectp
