// The arithmetic behind the calculator panel: the typed text evaluated with
// the usual precedence, the memory, the problem being asked with its answer
// and countdown, the judgement of the player's answers and equations, and
// the energy.
#pragma once

#include <cstdint>
#include <string>

namespace frimble {

class TProblemGenerator;
struct CFrimGame;

enum FrimError : int16_t {
    kErrNone = 0,
    kErrDivideByZero = 1,
    kErrOverflow = 2,
    kErrUnderflow = 3,
    kErrMemoryOverflow = 4,
    kErrMemoryUnderflow = 5,
    kErrBadCharacter = 6,
    kErrNoDigit = 7,
    kErrParenthesis = 8,
    kErrUnbalanced = 9,
    kErrTwoPoints = 10,
};

// The panel's modes, which the evaluator keeps.
enum FrimState : int16_t {
    kCalculator = 1,
    kFrimbulate = 2,
    kEnergize = 3,
    kCalling = 4,
    kPopQuiz = 5,
};

class TFrimbulator {
public:
    // `record` receives the statistics, points and energy; null keeps them here.
    TFrimbulator(int32_t energyLimit, int32_t countdownLimit, TProblemGenerator* generator, CFrimGame* record = nullptr);

    double Evaluate(const char* text);
    double EvaluateTarget(const char* text);
    // A new plain problem into the equation text; its type.
    int NewProblem();
    // NewProblem with the countdown back at 100: 100, and the type in typeOut.
    int NewProblemWithCountdown(int* typeOut);
    // Energizing: 1 when `given` is the answer (energy and points); then a new problem.
    int CheckAnswer(double given, int* type);
    // Frimbulating: 0 right, 1 too large, 2 too small, 3 not judged, 4..7
    // trivial, 9 invalid text.
    int CheckEquation(const char* text, double* valueOut, int type, double target);
    // The pop quiz: 1 when `given` is the target answer (points by category).
    int CheckTarget(double given, double* valueOut, int type, int category);

    int32_t AddEnergy(int32_t n);
    void SetEnergy(int32_t n);
    int32_t energy() const { return energy_; }
    int32_t energyLimit() const { return energyLimit_; }
    void Countdown(int32_t n);
    int32_t countdown() const { return countdown_; }
    void SetCountdownLimit(int32_t n);
    int32_t countdownLimit() const { return countdownLimit_; }

    double AddToMemory(double x);
    void ClearMemory() { memory_ = 0; }
    void ClearError() { error_ = kErrNone; }
    int SetDigits(int n);
    const char* ErrorText();

    double memory() const { return memory_; }
    int16_t error() const { return error_; }
    const char* equation() const { return equation_.c_str(); }
    int32_t remainder() const { return remainder_; }
    float answer() const { return answer_; }
    float targetAnswer() const { return target_; }
    // The target as worked out, before it was kept in single precision: the
    // quotient shown to the player (10/7 is 1.4285714, not 1.4285715).
    double targetExact() const { return targetExact_; }
    int16_t numbers() const { return numbers_; }
    int16_t operations() const { return operations_; }
    int16_t operandFlags() const { return flags_; }
    int16_t state() const { return state_; }
    void SetState(int16_t s) { state_ = s; }
    void SetRecord(CFrimGame* record) { record_ = record; }
    // Points given by the checks when there is no record.
    int32_t points() const { return points_; }

private:
    struct Reader;
    double evaluatePart(Reader& r);
    void checkSize(double v);
    void addPoints(int32_t n);
    void recordResult(int type, bool right);

    double memory_ = 0;
    float answer_ = 0;
    float target_ = 0;
    double targetExact_ = 0;
    int16_t error_ = kErrNone;
    int16_t state_ = kCalculator;
    int32_t remainder_ = 0;
    int32_t energy_ = 0;
    int32_t energyLimit_ = 0;
    int32_t countdown_ = 0;
    int32_t countdownLimit_ = 0;
    std::string equation_;
    int16_t numbers_ = 0;
    int16_t operations_ = 0;
    int16_t flags_ = 0;
    int16_t digits_ = 8;
    int type_ = 0;
    std::string message_;
    TProblemGenerator* generator_;
    CFrimGame* record_;
    int32_t points_ = 0;
};

// The operation class of a problem type for the statistics: 1 adding,
// 2 subtracting, 3 multiplying, 4 dividing, 0 none.
int OperationClass(int type);

// The panel's entry in the evaluator's characters: the times, divide and
// negative-sign keys (215, 247, 175) become '*', '/' and '-'.
std::string EvaluationText(const std::string& entry);

// A value as the panel shows it: "%0.8g", or in remainder mode a whole
// quotient with "r" and the remainder.
std::string ResultText(double value, bool remainderMode, int32_t remainder);

}  // namespace frimble
