// The platform's mixer: every sound source of a program (wave-out streams,
// the MIDI synthesiser, later the FM chip and the PC speaker) renders into
// one stereo 16-bit stream at the device rate.
//
// Sources are driven by events stamped with the layer's clock (microseconds).
// A change made by the program at time t is heard from the output frame that
// plays at t, whatever the host's rendering rhythm, so headless runs are
// exact and music does not depend on the frame rate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace audio {

// Output frame that plays at layer time `us`: the first frame at or after it.
uint64_t frameAtUs(uint64_t us, int rate);

class Source {
public:
    virtual ~Source() = default;
    // Called once when the source joins a mixer.
    virtual void prepare(int rate) { rate_ = rate; }
    // Adds `frames` stereo frames, starting at output frame `first`, into
    // `acc` (interleaved left, right; 16-bit scale, not yet clamped).
    virtual void render(int32_t* acc, size_t frames, uint64_t first) = 0;

protected:
    int rate_ = 44100;
};

class Mixer {
public:
    // firstFrame: the output frame that the first render starts at (a mixer
    // made while the clock already runs starts where the clock is).
    explicit Mixer(int rate, uint64_t firstFrame = 0);
    int rate() const { return rate_; }

    void add(std::shared_ptr<Source> source);
    void remove(const Source* source);
    size_t sourceCount() const { return sources_.size(); }

    // Renders the next `frames` frames into `out` (interleaved stereo).
    void render(int16_t* out, size_t frames);
    // Frames rendered so far: the output frame that the next render starts at.
    uint64_t renderedFrames() const { return rendered_; }

private:
    int rate_;
    uint64_t rendered_ = 0;
    std::vector<std::shared_ptr<Source>> sources_;
    std::vector<int32_t> acc_;
};

}  // namespace audio
