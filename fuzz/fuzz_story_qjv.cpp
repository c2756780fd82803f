// links: story_engine
// The export for the reading program: any bytes are refused or give pages
// that each decode to exactly one picture; the printer choice file gives a
// printer and a port the story maker can use.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "story/engine/storyfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    story::ReaderStory s;
    if (story::DecodeReaderStory(data, size, s).empty())
        for (size_t p = 0; p < s.pages.size(); ++p)
            if (story::ReaderPagePixels(s, p).size() != story::kReaderPageBytes) std::abort();
    const story::PrinterChoice c = story::ParsePrinterChoice(data, size);
    if (c.port < 1 || c.port > 3) std::abort();
    const auto bytes = story::PrinterChoiceBytes(c, 4);
    const story::PrinterChoice back = story::ParsePrinterChoice(bytes.data(), bytes.size());
    if (back.printer < 1 || back.printer > 4 || back.port != c.port) std::abort();
    return 0;
}
