// The maths problems: the grade tables of the data library ('GRAD' story
// lists per whole grade, 'GSUB' number ranges per tenth of a grade), the
// problem generator that makes plain problems, story problems and encounter
// numbers from them, and the story template language.
//
// Every draw loop is bounded: a generator that cannot meet its tests gives
// up ("not applicable"), and a grade whose tables can make nothing at all is
// refused when it is loaded.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace frimble {

constexpr int kProblemTypes = 17;
constexpr int kGeneratorSlots = 20;
constexpr int kMaxStoryTemplates = 200;
constexpr int kMaxAddends = 16;
constexpr int kMaxEncounterValues = 5;
constexpr size_t kGsubTypeList = 282;

// The numbers of one problem type at one tenth of a grade.
struct ParamBlock {
    uint16_t low1 = 0, high1 = 0;
    uint16_t low2 = 0, high2 = 0;
    uint16_t lowResult = 0, highResult = 0;
    uint8_t test = 0;     // byte 12: the type's own test
    uint8_t count = 0;    // byte 13: places, most addends
    uint16_t regroup = 0; // most carries or borrows
};

struct EncounterLimits {
    uint16_t smallestTotal = 0, largestTotal = 0;
    uint16_t mostValues = 0;
    uint16_t operations = 0;  // bit 0 = the first operation
};

// A range is empty when high < low or both are 0.
inline bool emptyRange(int low, int high) { return high < low || (low == 0 && high == 0); }

// 'GRAD': the story templates of one whole grade, drawn without repeats.
class GradeData {
public:
    // Loads 'GRAD' (grade cut down to a whole hundred) from the data library,
    // unless that table is already loaded. False with error() when missing or bad.
    bool Load(int grade);
    bool Parse(const uint8_t* data, size_t size, std::string& error);
    // A template id not drawn since the flags were last cleared; 0 without templates.
    int16_t Pick();
    int16_t id() const { return id_; }
    int count() const { return static_cast<int>(ids_.size()); }
    int16_t at(int i) const { return ids_[static_cast<size_t>(i)]; }
    const std::string& error() const { return error_; }

private:
    int16_t id_ = 0;
    std::vector<int16_t> ids_;
    std::array<bool, kMaxStoryTemplates> used_{};
    std::string error_;
};

// 'GSUB': the seventeen parameter blocks, the encounter limits and the
// plain-problem type list of one tenth of a grade.
class SubLevelData {
public:
    bool Load(int grade);
    bool Parse(const uint8_t* data, size_t size, std::string& error);
    int16_t id() const { return id_; }
    const ParamBlock& block(int k) const { return blocks_[static_cast<size_t>(k)]; }
    const EncounterLimits& encounter() const { return encounter_; }
    const std::vector<uint8_t>& types() const { return types_; }
    // False for a type the tables cannot offer (range 1 empty, or a divisor
    // or denominator range that holds 0).
    bool offers(int k) const { return k >= 0 && k < kProblemTypes && offered_[static_cast<size_t>(k)]; }
    const std::string& error() const { return error_; }

private:
    int16_t id_ = 0;
    std::array<ParamBlock, kProblemTypes> blocks_{};
    std::array<bool, kProblemTypes> offered_{};
    EncounterLimits encounter_;
    std::vector<uint8_t> types_;
    std::string error_;
};

// Whether type k can be offered with block b (used at load).
bool TypeUsable(int k, const ParamBlock& b);

// The tables of the player's grade; the game record's, reloaded with the grade.
struct GradeTables {
    GradeData grade;
    SubLevelData sub;
    // Both tables for a grade in hundredths; false with the resource error.
    bool Load(int gradeLevel, std::string& error);
};
GradeTables& gradeTables();
// Loads the game's tables for a grade; a failure shows the resource error.
bool LoadGradeTables(int gradeLevel);

// An encounter's numbers: up to five values, each with a second draw of 0..1.
struct EncounterRecord {
    struct Pair {
        int16_t value = 0, second = 0;
    };
    std::array<Pair, kMaxEncounterValues> values{};
    int16_t count = 0;
    int16_t operation = 0;  // 1, 2, 4 or 8
};

class TProblemGenerator {
public:
    explicit TProblemGenerator(int level, GradeTables* tables = nullptr);
    // Takes 0 <= level < 60; returns the previous level.
    int SetLevel(int level);
    int level() const { return level_; }

    // A plain problem: the equation into buffer (at most size - 1
    // characters); type outs get the type k. An empty buffer and type -1
    // when the tables can make nothing.
    const char* MakeProblem(char* buffer, size_t size, int* typeOut, int* typeOut2 = nullptr);
    // Draws a template id, maps it to its type and reads the 'STRP' text.
    // The id, or 0 (with no text) when there is none to draw.
    int PickStory(int* typeOut, std::string& templateText);
    // 1 when the template's grade tag names the level's whole grade (and
    // sets money when it asks for it), else 0.
    int StoryApplies(const char* templateText, int level);
    // 0 when the equation, the question and the story were made, 1 when the
    // template cannot be filled.
    int FillStory(const char* templateText, int type);
    // A story problem for the level: templates drawn until one applies and
    // fills, a few times; after that a plain problem, whose story text is
    // the equation. The type.
    int MakeStory();
    // 1 with the encounter's numbers, 0 when the tables cannot make one.
    int MakeEncounter(EncounterRecord& record);

    // Runs generator k on its own (tests); 0 when a problem was made.
    int Generate(int k);

    const char* storyText() const { return story_.c_str(); }
    const char* questionText() const { return question_.c_str(); }
    const char* equationText() const { return equation_.c_str(); }
    const char* gradeDigits() const { return gradeDigits_.c_str(); }
    int32_t answer() const { return answer_; }
    int32_t valueA() const { return a_; }
    int32_t valueB() const { return b_; }
    int32_t valueC() const { return c_; }
    int32_t valueD() const { return d_; }
    int32_t valueW() const { return w_; }
    const std::vector<int32_t>& addends() const { return addends_; }
    float decimalA() const { return da_; }
    float decimalB() const { return db_; }
    float decimalResult() const { return dr_; }
    int places() const { return places_; }
    bool money() const { return money_; }
    bool storyMode() const { return storyMode_; }
    void SetStoryMode(bool on) { storyMode_ = on; }
    // Draws of the last accepted problem, over every generator it tried.
    uint32_t draws() const { return draws_; }

    // The range picker (story mode as set) and its 32-bit variant.
    int32_t Range(int low, int high);
    int32_t Range32(int32_t low, int32_t high);

private:
    const ParamBlock& block(int k) const;
    bool withinResult(const ParamBlock& b, double v) const;
    int genSequence(const ParamBlock& b);
    int genAdd(const ParamBlock& b);
    int genAddMany(const ParamBlock& b);
    int genSubtract(const ParamBlock& b);
    int genMultiply(const ParamBlock& b);
    int genDivide(const ParamBlock& b);
    int genFraction(const ParamBlock& b);
    int genLikeFractions(const ParamBlock& b, bool subtract);
    int genFractionTimes(const ParamBlock& b);
    int genMixedTimes(const ParamBlock& b);
    int genFractionOfWhole(const ParamBlock& b);
    int genDecimal(const ParamBlock& b, int k);
    int genFavourite(const ParamBlock& b);
    void clearValues();
    void setEquation(const char* text);
    std::string valueText(int slot, bool& isOne) const;

    GradeTables* tables_;
    int level_ = 0;
    bool storyMode_ = false;
    bool gaveUp_ = false;
    bool money_ = false;
    int places_ = 2;
    uint32_t draws_ = 0;
    int32_t a_ = 0, b_ = 0, answer_ = 0, c_ = 0, d_ = 0, w_ = 0;
    std::vector<int32_t> addends_;
    float da_ = 0, db_ = 0, dr_ = 0;
    size_t textSize_ = 0;
    std::string equation_, gradeDigits_, question_, story_;
};

// Regrouping counts over the four places units to thousands.
int AdditionCarries(int32_t a, const std::vector<int32_t>& more);
int SubtractionBorrows(int32_t a, int32_t b);
int ProductCarries(int32_t first, int32_t second);

// The word lists of the story templates: the category's 20 entries, or null.
const std::array<const char*, 20>* WordList(const std::string& category);
// The type of a template id (id / 100 mapped), 0 for none.
int StoryType(int templateId);

}  // namespace frimble
