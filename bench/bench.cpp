/*
 * Keeps a table of benchmarks that add themselves through static instances, runs the chosen ones
 * in order of name, and exits with 1 if a ratio went over its limit. A benchmark measures with
 * TimeRatio and hands the result to Report, which prints it and sets the flag that main returns.
 */
#include "bench/bench.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace bench {
namespace {

bool g_overLimit = false;

// Built on first use, because static instances in other files may register before this file's own
// statics are set up.
std::map<std::string, void (*)()>& Benchmarks() {
    static std::map<std::string, void (*)()> benchmarks;
    return benchmarks;
}

double Seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

// A second benchmark of the same name replaces the first.
Benchmark::Benchmark(const char* name, void (*run)()) { Benchmarks()[name] = run; }

bool IsEmulated() { return std::getenv("KELMP3_LOADER") != nullptr; }

double TimeRatio(const std::function<void()>& ours, const std::function<void()>& reference, int rounds) {
    double bestOurs = HUGE_VAL;
    double bestReference = HUGE_VAL;
    for (int round = 0; round < rounds; ++round) {
        bestOurs = std::min(bestOurs, Seconds(ours));
        bestReference = std::min(bestReference, Seconds(reference));
    }
    return bestOurs / bestReference;
}

void Report(const std::string& what, double ratio, double limit) {
    // Negated so that NaN, as from 0 / 0 or from no rounds at all, counts as over.
    const bool over = !(ratio <= limit);
    g_overLimit |= over;
    // A small ratio needs another digit to show at all.
    const int digits = ratio < 0.1 ? 3 : 2;
    std::printf("  %-72s %5.*f  (limit %.2f)%s\n", what.c_str(), digits, ratio, limit, over ? "  OVER" : "");
    std::fflush(stdout);
}

}  // namespace bench

// Runs the benchmarks that the arguments name, or all.
int main(int argc, char** argv) {
    if (bench::IsEmulated()) std::puts("The processor is emulated here: times weigh differently on a real one.");
    for (const auto& [name, run] : bench::Benchmarks()) {
        if (argc > 1 && std::find(argv + 1, argv + argc, name) == argv + argc) continue;
        std::printf("%s\n", name.c_str());
        run();
    }
    return bench::g_overLimit;
}
