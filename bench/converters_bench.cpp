// Each converter variant that this processor is given, against the plain converter of its pair.
#include "audio/convert.h"
#include "bench/bench.h"
#include "foundation/sysinfo.h"

#include <cmath>
#include <vector>

namespace {

// One block of the encode loop.
constexpr int32_t kSamples = 1152;
// Many short rounds, so that some of them run undisturbed on a busy machine.
constexpr int kCalls = 50;
constexpr int kRounds = 300;

struct Pair {
    const char* name;
    SampleFormat dst;
    SampleFormat src;
};

constexpr Pair kPairs[] = {
    {"F32 to U8", SAMPLE_U8, SAMPLE_F32},   {"F32 to S16", SAMPLE_S16, SAMPLE_F32},
    {"F32 to S24", SAMPLE_S24, SAMPLE_F32}, {"F64 to U8", SAMPLE_U8, SAMPLE_F64},
    {"F64 to S16", SAMPLE_S16, SAMPLE_F64}, {"F64 to S24", SAMPLE_S24, SAMPLE_F64},
    {"S16 to F32", SAMPLE_F32, SAMPLE_S16}, {"S16 to F64", SAMPLE_F64, SAMPLE_S16},
};

SampleConverterFn FindPlainConverter(const Pair& pair) {
    const ScopedCpuLevel plainOnly(0);
    return FindSampleConverter(pair.dst, pair.src);
}

// Doubles have room for a block of any format.
std::vector<double> MakeTone(SampleFormat format) {
    std::vector<double> block(kSamples);
    for (int32_t index = 0; index < kSamples; ++index) block[index] = 0.9 * std::sin(0.1 * index);
    FindSampleConverter(format, SAMPLE_F64)(block.data(), block.data(), kSamples, 1.0f);
    return block;
}

void CompareConverters() {
    for (const Pair& pair : kPairs) {
        const std::vector<double> in = MakeTone(pair.src);
        std::vector<double> out(kSamples);
        const auto repeated = [&](SampleConverterFn convert) {
            return [&, convert] {
                for (int call = 0; call < kCalls; ++call) convert(out.data(), in.data(), kSamples, 1.0f);
            };
        };
        const double ratio = bench::TimeRatio(repeated(FindSampleConverter(pair.dst, pair.src)),
                                              repeated(FindPlainConverter(pair)), kRounds);
        bench::Report(std::string(pair.name) + ", this processor's variant over the plain converter", ratio, 1.0);
    }
}

const bench::Benchmark g_converters("converters", CompareConverters);

}  // namespace
