// The installer's target: built from the line typed for the drive and the
// line typed for the subdirectory, both already upper case.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace setup {

// Longest subdirectory line the installer takes.
constexpr size_t kMaxSubdirectory = 50;
// The target's buffer holds 80 bytes with its terminator.
constexpr size_t kMaxTarget = 79;

// "D" (or "D:") and "\GAMES\GLIM" give "D:\GAMES\GLIM". The drive is one
// letter A to Z; the subdirectory, after one leading backslash is dropped,
// is one or more valid 8.3 names joined by backslashes, below the root.
// Anything else (blanks, `..`, wildcards, shell characters, too long) gives
// nothing.
std::optional<std::string> BuildTarget(std::string_view drive, std::string_view subdirectory);
// The drive part alone: the letter, or nothing.
std::optional<char> ParseDrive(std::string_view drive);

}  // namespace setup
