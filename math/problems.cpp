/*
 * Makes arithmetic problems from number tables, as bare equations or told as short stories, and
 * draws the value sets of an encounter. The tables must be loaded first; a generator then picks a
 * kind from the type list, draws operands until the table's limits accept them, and keeps them as
 * the values and equation of the current problem. A story starts from a template, whose tags may
 * choose the kind and are then replaced by those same values and by words from the category lists.
 * Return codes differ: Generate and FillStory give 0 for success, while the loaders give true and
 * MakeEncounter gives 1.
 */
#include "math/problems.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "codecs/byteorder.h"
#include "math/qbllib.h"
#include "platform/crt/crt.h"
#include "platform/win16/windows.h"

namespace frimble {

namespace {

// Draws one generator makes before it gives up, and types one plain problem
// tries before the tables are taken as able to make nothing.
constexpr int kMaxDraws = 5000;
constexpr int kMaxTypeDraws = 200;
// Templates MakeStory tries before a plain problem stands in. A template meant for other levels
// uses up a try as well.
constexpr int kMaxStoryDraws = 12;
constexpr int kMaxWordDraws = 400;
// Lengths count characters without the terminating zero, so an equation of 127 just fits the
// 128-byte buffer in MakeStory. The grade digits include the '$' when the tag has one.
constexpr size_t kEquationMax = 127, kQuestionMax = 127, kStoryMax = 255, kGradeDigitsMax = 5;

// Callers scale a draw with draw() * n / 32768, which gives 0 to n - 1 as long as draws lie in 0
// to 32767. With n = 5 a draw of 20000 gives 3.
int draw() { return crt::rand(); }

int32_t absolute(int32_t v) { return v < 0 ? -v : v; }
// Place 0 is the units digit, and place must not exceed 3, the end of the power table. The sign is
// dropped first: digitAt(-275, 1) is 275 / 10 % 10 = 7.
int digitAt(int32_t v, int place) {
    static constexpr int32_t kPow[4] = {1, 10, 100, 1000};
    return static_cast<int>(absolute(v) / kPow[place] % 10);
}

// A count other than 1 or 2 gives 1000, so genDecimal clamps its places to 1 to 3 before it asks.
int32_t powerOfTen(int places) { return places == 1 ? 10 : places == 2 ? 100 : 1000; }

// A product the problem can hold (the tables' ranges may reach 65535 each).
bool fits(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

// Text past 159 characters is cut off. The values go through printf conversions unchecked, which
// is why callers cast each int32_t to long to match %ld.
std::string format(const char* f, auto... values) {
    char text[160];
    std::snprintf(text, sizeof text, f, values...);
    return text;
}

}  // namespace

// Adds column by column as on paper and counts the columns whose sum passes 9. For 275 + 48 the
// units give 13 and the tens 7 + 4 + 1 = 12, so the count is 2. With several addends a column may
// carry more than 1 but still counts once. Digits above the thousands are ignored.
int AdditionCarries(int32_t a, const std::vector<int32_t>& more) {
    int count = 0, carry = 0;
    for (int place = 0; place < 4; ++place) {
        int sum = digitAt(a, place) + carry;
        for (int32_t m : more) sum += digitAt(m, place);
        if (sum > 9) ++count;
        carry = sum / 10;
    }
    return count;
}

// Counts the columns that must borrow. For 302 - 48 the units give 2 - 8 and the tens 0 - 4 - 1,
// both below zero, and the hundreds 3 - 0 - 1 = 2, so the count is 2. Like AdditionCarries it
// looks at the four lowest digits and ignores signs.
int SubtractionBorrows(int32_t a, int32_t b) {
    int count = 0, borrow = 0;
    for (int place = 0; place < 4; ++place) {
        const int d = digitAt(a, place) - digitAt(b, place) - borrow;
        borrow = d < 0 ? 1 : 0;
        count += borrow;
    }
    return count;
}

// Counts the carries of long multiplication, one row for each digit of the first factor, with the
// carry starting at 0 in each row. For 27 * 6 the rows give 7 * 6 = 42 and 2 * 6 = 12, so the
// count is 2. Carries made while the rows are added together are not counted.
int ProductCarries(int32_t first, int32_t second) {
    int count = 0;
    for (int i = 0; i < 4; ++i) {
        int carry = 0;
        for (int j = 0; j < 4; ++j) {
            const int v = digitAt(first, i) * digitAt(second, j) + carry;
            if (v > 9) ++count;
            carry = v / 10;
        }
    }
    return count;
}

// The hundreds of a template's id choose the problem kind, numbered as in Generate: template 1234
// gives 12 and so kind 3, a subtraction. An id outside the listed hundreds gives 0, which is also
// the number of the sequence kind, so the result alone does not show an unknown id. The same pairs
// stand in kStoryCodes and must be changed together.
int StoryType(int templateId) {
    switch (templateId / 100) {
        case 10: return 1;
        case 11: return 2;
        case 12: return 3;
        case 13: return 4;
        case 14: return 5;
        case 15: return 12;
        case 16: return 13;
        case 17: return 7;
        case 18: return 8;
        case 19: return 11;
        case 20: return 16;
        case 21: return 17;
        default: return 0;
    }
}

// ---- 'GRAD' ----

bool GradeData::Parse(const uint8_t* data, size_t size, std::string& error) {
    // The old table is dropped before the checks, so a table that is refused leaves the id at 0
    // and the next Load reads the resource again.
    ids_.clear();
    used_ = {};
    id_ = 0;
    if (size < 4) {
        error = "The story table is too short.";
        return false;
    }
    // The layout is a 2-byte id, a 2-byte count and then 2 bytes for each template id, low byte
    // first. Three templates therefore need 4 + 2 * 3 = 10 bytes. A count of 0 is accepted, and
    // Pick then returns 0.
    const int n = codecs::getLe16(data + 2);
    if (n > kMaxStoryTemplates || 4 + 2 * static_cast<size_t>(n) > size) {
        error = "The story table's count does not fit.";
        return false;
    }
    for (int i = 0; i < n; ++i) {
        const auto id = static_cast<int16_t>(codecs::getLe16(data + 4 + 2 * i));
        // Templates of the type without a generator cannot be told.
        if (id == 0 || StoryType(id) == 17) {
            error = "The story table names template " + std::to_string(id) + ", which cannot be told.";
            ids_.clear();
            return false;
        }
        ids_.push_back(id);
    }
    id_ = static_cast<int16_t>(codecs::getLe16(data));
    return true;
}

// Story tables are shared by a whole hundred of grades: grade 345 uses 'GRAD' 300. A table that is
// already loaded is kept, and with it the flags of the stories told so far, so asking again does
// not bring those back early.
bool GradeData::Load(int grade) {
    const auto wanted = static_cast<int16_t>(grade / 100 * 100);
    if (id_ == wanted && id_ != 0) return true;
    CRsrc res(makeTag("GRAD"), wanted);
    if (!res.loaded()) {
        error_ = res.error();
        ids_.clear();
        id_ = 0;
        return false;
    }
    std::string why;
    if (!Parse(res.data(), res.storedSize(), why)) {
        error_ = "'GRAD' " + std::to_string(wanted) + ": " + why;
        return false;
    }
    // The wanted id replaces the one stored in the data, because the early return above compares
    // with the wanted id.
    id_ = wanted;
    return true;
}

// Draws a template not told recently, or returns 0 when the list is empty.
int16_t GradeData::Pick() {
    const int n = count();
    if (n == 0) return 0;
    int misses = 0;
    // Clearing the flags at half the list's misses makes the next draw of an
    // unused one certain within a bounded number of tries.
    for (;;) {
        const int i = draw() * n / 32768;
        if (!used_[static_cast<size_t>(i)]) {
            used_[static_cast<size_t>(i)] = true;
            return ids_[static_cast<size_t>(i)];
        }
        // With 10 templates the fifth miss clears the flags and the sixth draw is sure to succeed.
        // The clearing forgets the latest story too, so the same one may come twice in a row. With
        // one template n / 2 is 0, and the first miss already clears.
        if (++misses >= n / 2) used_ = {};
    }
}

// ---- 'GSUB' ----

bool TypeUsable(int k, const ParamBlock& b) {
    // Each kind draws at least its first operand from range 1, so an empty range 1 rules the kind
    // out whatever its other fields say.
    if (emptyRange(b.low1, b.high1)) return false;
    // A range that starts at 0 counts as holding zero even if most of its values could divide. The
    // cases below ask this of the range each kind takes its divisor or denominators from: range 2
    // for kinds 5, 10 and 15, range 1 for the other fraction kinds.
    auto holdsZero = [](int low, int high) { return emptyRange(low, high) || low == 0; };
    switch (k) {
        case 5:
        case 15:
            return !holdsZero(b.low2, b.high2);
        case 6:
        case 7:
        case 8:
        case 9:
        case 11:
            return !holdsZero(b.low1, b.high1);
        case 10:
            return !holdsZero(b.low2, b.high2);
        case 16:
            // Some divisor choice must be usable: a fixed one, or range 2.
            return b.test || b.count || b.regroup || !holdsZero(b.low2, b.high2);
        default:
            return true;
    }
}

// Reads the parameter blocks, the encounter limits and the type list, then checks that at least
// one listed type and one encounter can be made. These checks spare the drawing loops from tables
// they could not satisfy.
bool SubLevelData::Parse(const uint8_t* data, size_t size, std::string& error) {
    types_.clear();
    offered_ = {};
    id_ = 0;
    if (size < kGsubTypeList + 1) {
        error = "The number table is too short.";
        return false;
    }
    for (int k = 0; k < kProblemTypes; ++k) {
        // Block k starts at byte 2 + 16 * k, after the table's id, so block 16 fills bytes 258 to
        // 273 and the encounter limits follow at 274.
        const uint8_t* p = data + 2 + 16 * k;
        ParamBlock& b = blocks_[static_cast<size_t>(k)];
        b.low1 = codecs::getLe16(p);
        b.high1 = codecs::getLe16(p + 2);
        b.low2 = codecs::getLe16(p + 4);
        b.high2 = codecs::getLe16(p + 6);
        b.lowResult = codecs::getLe16(p + 8);
        b.highResult = codecs::getLe16(p + 10);
        b.test = p[12];
        b.count = p[13];
        b.regroup = codecs::getLe16(p + 14);
        offered_[static_cast<size_t>(k)] = TypeUsable(k, b);
    }
    encounter_.smallestTotal = codecs::getLe16(data + 274);
    encounter_.largestTotal = codecs::getLe16(data + 276);
    encounter_.mostValues = codecs::getLe16(data + 278);
    encounter_.operations = codecs::getLe16(data + 280);
    // The list is one count byte followed by that many type numbers, which start at 1: number 1
    // stands for kind 0. Repeats are kept and act as weights, since MakeProblem draws evenly among
    // the entries.
    const size_t m = data[kGsubTypeList];
    if (kGsubTypeList + 1 + m > size) {
        error = "The type list runs past the end of the table.";
        return false;
    }
    types_.assign(data + kGsubTypeList + 1, data + kGsubTypeList + 1 + m);
    // Too large a count turns kind 2 off instead of refusing the table. This has to come before
    // the check below, so that a list with nothing but that kind is refused.
    if (blocks_[2].count > kMaxAddends + 1 && offered_[2]) offered_[2] = false;
    bool anyType = false;
    for (uint8_t t : types_) anyType |= t >= 1 && t <= kProblemTypes && offered_[t - 1];
    if (!anyType) {
        error = "The type list offers no problem the tables can make.";
        return false;
    }
    const EncounterLimits& e = encounter_;
    // MakeEncounter draws a bit position from 1 to the number of set bits, so just that many low
    // positions can come up. For operations 5, binary 101, two positions are drawn, the mask is 3
    // and 1 is left, which is enough. For 4, binary 100, the mask is 1 and nothing is left, so the
    // table is refused.
    const int bits = __builtin_popcount(e.operations);
    const uint16_t drawable = static_cast<uint16_t>(e.operations & ((1u << bits) - 1));
    if (drawable == 0) {
        error = "The encounter has no operation that can be drawn.";
        return false;
    }
    if (e.mostValues < 1 || e.mostValues > kMaxEncounterValues) {
        error = "The encounter's number of values is not 1 to 5.";
        return false;
    }
    // Encounter values run from 1 to 10, so c values total between c and 10 * c. With at most 2
    // values and totals of 25 to 30, two values reach 20 at best and the table is refused.
    bool reachable = false;
    for (int c = 1; c <= e.mostValues; ++c) reachable |= c <= e.largestTotal && 10 * c >= e.smallestTotal;
    if (!reachable || e.smallestTotal > e.largestTotal) {
        error = "No encounter reaches the table's totals.";
        return false;
    }
    // Set last, so that after a refusal the id stays 0 and Load does not take the table for a
    // loaded one.
    id_ = static_cast<int16_t>(codecs::getLe16(data));
    return true;
}

// Takes the exact grade, while the story table is chosen by hundreds: grade 345 reads 'GSUB' 345
// beside 'GRAD' 300.
bool SubLevelData::Load(int grade) {
    const auto wanted = static_cast<int16_t>(grade);
    if (id_ == wanted && id_ != 0) return true;
    CRsrc res(makeTag("GSUB"), wanted);
    if (!res.loaded()) {
        error_ = res.error();
        id_ = 0;
        types_.clear();
        return false;
    }
    std::string why;
    if (!Parse(res.data(), res.storedSize(), why)) {
        error_ = "'GSUB' " + std::to_string(wanted) + ": " + why;
        return false;
    }
    id_ = wanted;
    return true;
}

// Both tables are loaded even when the first fails. The story table's error is the one reported if
// both fail, and error is left untouched on success.
bool GradeTables::Load(int gradeLevel, std::string& error) {
    const bool a = grade.Load(gradeLevel);
    const bool b = sub.Load(gradeLevel);
    if (!a) error = grade.error();
    else if (!b) error = sub.error();
    return a && b;
}

// Made at the first call and kept until the program ends, so a generator built without tables of
// its own can hold a pointer to it.
GradeTables& gradeTables() {
    static GradeTables tables;
    return tables;
}

// Loads into the shared tables and tells the player of a failure in a message box before it
// returns false, so the caller need not report it again.
bool LoadGradeTables(int gradeLevel) {
    std::string error;
    if (gradeTables().Load(gradeLevel, error)) return true;
    win16::MessageBox(win16::HWND{}, error.c_str(), nullptr, win16::MB_OK);
    return false;
}

// ---- the generator ----

TProblemGenerator::TProblemGenerator(int level, GradeTables* tables) : tables_(tables ? tables : &gradeTables()) {
    // A level outside 0 to 59 is ignored. StoryApplies turns the level into one digit, level / 10
    // + 1, and these bounds keep that digit between '1' and '6'.
    if (level >= 0 && level < 60) level_ = level;
}

// Returns the level that was in force, so a caller can put it back later. A level out of range
// changes nothing, which makes SetLevel(-1) a way to read it.
int TProblemGenerator::SetLevel(int level) {
    const int previous = level_;
    if (level >= 0 && level < 60) level_ = level;
    return previous;
}

// Draws evenly from low to high, both included; an empty range gives 0, which callers must be
// ready for. Range(3, 7) with a draw of 20000 gives 3 + 20000 * 5 / 32768 = 6. In story mode a 1
// is drawn again, and after more than 200 tries gaveUp_ is set, which makes Generate fail.
int32_t TProblemGenerator::Range(int low, int high) {
    if (emptyRange(low, high)) return 0;
    // In story mode no value is 1: the tables never ask for it there.
    if (storyMode_ && low == 1 && high == 1) {
        gaveUp_ = true;
        return 1;
    }
    for (int tries = 0;; ++tries) {
        // The product is taken in 64 bits because a range may span 65536 values, and 32767 * 65536
        // already comes close to the 32-bit limit.
        const int32_t v = low + static_cast<int32_t>(static_cast<int64_t>(draw()) * (high - low + 1) / 32768);
        if (!storyMode_ || v != 1) return v;
        if (tries > 200) {
            gaveUp_ = true;
            return v;
        }
    }
}

// Serves bounds too wide for one draw: genDecimal multiplies table values by up to 1000, so 65535
// may become 65535000. The value is built from two draws, one for each 16-bit half. Story mode
// treats a 1 as in Range.
int32_t TProblemGenerator::Range32(int32_t low, int32_t high) {
    if (emptyRange(low, high)) return 0;
    if (storyMode_ && low == 1 && high == 1) {
        gaveUp_ = true;
        return 1;
    }
    const uint32_t span = static_cast<uint32_t>(high - low);
    const int64_t s = static_cast<int64_t>(span & 0xFFFF) + 1;
    for (int tries = 0;; ++tries) {
        const int64_t hi = draw() * s / 32768, lo = draw() * s / 32768;
        // A number masked with span cannot be larger than span, so the result stays between low
        // and high whatever the two halves are.
        const uint32_t v = (static_cast<uint32_t>(hi) << 16 | static_cast<uint32_t>(lo)) & span;
        const int32_t value = low + static_cast<int32_t>(v);
        if (!storyMode_ || value != 1) return value;
        if (tries > 200) {
            gaveUp_ = true;
            return value;
        }
    }
}

const ParamBlock& TProblemGenerator::block(int k) const { return tables_->sub.block(k); }

// Both limits belong to the range. The value is a double so that quotients and fractions can be
// tested without rounding them to whole numbers first.
bool TProblemGenerator::withinResult(const ParamBlock& b, double v) const {
    return v >= b.lowResult && v <= b.highResult;
}

// Runs before each generation, so a slot the kind does not use reads as 0 and not as a value of
// the previous problem. Clearing gaveUp_ here matters as well, since the drawing loops stop at
// once while it is set.
void TProblemGenerator::clearValues() {
    a_ = b_ = answer_ = c_ = d_ = w_ = 0;
    addends_.clear();
    da_ = db_ = dr_ = 0;
    gaveUp_ = false;
}

void TProblemGenerator::setEquation(const char* text) { equation_.assign(text, std::min(std::strlen(text), kEquationMax)); }

// Runs `accept` over fresh draws until it passes; false when it never did
// (or a picker could not keep a value off 1).
#define FRIMBLE_DRAW_UNTIL(...)                              \
    for (int tries_ = 0;; ++tries_) {                        \
        if (tries_ >= kMaxDraws || gaveUp_) return 1;        \
        ++draws_;                                            \
        __VA_ARGS__                                          \
    }

// In this and the following generators the loop body is the macro's argument: continue rejects the
// draw, break accepts it, and running out of draws returns 1 from the generator itself. Here test
// demands that the step be one of the two ends of range 2, and regroup sets how often the sequence
// falls: 0 means it rises, 3 means it falls about three times in four.
int TProblemGenerator::genSequence(const ParamBlock& b) {
    int32_t start = 0, step = 0;
    FRIMBLE_DRAW_UNTIL(start = Range(b.low1, b.high1); step = Range(b.low2, b.high2);
                       if (!b.test || step == b.low2 || step == b.high2) break;)
    const bool down = Range(0, b.regroup) != 0;
    // The gap is one of the five places, drawn evenly. With start 20, step 3, falling, and blank 2
    // the text is "20,17,__,11,8" and the answer 14.
    const int blank = draw() * 5 / 32768;
    int32_t terms[5];
    for (int i = 0; i < 5; ++i) terms[i] = down ? start - i * step : start + i * step;
    std::string text;
    for (int i = 0; i < 5; ++i) {
        if (i) text += ",";
        text += i == blank ? std::string("__") : std::to_string(terms[i]);
    }
    a_ = start;
    b_ = step;
    answer_ = terms[blank];
    setEquation(text.c_str());
    return 0;
}

// For this kind test is a number the sum must be divisible by, with 0 for no such demand, and
// regroup is the most carries allowed. A story drops the limit on carries but refuses to add 0.
int TProblemGenerator::genAdd(const ParamBlock& b) {
    FRIMBLE_DRAW_UNTIL(a_ = Range(b.low1, b.high1); b_ = Range(b.low2, b.high2); answer_ = a_ + b_;
                       if (!withinResult(b, answer_)) continue; if (b.test && answer_ % b.test) continue;
                       if (storyMode_ && b_ == 0) continue;
                       if (!storyMode_ && AdditionCarries(a_, {b_}) > b.regroup) continue; break;)
    setEquation(format("%ld+%ld", static_cast<long>(a_), static_cast<long>(b_)).c_str());
    return 0;
}

// Draws a first number from range 1 and then 2 to count more from range 2, capped at kMaxAddends.
// The limits apply to the whole sum. An upper bound that leaves no number to draw ends the attempt
// at once, since drawing again would not help.
int TProblemGenerator::genAddMany(const ParamBlock& b) {
    FRIMBLE_DRAW_UNTIL(
        const int extra = Range(2, std::min<int>(b.count, kMaxAddends)); if (extra < 1) return 1;
        a_ = Range(b.low1, b.high1); addends_.assign(static_cast<size_t>(extra), 0); answer_ = a_;
        for (int32_t& v : addends_) { v = Range(b.low2, b.high2); answer_ += v; }
        if (!withinResult(b, answer_)) continue; if (b.test && answer_ % b.test) continue;
        if (!storyMode_ && AdditionCarries(a_, addends_) > b.regroup) continue; break;)
    b_ = addends_.front();
    // The text repeats the order of the draws: 4 with the addends 5 and 6 gives "4+5+6". The first
    // addend is also kept in b_, while FillStory reads the whole list.
    std::string text = format("%ld+%ld", static_cast<long>(a_), static_cast<long>(b_));
    for (size_t i = 1; i < addends_.size(); ++i) text += format("+%ld", static_cast<long>(addends_[i]));
    setEquation(text.c_str());
    return 0;
}

// The divisor in test applies to the number taken away when count is 2, and otherwise to the
// difference. With test 5 and count 2, 43 - 15 passes although 28 is not a multiple of 5.
int TProblemGenerator::genSubtract(const ParamBlock& b) {
    FRIMBLE_DRAW_UNTIL(a_ = Range(b.low1, b.high1); b_ = Range(b.low2, b.high2); answer_ = a_ - b_;
                       if (answer_ < b.lowResult || answer_ > b.highResult) continue;
                       if (b.test && (b.count == 2 ? b_ : answer_) % b.test) continue;
                       if (!storyMode_ && SubtractionBorrows(a_, b_) > b.regroup) continue; break;)
    setEquation(format("%ld-%ld", static_cast<long>(a_), static_cast<long>(b_)).c_str());
    return 0;
}

// A second factor above test passes if it is a multiple of ten: with test 12 the factors 7, 12 and
// 30 are accepted and 13 is not. The product is checked in 64 bits before it is computed in 32, as
// overflow there would be undefined. An empty result range means no limit.
int TProblemGenerator::genMultiply(const ParamBlock& b) {
    FRIMBLE_DRAW_UNTIL(a_ = Range(b.low1, b.high1); b_ = Range(b.low2, b.high2);
                       if (!fits(static_cast<int64_t>(a_) * b_)) continue; answer_ = a_ * b_;
                       if (b.test && b.test < b_ && b_ % 10) continue;
                       if (!emptyRange(b.lowResult, b.highResult) && !withinResult(b, answer_)) continue;
                       if (!storyMode_ && ProductCarries(a_, b_) > b.regroup) continue; break;)
    setEquation(format("%ld*%ld", static_cast<long>(a_), static_cast<long>(b_)).c_str());
    return 0;
}

// Draws both numbers and keeps the pair when it divides without remainder. The difficulty is
// measured on the way back, by the carries of answer times divisor: 84 / 7 gives 12, and 12 * 7
// has one carry. The rule for test is the one in genMultiply.
int TProblemGenerator::genDivide(const ParamBlock& b) {
    FRIMBLE_DRAW_UNTIL(a_ = Range(b.low1, b.high1); b_ = Range(b.low2, b.high2); if (b_ == 0) continue;
                       if (a_ % b_) continue; answer_ = a_ / b_; if (b.test && b.test < b_ && b_ % 10) continue;
                       if (!withinResult(b, answer_)) continue;
                       if (!storyMode_ && ProductCarries(answer_, b_) > b.regroup) continue; break;)
    setEquation(format("%ld/%ld", static_cast<long>(a_), static_cast<long>(b_)).c_str());
    return 0;
}

// Numerator and denominator both come from range 1. Story mode is off while drawing, so that 1 is
// allowed and 1/2 can appear. For 7/2 the fraction result is 3.5 and answer_ keeps the whole part,
// 3.
int TProblemGenerator::genFraction(const ParamBlock& b) {
    const bool story = storyMode_;
    storyMode_ = false;
    FRIMBLE_DRAW_UNTIL(a_ = Range(b.low1, b.high1); b_ = Range(b.low1, b.high1); if (b_ == 0) continue;
                       dr_ = static_cast<float>(a_) / static_cast<float>(b_);
                       if (!withinResult(b, static_cast<double>(a_) / b_)) continue; break;)
    storyMode_ = story;
    answer_ = a_ / b_;
    setEquation(format("%ld/%ld", static_cast<long>(a_), static_cast<long>(b_)).c_str());
    return 0;
}

// Both fractions share the denominator d_, so the text reads a/d and b/d. For a subtraction
// neither numerator may exceed the denominator. 5/8-3/8 gives 0.25, while answer_ is cut to 0, so
// the exact result is the one in dr_.
int TProblemGenerator::genLikeFractions(const ParamBlock& b, bool subtract) {
    const bool story = storyMode_;
    storyMode_ = false;
    double v = 0;
    FRIMBLE_DRAW_UNTIL(a_ = Range(b.low1, b.high1); b_ = Range(b.low1, b.high1); d_ = Range(b.low1, b.high1);
                       if (d_ == 0) continue;
                       v = subtract ? static_cast<double>(a_) / d_ - static_cast<double>(b_) / d_
                                    : static_cast<double>(a_) / d_ + static_cast<double>(b_) / d_;
                       if (!withinResult(b, v)) continue; if (subtract && (a_ > d_ || b_ > d_)) continue; break;)
    storyMode_ = story;
    dr_ = static_cast<float>(v);
    answer_ = static_cast<int32_t>(v);
    const char* f = subtract ? "%ld/%ld-%ld/%ld" : "%ld/%ld+%ld/%ld";
    setEquation(format(f, static_cast<long>(a_), static_cast<long>(d_), static_cast<long>(b_), static_cast<long>(d_)).c_str());
    return 0;
}

// The carry limit covers the product of the denominators plus that of the numerators. It tests the
// saved story flag, because storyMode_ itself is off while the values are drawn.
int TProblemGenerator::genFractionTimes(const ParamBlock& b) {
    const bool story = storyMode_;
    storyMode_ = false;
    double v = 0;
    FRIMBLE_DRAW_UNTIL(a_ = Range(b.low1, b.high1); b_ = Range(b.low1, b.high1); c_ = Range(b.low1, b.high1);
                       d_ = Range(b.low1, b.high1); if (b_ == 0 || d_ == 0) continue;
                       v = static_cast<double>(a_) / b_ * (static_cast<double>(c_) / d_);
                       if (!withinResult(b, v)) continue;
                       if (!story && ProductCarries(b_, d_) + ProductCarries(a_, c_) > b.regroup) continue; break;)
    storyMode_ = story;
    dr_ = static_cast<float>(v);
    answer_ = static_cast<int32_t>(v);
    setEquation(format("%ld/%ld*%ld/%ld", static_cast<long>(a_), static_cast<long>(b_), static_cast<long>(c_),
                       static_cast<long>(d_)).c_str());
    return 0;
}

// Multiplies a mixed number by a fraction, and counts the carries as if the mixed number were
// first made improper. In (2+1/3)*3/4 the numerator becomes 2 * 3 + 1 = 7, and 3 * 4 = 12 and 7 *
// 3 = 21 give two carries. The fits test keeps that numerator within 32 bits before ProductCarries
// computes it.
int TProblemGenerator::genMixedTimes(const ParamBlock& b) {
    const bool story = storyMode_;
    storyMode_ = false;
    double v = 0;
    FRIMBLE_DRAW_UNTIL(w_ = Range(b.low1, b.high1); a_ = Range(b.low2, b.high2); b_ = Range(b.low2, b.high2);
                       c_ = Range(b.low2, b.high2); d_ = Range(b.low2, b.high2); if (b_ == 0 || d_ == 0) continue;
                       v = (w_ + static_cast<double>(a_) / b_) * (static_cast<double>(c_) / d_);
                       if (!withinResult(b, v)) continue;
                       if (!fits(static_cast<int64_t>(w_) * b_ + a_)) continue;
                       if (!story && ProductCarries(b_, d_) + ProductCarries(w_ * b_ + a_, c_) > b.regroup) continue;
                       break;)
    storyMode_ = story;
    dr_ = static_cast<float>(v);
    answer_ = static_cast<int32_t>(v);
    setEquation(format("(%ld+%ld/%ld)*%ld/%ld", static_cast<long>(w_), static_cast<long>(a_), static_cast<long>(b_),
                       static_cast<long>(c_), static_cast<long>(d_)).c_str());
    return 0;
}

// The parts of the fraction may be 1, but in a story the whole number may not, so story mode is
// switched between the draws. A story also needs a fraction no larger than 1: 3/4 of 20 is fine,
// 5/4 of 20 is drawn again.
int TProblemGenerator::genFractionOfWhole(const ParamBlock& b) {
    const bool story = storyMode_;
    double v = 0;
    FRIMBLE_DRAW_UNTIL(storyMode_ = false; a_ = Range(b.low1, b.high1); b_ = Range(b.low1, b.high1);
                       storyMode_ = story; w_ = Range(b.low2, b.high2); if (b_ == 0) continue;
                       v = static_cast<double>(a_) / b_ * w_; if (!withinResult(b, v)) continue;
                       if (!story && ProductCarries(a_, w_) > b.regroup) continue; if (story && a_ > b_) continue;
                       break;)
    storyMode_ = story;
    dr_ = static_cast<float>(v);
    answer_ = static_cast<int32_t>(v);
    setEquation(format("%ld/%ld*%ld", static_cast<long>(a_), static_cast<long>(b_), static_cast<long>(w_)).c_str());
    return 0;
}

// Works on whole numbers scaled by 10, 100 or 1000 and turns them into decimals at the end: with
// two places 275 stands for 2.75. This keeps the carry counts and divisibility tests exact.
int TProblemGenerator::genDecimal(const ParamBlock& b, int k) {
    int places = std::clamp<int>(b.count, 1, 3);
    // Money is drawn with at most two places and shown with exactly two, so a table with one place
    // draws 25 at scale 10 and shows 2.50.
    if (money_ && places > 2) places = 2;
    places_ = money_ ? 2 : places;
    const int32_t scale = powerOfTen(places);
    int32_t low1 = b.low1, high1 = b.high1, low2 = b.low2, high2 = b.high2;
    const bool anyResult = !emptyRange(b.lowResult, b.highResult);
    // An addition without result limits gives its ranges in whole units: 1 to 9 at two places
    // becomes 100 to 900. With result limits the ranges and the limits are taken as already
    // scaled, so 500 means 5.00.
    if (k == 12 && !anyResult) low1 *= scale, high1 *= scale, low2 *= scale, high2 *= scale;
    const bool story = storyMode_;
    int32_t value = 0;
    FRIMBLE_DRAW_UNTIL(
        storyMode_ = false;
        if (k == 12) { a_ = Range32(low1, high1); b_ = Range32(low2, high2); }
        else { a_ = Range(b.low1, b.high1); b_ = Range(b.low2, b.high2); }
        storyMode_ = story;
        if (k == 14 && a_ > 10) a_ -= a_ % 10;
        switch (k) {
            // Inside this switch break accepts the draw and leaves the switch alone; the break
            // after it ends the drawing loop. A continue still goes to the loop and draws again.
            // The limits are compared with the scaled whole number, not with the decimal.
            case 12:
                value = a_ + b_;
                if (anyResult && !withinResult(b, value)) continue;
                if (b.test && value % b.test) continue;
                if (!story && AdditionCarries(a_, {b_}) > b.regroup) continue;
                break;
            case 13:
                value = a_ - b_;
                if (anyResult && !withinResult(b, value)) continue;
                if (value < 0) continue;
                if (b.test && value % b.test) continue;
                if (story && b_ == 0) continue;
                if (!story && SubtractionBorrows(a_, b_) > b.regroup) continue;
                break;
            case 14:
                // The first factor has already been rounded down to a multiple of ten if it was
                // above 10, so 37 has become 30. Below ten, test is its upper bound.
                if (!fits(static_cast<int64_t>(a_) * b_)) continue;
                value = a_ * b_;
                if (!withinResult(b, value)) continue;
                if (b.test && a_ < 10 && a_ > b.test) continue;
                if (!story && ProductCarries(a_, b_) > b.regroup) continue;
                break;
            default:
                if (b_ == 0) continue;
                // Whole division drops the remainder, and that whole quotient is what the limits
                // see. Both operands carry the same scale, so it cancels: 12.5 / 2.5 is tested as
                // 125 / 25 = 5.
                value = a_ / b_;
                if (!withinResult(b, value)) continue;
                if (!story && ProductCarries(value, b_) > b.regroup) continue;
                break;
        } break;)
    storyMode_ = story;
    answer_ = value;
    da_ = static_cast<float>(a_) / static_cast<float>(scale);
    db_ = static_cast<float>(b_) / static_cast<float>(scale);
    const char op = k == 12 ? '+' : k == 13 ? '-' : k == 14 ? '*' : '/';
    // A sum or difference is scaled once from the exact whole number. A product has to be formed
    // from the two decimals, since each factor carries its own scale.
    switch (k) {
        case 12:
        case 13: dr_ = static_cast<float>(value) / static_cast<float>(scale); break;
        case 14: dr_ = da_ * db_; break;
        default: dr_ = db_ != 0 ? da_ / db_ : 0; break;
    }
    // Builds a format such as "%.2f+%.2f" first, so that both operands show the same number of
    // places.
    const std::string f = "%." + std::to_string(places_) + "f" + op + "%." + std::to_string(places_) + "f";
    char text[96];
    std::snprintf(text, sizeof text, f.c_str(), static_cast<double>(da_), static_cast<double>(db_));
    setEquation(text);
    return 0;
}

// The divisor is one of three fixed numbers, held in test, count and regroup, or a draw from range
// 2. A starting choice that gives 0 moves on to the next, in a circle: with test 0 and count 5,
// choice 0 ends at 5. If all four give 0, the whole draw is repeated. The quotient need not be
// whole.
int TProblemGenerator::genFavourite(const ParamBlock& b) {
    FRIMBLE_DRAW_UNTIL(
        a_ = Range(b.low1, b.high1); int choice = draw() * 4 / 32768; b_ = 0;
        for (int step = 0; step < 4 && b_ == 0; ++step, choice = (choice + 1) % 4) {
            switch (choice) {
                case 0: b_ = b.test; break;
                case 1: b_ = b.count; break;
                case 2: b_ = b.regroup; break;
                default: b_ = Range(b.low2, b.high2); break;
            }
        }
        if (b_ == 0) continue; if (!withinResult(b, static_cast<double>(a_) / b_)) continue; break;)
    dr_ = static_cast<float>(a_) / static_cast<float>(b_);
    answer_ = a_ / b_;
    setEquation(format("%ld/%ld", static_cast<long>(a_), static_cast<long>(b_)).c_str());
    return 0;
}

#undef FRIMBLE_DRAW_UNTIL

// Makes one problem of kind k and returns 0, or 1 if the kind is not offered or no draw passed.
// The caller sets money_ and storyMode_ beforehand, as both change what is drawn. A kind that is
// not offered returns before the old values are cleared.
int TProblemGenerator::Generate(int k) {
    if (!tables_->sub.offers(k)) return 1;
    clearValues();
    const ParamBlock& b = block(k);
    // The decimal kinds set their own places in genDecimal. For the others 2 is restored, so a
    // fraction result told in a story does not inherit the places of an earlier decimal problem.
    if (k != 12 && k != 13 && k != 14 && k != 15) places_ = 2;
    int r = 1;
    switch (k) {
        case 0: r = genSequence(b); break;
        case 1: r = genAdd(b); break;
        case 2: r = genAddMany(b); break;
        case 3: r = genSubtract(b); break;
        case 4: r = genMultiply(b); break;
        case 5: r = genDivide(b); break;
        case 6: r = genFraction(b); break;
        case 7: r = genLikeFractions(b, false); break;
        case 8: r = genLikeFractions(b, true); break;
        case 9: r = genFractionTimes(b); break;
        case 10: r = genMixedTimes(b); break;
        case 11: r = genFractionOfWhole(b); break;
        case 12:
        case 13:
        case 14:
        case 15: r = genDecimal(b, k); break;
        case 16: r = genFavourite(b); break;
        default: break;
    }
    // A picker that could not keep a story's value off 1 spoils the draw.
    if (gaveUp_) r = 1;
    // A failed draw leaves its last rejected operands behind, so the empty equation and the return
    // code are what mark the failure.
    if (r != 0) equation_.clear();
    return r;
}

// Draws kinds from the type list until one can be made, and writes the equation to the buffer, cut
// to size - 1 characters. The buffer may be null; the equation is kept in the object as well. Both
// outputs receive the kind counted from 0, or -1 if nothing was made.
const char* TProblemGenerator::MakeProblem(char* buffer, size_t size, int* typeOut, int* typeOut2) {
    if (buffer && size) buffer[0] = 0;
    textSize_ = size;
    money_ = false;
    draws_ = 0;
    int found = -1;
    const std::vector<uint8_t>& types = tables_->sub.types();
    for (int attempt = 0; attempt < kMaxTypeDraws && !types.empty(); ++attempt) {
        const int m = static_cast<int>(types.size());
        // Story mode has to be off here, because Range would then refuse 1 and the first entry of
        // the list could not be drawn. FillStory makes sure of this on each way out.
        const int bIndex = Range(1, m);
        const int t = bIndex ? types[static_cast<size_t>(bIndex - 1)] : 0;
        if (bIndex == 0 || t < 1 || t > kProblemTypes) continue;
        if (Generate(t - 1) == 0) {
            found = t - 1;
            break;
        }
    }
    if (typeOut) *typeOut = found;
    if (typeOut2) *typeOut2 = found;
    if (found < 0) {
        equation_.clear();
        return buffer;
    }
    if (buffer && size) {
        const size_t n = std::min(equation_.size(), size - 1);
        std::memcpy(buffer, equation_.data(), n);
        buffer[n] = 0;
    }
    return buffer;
}

// Fetches a template not told recently and its kind. It returns 0 if the list is empty or the text
// does not load, and the kind may then be set without a text.
int TProblemGenerator::PickStory(int* typeOut, std::string& templateText) {
    templateText.clear();
    const int16_t id = tables_->grade.Pick();
    const int type = id ? StoryType(id) : 0;
    if (typeOut) *typeOut = type;
    if (!id) return 0;
    CRsrcString res(makeTag("STRP"), id);
    if (!res.loaded()) return 0;
    // The length is bounded by the stored size, so a text without a terminating zero is not read
    // past its end.
    templateText.assign(res.text(), strnlen(res.text(), res.storedSize()));
    return id;
}

// A template begins with a tag such as "[#135$]": the digits name the tens of levels it suits and
// '$' marks money. Level 25 gives 25 / 10 + 1 = 3, so this one applies and money_ is set. The flag
// is not cleared here, which is why MakeStory clears it before each call.
int TProblemGenerator::StoryApplies(const char* text, int level) {
    if (!text || text[0] != '[' || text[1] != '#') return 0;
    const char digit = static_cast<char>('0' + level / 10 + 1);
    bool applies = false, money = false;
    for (const char* p = text + 2; *p && *p != ']'; ++p) {
        applies |= *p == digit;
        money |= *p == '$';
    }
    if (applies && money) money_ = true;
    return applies ? 1 : 0;
}

// Tells a story and returns its kind. Each attempt clears the texts of the one before, and if the
// attempts run out a plain problem takes over under a general question.
int TProblemGenerator::MakeStory() {
    for (int tries = 0; tries < kMaxStoryDraws; ++tries) {
        int type = 0;
        std::string text;
        // A missing template or an empty list ends the attempts at once, while a template for
        // other levels or one that cannot be filled leads to the next.
        if (!PickStory(&type, text)) break;
        money_ = false;
        if (!StoryApplies(text.c_str(), level_)) continue;
        if (FillStory(text.c_str(), type) == 0) return type;
    }
    // No story could be told: a plain problem stands in.
    int type = -1;
    char buffer[128];
    // This has to run before the copy below, which takes the equation as the story text. If no
    // problem can be made either, the type stays -1 and the story is empty.
    MakeProblem(buffer, sizeof buffer, &type);
    question_ = "What is the answer?";
    story_ = equation_;
    gradeDigits_.clear();
    return type;
}

// Draws an operation and a set of values whose total lies within the table's limits. Returns 1 on
// success; on failure it returns 0 with the record cleared.
int TProblemGenerator::MakeEncounter(EncounterRecord& record) {
    record = EncounterRecord{};
    const EncounterLimits& e = tables_->sub.encounter();
    const int bits = __builtin_popcount(e.operations);
    if (bits == 0 || (e.operations & ((1u << bits) - 1)) == 0 || e.mostValues < 1 ||
        e.mostValues > kMaxEncounterValues)
        return 0;
    for (int tries = 0;; ++tries) {
        if (tries >= kMaxDraws) return 0;
        // A position whose bit is not set is drawn again. With operations 3, binary 11, position 2
        // gives the operation 1 << 1 = 2.
        const int pick = Range(1, bits);
        if (pick >= 1 && (e.operations >> (pick - 1) & 1)) {
            record.operation = static_cast<int16_t>(1 << (pick - 1));
            break;
        }
    }
    for (int tries = 0; tries < kMaxDraws; ++tries) {
        ++draws_;
        // A rejected attempt is not wiped, so values past count may be left from a longer one.
        // Readers must stop at count.
        record.count = static_cast<int16_t>(Range(1, e.mostValues));
        int total = 0;
        for (int i = 0; i < record.count; ++i) {
            record.values[static_cast<size_t>(i)].value = static_cast<int16_t>(Range(1, 10));
            record.values[static_cast<size_t>(i)].second = static_cast<int16_t>(Range(0, 1));
            total += record.values[static_cast<size_t>(i)].value;
        }
        if (total >= e.smallestTotal && total <= e.largestTotal) return 1;
    }
    record = EncounterRecord{};
    return 0;
}

// ---- story templates ----

namespace {

using Words = std::array<const char*, 20>;
// Fills the shorter lists up to 20 entries, so a word can be drawn with one fixed range. FillStory
// draws again when it meets the filler, so no real word may be spelled this way.
#define E "EMPTY"
// The names are matched exactly, capitals included, with those in the templates. Countable things
// stand in the plural with a final s, because FillStory makes the singular by dropping the last
// letter.
const struct Category {
    const char* name;
    Words words;
} kCategories[] = {
    {"Name", {"coily", "slurpy", "wiggly", "slimy", "spikey", "prickly", "bumpy", "mossy", "rocky", "jumpy", "dino",
              "leafy", E, E, E, E, E, E, E, E}},
    {"Number", {"21", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16", "17", "18", "19",
                "20"}},
    {"TimeAt", {"noon", "9:00", "10:00", "11:00", "1:00", "2:00", "3:00", "lunch", "breakfast", "night", "bedtime",
                "dusk", E, E, E, E, E, E, E, E}},
    {"TimeFor", {"three hours", "twenty minutes", "half an hour", "an hour", "two hours", "three and a half hours",
                 "four hours", "five hours", "fifteen minutes", "ten minutes", "six hours", E, E, E, E, E, E, E, E, E}},
    {"Day", {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday", E, E, E, E, E, E, E, E, E, E,
             E, E, E}},
    {"Month", {"January", "February", "March", "April", "May", "June", "July", "August", "September", "October",
               "November", "December", E, E, E, E, E, E, E, E}},
    {"Instrument", {"flute", "guitar", "trombone", "banjo", "bassoon", "kazoo", "harmonica", "saxophone", "tuba",
                    "bongo", "violin", "marimba", "drum", "trumpet", "piano", E, E, E, E, E}},
    {"Tool", {"hammers", "drills", "saws", "levels", "pliers", "screwdrivers", "mallets", "cutters", "needles",
              "magnets", "tweezers", "chisels", "clippers", "vises", "clamps", E, E, E, E, E}},
    {"Supply", {"rulers", "notebooks", "pencils", "pens", "scissors", "markers", "crayons", "papers", "folders",
                "paints", "marbles", "buttons", "combs", E, E, E, E, E, E, E}},
    {"Clothes", {"vests", "ties", "t-shirts", "tuxedo jackets", "Hawaiian shirts", "belts", "baseball jerseys", "suits",
                 "leather gloves", "cowboy boots", "baseball caps", "baggy socks", "suspenders", "handmade sweaters",
                 "tie-dyed shirts", "denim skirts", "sports jackets", "denim workshirts", "tank tops", E}},
    {"FoodI", {"rutabagas", "carrots", "baked bean pies", "lima bean salads", "brussel sprouts", "mushrooms",
               "green onions", "soft cabbages", "zucchinis", "cucumbers", "yams", "green olives", "tofu burgers",
               "artichokes", "mushy avocados", E, E, E, E, E}},
    {"Pet", {"worms", "lizards", "snakes", "beetles", "millipedes", "crickets", "bugs", "ants", "snails", "centipedes",
             "slugs", "grubs", "toads", "newts", "tadpoles", "frogs", E, E, E, E}},
    {"Things", {"energy crystals", "power packs", "jet packs", "frim oil beakers", "mutantizers", "time machines",
                "lab books", "rocks", "fire hydrants", "trees", "stalagmites", "frimbulators", "Roveva treats", E, E, E,
                E, E, E, E}},
    {"FoodII", {"tacos", "pizzas", "bananas", "doughnuts", "sodas", "taco chips", "popcorn balls", "toaster snacks",
                "hamburgers", "hot dogs", "cakes", "pies", "candy bars", "popsicles", "ice cream cones", E, E, E, E,
                E}},
};
#undef E

// The value slot of a number tag's letter (with its digit), 0 for none.
int slotOf(char letter, bool two) {
    // The digit 2 after a letter selects a second alphabet: 'a2' is slot 1, while 'a' alone is
    // slot 9. The letter must not be 0, as strchr would find it at the end of the string; the
    // callers have checked that it is a letter.
    if (two) {
        switch (letter) {
            case 'a':
            case 'b': return 1;
            case 'c': return 2;
            case 'd': return 5;
            default: return 0;
        }
    }
    if (std::strchr("ADGJMPSWgl", letter)) return 1;
    if (std::strchr("BEHKNQTXhm", letter)) return 2;
    if (std::strchr("CFILO", letter)) return 3;
    if (std::strchr("UYic", letter)) return 4;
    if (letter == 'j') return 5;
    if (std::strchr("fn", letter)) return 6;
    if (std::strchr("psvy", letter)) return 7;
    if (std::strchr("qtwz", letter)) return 8;
    if (std::strchr("RVZekoruxad", letter)) return 9;
    return 0;
}

// The code of each type slot in a [!code,equation] tag (-1: none).
constexpr int kStoryCodes[kProblemTypes] = {0,    1000, 1100, 1200, 1300, 1400, -1,   1700, 1800,
                                            -1,   -1,   1900, 1500, 1600, -1,   -1,   2000};

// Adds the whole text or nothing. FillStory gives up the template on false, so a number or word is
// not cut in half.
bool appendBounded(std::string& out, const std::string& text, size_t limit) {
    if (out.size() + text.size() > limit) return false;
    out += text;
    return true;
}

}  // namespace

// Returns null for an unknown category. The list belongs to a constant table, so the pointer stays
// valid while the program runs.
const std::array<const char*, 20>* WordList(const std::string& category) {
    for (const Category& c : kCategories)
        if (category == c.name) return &c.words;
    return nullptr;
}

// Gives the current problem's value for a slot, where 1 to 6 are whole numbers and the rest
// decimals. isOne is set for a whole value of 1 and stays false for decimals. Money shows two
// places whatever the table says.
std::string TProblemGenerator::valueText(int slot, bool& isOne) const {
    isOne = false;
    auto whole = [&](int32_t v) {
        isOne = v == 1;
        return std::to_string(v);
    };
    auto decimal = [&](float v) {
        char text[48];
        std::snprintf(text, sizeof text, "%.*f", money_ ? 2 : places_, static_cast<double>(v));
        return std::string(text);
    };
    switch (slot) {
        case 1: return whole(a_);
        case 2: return whole(b_);
        case 3: return whole(answer_);
        case 4: return whole(c_);
        case 5: return whole(d_);
        case 6: return whole(w_);
        case 7: return decimal(da_);
        case 8: return decimal(db_);
        default: return decimal(dr_);
    }
}

// Turns a template into equation, question and story, and returns 1 if it cannot be told. The
// equation comes first, because it draws the values that the tags in the text then show. On
// failure the texts may be half filled, and the caller must not use them.
int TProblemGenerator::FillStory(const char* text, int type) {
    equation_.clear();
    question_.clear();
    story_.clear();
    gradeDigits_.clear();
    if (!text) return 1;
    const std::string tpl = text;
    // Has to be on before Generate is called, since it keeps most drawn values off 1 and lifts the
    // limits on carries and borrows.
    storyMode_ = true;
    if (tpl.find("$]") != std::string::npos) money_ = true;
    // Switches story mode off at each return, the early ones included. If it stayed on, later
    // plain problems and encounters could not draw a 1.
    struct StoryModeOff {
        bool& flag;
        ~StoryModeOff() { flag = false; }
    } off{storyMode_};

    // The equation: a code tag's pattern, a literal one, or the type's own.
    const size_t bang = tpl.find("[!");
    const size_t bangEnd = bang == std::string::npos ? bang : tpl.find(']', bang);
    if (bang != std::string::npos && bangEnd == std::string::npos) return 1;
    if (bang != std::string::npos && tpl[bang + 2] == ',') {
        const std::string pattern = tpl.substr(bang + 3, bangEnd - bang - 3);
        if (pattern.size() > kEquationMax) return 1;
        // A literal pattern such as "[!,3+4]" is taken as it stands and nothing is drawn. The old
        // values are cleared, so a number tag in this text would show 0.
        clearValues();
        equation_ = pattern;
    } else if (bang != std::string::npos) {
        const size_t comma = tpl.find(',', bang);
        if (comma == std::string::npos || comma > bangEnd) return 1;
        char* end = nullptr;
        const std::string codeText = tpl.substr(bang + 2, comma - bang - 2);
        // The code must be a complete number: empty text, or anything after the digits, refuses
        // the template.
        const long code = std::strtol(codeText.c_str(), &end, 10);
        if (codeText.empty() || *end) return 1;
        int k = -1;
        // Finds the kind by its position in the code table: in "[!1000,A+B]" the code 1000 stands
        // at position 1, an addition. With 12 and 7 drawn, the pattern becomes "12+7".
        for (int slot = 0; slot < kProblemTypes && k < 0; ++slot)
            if (kStoryCodes[slot] == code) k = slot;
        if (k < 0 || Generate(k) != 0) return 1;
        std::string equation;
        bool lastIsOne = false;
        for (size_t i = comma + 1; i < bangEnd; ++i) {
            const char ch = tpl[i];
            // Each letter in the pattern stands for a value, so plain words cannot appear in it. A
            // 2 right after a letter belongs to the tag and is skipped with it.
            if (std::isalpha(static_cast<unsigned char>(ch))) {
                const bool two = i + 1 < bangEnd && tpl[i + 1] == '2';
                const int slot = slotOf(ch, two);
                if (!slot) return 1;
                if (two) ++i;
                if (!appendBounded(equation, valueText(slot, lastIsOne), kEquationMax)) return 1;
            } else if (!appendBounded(equation, std::string(1, ch), kEquationMax)) {
                return 1;
            }
        }
        // Each value overwrites the flag, so after the loop it speaks for the last value in the
        // pattern. If that is a 1, the template is refused.
        if (lastIsOne) return 1;
        equation_ = equation;
    } else {
        if (type < 0 || type >= kProblemTypes || Generate(type) != 0) return 1;
    }
    storyMode_ = false;

    // The story, tag by tag.
    struct Remembered {
        std::string category;
        char digit;
        std::string word;
    };
    std::vector<Remembered> remembered;
    // Remembers category and index of each word used in this story, so two tags of one category do
    // not draw the same word.
    std::vector<std::pair<std::string, int>> usedWords;
    const bool listAddends = type == 2 && !addends_.empty();
    size_t nextAddend = 0;
    int tagNumber = 0;
    size_t sentenceTag = std::string::npos;  // the first tag of the sentence
    bool sentenceHadAddend = false;
    size_t i = 0;
    int guard = 0;
    while (i < tpl.size()) {
        // Told again, a sentence moves the position backwards, so this count gives the loop a firm
        // end.
        if (++guard > 4096) return 1;
        const char ch = tpl[i];
        if (ch == '.') {
            // A story of kind 2 may have more addends than tags. With 4 and the addends 5 and 6,
            // "[A] rocks, [B] slugs." runs to the full stop with 6 still untold, goes back to the
            // first comma after the sentence's first tag, and ends as "4 rocks, 5 slugs, and 6
            // slugs." Each return needs an addend told since the last one, so the repeats run out
            // with the list.
            if (listAddends && sentenceHadAddend && nextAddend < addends_.size() && sentenceTag != std::string::npos) {
                const size_t comma = tpl.find(',', sentenceTag);
                if (comma != std::string::npos && comma < i) {
                    // The list goes on: the sentence's tail is told again.
                    sentenceHadAddend = false;
                    i = comma;
                    continue;
                }
            }
            if (!appendBounded(story_, ".", kStoryMax)) return 1;
            sentenceTag = std::string::npos;
            sentenceHadAddend = false;
            ++i;
            continue;
        }
        if (ch != '[') {
            if (!appendBounded(story_, std::string(1, ch), kStoryMax)) return 1;
            ++i;
            continue;
        }
        const size_t close = tpl.find(']', i);
        if (close == std::string::npos) return 1;
        const std::string body = tpl.substr(i + 1, close - i - 1);
        ++tagNumber;
        // Marks where the search for that comma begins. The two heading tags and the equation tag
        // are left out, as they add nothing to the story.
        if (sentenceTag == std::string::npos && tagNumber > 2 && body.compare(0, 1, "!") != 0) sentenceTag = i;
        // The first tag must hold the level digits and the second the question, in that order;
        // neither is copied into the story. An equation tag is accepted as the third one and
        // nowhere else.
        if (tagNumber == 1) {
            if (body.empty() || body[0] != '#' || body.size() - 1 > kGradeDigitsMax) return 1;
            gradeDigits_ = body.substr(1);
        } else if (tagNumber == 2) {
            if (body.empty() || body[0] != '@') return 1;
            question_ = body.substr(1, kQuestionMax);
        } else if (!body.empty() && body[0] == '!') {
            if (tagNumber != 3) return 1;
        } else if (!body.empty() && body[0] == '$') {
            std::string category = body.substr(1);
            char digit = 0;
            // A digit at the end names a word for reuse: "[$Name1]" gives the same name each time,
            // while "[$Name2]" draws another. Without a digit the tag draws a new word, also when
            // a sentence is told again.
            if (!category.empty() && std::isdigit(static_cast<unsigned char>(category.back()))) {
                digit = category.back();
                category.pop_back();
            }
            const Words* words = WordList(category);
            if (!words) return 1;
            std::string word;
            for (const Remembered& r : remembered)
                if (digit && r.category == category && r.digit == digit) word = r.word;
            if (word.empty()) {
                int index = -1;
                // Fillers and words already used count as tries. A category can run dry: "Day" has
                // seven words, so an eighth draw finds none and the template is refused.
                for (int tries = 0; tries < kMaxWordDraws && index < 0; ++tries) {
                    const int k = draw() * 20 / 32768;
                    if (std::strcmp((*words)[static_cast<size_t>(k)], "EMPTY") == 0) continue;
                    bool used = false;
                    for (const auto& u : usedWords) used |= u.first == category && u.second == k;
                    if (!used) index = k;
                }
                if (index < 0) return 1;
                usedWords.emplace_back(category, index);
                word = (*words)[static_cast<size_t>(index)];
                if (digit) remembered.push_back({category, digit, word});
            }
            const size_t n = story_.size();
            // After a 1 that stands alone, as in " 1 ", the word loses its last letter: "pencils"
            // becomes "pencil". The word was remembered before this, so a later tag with the same
            // digit still gets the plural.
            if (n >= 3 && story_[n - 3] == ' ' && story_[n - 2] == '1') word.pop_back();
            if (!appendBounded(story_, word, kStoryMax)) return 1;
        } else {
            // What remains must be a value tag, one letter with or without a 2. Anything else in
            // brackets refuses the template.
            if (body.empty() || body.size() > 2 || !std::isalpha(static_cast<unsigned char>(body[0])) ||
                (body.size() == 2 && body[1] != '2'))
                return 1;
            const int slot = slotOf(body[0], body.size() == 2);
            if (!slot) return 1;
            std::string value;
            bool one = false;
            if (listAddends && slot == 2) {
                // Once the addends are used up, a further tag of this slot repeats the last one
                // instead of reading past the list.
                const size_t k = std::min(nextAddend, addends_.size() - 1);
                const bool last = nextAddend + 1 >= addends_.size();
                value = last ? "and " + std::to_string(addends_[k]) : std::to_string(addends_[k]);
                one = addends_[k] == 1;
                if (nextAddend < addends_.size()) ++nextAddend;
                sentenceHadAddend = true;
            } else {
                value = valueText(slot, one);
            }
            // The words around a number are written for the plural, so a value of 1 refuses the
            // template. The check is needed although story mode avoids 1, since answers and the
            // parts of fractions may still be 1.
            if (one) return 1;
            if (!appendBounded(story_, value, kStoryMax)) return 1;
        }
        i = close + 1;
    }
    // Text without the two heading tags passes through the loop unharmed, so their presence has to
    // be checked at the end.
    if (tagNumber < 2) return 1;
    return 0;
}

}  // namespace frimble
