// The random player and the hang watchdog of headless runs (docs/script.md):
// their options, taken off the command line before the platform's others.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/host.h"

namespace host {

struct PlayerOptions {
    // --monkey SEED: a random player plays after the script, if any, and
    // writes what it played, the script included, as a script to
    // --monkey-out FILE (monkey-SEED.script by default). --monkey-keys names
    // the program's own keys, comma-separated ("Alt+x,Ctrl+q").
    std::optional<uint64_t> monkey;
    std::string monkeyOut;
    std::vector<std::string> monkeyKeys;
    // --hang-s N: the run ends (exit code 125) when the program computes for
    // N seconds of processor time without waiting once.
    std::optional<int> hangSeconds;
};

// Takes the player's options out of argv (argc shrinks, the rest keeps its
// order; "--" ends the options). False with a message on a malformed one.
bool takePlayerOptions(int& argc, char** argv, PlayerOptions& out, std::string& error);

// A test's headless session (as startHeadlessForTest) with the player.
void startHeadlessForTest(const Options& options, const PlayerOptions& player, const std::string& scriptText);

}  // namespace host
