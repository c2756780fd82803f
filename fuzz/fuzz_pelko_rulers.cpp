// links: reef_game
// The Reef Rulers file RULE.LST: read as far as it goes, every name ends
// within its 15 characters, a score entered keeps the list in order where it
// was, and the rulers page draws any file into the buffer.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/win16/testing.h"
#include "reef/image.h"
#include "reef/main.h"
#include "reef/rule.h"

namespace {
struct Session {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("fuzz_rulers_" + std::to_string(getpid()));
    reef::OFFSCREENBUFFER* buffer = nullptr;
    Session() {
        win16::test::useVirtualBackend();
        std::filesystem::create_directories(dir);
        win16::setFileRoots(dir.string(), dir.string());
        reef::rule_list = "C:\\RULE.LST";
        buffer = reef::CreateBuffer(512, 342);
    }
    ~Session() { std::filesystem::remove_all(dir); }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Session session;
    reef::ReadRulers({data, size});
    for (int list = 0; list < reef::kRulerLists; ++list)
        for (int i = 0; i < reef::kRulersPerList; ++i)
            if (reef::RulerName(list, i).size() > static_cast<size_t>(reef::kRulerNameLength)) std::abort();
    const uint32_t score = size >= 4 ? static_cast<uint32_t>(data[0] | data[1] << 8 | data[2] << 16 | uint32_t{data[3]} << 24) : 0;
    const int list = size ? data[0] % reef::kRulerLists : 0;
    const bool fits = reef::CheckScore(score, list);
    if (reef::Check_N_Add(score, list, "Fuzz") != fits) std::abort();
    reef::GetRank(score, reef::RankScale(list));
    reef::DeleteRuler(list, size % reef::kRulersPerList);
    std::ofstream(session.dir / "RULE.LST", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    win16::HDC dc = reef::CreateDIBDC(session.buffer);
    reef::PrintRuler(dc, list, {30, 70, 482, 342});
    win16::DeleteDC(dc);
    return 0;
}
