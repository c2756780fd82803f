// links: setup_lib
// The installer's target builder, from a drive line and a subdirectory line
// upper-cased as the installer reads them: what it builds is a drive letter
// and valid 8.3 names below the root that the DOS layer resolves to itself.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/dos/paths.h"
#include "setup/target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    size_t nl = text.find('\n');
    std::string drive = dos::upperDos(text.substr(0, nl));
    std::string subdirectory = nl == std::string::npos ? std::string() : dos::upperDos(text.substr(nl + 1));
    auto target = setup::BuildTarget(drive, subdirectory);
    if (!target) return 0;
    if (target->size() < 4 || target->size() > setup::kMaxTarget) std::abort();
    if ((*target)[0] < 'A' || (*target)[0] > 'Z' || target->substr(1, 2) != ":\\") std::abort();
    if (target->find("..") != std::string::npos) std::abort();
    dos::Drives drives;
    drives.mountOverlay((*target)[0], "/nonexistent-user", "/nonexistent-data");
    auto resolved = drives.resolve(*target);
    if (!resolved || resolved->str() != *target) std::abort();
    return 0;
}
