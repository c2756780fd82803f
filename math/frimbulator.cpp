/*
 * Evaluates typed arithmetic, judges it against the current problem or target, and keeps the
 * calculator's energy, countdown, memory and points. Evaluate vets the text, then evaluatePart
 * works through it, calling itself for parenthesised parts; CheckEquation judges by the error,
 * counts and flags they leave behind. NewProblem has to set the answer before CheckAnswer compares
 * with it, and EvaluateTarget the target before CheckTarget does. Each of the three checks scores
 * only in its own state. Points go to the game record when there is one, otherwise to a local
 * total.
 */
#include "math/frimbulator.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "math/gamerecord.h"
#include "math/problems.h"

namespace frimble {

namespace {

constexpr const char* kAllowed = "0123456789()+-*/%.";
constexpr double kTolerance = 0.0005;

bool isOperator(char c) { return c == '+' || c == '-' || c == '*' || c == '/'; }

// The remainder of a division in whole numbers; 0 when the divisor's whole
// part is 0 or either side is beyond 32 bits.
int32_t wholeRemainder(double dividend, double divisor) {
    // Both sides lose their fractions first, so 7.9 and 2.5 give 7 % 2 = 1. The result takes the
    // dividend's sign.
    const double a = std::trunc(dividend), b = std::trunc(divisor);
    if (b == 0 || std::fabs(a) > 2147483647.0 || std::fabs(b) > 2147483647.0) return 0;
    return static_cast<int32_t>(static_cast<int64_t>(a) % static_cast<int64_t>(b));
}

}  // namespace

struct TFrimbulator::Reader {
    std::string text;
    size_t pos = 0;
    char at(size_t i) const { return i < text.size() ? text[i] : '\0'; }
    char peek() const { return at(pos); }
};

TFrimbulator::TFrimbulator(int32_t energyLimit, int32_t countdownLimit, TProblemGenerator* generator, CFrimGame* record)
    : energy_(energyLimit),
      energyLimit_(energyLimit),
      countdown_(countdownLimit),
      countdownLimit_(countdownLimit),
      generator_(generator),
      record_(record) {}

// Keeps the first error found. With 8 digits, 99999999 passes and 100000000 overflows, while an
// exact 0 never underflows. It runs as each part ends, so (99999999+1)-1 fails where 99999999+1-1
// passes.
void TFrimbulator::checkSize(double v) {
    if (error_) return;
    const double a = std::fabs(v);
    if (a >= std::pow(10.0, digits_)) error_ = kErrOverflow;
    else if (v != 0 && a < std::pow(10.0, -std::min<int>(digits_, 8))) error_ = kErrUnderflow;
}

// One part: the whole text, or the inside of a pair of parentheses (the
// reader stands after its '('). Ends after the part's ')' or at the end.
double TFrimbulator::evaluatePart(Reader& r) {
    // These two restart in every part, nested ones included, while numbers_ and operations_ run on
    // from Evaluate.
    remainder_ = 0;
    flags_ = 0;
    double result = 0;
    char op = 0;
    bool first = true;

    // Reads one operand: a number or a parenthesised part. Sets `number`
    // for a number; false on an error (already set).
    auto readOperand = [&](double& value, bool& number, bool& empty, bool afterPercent) -> bool {
        const size_t start = r.pos;
        bool negative = false;
        empty = false;
        // One leading minus belongs to the operand, so 3*-2 gives -6. After '%' it must stay an
        // operator: 50%-1 is 0.5 - 1.
        if (!afterPercent && r.peek() == '-') {
            negative = true;
            ++r.pos;
        }
        bool digit = false;
        int points = 0;
        const size_t run = r.pos;
        while (std::isdigit(static_cast<unsigned char>(r.peek())) || r.peek() == '.') {
            if (r.peek() == '.' && ++points > 1) {
                error_ = kErrTwoPoints;
                return false;
            }
            digit |= r.peek() != '.';
            ++r.pos;
        }
        if (r.peek() == '(') {
            if (afterPercent || r.pos != run) {
                error_ = kErrParenthesis;
                return false;
            }
            if (r.pos > 0 && r.pos == start && !isOperator(r.at(r.pos - 1)) && r.at(r.pos - 1) != '(') {
                error_ = kErrParenthesis;
                return false;
            }
            ++r.pos;
            value = evaluatePart(r);
            if (error_) return false;
            if (negative) value = -value;
            number = false;
            // The parenthesis must be followed by an operator, ')' or the end.
            const char next = r.peek();
            if (std::isdigit(static_cast<unsigned char>(next)) || next == '.' || next == '(') {
                error_ = kErrParenthesis;
                return false;
            }
            return true;
        }
        number = true;
        // Both "5." and ".5" are numbers, but a lone "." or the missing operand in "2+" is an
        // error. After '%' nothing need follow: for 50% the empty operand is ignored and the '%'
        // branch yields 0.5.
        if (!digit) {
            if (afterPercent && r.pos == start) {
                empty = true;
                value = 0;
                return true;
            }
            error_ = kErrNoDigit;
            return false;
        }
        value = std::atof(r.text.substr(start, r.pos - start).c_str());
        return true;
    };

    for (;;) {
        double operand = 0;
        bool number = false, empty = false;
        if (!readOperand(operand, number, empty, op == '%')) return result;
        // A parenthesised part counts once on top of the numbers inside it, so (2+3)*4 comes to 4.
        ++numbers_;
        if (number && !empty) {
            if (operand == 0) flags_ |= 1;
            if (operand == 1) flags_ |= 2;
        }
        if (first) {
            result = operand;
            first = false;
        } else if (op == '%') {
            result /= 100;
        } else {
            // After '+' or '-' a percentage is taken of the running result, after '*' it is a
            // plain fraction: 200+10% adds 20 to give 220, and 200*10% gives 20.
            if (r.peek() == '%') {
                ++r.pos;
                operand = op == '*' ? operand / 100 : operand / 100 * result;
            }
            ++operations_;
            if (op == '*') {
                result *= operand;
            } else if (op == '/') {
                if (operand == 0) {
                    error_ = kErrDivideByZero;
                    return result;
                }
                // Taken before the division, while result still holds the dividend.
                if (record_ && record_->remainderMode) remainder_ = wholeRemainder(result, operand);
                result /= operand;
            } else {
                // '*' and '/' after this operand bind to it first.
                while (r.peek() == '*' || r.peek() == '/') {
                    // In 2+3*4 the operand grows from 3 to 12 before it is added, giving 14. In
                    // 8-6/2*3 it becomes 3, then 9, giving -1.
                    const char chainOp = r.text[r.pos++];
                    double next = 0;
                    bool n2 = false, e2 = false;
                    // Not counted and flagging nothing; a parenthesised
                    // part counts and flags what it holds.
                    if (!readOperand(next, n2, e2, false)) return result;
                    if (chainOp == '*') {
                        operand *= next;
                    } else {
                        if (next == 0) {
                            error_ = kErrDivideByZero;
                            return result;
                        }
                        if (record_ && record_->remainderMode) remainder_ = wholeRemainder(operand, next);
                        operand /= next;
                    }
                }
                result = op == '+' ? result + operand : result - operand;
            }
        }
        const char next = r.peek();
        if (next == '\0') break;
        // The ')' is stepped over before the loop ends, so the enclosing part carries on with the
        // character after it.
        ++r.pos;
        if (next == ')') break;
        op = next;
    }
    checkSize(result);
    return result;
}

// Look at the error before using the value, since a failed parse can return a partial result. Null
// is read as empty text, which ends in kErrNoDigit.
double TFrimbulator::Evaluate(const char* text) {
    error_ = kErrNone;
    numbers_ = 0;
    operations_ = 0;
    Reader r;
    r.text = text ? text : "";
    for (char c : r.text) {
        if (!std::strchr(kAllowed, c)) {
            error_ = kErrBadCharacter;
            return 0;
        }
    }
    int depth = 0;
    for (char c : r.text) {
        depth += c == '(' ? 1 : c == ')' ? -1 : 0;
        // Stopping here keeps depth negative, so ")(" is refused although its parentheses are
        // equal in number.
        if (depth < 0) break;
    }
    if (depth != 0) {
        error_ = kErrUnbalanced;
        return 0;
    }
    const double v = evaluatePart(r);
    // A ')' that closed the top level early leaves text behind.
    if (!error_ && r.pos < r.text.size()) error_ = kErrParenthesis;
    return v;
}

double TFrimbulator::EvaluateTarget(const char* text) {
    targetExact_ = Evaluate(text);
    target_ = static_cast<float>(targetExact_);
    return target_;
}

// Type 0 takes its answer from the generator; other types have their text evaluated, which also
// overwrites the counts and flags of the last entry. Errors from that are cleared so they don't
// pass for the player's. Without a generator the type is -1 and the answer 0.
int TFrimbulator::NewProblem() {
    int type = -1;
    char buffer[32];
    buffer[0] = 0;
    if (generator_) generator_->MakeProblem(buffer, sizeof buffer, &type);
    equation_ = buffer;
    error_ = kErrNone;
    if (type == 0 && generator_) {
        answer_ = static_cast<float>(generator_->answer());
    } else {
        answer_ = static_cast<float>(Evaluate(buffer));
        error_ = kErrNone;
    }
    type_ = type;
    return type;
}

int TFrimbulator::NewProblemWithCountdown(int* typeOut) {
    const int type = NewProblem();
    if (typeOut) *typeOut = type;
    countdown_ = 100;
    return 100;
}

int TFrimbulator::CheckAnswer(double given, int* type) {
    if (state_ != kEnergize) return 0;
    const bool right = given > answer_ - kTolerance && given < answer_ + kTolerance;
    if (right) {
        AddEnergy(1);
        addPoints(25);
    }
    // Kept first, because NewProblem overwrites type_ and the result must be recorded under the
    // type that was answered. A wrong answer brings a new problem too.
    const int oldType = type ? *type : type_;
    const int next = NewProblem();
    recordResult(oldType, right);
    if (type) *type = next;
    return right ? 1 : 0;
}

// Returns 9 for an entry that doesn't evaluate, 3 in the wrong state or with fewer than two
// numbers, 4 to 7 when a 0 or 1 is barred for the type, and 0, 1 or 2 for equal, too high or too
// low. Only those last three cost energy and are recorded.
int TFrimbulator::CheckEquation(const char* text, double* valueOut, int type, double target) {
    const double value = Evaluate(text);
    if (valueOut) *valueOut = value;
    if (error_) return 9;
    if (state_ != kFrimbulate) return 3;
    static constexpr int kPrimes[] = {1, 2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37, 41, 43, 47};
    if (type == 1 && (flags_ & 1) && target != 1) return 4;
    if (type == 3 && (flags_ & 1)) return 5;
    // A 1 is accepted only for targets in the table: 7 has no whole factors but 1 and 7, while 12
    // can be made as 3*4.
    if (type == 4 && (flags_ & 2)) {
        bool prime = false;
        for (int p : kPrimes) prime |= target == p;
        if (!prime) return 6;
    }
    if (type == 5 && (flags_ & 2) && target != 1) return 7;
    if (numbers_ < 2) return 3;
    const int result = std::fabs(value - target) < 1e-9 ? 0 : value > target ? 1 : 2;
    AddEnergy(-2);
    recordResult(type, result == 0);
    if (result == 0) addPoints(1111);
    if (result == 2) addPoints(333);
    return result;
}

int TFrimbulator::CheckTarget(double given, double* valueOut, int type, int category) {
    if (valueOut) *valueOut = given;
    if (state_ != kPopQuiz) return 0;
    const bool right = given > target_ - kTolerance && given < target_ + kTolerance;
    if (category == 1) recordResult(type, right);
    if (!right) return 0;
    // Entry 0 is a filler that lets category index the table directly. A right answer outside
    // categories 1 to 4 still returns 1 but earns nothing.
    static constexpr int32_t kPoints[] = {0, 1111, 777, 555, 333};
    if (category >= 1 && category <= 4) addPoints(kPoints[category]);
    return 1;
}

int32_t TFrimbulator::AddEnergy(int32_t n) {
    energy_ = std::clamp(energy_ + n, 0, energyLimit_);
    if (record_) record_->calcEnergy = energy_;
    return energy_;
}

void TFrimbulator::SetEnergy(int32_t n) {
    // Values out of range are ignored, not clamped as in AddEnergy: at 8 with a limit of 10,
    // AddEnergy(5) gives 10 but SetEnergy(13) leaves 8.
    if (n < 0 || n > energyLimit_) return;
    energy_ = n;
    if (record_) record_->calcEnergy = energy_;
}

void TFrimbulator::Countdown(int32_t n) { countdown_ = std::max(0, countdown_ - n); }

void TFrimbulator::SetCountdownLimit(int32_t n) {
    if (n >= 0) countdownLimit_ = std::min(n, 100);
}

// A sum that is too large or too small for the digits is undone, so memory keeps its old value and
// only the error tells. A sum of exactly 0 is accepted.
double TFrimbulator::AddToMemory(double x) {
    const double old = memory_;
    memory_ += x;
    const double a = std::fabs(memory_);
    if (a >= std::pow(10.0, digits_)) {
        error_ = kErrMemoryOverflow;
        memory_ = old;
    } else if (memory_ != 0 && a < std::pow(10.0, -std::min<int>(digits_, 8))) {
        error_ = kErrMemoryUnderflow;
        memory_ = old;
    }
    return memory_;
}

// Passing 0 reads the setting without changing it.
int TFrimbulator::SetDigits(int n) {
    const int previous = digits_;
    if (n != 0) digits_ = static_cast<int16_t>(n);
    return previous;
}

// The text lives in message_, so the pointer holds only until a later call replaces it. With no
// error set it still yields "Error".
const char* TFrimbulator::ErrorText() {
    switch (error_) {
        case kErrDivideByZero: message_ = "Divide by 0"; break;
        case kErrOverflow:
        case kErrMemoryOverflow: message_ = "Overflow"; break;
        case kErrUnderflow:
        case kErrMemoryUnderflow: message_ = "Underflow"; break;
        case kErrBadCharacter:
        case kErrNoDigit:
        case kErrParenthesis:
        case kErrUnbalanced:
        case kErrTwoPoints: message_ = "Re-enter"; break;
        default: message_ = "Error"; break;
    }
    return message_.c_str();
}

void TFrimbulator::addPoints(int32_t n) {
    if (record_) record_->score += n;
    else points_ += n;
}

void TFrimbulator::recordResult(int type, bool right) {
    if (record_) record_->RecordAnswer(OperationClass(type), 1, right ? 1 : 0);
}

// Types not listed, such as the -1 of a calculator without a generator, give 0.
int OperationClass(int type) {
    switch (type) {
        case 3:
        case 8:
        case 13: return 2;
        case 4:
        case 9:
        case 10:
        case 11:
        case 14: return 3;
        case 5:
        case 6:
        case 15:
        case 16: return 4;
        case 0:
        case 1:
        case 2:
        case 7:
        case 12: return 1;
        default: return 0;
    }
}

std::string EvaluationText(const std::string& entry) {
    std::string out = entry;
    for (char& c : out) {
        // The cast matters where char is signed: byte 215 would arrive as -41 and match no case.
        switch (static_cast<uint8_t>(c)) {
            case 215: c = '*'; break;
            case 247: c = '/'; break;
            case 175: c = '-'; break;
            default: break;
        }
    }
    return out;
}

std::string ResultText(double value, bool remainderMode, int32_t remainder) {
    char text[48];
    // In remainder mode 7/2 has value 3.5 and remainder 1 and prints as "3r1". The size test keeps
    // the cast within a 32-bit long; larger values fall back to eight significant digits.
    if (remainderMode && remainder != 0 && std::fabs(value) < 2147483647.0) {
        std::snprintf(text, sizeof text, "%ldr%ld", static_cast<long>(std::trunc(value)), static_cast<long>(remainder));
    } else {
        std::snprintf(text, sizeof text, "%0.8g", value);
    }
    return text;
}

}  // namespace frimble
