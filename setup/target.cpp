// The installer's target builder (see target.h).
#include "setup/target.h"

#include "platform/dos/paths.h"

namespace setup {

std::optional<char> ParseDrive(std::string_view drive) {
    // A colon as the second character is cut off.
    if (drive.size() == 2 && drive[1] == ':') drive.remove_suffix(1);
    if (drive.size() != 1 || drive[0] < 'A' || drive[0] > 'Z') return std::nullopt;
    return drive[0];
}

std::optional<std::string> BuildTarget(std::string_view drive, std::string_view subdirectory) {
    auto letter = ParseDrive(drive);
    if (!letter) return std::nullopt;
    if (subdirectory.size() > kMaxSubdirectory) return std::nullopt;
    if (!subdirectory.empty() && subdirectory[0] == '\\') subdirectory.remove_prefix(1);
    if (subdirectory.empty()) return std::nullopt;
    std::string_view rest = subdirectory;
    while (true) {
        size_t sep = rest.find('\\');
        std::string_view name = rest.substr(0, sep);
        // Names as DOS keeps them: no truncation, no "." or "..".
        if (!dos::isValidName83(name)) return std::nullopt;
        if (sep == std::string_view::npos) break;
        rest.remove_prefix(sep + 1);
    }
    std::string target = std::string(1, *letter) + ":\\" + std::string(subdirectory);
    if (target.size() > kMaxTarget) return std::nullopt;
    return target;
}

}  // namespace setup
