// The calculator's arithmetic: evaluation with precedence, its errors, the
// percent forms, remainder mode, the operand counts and flags, the digit
// limits, the judgement of equations and answers, memory and energy.
#include <gtest/gtest.h>

#include <cmath>

#include "math/frimbulator.h"
#include "math/gamerecord.h"

namespace {

using frimble::TFrimbulator;

TEST(Evaluate, TableOfTexts) {
    struct Case {
        const char* text;
        double value;
        int error;
        // The counts are not a plain tally of the text: 2+3*4 gives 2 numbers and 1 operation, yet
        // 2*3+4 gives 3 and 2. In the flags, 0+7 sets 1, 7*1 sets 2 and 1*0 sets both, making 3;
        // 2+3*1 and 0+(2*3) set none.
        int numbers, operations, flags;
    } cases[] = {
        // Precedence, left to right within a level.
        {"2+3*4", 14, 0, 2, 1, 0},
        {"2*3+4", 10, 0, 3, 2, 0},
        {"8/4/2", 1, 0, 3, 2, 0},
        {"2+6/3*2", 6, 0, 2, 1, 0},
        {"-5+2", -3, 0, 2, 1, 0},
        {"5--3", 8, 0, 2, 1, 0},
        {"(1+2)*(3+4)", 21, 0, 6, 3, 0},
        {"2*(3+4)", 14, 0, 4, 2, 0},
        {"-(2+3)", -5, 0, 3, 1, 0},
        {"1.5+2.25", 3.75, 0, 2, 1, 0},
        // The percent forms.
        {"50%", 0.5, 0, 2, 0, 0},
        {"200+50%", 300, 0, 2, 1, 0},
        {"200-50%", 100, 0, 2, 1, 0},
        {"200*50%", 100, 0, 2, 1, 0},
        {"50%+2", 2.5, 0, 3, 1, 0},
        // Counts and operand flags.
        {"0+(2*3)", 6, 0, 4, 2, 0},
        {"2+3*1", 5, 0, 2, 1, 0},
        {"7*1", 7, 0, 2, 1, 2},
        {"0+7", 7, 0, 2, 1, 1},
        {"7", 7, 0, 1, 0, 0},
        {"1*0", 0, 0, 2, 1, 3},
        // Errors.
        {"7/0", 0, 1, 0, 0, 0},
        {"1+7/0", 0, 1, 0, 0, 0},
        {"99999999+1", 0, 2, 0, 0, 0},
        {"1/1000000000", 0, 3, 0, 0, 0},
        {"2+a", 0, 6, 0, 0, 0},
        {"2^3", 0, 6, 0, 0, 0},
        {"", 0, 7, 0, 0, 0},
        {"5+", 0, 7, 0, 0, 0},
        {".+1", 0, 7, 0, 0, 0},
        {"(2)(3)", 0, 8, 0, 0, 0},
        {"2(3)", 0, 8, 0, 0, 0},
        {"(2)3", 0, 8, 0, 0, 0},
        {"(2+3", 0, 9, 0, 0, 0},
        {"2+3)", 0, 9, 0, 0, 0},
        {")(", 0, 9, 0, 0, 0},
        {"1.2.3", 0, 10, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // A new evaluator for each text, so that no error or count carries over from the row
        // before. It starts with energy 15 and countdown 100.
        TFrimbulator f(15, 100, nullptr);
        const double v = f.Evaluate(c.text);
        EXPECT_EQ(f.error(), c.error) << c.text;
        // The rows with an error hold zeros only as fillers, so their value and counts are not
        // compared.
        if (c.error) continue;
        EXPECT_NEAR(v, c.value, 1e-9) << c.text;
        EXPECT_EQ(f.numbers(), c.numbers) << c.text;
        EXPECT_EQ(f.operations(), c.operations) << c.text;
        EXPECT_EQ(f.operandFlags(), c.flags) << c.text;
    }
}

// The text is coarser than the code: a bad character, an unclosed bracket and a doubled point all
// read "Re-enter".
TEST(Evaluate, ErrorMessages) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {{"7/0", "Divide by 0"}, {"99999999*10", "Overflow"}, {"1/1000000000", "Underflow"},
                 {"2+a", "Re-enter"},    {"(2", "Re-enter"},          {"1..2", "Re-enter"}};
    for (const Case& c : cases) {
        TFrimbulator f(15, 100, nullptr);
        f.Evaluate(c.text);
        EXPECT_STREQ(f.ErrorText(), c.message) << c.text;
    }
    TFrimbulator f(15, 100, nullptr);
    // After a successful evaluation the text is "Error", not an empty string, so callers must look
    // at error() before showing it.
    f.Evaluate("1+1");
    EXPECT_STREQ(f.ErrorText(), "Error");
}

TEST(Evaluate, RemainderMode) {
    frimble::CFrimGame game;
    // The evaluator learns of remainder mode through the game record passed to its constructor;
    // the evaluators built without a game have no such switch.
    game.remainderMode = 1;
    struct Case {
        const char* text;
        double value;
        // For 17/5 the whole quotient is 3 and the remainder 17 - 3*5 = 2, while the value stays
        // 3.4. The order matters: (1+1)+7/2 keeps remainder 1, but 7/2+(1+1) ends with 0. A
        // negative dividend gives a negative remainder.
        int remainder;
    } cases[] = {
        {"7/2", 3.5, 1},       {"7/2+(1+1)", 5.5, 0}, {"(1+1)+7/2", 5.5, 1}, {"17/5", 3.4, 2},
        {"9/3", 3, 0},         {"7/0.5", 14, 0},      {"-7/2", -3.5, -1},    {"1+20/6", 1 + 20.0 / 6, 2},
    };
    for (const Case& c : cases) {
        TFrimbulator f(15, 100, nullptr, &game);
        EXPECT_NEAR(f.Evaluate(c.text), c.value, 1e-9) << c.text;
        EXPECT_EQ(f.error(), 0) << c.text;
        EXPECT_EQ(f.remainder(), c.remainder) << c.text;
    }
    // The remainder form appears only in remainder mode and with a remainder other than 0; with
    // the mode off, the remainder passed in is ignored.
    EXPECT_EQ(frimble::ResultText(3.5, true, 1), "3r1");
    EXPECT_EQ(frimble::ResultText(3, true, 0), "3");
    EXPECT_EQ(frimble::ResultText(3.5, false, 1), "3.5");
    EXPECT_EQ(frimble::ResultText(1.0 / 3, false, 0), "0.33333333");
    EXPECT_EQ(frimble::ResultText(12345678, false, 0), "12345678");
}

TEST(Evaluate, DigitLimits) {
    TFrimbulator f(15, 100, nullptr);
    // SetDigits returns the limit it replaces, so 8 here is the default, and the last call below
    // returns the 4 set now.
    EXPECT_EQ(f.SetDigits(4), 8);
    // The sum 10000 needs five digits, one more than the limit.
    f.Evaluate("9999+1");
    EXPECT_EQ(f.error(), frimble::kErrOverflow);
    // The quotient 0.00001 is too small to show in four decimals.
    f.Evaluate("1/100000");
    EXPECT_EQ(f.error(), frimble::kErrUnderflow);
    // The evaluator still holds the underflow from the line before, so this also shows that a new
    // evaluation clears the old error.
    f.Evaluate("9999");
    EXPECT_EQ(f.error(), 0);
    EXPECT_EQ(f.SetDigits(0), 4);
}

// The keypad's own characters: times, divide and the negative sign.
TEST(Evaluate, KeypadCharacters) {
    struct Case {
        // The literals are split after each escape because a hex escape takes in all the hex
        // digits that follow; "\xD73" would be read as one character out of range.
        std::string entry;
        double value;
    } cases[] = {{"7\xD7" "3", 21}, {"8\xF7" "2", 4}, {"\xAF" "5+2", -3}, {"6\xD7\xAF" "2", -12}, {"3/4", 0.75}};
    for (const Case& c : cases) {
        TFrimbulator f(15, 100, nullptr);
        // EvaluationText must run first, as Evaluate takes only the plain operators. Text already
        // in plain form, such as 3/4, still evaluates to the same result after it.
        EXPECT_NEAR(f.Evaluate(frimble::EvaluationText(c.entry).c_str()), c.value, 1e-9) << c.entry;
        EXPECT_EQ(f.error(), 0);
    }
    // Unconverted, the keypad's characters are not the evaluator's.
    TFrimbulator f(15, 100, nullptr);
    f.Evaluate("7\xD7" "3");
    EXPECT_EQ(f.error(), frimble::kErrBadCharacter);
}

TEST(CheckEquation, Judgements) {
    struct Case {
        const char* text;
        int type;
        double target;
        // Code 3 is a lone number, 4 to 7 refuse trivial uses of 0 or 1, and 9 is a text that does
        // not evaluate. Multiplying by 1 is accepted for 7 and 47, which are prime, but refused
        // for 8 and 49, which have other factors. Likewise 0+1 passes for target 1 and 1/1 for
        // target 1.
        int want;
    } cases[] = {
        {"4+6", 1, 10, 0},     {"5+6", 1, 10, 1},     {"2+3", 1, 10, 2},    {"10", 1, 10, 3},
        {"10+0", 1, 10, 4},    {"1+0", 1, 2, 4},      {"0+1", 1, 1, 0},     {"10-0", 3, 10, 5},
        {"7*1", 4, 7, 0},      {"8*1", 4, 8, 6},      {"47*1", 4, 47, 0},   {"49*1", 4, 49, 6},
        {"10/1", 5, 10, 7},    {"1/1", 5, 1, 0},      {"2+a", 1, 10, 9},    {"7/0", 5, 10, 9},
        {"2*5", 4, 10, 0},     {"20/2", 5, 10, 0},    {"0+(2*5)", 1, 10, 0}, {"12-2", 3, 10, 0},
    };
    for (const Case& c : cases) {
        frimble::CFrimGame game;
        game.Reset(300);
        TFrimbulator f(15, 100, nullptr, &game);
        // The state must be set before the check; without it even a correct equation returns 3, as
        // the end of this test shows.
        f.SetState(frimble::kFrimbulate);
        double value = 0;
        EXPECT_EQ(f.CheckEquation(c.text, &value, c.type, c.target), c.want) << c.text;
        // Codes 0 to 2 count as an attempt: energy falls from 15 to 13 and one try is recorded.
        // The higher codes cost nothing, so the player can enter another equation without loss.
        const bool judged = c.want <= 2;
        EXPECT_EQ(f.energy(), judged ? 13 : 15) << c.text;
        // The game record mirrors the evaluator's energy and has to change with it.
        EXPECT_EQ(game.calcEnergy, judged ? 13 : 15) << c.text;
        EXPECT_EQ(game.score, c.want == 0 ? 1111 : c.want == 2 ? 333 : 0) << c.text;
        // The tally is entry 0 for each row, whether its type is 1, 3, 4 or 5.
        EXPECT_EQ(game.tries[0], judged ? 1 : 0) << c.text;
        EXPECT_EQ(game.right[0], c.want == 0 ? 1 : 0) << c.text;
    }
    // Outside frimbulate mode nothing is judged.
    TFrimbulator f(15, 100, nullptr);
    double value = 0;
    EXPECT_EQ(f.CheckEquation("4+6", &value, 1, 10), 3);
    // The value is still handed back when nothing is judged.
    EXPECT_EQ(value, 10);
}

TEST(CheckTarget, PointsByCategory) {
    for (int category = 1; category <= 4; ++category) {
        frimble::CFrimGame game;
        game.Reset(300);
        TFrimbulator f(15, 100, nullptr, &game);
        f.SetState(frimble::kPopQuiz);
        // This stores 36 as the target that CheckTarget compares with, so it has to come before
        // the answers.
        f.EvaluateTarget("12*3");
        double v = 0;
        EXPECT_EQ(f.CheckTarget(35, &v, 4, category), 0);
        // The comparison has a tolerance: 36.0004 counts as 36.
        EXPECT_EQ(f.CheckTarget(36.0004, &v, 4, category), 1);
        // Indexed by category; the leading 0 is only there because categories start at 1.
        const int points[] = {0, 1111, 777, 555, 333};
        EXPECT_EQ(game.score, points[category]);
        // Only category 1 enters the tally, with the miss and the hit making two tries and one
        // right. The other categories score points alone.
        EXPECT_EQ(game.tries[3], category == 1 ? 2 : 0);
        EXPECT_EQ(game.right[3], category == 1 ? 1 : 0);
    }
    TFrimbulator f(15, 100, nullptr);
    f.EvaluateTarget("3");
    double v = 0;
    EXPECT_EQ(f.CheckTarget(3, &v, 1, 1), 0);  // not in the pop quiz
}

TEST(Memory, OverflowAndUnderflowKeepTheOldValue) {
    TFrimbulator f(15, 100, nullptr);
    EXPECT_EQ(f.AddToMemory(5), 5);
    // The sum 99999999 fills all eight digits, so adding 1 more must be refused and the stored
    // value returned.
    EXPECT_EQ(f.AddToMemory(99999994), 99999999);
    EXPECT_EQ(f.AddToMemory(1), 99999999);
    EXPECT_EQ(f.error(), frimble::kErrMemoryOverflow);
    f.ClearError();
    // Memory goes back to 0 so that the next sum is 1e-9 alone, too small for eight decimals.
    f.ClearMemory();
    EXPECT_EQ(f.AddToMemory(1e-9), 0);
    EXPECT_EQ(f.error(), frimble::kErrMemoryUnderflow);
    EXPECT_STREQ(f.ErrorText(), "Underflow");
    f.ClearError();
    EXPECT_EQ(f.AddToMemory(-2.5), -2.5);
    EXPECT_EQ(f.error(), 0);
}

TEST(EnergyAndCountdown, StayWithinTheirLimits) {
    frimble::CFrimGame game;
    TFrimbulator f(15, 100, nullptr, &game);
    EXPECT_EQ(f.AddEnergy(3), 15);
    EXPECT_EQ(f.AddEnergy(-20), 0);
    EXPECT_EQ(game.calcEnergy, 0);
    // A value above 15 is ignored, not clamped: energy stays at 0.
    f.SetEnergy(16);
    EXPECT_EQ(f.energy(), 0);
    f.SetEnergy(7);
    EXPECT_EQ(f.energy(), 7);
    f.Countdown(30);
    EXPECT_EQ(f.countdown(), 70);
    // The countdown stops at 0 instead of going to 70 - 100 = -30.
    f.Countdown(100);
    EXPECT_EQ(f.countdown(), 0);
    f.SetCountdownLimit(140);
    EXPECT_EQ(f.countdownLimit(), 100);
    // A negative limit leaves the current one in place.
    f.SetCountdownLimit(-1);
    EXPECT_EQ(f.countdownLimit(), 100);
    f.SetCountdownLimit(40);
    EXPECT_EQ(f.countdownLimit(), 40);
}

TEST(OperationClass, ByType) {
    // The position in the array is the type, from 0 to 17; type 17 belongs to no class and gives
    // 0.
    const int want[] = {1, 1, 1, 2, 3, 4, 4, 1, 2, 3, 3, 3, 1, 2, 3, 4, 4, 0};
    for (int t = 0; t <= 17; ++t) EXPECT_EQ(frimble::OperationClass(t), want[t]) << t;
}

}  // namespace
