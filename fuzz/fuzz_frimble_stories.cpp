// links: frimble_game frimble_data
// Story templates of any text through StoryApplies and FillStory over a demo
// grade's tables: a fill either fails or leaves every text within its field.
#include <cstdint>
#include <cstring>
#include <string>

#include "math/data/calcdata.h"
#include "math/problems.h"
#include "platform/crt/crt.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 2048) return 0;
    static frimble::GradeTables tables[6];
    static const bool loaded = [] {
        for (int g = 0; g < 6; ++g) {
            std::string error;
            const auto bytes = qbl::makeGsub(frimbledata::gsubTable(150 + 100 * g));
            tables[g].sub.Parse(bytes.data(), bytes.size(), error);
        }
        return true;
    }();
    (void)loaded;
    const int level = data[0] % 60;
    const int type = data[1] % 19 - 1;
    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
    crt::srand(static_cast<uint32_t>(size));
    frimble::TProblemGenerator g(level, &tables[level / 10]);
    g.StoryApplies(text.c_str(), level);
    if (g.FillStory(text.c_str(), type) == 0) {
        if (std::strlen(g.storyText()) > 255 || std::strlen(g.questionText()) > 127 ||
            std::strlen(g.equationText()) > 127 || std::strlen(g.gradeDigits()) > 5)
            __builtin_trap();
    }
    if (g.storyMode()) __builtin_trap();
    return 0;
}
