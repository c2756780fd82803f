// The exhibit game's sound drivers, native: one per card the game names
// (the AdLib card, the Sound Blaster, the Sound Blaster Pro and the PC
// speaker), answering the function numbers the game calls with the results
// it relies on. The game loads a driver's image from its archive only to
// know which driver it is; no byte of the image is ever run.
//
// Music: a Standard MIDI File played on the machine's FM chip (or, for the
// speaker, its highest note on the speaker) with the 48-byte instruments
// given by function 15 (layout in docs/audio.md); events run as a device of
// the DOS machine, at their times on its clock; the song repeats until
// function 19. Effects: 8-bit unsigned mono samples on a PCM stream of the
// mixer (not on the AdLib card, which has no sample channel).
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace sounddrivers {

enum class Card { Adlib, Sbl, SbPro, Speaker };

// Memory a far-address argument points to (an instrument, a song, samples).
struct FarData {
    const uint8_t* bytes = nullptr;
    size_t size = 0;
};

struct DriverCall {
    uint16_t function = 0;
    std::vector<uint16_t> args;
    bool operator==(const DriverCall&) const = default;
};

// Every call that reached a driver of this process, in order (for tests).
std::vector<DriverCall>& CallLog();

constexpr uint32_t kFailed = 0xFFFFFFFF;
constexpr size_t kInstrumentSize = 48;

class SoundDriver {
public:
    // The driver whose image has this archive id (32000-32003), or null.
    static std::unique_ptr<SoundDriver> ForImage(uint16_t id);
    explicit SoundDriver(Card card);
    ~SoundDriver();  // silent from then on
    SoundDriver(const SoundDriver&) = delete;
    SoundDriver& operator=(const SoundDriver&) = delete;

    Card card() const { return card_; }
    // Calls function `function`; the far argument's memory stays valid (the
    // game keeps it locked) for as long as the driver uses it.
    uint32_t Call(uint16_t function, std::initializer_list<uint16_t> args, FarData data = {});

    // What sounds now (for tests).
    bool SongPlaying() const;
    bool EffectPlaying() const;

private:
    struct State;
    Card card_;
    std::unique_ptr<State> state_;
};

}  // namespace sounddrivers
