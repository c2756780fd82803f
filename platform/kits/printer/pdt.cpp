// The printer description table (see pdt.h).
#include "platform/kits/printer/pdt.h"

#include <algorithm>
#include <cstring>

namespace kits::printer {

namespace {

// Reads little-endian pairs whatever the host's own order. None of these helpers checks its range:
// the caller first makes sure that `at` and the bytes after it lie inside the buffer.
uint16_t get16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }
uint32_t get32(const std::vector<uint8_t>& b, size_t at) {
    // The top byte is widened to unsigned before its shift; as an int, a value of 80h or more
    // would be shifted into the sign bit.
    return static_cast<uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16) | static_cast<uint32_t>(b[at + 3]) << 24;
}
void put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}
bool fail(std::string* error, const char* why) {
    if (error) *error = why;
    return false;
}

}  // namespace

std::optional<Pdt> ReadPdt(const std::vector<uint8_t>& bytes, std::string* error) {
    if (bytes.size() < kHeaderSize || std::memcmp(bytes.data(), "PDT2", 4) != 0) {
        fail(error, "not a printer table");
        return std::nullopt;
    }
    uint16_t count = get16(bytes, 4);
    if (count == 0 || count > kMaxPrinters) {
        fail(error, "bad printer count");
        return std::nullopt;
    }
    // The header and count + 1 offsets: a count of 2 gives 8 + 4 * 3 = 20. The extra offset ends
    // the last record.
    size_t tableEnd = kHeaderSize + 4 * (static_cast<size_t>(count) + 1);
    if (bytes.size() < tableEnd) {
        fail(error, "offset table cut short");
        return std::nullopt;
    }
    Pdt t;
    // Taken as it stands, even when it lies past the count; it is for the caller to compare it
    // with the number of records.
    t.installed = static_cast<int16_t>(get16(bytes, 6));
    for (size_t n = 1; n <= count; ++n) {
        uint32_t from = get32(bytes, 4 + 4 * n), to = get32(bytes, 8 + 4 * n);
        // `to < from` is tested before the subtraction, which is unsigned and would wrap. An empty
        // record, with both offsets equal, passes.
        if (from < tableEnd || to < from || to > bytes.size() || to - from > kMaxRecord) {
            fail(error, "bad record offsets");
            return std::nullopt;
        }
        t.records.emplace_back(bytes.begin() + from, bytes.begin() + to);
    }
    return t;
}

std::vector<uint8_t> WritePdt(const Pdt& table) {
    size_t count = std::min<size_t>(table.records.size(), kMaxPrinters);
    size_t tableEnd = kHeaderSize + 4 * (count + 1);
    // The offset table is reserved first, so out.size() is the file offset of the next record: two
    // records of 112 bytes start at 20 and 132, and the closing offset is 244.
    std::vector<uint8_t> out(tableEnd, 0);
    std::memcpy(out.data(), "PDT2", 4);
    put16(out, 4, static_cast<uint16_t>(count));
    put16(out, 6, static_cast<uint16_t>(table.installed));
    for (size_t n = 1; n <= count; ++n) {
        const auto& r = table.records[n - 1];
        put32(out, 4 + 4 * n, static_cast<uint32_t>(out.size()));
        out.insert(out.end(), r.begin(), r.begin() + static_cast<std::ptrdiff_t>(std::min(r.size(), kMaxRecord)));
    }
    put32(out, 8 + 4 * count, static_cast<uint32_t>(out.size()));
    return out;
}

std::string PrinterName(const std::vector<uint8_t>& record) {
    std::string name;
    // Ends at the first NUL, after 31 bytes or at the record's end, whichever comes first.
    for (size_t i = 0; i < kNameSize && i < record.size() && record[i]; ++i) name += static_cast<char>(record[i]);
    return name;
}

std::vector<uint8_t> MakeRecord(const std::string& name, char type, char colour) {
    std::vector<uint8_t> r(76 + 3 * 12, 0);
    // At most 30 characters are copied, which leaves byte 30 as the terminating NUL.
    std::memcpy(r.data(), name.data(), std::min(name.size(), kNameSize - 1));
    r[64] = static_cast<uint8_t>(type);
    r[65] = static_cast<uint8_t>(colour);
    return r;
}

bool TakesBlueFirst(const std::vector<uint8_t>& record) {
    // A record too short to hold the byte counts as red first.
    return record.size() > kColourOrderAt && record[kColourOrderAt] == kBlueFirst;
}

void SetBlueFirst(std::vector<uint8_t>& record) {
    if (record.size() <= kColourOrderAt) record.resize(kColourOrderAt + 1, 0);
    record[kColourOrderAt] = kBlueFirst;
}

Mode ReadMode(const std::vector<uint8_t>& record, int choice) {
    const size_t at = kModesAt + static_cast<size_t>(choice) * kModeSize;
    // A negative choice makes `at` wrap, but it is refused before `at` is used. Only the eight
    // bytes read have to be there, not the entry's full 12.
    if (choice < 0 || choice >= static_cast<int>(kModes) || record.size() < at + 8) return {};
    return Mode{get16(record, at), get16(record, at + 2), get16(record, at + 4), get16(record, at + 6)};
}

void SetMode(std::vector<uint8_t>& record, int choice, const Mode& mode) {
    if (choice < 0 || choice >= static_cast<int>(kModes)) return;
    const size_t at = kModesAt + static_cast<size_t>(choice) * kModeSize;
    // Choice 2 starts at 76 + 2 * 12 = 100, so its record grows to 112 bytes.
    if (record.size() < at + kModeSize) record.resize(at + kModeSize, 0);
    put16(record, at, mode.dpiDown);
    put16(record, at + 2, mode.dpiAcross);
    put16(record, at + 4, mode.width);
    put16(record, at + 6, mode.height);
}

Mode DemoMode(int choice) {
    // Choice 0 gives 787 x 600 dots (787.5 cut down), choice 1 gives 1575 x 1200; any other value
    // is taken as 300 dots per inch.
    const uint16_t dpi = choice == 0 ? 75 : choice == 1 ? 150 : 300;
    return Mode{dpi, dpi, static_cast<uint16_t>(dpi * 21 / 2), static_cast<uint16_t>(dpi * 8)};
}

bool SetInstalled(std::vector<uint8_t>& bytes, int n) {
    auto t = ReadPdt(bytes);
    // Reading the whole table first also proves that bytes 6 and 7 exist. On failure the bytes
    // stay as they were.
    if (!t || n < 1 || n > static_cast<int>(t->records.size())) return false;
    put16(bytes, 6, static_cast<uint16_t>(n));
    return true;
}

}  // namespace kits::printer
