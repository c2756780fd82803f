// A live MIDI output (an MPU-401 in UART mode) as a mixer source: channel
// messages stamped with the layer's clock, played through FluidSynth at
// their output frames.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "platform/audio/midisynth.h"

namespace audio {

class MidiStream : public Source {
public:
    explicit MidiStream(std::string soundFont = defaultSoundFont());

    // A channel message (status 80h-EFh with its data bytes).
    void send(uint64_t atUs, uint8_t status, uint8_t data1, uint8_t data2);
    // Every note off and the controllers back to their defaults.
    void reset(uint64_t atUs);

    void prepare(int rate) override;
    void render(int32_t* acc, size_t frames, uint64_t first) override;

private:
    struct Message {
        uint64_t atUs;
        bool reset;
        uint8_t status, data1, data2;
    };
    std::string soundFont_;
    std::unique_ptr<MidiSynth> synth_;
    std::deque<Message> pending_;
};

}  // namespace audio
