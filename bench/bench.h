// Speed is shown as ratios of times taken in one run, so that the machine's own speed drops out.
#pragma once

#include <functional>
#include <string>

namespace bench {

// A static instance adds a benchmark to the program.
struct Benchmark {
    Benchmark(const char* name, void (*run)());
};

// Whether the processor is emulated, and so many times slower.
bool IsEmulated();

// The best time of `ours` over the best time of `reference`. They take turns, so that a busy spell of
// the machine hits both.
double TimeRatio(const std::function<void()>& ours, const std::function<void()>& reference, int rounds);

// Prints one row; a ratio over its limit makes the program exit non-zero.
void Report(const std::string& what, double ratio, double limit);

}  // namespace bench
