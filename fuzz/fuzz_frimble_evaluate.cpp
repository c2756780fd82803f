// links: frimble_game
// The calculator's evaluator on any typed text (the keypad's own characters
// converted as the panel converts them), with remainder mode off and on, and
// judged as an equation: an answer is either an error code or a value within
// the digit limits, never a crash.
#include <cmath>
#include <cstdint>
#include <string>

#include "math/frimbulator.h"
#include "math/gamerecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 512) return 0;
    const std::string entry(reinterpret_cast<const char*>(data), size);
    const std::string text = frimble::EvaluationText(entry);
    frimble::CFrimGame game;
    for (int16_t mode : {0, 1}) {
        game.remainderMode = mode;
        frimble::TFrimbulator f(15, 100, nullptr, &game);
        const double v = f.Evaluate(text.c_str());
        if (f.error() == 0 && !(std::fabs(v) < 1e8)) __builtin_trap();
        if (f.error() < 0 || f.error() > 10) __builtin_trap();
        f.SetState(frimble::kFrimbulate);
        double value = 0;
        const int r = f.CheckEquation(text.c_str(), &value, 1 + size % 5, 10);
        if (r < 0 || r > 9 || r == 8) __builtin_trap();
        (void)frimble::ResultText(v, mode, f.remainder());
    }
    return 0;
}
