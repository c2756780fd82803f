// RIFF WAVE sounds: the PCM format and the sample bytes, every chunk length
// checked against the data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/audio/pcm.h"

namespace audio {

struct WaveData {
    PcmFormat format;
    const uint8_t* samples = nullptr;  // inside the parsed bytes
    size_t size = 0;                   // whole frames only
};

std::optional<WaveData> parseWave(const uint8_t* data, size_t size, std::string& error);

}  // namespace audio
