// links: frimble_game frimble_data
// The maths game's problem generator over every demo grade: the time of a
// plain problem, the draws it takes per accepted problem, and its cost set
// against evaluating the equations it made.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "math/data/calcdata.h"
#include "math/frimbulator.h"
#include "math/problems.h"
#include "platform/crt/crt.h"

namespace {

// Built on the first call and kept for the whole run, so later calls skip the parsing and the
// element addresses handed to the generators stay valid.
std::vector<frimble::GradeTables>& demoTables() {
    static std::vector<frimble::GradeTables> tables = [] {
        std::vector<frimble::GradeTables> t(60);
        for (int i = 0; i < 60; ++i) {
            std::string error;
            // Table numbers step by ten: grade 0 reads 100, grade 59 reads 690.
            const auto bytes = qbl::makeGsub(frimbledata::gsubTable(100 + 10 * i));
            t[static_cast<size_t>(i)].sub.Parse(bytes.data(), bytes.size(), error);
        }
        return t;
    }();
    return tables;
}

void BM_MakeProblemEveryGrade(benchmark::State& state) {
    auto& tables = demoTables();
    std::vector<frimble::TProblemGenerator> generators;
    for (int i = 0; i < 60; ++i) generators.emplace_back(i, &tables[static_cast<size_t>(i)]);
    // Reseeded on every call of the benchmark, not on every pass, so successive passes draw
    // different problems.
    crt::srand(1);
    frimble::TFrimbulator calc(15, 100, nullptr);
    std::vector<std::string> made(60);
    double makeNs = 0, evaluateNs = 0, draws = 0, problems = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < 60; ++i) {
            char buffer[128];
            int type = 0;
            generators[static_cast<size_t>(i)].MakeProblem(buffer, sizeof buffer, &type);
            // Summed after each call, which relies on draws() covering just the problem made last.
            draws += generators[static_cast<size_t>(i)].draws();
            // The buffer dies with this turn of the loop, so the text is copied out for the
            // evaluation pass; that copy counts in the making time.
            made[static_cast<size_t>(i)] = buffer;
        }
        const auto t1 = std::chrono::steady_clock::now();
        for (const std::string& e : made) benchmark::DoNotOptimize(calc.Evaluate(e.c_str()));
        const auto t2 = std::chrono::steady_clock::now();
        makeNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        evaluateNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
        problems += 60;
    }
    // Plain totals divided by hand: the library's own time per iteration covers 60 problems made
    // and evaluated.
    state.counters["draws_per_problem"] = draws / problems;
    state.counters["ns_per_problem"] = makeNs / problems;
    state.counters["ns_per_evaluate"] = evaluateNs / problems;
    // Both totals cover the same equations, so 6,000 ns against 1,500 ns gives 4; a zero
    // evaluating time reports 0.
    state.counters["make_vs_evaluate"] = evaluateNs > 0 ? makeNs / evaluateNs : 0;
}
BENCHMARK(BM_MakeProblemEveryGrade);

}  // namespace
