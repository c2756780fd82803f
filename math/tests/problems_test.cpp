// The problem generator over the demo grade tables: every type each grade
// offers, checked against an independent column-by-column model; the
// encounter numbers; the range picker, story mode and template drawing;
// tables that can make nothing refused; and the story templates filled.
#include <gtest/gtest.h>

#include <cctype>

#include <cmath>
#include <cstring>
#include <set>
#include <string>

#include "math/data/calcdata.h"
#include "math/problems.h"
#include "platform/crt/crt.h"

namespace {

using frimble::GradeTables;
using frimble::ParamBlock;
using frimble::TProblemGenerator;

// The model: numbers as decimal strings, columns from the right.
int column(long v, int place) {
    // Place 0 is the units digit and places past the front read as 0, so numbers of different
    // lengths line up: column(345, 1) is 4 and column(7, 3) is 0. The sign is dropped first,
    // because a leading '-' would otherwise be read as a digit.
    const std::string s = std::to_string(std::labs(v));
    return place < static_cast<int>(s.size()) ? s[s.size() - 1 - place] - '0' : 0;
}
// Counts the columns whose sum, with the carry coming in, reaches 10. For 58+67 the units give 15
// and the tens 5+6+1 = 12, so the result is 2. With several addends a column can carry more than
// 1, which is why carry is sum / 10, yet such a column still counts once. Four columns cover
// numbers up to 9999.
int modelCarries(const std::vector<long>& addends) {
    int count = 0, carry = 0;
    for (int place = 0; place < 4; ++place) {
        int sum = carry;
        for (long v : addends) sum += column(v, place);
        count += sum >= 10;
        carry = sum / 10;
    }
    return count;
}
// Counts the columns that must borrow, each passing its borrow to the left. For 302-145 the units
// (2-5) and the tens (0-4-1) fall below 0 and the hundreds (3-1-1) do not, so the result is 2.
// When a is less than b the borrow runs on through the top column: 0-1 gives 4.
int modelBorrows(long a, long b) {
    int count = 0;
    bool borrow = false;
    for (int place = 0; place < 4; ++place) {
        borrow = column(a, place) - column(b, place) - (borrow ? 1 : 0) < 0;
        count += borrow;
    }
    return count;
}
// Counts carries inside each row of a long multiplication, one row for each digit of x; adding up
// the rows is not counted. The order of the factors therefore matters: 34*3 has one carry (4*3 =
// 12, then 3*3 = 9), but 3*34 has two (3*4 = 12, then 3*3+1 = 10).
int modelProduct(long x, long y) {
    int count = 0;
    for (int i = 0; i < 4; ++i) {
        int carry = 0;
        for (int j = 0; j < 4; ++j) {
            const int v = column(x, i) * column(y, j) + carry;
            count += v >= 10;
            carry = v / 10;
        }
    }
    return count;
}
bool in(long v, int low, int high) { return v >= low && v <= high; }
// The small tolerance lets a fraction or decimal that rounds just past a limit still pass; for
// whole numbers it changes nothing.
bool inResult(double v, const ParamBlock& b) { return v >= b.lowResult - 1e-4 && v <= b.highResult + 1e-4; }
// A reversed range and 0..0 both count as no range. For the result limits of the multiplication
// and decimal types this means that any result is allowed.
bool emptyR(int low, int high) { return high < low || (low == 0 && high == 0); }

// The sub-level table belongs to the exact grade, the template list to its whole hundred: 340 is
// parsed with a list numbered 300. EXPECT is used here because gtest's ASSERT macros can only
// return from a void function.
GradeTables tablesFor(int grade, bool scripted = false) {
    GradeTables t;
    std::string error;
    const auto gsub = qbl::makeGsub(frimbledata::gsubTable(grade, scripted));
    EXPECT_TRUE(t.sub.Parse(gsub.data(), gsub.size(), error)) << grade << ": " << error;
    const auto grad = qbl::makeGrad(static_cast<uint16_t>(grade / 100 * 100), frimbledata::gradTemplates(grade));
    EXPECT_TRUE(t.grade.Parse(grad.data(), grad.size(), error)) << grade << ": " << error;
    return t;
}

// Checks one problem of type k against its block; a message when it fails.
std::string check(int k, const ParamBlock& b, const TProblemGenerator& g) {
    const long a = g.valueA(), bv = g.valueB(), ans = g.answer();
    const std::string eq = g.equationText();
    auto fail = [&](const char* what) { return std::string(what) + " in " + eq; };
    // Types 12 to 15 keep their operands as whole numbers scaled by the count of decimal places,
    // held within 1 to 3. With count 2 the scale is 100, so 150 stands for 1.50.
    const double scale = k >= 12 && k <= 15 ? std::pow(10, std::clamp<int>(b.count, 1, 3)) : 1;
    switch (k) {
        case 0: {
            // The text must hold exactly two '_' characters; where they stand is not looked at.
            // The values are the start, checked against the first range, and the step, checked
            // against the second.
            if (std::count(eq.begin(), eq.end(), '_') != 2) return fail("no single blank");
            if (!in(a, b.low1, b.high1) || !in(bv, b.low2, b.high2)) return fail("start or step");
            break;
        }
        case 1:
            if (!in(a, b.low1, b.high1) || !in(bv, b.low2, b.high2) || ans != a + bv) return fail("values");
            // A nonzero test asks for a sum that is a multiple of it: with test 5, 10+15 passes
            // and 10+16 does not. Zero turns the rule off, and is tested first because a remainder
            // by 0 is undefined.
            if (!inResult(ans, b) || (b.test && ans % b.test)) return fail("result");
            if (modelCarries({a, bv}) > b.regroup) return fail("carries");
            if (eq != std::to_string(a) + "+" + std::to_string(bv)) return fail("text");
            break;
        case 2: {
            // The first addend comes from valueA() and has its own range; addends() holds only
            // those after it, all from the second range. The model needs every number in one list,
            // since the carries depend on all of them together.
            std::vector<long> all{a};
            long sum = a;
            for (int32_t v : g.addends()) {
                if (!in(v, b.low2, b.high2)) return fail("addend");
                all.push_back(v);
                sum += v;
            }
            // The limits apply to addends(), which leaves out the first number, so such a problem
            // has at least three numbers and at most b.count + 1.
            if (g.addends().size() < 2 || static_cast<int>(g.addends().size()) > b.count) return fail("addend count");
            if (sum != ans || !inResult(sum, b) || (b.test && sum % b.test)) return fail("sum");
            if (modelCarries(all) > b.regroup) return fail("carries");
            break;
        }
        case 3:
            if (!in(a, b.low1, b.high1) || !in(bv, b.low2, b.high2) || ans != a - bv || !inResult(ans, b))
                return fail("values");
            if (modelBorrows(a, bv) > b.regroup) return fail("borrows");
            break;
        case 4:
            if (!in(a, b.low1, b.high1) || !in(bv, b.low2, b.high2) || ans != a * bv) return fail("values");
            // For products the test field is a threshold and not a divisor: a second factor above
            // it must be a multiple of 10. With test 12, factors 12 and 20 pass and 13 fails.
            if (b.test && b.test < bv && bv % 10) return fail("multiple of 10");
            if (!emptyR(b.lowResult, b.highResult) && !inResult(ans, b)) return fail("result");
            if (modelProduct(a, bv) > b.regroup) return fail("carries");
            break;
        case 5:
            // The range checks stand before the remainder on purpose: once bv is known to be at
            // least low2, a table with a positive low2 cannot lead to a division by 0 here. The
            // quotient must also come out whole.
            if (!in(a, b.low1, b.high1) || !in(bv, b.low2, b.high2) || a % bv || ans != a / bv || !inResult(ans, b))
                return fail("values");
            // Regrouping in a division is counted on the multiplication that proves it, quotient
            // times divisor. For 102/3 that is 34*3, which has one carry.
            if (modelProduct(ans, bv) > b.regroup) return fail("carries");
            break;
        case 6:
        case 7:
        case 8:
        case 9:
        case 10:
        case 11:
        case 16: {
            // For these types only the value of the result is held against the table; operands,
            // regrouping and text are not modelled.
            if (!inResult(g.decimalResult(), b)) return fail("value");
            break;
        }
        default: {
            // Without a result range the operand limits of type 12 are in whole units and have to
            // be scaled: with count 2, limits 1..9 admit 100..900, that is 1.00 to 9.00. In the
            // other cases the limits are compared with the scaled operand as they stand.
            const long low1 = b.low1 * (k == 12 && emptyR(b.lowResult, b.highResult) ? static_cast<long>(scale) : 1);
            const long high1 = b.high1 * (k == 12 && emptyR(b.lowResult, b.highResult) ? static_cast<long>(scale) : 1);
            if (k != 14 && !in(a, low1, high1)) return fail("first");
            // A first factor that has been cut to tens may drop below its range, so the lower
            // bound is relaxed to 10 at most. With low1 25 a value of 20 is accepted; 17 also gets
            // past this line but fails the next one, which wants multiples of 10 above 10.
            if (k == 14 && (a > b.high1 || a < std::min<int>(b.low1, 10))) return fail("first");
            if (k == 14 && a > 10 && a % 10) return fail("cut to tens");
            // These are results of the scaled integers, so a sum or difference carries the scale
            // once, a product twice, and in a quotient it cancels out.
            const long v = k == 12 ? a + bv : k == 13 ? a - bv : k == 14 ? a * bv : a / bv;
            if (!emptyR(b.lowResult, b.highResult) && !inResult(v, b)) return fail("result");
            if (k == 13 && v < 0) return fail("negative");
            const int regroups = k == 12 ? modelCarries({a, bv}) : k == 13 ? modelBorrows(a, bv) :
                                 k == 14 ? modelProduct(a, bv) : modelProduct(v, bv);
            if (regroups > b.regroup) return fail("regrouping");
            const int places = std::clamp<int>(b.count, 1, 3);
            char text[64];
            const char op = k == 12 ? '+' : k == 13 ? '-' : k == 14 ? '*' : '/';
            // The text is built again from the scaled operands, with the same number of places on
            // both sides: 150 and 25 with two places and type 12 must read "1.50+0.25".
            std::snprintf(text, sizeof text, "%.*f%c%.*f", places, a / scale, op, places, bv / scale);
            if (eq != text) return fail("text");
            break;
        }
    }
    // An empty message means that the problem passed.
    return {};
}

TEST(ProblemGenerator, EveryDemoGradeAndTypeMeetsItsTables) {
    // A fixed seed makes the draws repeatable, so a failure comes back on the next run.
    crt::srand(1234);
    for (int grade = 100; grade <= 690; grade += 10) {
        GradeTables tables = tablesFor(grade);
        // Levels count from 0 in steps of a tenth of a grade: 100 is level 0, 340 is level 24 and
        // 690 is level 59.
        TProblemGenerator g(grade / 10 - 10, &tables);
        std::set<int> types;
        // The table lists its types from 1, while Generate, offers and block count from 0. The set
        // also drops types that are listed more than once.
        for (uint8_t t : tables.sub.types()) types.insert(t - 1);
        for (int k : types) {
            ASSERT_TRUE(tables.sub.offers(k)) << grade << " type " << k;
            for (int n = 0; n < 1000; ++n) {
                // Generate answers 0 when it found a problem. It must succeed on every draw here,
                // so no demo table may list a type whose limits are too tight to meet.
                ASSERT_EQ(g.Generate(k), 0) << grade << " type " << k;
                const std::string why = check(k, tables.sub.block(k), g);
                ASSERT_TRUE(why.empty()) << grade << " type " << k << ": " << why;
            }
        }
        // Plain problems come only from the type list.
        for (int n = 0; n < 50; ++n) {
            char buffer[128];
            int type = -1;
            g.MakeProblem(buffer, sizeof buffer, &type);
            EXPECT_TRUE(types.count(type)) << grade << " " << type;
            // The caller's copy must match the generator's own text, and the buffer is large
            // enough that a cut copy would show as a difference.
            EXPECT_STREQ(buffer, g.equationText());
        }
        // Encounters within the grade's limits.
        const frimble::EncounterLimits& e = tables.sub.encounter();
        for (int n = 0; n < 1000; ++n) {
            frimble::EncounterRecord r;
            ASSERT_EQ(g.MakeEncounter(r), 1);
            int total = 0;
            for (int i = 0; i < r.count; ++i) {
                ASSERT_TRUE(in(r.values[i].value, 1, 10));
                ASSERT_TRUE(in(r.values[i].second, 0, 1));
                total += r.values[i].value;
            }
            ASSERT_TRUE(in(r.count, 1, e.mostValues)) << grade;
            ASSERT_TRUE(in(total, e.smallestTotal, e.largestTotal)) << grade;
            // The operations of a grade are a bit mask, while an encounter carries a single one of
            // its bits. With a mask of 3, 1 and 2 are valid; 3 passes this line but is caught by
            // the popcount below.
            ASSERT_TRUE(r.operation & e.operations) << grade;
            ASSERT_EQ(__builtin_popcount(r.operation), 1);
        }
    }
}

// The demo's grade 1.0 asks what a real first grade asks: sums and
// differences of small numbers, groups of creatures of several sizes.
TEST(ProblemGenerator, TheFirstGradeHasASpread) {
    crt::srand(5);
    GradeTables tables = tablesFor(100);
    TProblemGenerator g(0, &tables);
    std::set<std::string> problems;
    std::set<int> groups, values;
    for (int n = 0; n < 60; ++n) {
        char buffer[32];
        // The type pointer is optional: a caller that does not need the type passes null.
        g.MakeProblem(buffer, sizeof buffer, nullptr);
        problems.insert(buffer);
        frimble::EncounterRecord r;
        ASSERT_GE(g.MakeEncounter(r), 1);
        groups.insert(r.count);
        for (int i = 0; i < r.count; ++i) values.insert(r.values[i].value);
    }
    EXPECT_GE(problems.size(), 15u);
    EXPECT_GE(groups.size(), 2u);
    EXPECT_GE(values.size(), 4u);
}

// The tests' scripted library keeps grade 1.0 fixed, so that scripts know
// every answer.
TEST(ProblemGenerator, TheScriptedGradeAlwaysAsksTheSame) {
    // No seed is set here: the scripted table has to give the same problem whatever state the
    // random numbers are in.
    GradeTables tables = tablesFor(100, true);
    TProblemGenerator g(0, &tables);
    for (int n = 0; n < 20; ++n) {
        char buffer[32];
        g.MakeProblem(buffer, sizeof buffer, nullptr);
        EXPECT_STREQ(buffer, "4+5");
        frimble::EncounterRecord r;
        ASSERT_EQ(g.MakeEncounter(r), 1);
        EXPECT_EQ(r.count, 1);
        EXPECT_EQ(r.values[0].value, 3);
        EXPECT_EQ(r.operation, 1);
    }
    // The buffer's size bounds the copy.
    char small[3];
    // Three bytes leave room for two characters and the terminating zero, so "4+5" is cut to "4+".
    g.MakeProblem(small, sizeof small, nullptr);
    EXPECT_STREQ(small, "4+");
}

TEST(RangePicker, EmptyRangesStoryModeAndSpread) {
    GradeTables tables = tablesFor(300);
    TProblemGenerator g(20, &tables);
    crt::srand(7);
    // A range without values is not an error: both a reversed one and 0..0 give 0.
    EXPECT_EQ(g.Range(5, 4), 0);
    EXPECT_EQ(g.Range(0, 0), 0);
    std::set<int> seen;
    for (int n = 0; n < 200; ++n) seen.insert(g.Range(1, 2));
    EXPECT_EQ(seen, (std::set<int>{1, 2}));
    g.SetStoryMode(true);
    // Story mode keeps 1 out of the draws, so 1..2 leaves only 2. Turning the mode off must bring
    // the full range back for the draws that follow.
    for (int n = 0; n < 200; ++n) EXPECT_EQ(g.Range(1, 2), 2);
    g.SetStoryMode(false);
    seen.clear();
    // The upper end lies far above what 16 bits can hold, so a draw that wrapped or stuck to a few
    // values would show in the checks below.
    for (int n = 0; n < 2000; ++n) seen.insert(g.Range32(0, 300000));
    EXPECT_GT(seen.size(), 100u);
    for (int v : seen) EXPECT_TRUE(in(v, 0, 300000));
    for (int n = 0; n < 200; ++n) EXPECT_TRUE(in(g.Range32(7, 9), 7, 9));
    // SetLevel returns the level that was set before the call. 60 and -1 lie outside 0..59 and are
    // ignored, which the later calls prove: each still reports 20, the level given to the
    // constructor.
    EXPECT_EQ(g.SetLevel(60), 20);
    EXPECT_EQ(g.SetLevel(-1), 20);
    EXPECT_EQ(g.SetLevel(0), 20);
}

TEST(GradeData, PickDrawsWithoutRepeatsUntilCleared) {
    frimble::GradeData d;
    std::string error;
    std::vector<uint16_t> ids;
    for (int i = 0; i < 10; ++i) ids.push_back(static_cast<uint16_t>(1000 + i));
    const auto bytes = qbl::makeGrad(300, ids);
    ASSERT_TRUE(d.Parse(bytes.data(), bytes.size(), error));
    crt::srand(99);
    std::set<int> first;
    // Until half a draw's tries collide, every pick is new.
    for (int n = 0; n < 3; ++n) EXPECT_TRUE(first.insert(d.Pick()).second);
    // A hundred draws from ten templates have to repeat, so this checks that Pick goes on giving
    // valid ids once the fresh ones run out.
    for (int n = 0; n < 100; ++n) EXPECT_TRUE(in(d.Pick(), 1000, 1009));
    // No templates: nothing to draw, and nothing read past the list.
    const auto none = qbl::makeGrad(300, {});
    ASSERT_TRUE(d.Parse(none.data(), none.size(), error));
    // Parsing again replaces the old list, so none of the ten earlier ids may turn up. The 0
    // cannot be mistaken for a template, because a list that contains template 0 is refused.
    EXPECT_EQ(d.Pick(), 0);
    const auto one = qbl::makeGrad(300, {1005});
    ASSERT_TRUE(d.Parse(one.data(), one.size(), error));
    // A list of one is used up after the first draw; Pick must then give the same id again and not
    // hang or return 0.
    for (int n = 0; n < 5; ++n) EXPECT_EQ(d.Pick(), 1005);
}

// The writers and the readers are each other's inverse.
TEST(GradeTables, WrittenTablesReadBack) {
    for (int grade : {100, 340, 690}) {
        const qbl::GsubTable t = frimbledata::gsubTable(grade);
        frimble::SubLevelData d;
        std::string error;
        const auto bytes = qbl::makeGsub(t);
        ASSERT_TRUE(d.Parse(bytes.data(), bytes.size(), error)) << error;
        EXPECT_EQ(d.id(), grade);
        for (int k = 0; k < frimble::kProblemTypes; ++k) {
            const ParamBlock& b = d.block(k);
            const qbl::GsubBlock& w = t.blocks[static_cast<size_t>(k)];
            // All nine limits are compared as one vector, so a swapped or shifted field fails and
            // the message prints both rows in full.
            EXPECT_EQ(std::vector<int>({b.low1, b.high1, b.low2, b.high2, b.lowResult, b.highResult, b.test, b.count,
                                        b.regroup}),
                      std::vector<int>({w.low1, w.high1, w.low2, w.high2, w.lowResult, w.highResult, w.test, w.count,
                                        w.regroup}))
                << grade << " type " << k;
        }
        EXPECT_EQ(d.encounter().smallestTotal, t.smallestTotal);
        EXPECT_EQ(d.encounter().largestTotal, t.largestTotal);
        EXPECT_EQ(d.encounter().mostValues, t.mostValues);
        EXPECT_EQ(d.encounter().operations, t.operations);
        EXPECT_EQ(d.types(), t.types);
        frimble::GradeData g;
        const auto ids = frimbledata::gradTemplates(grade);
        const auto grad = qbl::makeGrad(static_cast<uint16_t>(grade / 100 * 100), ids);
        ASSERT_TRUE(g.Parse(grad.data(), grad.size(), error)) << error;
        EXPECT_EQ(g.id(), grade / 100 * 100);
        ASSERT_EQ(g.count(), static_cast<int>(ids.size()));
        for (int i = 0; i < g.count(); ++i) EXPECT_EQ(g.at(i), ids[static_cast<size_t>(i)]);
    }
}

// Every changed table starts from the valid one for grade 340, so a refusal can be put down to the
// single change made to it.
TEST(GradeTables, BadTablesAreRefused) {
    auto gsub = [](auto change) {
        qbl::GsubTable t = frimbledata::gsubTable(340);
        change(t);
        return qbl::makeGsub(t);
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty type list", gsub([](qbl::GsubTable& t) { t.types.clear(); })},
        {"types out of range", gsub([](qbl::GsubTable& t) { t.types = {0, 18, 200}; })},
        {"types all unavailable", gsub([](qbl::GsubTable& t) {
             // The list counts types from 1 and the blocks from 0, so entry 2 is ruled by
             // blocks[1]. Emptying the first range of the only listed type leaves the grade with
             // nothing to ask.
             t.types = {2};
             t.blocks[1].low1 = t.blocks[1].high1 = 0;
         })},
        {"divisor range with 0", gsub([](qbl::GsubTable& t) {
             // Entry 6 is division, and its second range supplies the divisor, which must not be
             // able to reach 0.
             t.types = {6};
             t.blocks[5].low2 = 0;
         })},
        {"denominator range empty", gsub([](qbl::GsubTable& t) {
             t.types = {7};
             t.blocks[6].low1 = 0;
         })},
        {"no drawable operation", gsub([](qbl::GsubTable& t) { t.operations = 4; })},
        {"no operation", gsub([](qbl::GsubTable& t) { t.operations = 0; })},
        {"six values", gsub([](qbl::GsubTable& t) { t.mostValues = 6; })},
        {"no values", gsub([](qbl::GsubTable& t) { t.mostValues = 0; })},
        {"unreachable totals", gsub([](qbl::GsubTable& t) {
             // Each value of an encounter is at most 10, so two values reach 20 and a smallest
             // total of 21 can never be met.
             t.mostValues = 2;
             t.smallestTotal = 21;
             t.largestTotal = 40;
         })},
        {"totals reversed", gsub([](qbl::GsubTable& t) {
             t.smallestTotal = 9;
             t.largestTotal = 8;
         })},
        {"short", std::vector<uint8_t>(200, 0)},
    };
    for (const Case& c : cases) {
        frimble::SubLevelData d;
        std::string error;
        EXPECT_FALSE(d.Parse(c.bytes.data(), c.bytes.size(), error)) << c.what;
        // A refusal must also say why: the error text may not stay empty.
        EXPECT_FALSE(error.empty()) << c.what;
    }
    // A type list longer than its table.
    auto cut = gsub([](qbl::GsubTable&) {});
    cut.pop_back();
    frimble::SubLevelData d;
    std::string error;
    EXPECT_FALSE(d.Parse(cut.data(), cut.size(), error));
    // Entries outside 1..17 are passed over when others remain.
    const auto mixed = gsub([](qbl::GsubTable& t) { t.types = {0, 18, 255, 2}; });
    ASSERT_TRUE(d.Parse(mixed.data(), mixed.size(), error)) << error;

    struct GradCase {
        const char* what;
        std::vector<uint8_t> bytes;
    } grads[] = {
        {"201 templates", qbl::makeGrad(300, std::vector<uint16_t>(201, 1000))},
        {"template 0", qbl::makeGrad(300, {1000, 0})},
        {"a template that cannot be told", qbl::makeGrad(300, {1000, 2150})},
        {"count past the end", [] {
             auto b = qbl::makeGrad(300, {1000, 1001});
             // The count still says two templates, but the last 16-bit id has lost a byte; the
             // reader must notice this before it reads past the end.
             b.resize(b.size() - 1);
             return b;
         }()},
        {"short", {1, 0, 2}},
    };
    for (const GradCase& c : grads) {
        frimble::GradeData g;
        EXPECT_FALSE(g.Parse(c.bytes.data(), c.bytes.size(), error)) << c.what;
    }
}

TEST(ProblemGenerator, UnreachableTablesGiveUpInsteadOfLooping) {
    // Parse is expected to accept these tables. That no operands fit the limits comes to light
    // only when a problem is drawn, so the generator has to bound its tries.
    auto tables = [](auto change) {
        qbl::GsubTable t = frimbledata::gsubTable(340);
        change(t);
        const auto bytes = qbl::makeGsub(t);
        GradeTables g;
        std::string error;
        EXPECT_TRUE(g.sub.Parse(bytes.data(), bytes.size(), error)) << error;
        return g;
    };
    // A result no operands reach, regrouping no pair meets: that type gives
    // up, and the plain problem comes from another.
    GradeTables t = tables([](qbl::GsubTable& t) {
        t.types = {2, 4};
        t.blocks[1].lowResult = 500;
        t.blocks[1].highResult = 600;
        t.blocks[3] = {90, 99, 10, 19, 0, 99, 0, 0, 0};
        // The final limits are a first number of 90..99, a second of 1..9 and no borrowing. 97-5
        // meets them and 97-8 does not, so subtraction stays possible while the addition above is
        // out of reach.
        t.blocks[3].regroup = 0;
        t.blocks[3].low2 = 1;
        t.blocks[3].high2 = 9;
    });
    TProblemGenerator g(24, &t);
    // 1 is the answer for giving up. MakeProblem must cope with it by turning to the other listed
    // type, entry 4, which it reports counted from 0 as 3.
    EXPECT_EQ(g.Generate(1), 1);
    char buffer[64];
    int type = -1;
    g.MakeProblem(buffer, sizeof buffer, &type);
    EXPECT_EQ(type, 3);
    // Nothing reachable at all: an empty problem, type -1.
    GradeTables none = tables([](qbl::GsubTable& t) {
        t.types = {2};
        t.blocks[1].lowResult = 500;
        t.blocks[1].highResult = 600;
    });
    TProblemGenerator g2(24, &none);
    // The buffer and type still hold the subtraction from before, so these checks also show that a
    // failed call overwrites both.
    g2.MakeProblem(buffer, sizeof buffer, &type);
    EXPECT_EQ(type, -1);
    EXPECT_STREQ(buffer, "");
    // Products beyond 32 bits are never asked.
    GradeTables huge = tables([](qbl::GsubTable& t) {
        // Even the smallest product, 60000*60000 = 3,600,000,000, is above the largest signed
        // 32-bit value, 2,147,483,647. The regrouping limit of 99 is set high so that carries
        // cannot be what rules the problems out.
        t.blocks[4] = {60000, 65535, 60000, 65535, 0, 0, 0, 0, 99};
        t.blocks[10] = {60000, 65535, 60000, 65535, 0, 60000, 0, 0, 99};
    });
    TProblemGenerator g4(24, &huge);
    EXPECT_EQ(g4.Generate(4), 1);
    EXPECT_EQ(g4.Generate(10), 1);
    // A range 1..1 in story mode.
    GradeTables ones = tables([](qbl::GsubTable& t) { t.blocks[1] = {1, 1, 1, 1, 2, 2, 0, 0, 9}; });
    // Both operands can only be 1, which story mode never draws, so the generator gives up. With
    // the mode off the same tables and generator yield 1+1.
    TProblemGenerator g3(24, &ones);
    g3.SetStoryMode(true);
    EXPECT_EQ(g3.Generate(1), 1);
    g3.SetStoryMode(false);
    EXPECT_EQ(g3.Generate(1), 0);
    EXPECT_STREQ(g3.equationText(), "1+1");
}

TEST(Stories, ApplyByTheGradeDigits) {
    GradeTables tables = tablesFor(300);
    TProblemGenerator g(0, &tables);
    for (int level = 0; level < 60; level += 10) {
        // The first digit of the grade decides, whatever the tenths: level 30 is grade 4. The tag
        // lists 1, 3 and 5, so the answer must be 1 for odd grades and 0 for even ones.
        const int grade = level / 10 + 1;
        EXPECT_EQ(g.StoryApplies("[#135][@q]x", level), grade % 2) << grade;
    }
    EXPECT_EQ(g.StoryApplies("[@q][#1]", 0), 0);
    EXPECT_EQ(g.StoryApplies("", 0), 0);
    EXPECT_FALSE(g.money());
    // The '$' in the grade tag marks a money story, but the flag is set only if the story applies:
    // at level 30, grade 4, the digits 12 leave it off and 34 turn it on.
    EXPECT_EQ(g.StoryApplies("[#12$][@q]x", 30), 0);
    EXPECT_FALSE(g.money());
    EXPECT_EQ(g.StoryApplies("[#34$][@q]x", 30), 1);
    EXPECT_TRUE(g.money());
}

TEST(Stories, FillTemplates) {
    GradeTables tables = tablesFor(340);
    TProblemGenerator g(24, &tables);
    crt::srand(42);
    // Literal equations, questions, plain text.
    ASSERT_EQ(g.FillStory("[#1][@How many?][!,4+5]Ann saw 4 frogs.", 1), 0);
    EXPECT_STREQ(g.equationText(), "4+5");
    EXPECT_STREQ(g.questionText(), "How many?");
    EXPECT_STREQ(g.storyText(), "Ann saw 4 frogs.");
    EXPECT_STREQ(g.gradeDigits(), "1");
    // A repeated category with a digit uses one word; without, two different ones.
    for (int n = 0; n < 30; ++n) {
        ASSERT_EQ(g.FillStory("[#3][@q][$Pet1] [$Pet1] [$Pet] [$Pet]", 1), 0);
        const std::string s = g.storyText();
        // The four words are separated by looking for spaces, which works only as long as no word
        // of the category contains one.
        const size_t a = s.find(' '), b = s.find(' ', a + 1), c = s.find(' ', b + 1);
        EXPECT_EQ(s.substr(0, a), s.substr(a + 1, b - a - 1));
        EXPECT_NE(s.substr(b + 1, c - b - 1), s.substr(c + 1));
    }
    // "1 worms" becomes "1 worm".
    ASSERT_EQ(g.FillStory("[#3][@q][!,2+3]Only 1 [$Pet2] and [$Pet2].", 1), 0);
    std::string s = g.storyText();
    // The second word is taken from after " and " up to the final full stop. In "Only 1 worm and
    // worms." the " and " is at 11 and the length is 22, so five letters are taken from 16. The
    // first word must be the same without its last letter.
    const std::string word = s.substr(s.find(" and ") + 5, s.size() - s.find(" and ") - 6);
    EXPECT_EQ(s, "Only 1 " + word.substr(0, word.size() - 1) + " and " + word + ".");
    // Numbers from the generator of the code's type; the pattern's letters become values.
    ASSERT_EQ(g.FillStory("[#3][@q][!1300,A*B]There are [A] boxes of [B].", 4), 0);
    // The letters in the pattern and those in the story must come from the same draw, so both
    // texts are compared with the values the generator kept.
    EXPECT_EQ(std::string(g.equationText()),
              std::to_string(g.valueA()) + "*" + std::to_string(g.valueB()));
    EXPECT_EQ(std::string(g.storyText()),
              "There are " + std::to_string(g.valueA()) + " boxes of " + std::to_string(g.valueB()) + ".");
    // Without a code tag the given type's generator makes the equation.
    ASSERT_EQ(g.FillStory("[#3][@q]Take [A] from [B].", 3), 0);
    EXPECT_EQ(std::string(g.equationText()), std::to_string(g.valueA()) + "-" + std::to_string(g.valueB()));
}

TEST(Stories, MoneyAndAddendLists) {
    GradeTables tables = tablesFor(440);
    TProblemGenerator g(34, &tables);
    crt::srand(5);
    // This call is made for its side effect: it sets the money flag for the fill that follows. The
    // result is not needed, since level 34 is grade 4 and the tag lists it.
    g.StoryApplies("[#45$][@q]", 34);
    ASSERT_EQ(g.FillStory("[#45$][@q][!1500,p+q]Pay $[p] and $[q].", 12), 0);
    char want[64];
    std::snprintf(want, sizeof want, "Pay $%.2f and $%.2f.", static_cast<double>(g.decimalA()),
                  static_cast<double>(g.decimalB()));
    EXPECT_STREQ(g.storyText(), want);
    std::snprintf(want, sizeof want, "%.2f+%.2f", static_cast<double>(g.decimalA()), static_cast<double>(g.decimalB()));
    EXPECT_STREQ(g.equationText(), want);

    GradeTables t2 = tablesFor(340);
    TProblemGenerator list(24, &t2);
    // The phrase with [B] is repeated for each further addend, with "and" before the last. With 5,
    // then 3 and 4, the story reads "Ann had 5 rocks, 3 more came, and 4 more came."
    for (int n = 0; n < 20; ++n) {
        ASSERT_EQ(list.FillStory("[#3][@q]Ann had [A] rocks, [B] more came.", 2), 0);
        std::string expect = "Ann had " + std::to_string(list.valueA()) + " rocks";
        const auto& adds = list.addends();
        for (size_t i = 0; i < adds.size(); ++i)
            expect += ", " + std::string(i + 1 == adds.size() ? "and " : "") + std::to_string(adds[i]) + " more came";
        EXPECT_EQ(list.storyText(), expect + ".");
    }
}

TEST(Stories, TemplatesThatCannotBeFilled) {
    GradeTables tables = tablesFor(340);
    TProblemGenerator g(24, &tables);
    // These two sit on either side of the limit for the story text: 255 characters are accepted
    // and 256 are refused.
    const std::string long256 = "[#3][@q]" + std::string(256, 'x');
    const std::string long255 = "[#3][@q][!,2+3]" + std::string(255, 'x');
    const std::string longQuestion = "[#3][@" + std::string(200, 'q') + "][!,2+3]x";
    struct Case {
        std::string text;
        int type;
        int want;
    } cases[] = {
        {long256, 1, 1},
        {long255, 1, 0},
        {"[#3][@q][!,2+1]x", 1, 0},              // a literal equation is not checked for ones
        {"[#3][@q][$Pet][!,2+1]", 1, 1},         // the equation tag only as the third
        {"[@q][#3]x", 1, 1},                     // the grade tag must come first
        {"[#3][!,2+2]x", 1, 1},                  // no question
        {"[#3][@q][$Pets]", 1, 1},               // no such category
        {"[#3][@q][A", 1, 1},                    // no ']'
        {"[#3][@q][%]", 1, 1},                   // no such kind of tag
        {"[#3][@q][b]", 1, 1},                   // no such letter
        {"[#3][@q][!,2+2]x[!,3+3]", 1, 1},       // a second equation tag
        {"[#3][@q][!9999,A+B]x", 1, 1},          // no such code
        {"[#3][@q][!2100,A+B]x", 1, 1},          // the code of the type without a generator
        {"[#1234567][@q][!,2+2]x", 1, 1},        // grade digits beyond their field
        {longQuestion, 1, 0},
        {"[#3][@q][$Day][$Day][$Day][$Day][$Day][$Day][$Day][$Day]", 1, 1},  // more tags than words
    };
    // One generator runs through all the cases, so a refused template must not spoil the fill that
    // comes after it.
    for (const Case& c : cases) {
        EXPECT_EQ(g.FillStory(c.text.c_str(), c.type), c.want) << c.text;
    }
    // The last case in the table was refused, so the template is filled again before its question
    // is read. A question that is too long is cut to 127 characters, while a story that is too
    // long is refused.
    ASSERT_EQ(g.FillStory(longQuestion.c_str(), 1), 0);
    EXPECT_EQ(std::strlen(g.questionText()), 127u);
    // A 1 drawn into the story fails the fill.
    const auto bytes = qbl::makeGsub([] {
        qbl::GsubTable t = frimbledata::gsubTable(340);
        // The first range is 1..1, so every letter drawn from it is a 1.
        t.blocks[7] = {1, 1, 0, 0, 0, 2, 0, 0, 0};
        return t;
    }());
    GradeTables ones;
    std::string error;
    ASSERT_TRUE(ones.sub.Parse(bytes.data(), bytes.size(), error)) << error;
    TProblemGenerator g1(24, &ones);
    EXPECT_EQ(g1.FillStory("[#3][@q]A [A] and [B].", 7), 1);         // in the story
    EXPECT_EQ(g1.FillStory("[#3][@q][!1700,j/A]A fraction.", 7), 1);  // the pattern's last letter
}

TEST(Stories, EveryDemoTemplateFillsAtItsGrades) {
    crt::srand(3);
    for (const auto& [id, text] : frimbledata::storyTemplates()) {
        ASSERT_NE(frimble::StoryType(id), 17);
        for (int grade = 100; grade <= 600; grade += 100) {
            GradeTables tables = tablesFor(grade + 50);
            TProblemGenerator g(grade / 10 - 10 + 5, &tables);
            // Besides skipping grades the template is not meant for, this call sets the money flag
            // that the fills below depend on.
            if (!g.StoryApplies(text.c_str(), g.level())) continue;
            int filled = 0;
            for (int n = 0; n < 40; ++n) {
                // A single fill may fail, for example when a 1 is drawn, so failures are passed
                // over and only the number of successes is judged at the end.
                if (g.FillStory(text.c_str(), frimble::StoryType(id)) != 0) continue;
                ++filled;
                // The names are lower-case words: no sentence starts with one.
                const std::string story = g.storyText();
                // Visits the first character of each sentence: 0, then the one two past each ". ".
                // In "Ann ran. Bo sat." these are 0 and 9. When no ". " is left, the position
                // jumps to the end and the loop stops.
                for (size_t at = 0; at < story.size(); at = story.find(". ", at) == std::string::npos
                                                                ? story.size()
                                                                : story.find(". ", at) + 2)
                    EXPECT_FALSE(std::islower(static_cast<unsigned char>(story[at]))) << story;
                // Parts of a pizza eaten are less than the whole; of the pie on
                // the plate no more than the whole is there or eaten.
                if (id == 1700) {
                    EXPECT_LT(g.valueA(), g.valueD()) << story;
                    EXPECT_LT(g.valueB(), g.valueD()) << story;
                } else if (id == 1800) {
                    EXPECT_LE(g.valueA(), g.valueD()) << story;
                    EXPECT_LE(g.valueB(), g.valueA()) << story;
                }
            }
            EXPECT_GT(filled, 10) << id << " at " << grade;
        }
    }
    // Grade 1's stories have more than one answer; the scripted ones all 9.
    GradeTables tables = tablesFor(150);
    TProblemGenerator g(5, &tables);
    // The loop finds a template by its id minus 1001, so it relies on the demo list starting with
    // 1001, 1002 and 1003 in that order. Fills that fail add no answer.
    std::set<long> answers;
    for (int n = 0; n < 60; ++n)
        for (uint16_t id : {1001, 1002, 1003})
            if (g.FillStory(frimbledata::storyTemplates()[id - 1001u].second.c_str(), frimble::StoryType(id)) == 0)
                answers.insert(g.answer());
    EXPECT_GE(answers.size(), 4u);
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_EQ(g.FillStory(frimbledata::storyTemplates(true)[i].second.c_str(), 1), 0);
        const std::string eq = g.equationText();
        EXPECT_TRUE(eq == "4+5" || eq == "5+4" || eq == "3+6") << eq;
    }
}

TEST(Regrouping, GameCountsMatchTheModel) {
    crt::srand(11);
    for (int n = 0; n < 2000; ++n) {
        // Values stay below 10000 because the model looks at four columns. a may be smaller than
        // b, so the game's borrow count must agree with the model there too, and the factors keep
        // their order because the product count depends on it.
        const int a = crt::rand() % 10000, b = crt::rand() % 10000, c = crt::rand() % 10000;
        EXPECT_EQ(frimble::AdditionCarries(a, {b, c}), modelCarries({a, b, c}));
        EXPECT_EQ(frimble::SubtractionBorrows(a, b), modelBorrows(a, b));
        EXPECT_EQ(frimble::ProductCarries(a, b), modelProduct(a, b));
    }
}

}  // namespace
