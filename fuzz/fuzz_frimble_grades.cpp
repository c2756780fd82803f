// links: frimble_game frimble_data
// The grade tables on any 'GSUB' and 'GRAD': either a table is refused, or
// plain problems, encounters and story picks come out within its limits and
// in bounded time. An input starting with an even byte is laid over a demo
// table as (offset, value) pairs; an odd one is read as raw tables.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "math/data/calcdata.h"
#include "math/problems.h"
#include "platform/crt/crt.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 4096) return 0;
    std::vector<uint8_t> gsub, grad;
    if (data[0] & 1) {
        const size_t split = std::min<size_t>(size - 1, 1 + data[1] * 4u);
        gsub.assign(data + 1, data + split);
        grad.assign(data + split, data + size);
    } else {
        const int grade = 100 + data[1] % 60 * 10;
        gsub = qbl::makeGsub(frimbledata::gsubTable(grade));
        grad = qbl::makeGrad(static_cast<uint16_t>(grade / 100 * 100), frimbledata::gradTemplates(grade));
        for (size_t i = 2; i + 1 < size; i += 2) {
            std::vector<uint8_t>& t = data[i] & 0x80 ? grad : gsub;
            if (!t.empty()) t[(data[i] & 0x7F) * 3u % t.size()] = data[i + 1];
        }
    }
    crt::srand(static_cast<uint32_t>(size));
    frimble::GradeTables tables;
    std::string error;
    if (tables.grade.Parse(grad.data(), grad.size(), error)) {
        for (int i = 0; i < 20; ++i) {
            const int16_t id = tables.grade.Pick();
            bool listed = id == 0 && tables.grade.count() == 0;
            for (int k = 0; k < tables.grade.count(); ++k) listed |= tables.grade.at(k) == id;
            if (!listed) __builtin_trap();
        }
    }
    if (!tables.sub.Parse(gsub.data(), gsub.size(), error)) return 0;
    frimble::TProblemGenerator g(24, &tables);
    for (int i = 0; i < 3; ++i) {
        char buffer[128];
        int type = -2;
        g.MakeProblem(buffer, sizeof buffer, &type);
        if (type < -1 || type >= frimble::kProblemTypes || std::strlen(buffer) > 127) __builtin_trap();
        frimble::EncounterRecord r;
        if (g.MakeEncounter(r)) {
            const frimble::EncounterLimits& e = tables.sub.encounter();
            int total = 0;
            if (r.count < 1 || r.count > e.mostValues || r.count > frimble::kMaxEncounterValues) __builtin_trap();
            for (int k = 0; k < r.count; ++k) total += r.values[static_cast<size_t>(k)].value;
            if (total < e.smallestTotal || total > e.largestTotal || !(r.operation & e.operations)) __builtin_trap();
        }
    }
    return 0;
}
