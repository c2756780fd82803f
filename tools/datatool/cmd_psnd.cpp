// datatool psnd: compressed sound resources of the trail game.
//   psnd encode IN.wav OUT.psnd [ORDER]   8-bit mono WAVE to 'PSND' (order 0-4, default 1)
//   psnd decode IN.psnd OUT.wav           'PSND' to an 8-bit mono WAVE at its rate
//   psnd demo DIR [SPEECH-ID...]          the opening's demo sounds: ID.psnd, ID.sndq, and
//                                         the speech-less edition's ID.mid for its tunes
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/wave.h"
#include "tools/datatool/datatool.h"
#include "tools/midi/demotunes.h"
#include "tools/psnd/demosounds.h"
#include "tools/psnd/psndwriter.h"
#include "tools/wave/wavewriter.h"
#include "trail/engine/psnd.h"

namespace {

using datatool::readAll;
using datatool::writeAll;

// Converts between 8-bit mono WAVE files and PSND resources, and writes out the demo sound set.
// Encoding parses the WAVE, picks the coding options and hands the samples to the writer; decoding
// runs the game's own stream reader over the file and wraps the result as a WAVE. The first
// argument selects the action, and a failure prints one message and ends with 1.
int fail(const std::string& message) {
    std::fprintf(stderr, "datatool psnd: %s\n", message.c_str());
    return 1;
}

int run(const std::vector<std::string>& args) {
    if (args.size() >= 3 && args[0] == "encode") {
        std::vector<uint8_t> bytes;
        if (!readAll(args[1], bytes)) return fail("cannot read " + args[1]);
        std::string error;
        const auto w = audio::parseWave(bytes.data(), bytes.size(), error);
        if (!w) return fail(args[1] + ": " + error);
        if (w->format.channels != 1 || w->format.bits != 8) return fail("only 8-bit mono sounds are coded");
        psnd::Options o;
        // Only two rate codes are written: 8000 and 11025 both give 11, while 22050 gives 22. The
        // samples are not resampled to match, and decode below knows the rate only from this code.
        o.rateCode = w->format.rate <= 11025 ? 11 : 22;
        // The order is clamped to 0 to 4 rather than refused: 9 becomes 4, and text without a
        // leading number reads as 0.
        if (args.size() >= 4) o.order = static_cast<uint8_t>(std::min(4, std::max(0, std::atoi(args[3].c_str()))));
        o.seekEvery = 32;
        const std::vector<uint8_t> samples(w->samples, w->samples + w->size);
        o.markers = psnd::markersEvery(static_cast<uint32_t>(samples.size()), 4096);
        return writeAll(args[2], psnd::encode(samples, o)) ? 0 : fail("cannot write " + args[2]);
    }
    if (args.size() == 3 && args[0] == "decode") {
        std::vector<uint8_t> bytes;
        if (!readAll(args[1], bytes)) return fail("cannot read " + args[1]);
        trail::ChunkedSoundStream s(std::make_unique<trail::MemoryStream>(bytes.data(), static_cast<uint32_t>(bytes.size())));
        if (s.status() != 0) return fail(args[1] + ": not a readable PSND resource");
        // The buffer is sized from the count the stream gives, so the status has to be checked
        // before this.
        std::vector<uint8_t> samples(s.sampleCount());
        uint32_t n = static_cast<uint32_t>(samples.size());
        const int r = s.read(samples.data(), n);
        // Reaching the end of the stream is as good a result as a full read; other codes mean
        // damage. The samples are then cut to n.
        if (r != trail::kStreamEnd && r != trail::kStreamGood) return fail(args[1] + ": its coded data is damaged");
        samples.resize(n);
        return writeAll(args[2], tools::wave::makeWave(samples, s.rateCode() == 11 ? 11025 : 22050))
                   ? 0
                   : fail("cannot write " + args[2]);
    }
    if (args.size() >= 2 && args[0] == "demo") {
        std::vector<uint16_t> speech;
        // Speech ids start at the third argument; with none given the list stays empty.
        for (size_t i = 2; i < args.size(); ++i) speech.push_back(static_cast<uint16_t>(std::atoi(args[i].c_str())));
        for (const auto& d : psnd::openingSounds(speech)) {
            const std::string base = args[1] + "/" + std::to_string(d.id);
            if (!writeAll(base + ".psnd", d.psnd)) return fail("cannot write " + base + ".psnd");
            // The sndq part is optional, and no file is written for a sound without one.
            if (d.sndq && !writeAll(base + ".sndq", *d.sndq)) return fail("cannot write " + base + ".sndq");
        }
        // The speech-less edition's tunes, by the ids of its music table.
        for (uint16_t id : midi::demoTuneIds()) {
            const std::string path = args[1] + "/" + std::to_string(id) + ".mid";
            if (!writeAll(path, midi::demoTune(id))) return fail("cannot write " + path);
        }
        return 0;
    }
    return fail("usage: psnd encode IN.wav OUT.psnd [ORDER] | decode IN.psnd OUT.wav | demo DIR [SPEECH-ID...]");
}

}  // namespace

DATATOOL_COMMAND(psnd, "psnd", "compressed sounds of the trail game: encode, decode, demo set", run);
