// VLAUNCH: the stand-in for the outside launcher that strings the exhibit
// game's runs together. Each run of VESTRO plays one module; the launcher
// starts the hub first, an exhibit when the hub leaves for one (exit 4 or
// 5), the hub again after the exhibit (exit 0 or 1) with the exhibit's
// result, and stops at any other exit with that code. Every run prints one
// line: its options, " -> " and its exit code.
#pragma once

#include <string>
#include <vector>

namespace vlaunch {

// The options of the run after one that had `options` and ended with
// `code`; empty when the chain ends there.
std::vector<std::string> NextRun(const std::vector<std::string>& options, int code);

// The launcher as a DOS program: runs VESTRO.EXE through exec.
int VlaunchMain(const std::vector<std::string>& args);

}  // namespace vlaunch
