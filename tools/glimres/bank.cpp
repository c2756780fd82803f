// The sound bank assembler (see bank.h).
#include "tools/glimres/bank.h"

#include <stdexcept>

#include "tools/glimres/resfile.h"

namespace glimres {

namespace {
constexpr uint16_t kNoSound = 512;  // the shared header of voice FFh
}

// The 256 two-byte offsets fill bytes 0 to 511, so the shared header pushed after them lands at
// 512, the value of kNoSound. The first real sound therefore starts at 514.
BankWriter::BankWriter() {
    for (int i = 0; i < 256; ++i) put16(data_, kNoSound);
    data_.push_back(0xFF);
    data_.push_back(0);
}

// Points the table entry, low byte first, at the header appended here. Using a number again
// redirects its entry, and the earlier bytes stay in the bank.
uint16_t BankWriter::sound(int number, int voice, int priority) {
    if (number < 0 || number > 255) throw std::invalid_argument("sound numbers 0..255");
    const uint16_t at = here();
    data_[static_cast<size_t>(number) * 2] = static_cast<uint8_t>(at);
    data_[static_cast<size_t>(number) * 2 + 1] = static_cast<uint8_t>(at >> 8);
    data_.push_back(static_cast<uint8_t>(voice));
    data_.push_back(static_cast<uint8_t>(priority));
    return here();
}

void BankWriter::note(int octave, int semitone, int duration) {
    // Octave 4, semitone 9 gives 49h. Larger values are masked, not refused: octave 8 becomes 0.
    noteByte(static_cast<uint8_t>((octave & 7) << 4 | (semitone & 15)), duration);
}

void BankWriter::noteByte(uint8_t note, int duration) {
    // Bytes from 80h up are commands, so a note must keep bit 7 clear.
    if (note >= 0x80) throw std::invalid_argument("a note byte is below 80h");
    data_.push_back(note);
    data_.push_back(static_cast<uint8_t>(duration));
}

void BankWriter::velocity(uint8_t v) { data_.push_back(v); }

void BankWriter::command(int number, int operand) {
    data_.push_back(static_cast<uint8_t>(0x80 + (number & 0x7F)));
    data_.push_back(static_cast<uint8_t>(operand));
}

void BankWriter::commandByte(int number) { data_.push_back(static_cast<uint8_t>(0x80 + (number & 0x7F))); }

void BankWriter::repeatTo(uint16_t address) {
    // The operand carries the low byte and the high byte follows: address 0210h is written 81h 10h
    // 02h.
    command(1, address & 0xFF);
    data_.push_back(static_cast<uint8_t>(address >> 8));
}

void BankWriter::jump(uint16_t address) {
    command(4, address & 0xFF);
    data_.push_back(static_cast<uint8_t>(address >> 8));
}

void BankWriter::call(uint16_t address) {
    commandByte(5);
    put16(data_, address);
}

std::vector<uint8_t> PatchTable(const std::vector<std::array<uint8_t, 11>>& patches) {
    std::vector<uint8_t> out;
    // Offsets count from the start of the table, past the offsets themselves: three patches give
    // 6, 17 and 28.
    uint32_t offset = static_cast<uint32_t>(2 * patches.size());
    for (size_t i = 0; i < patches.size(); ++i, offset += 11) put16(out, offset);
    for (const auto& p : patches) out.insert(out.end(), p.begin(), p.end());
    return out;
}

}  // namespace glimres
