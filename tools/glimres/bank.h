// The assembler of the sound banks (`ADLI` for the FM chip, `PSND` for the
// speaker): 256 sound offsets, then per sound a header {voice, priority} and
// its instruction words. Sound numbers without a sound point at a shared
// header whose voice is FFh (none).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace glimres {

class BankWriter {
public:
    BankWriter();

    // Starts sound `number` on `voice` (0..9) at `priority`; instructions
    // written next belong to it. Returns the address of its first instruction.
    uint16_t sound(int number, int voice, int priority);
    // The address the next instruction will have.
    uint16_t here() const { return static_cast<uint16_t>(data_.size()); }

    // A note: bits 6..4 octave, 3..0 semitone; a duration in voice ticks.
    void note(int octave, int semitone, int duration);
    void noteByte(uint8_t note, int duration);
    void velocity(uint8_t v);  // the byte after a note while velocity shifts are on
    // A command word (number 0..127, operand) and further bytes.
    void command(int number, int operand = 0);
    void commandByte(int number);  // the one-byte commands (5, 6, 18, 39, 54, 58, 59, 63, 64, 67)
    void byte(uint8_t b) { data_.push_back(b); }
    // Commands with an address: 1 (repeat to), 4 (jump), 5 (call).
    void repeatTo(uint16_t address);
    void jump(uint16_t address);
    void call(uint16_t address);

    std::vector<uint8_t> bytes() const { return data_; }

private:
    std::vector<uint8_t> data_;
};

// An instrument table (`PTCH`): 16-bit offsets then the 11-byte patches.
std::vector<uint8_t> PatchTable(const std::vector<std::array<uint8_t, 11>>& patches);

}  // namespace glimres
