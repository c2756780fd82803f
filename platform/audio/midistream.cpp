/*
 * Queues time-stamped MIDI messages and resets, then replays them in render. Each block is cut
 * where the next message falls due: the synthesiser renders up to that frame, then takes the
 * message. Messages due at or past the block's end wait for a later one.
 */
#include "platform/audio/midistream.h"

#include <algorithm>

namespace audio {

MidiStream::MidiStream(std::string soundFont) : soundFont_(std::move(soundFont)) {}

void MidiStream::prepare(int rate) {
    Source::prepare(rate);
    synth_ = std::make_unique<MidiSynth>(rate, soundFont_);
}

void MidiStream::send(uint64_t atUs, uint8_t status, uint8_t data1, uint8_t data2) {
    pending_.push_back({atUs, false, status, data1, data2});
}

void MidiStream::reset(uint64_t atUs) { pending_.push_back({atUs, true, 0, 0, 0}); }

void MidiStream::render(int32_t* acc, size_t frames, uint64_t first) {
    if (!synth_) prepare(rate_);
    const uint64_t last = first + frames;
    uint64_t at = first;
    while (!pending_.empty()) {
        // A message stamped earlier than the frame already reached is applied there, so `due - at`
        // cannot wrap.
        const uint64_t due = std::max(frameAtUs(pending_.front().atUs, rate_), at);
        if (due >= last) break;
        synth_->render(acc + (at - first) * 2, due - at);
        at = due;
        const Message m = pending_.front();
        pending_.pop_front();
        if (m.reset)
            synth_->reset();
        else
            synth_->send(m.status, m.data1, m.data2);
    }
    synth_->render(acc + (at - first) * 2, last - at);
}

}  // namespace audio
