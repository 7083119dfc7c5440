// The inside of a resampler, which its operations and its kernels share.
#pragma once

#include "audio/convert.h"
#include "audio/iir_filter.h"
#include "audio/resampler.h"
#include "foundation/memory.h"

#include <optional>

inline constexpr int32_t kResamplerChannels = 2;
inline constexpr int32_t kCubicTaps = 4;
inline constexpr int32_t kSincTaps = 25;
// The input frames that a kernel takes in before its first output, and the silent ones that bring out its last.
inline constexpr int32_t kCubicLead = 3;
inline constexpr int32_t kSincLead = kSincTaps / 2 + 1;

// The output rate over the input rate.
struct RateRatio {
    static constexpr int32_t kNoTerm = -1;

    bool IsExact() const { return num != kNoTerm; }
    // Input frames for each output frame.
    double Step() const { return 1.0 / value; }

    double value = 1.0;
    int32_t num = kNoTerm;
    int32_t den = kNoTerm;
};

inline constexpr double kFractionUnits = 0x1p64;

// Where the next output lies in the input.
struct OutputPosition {
    // Counted from the next input frame; -1 is the frame in the history. Only the linear kernel goes by this.
    int64_t frame = 0;
    // How far past that frame: `phase` / num while the ratio is exact, else `fraction` / kFractionUnits.
    uint32_t phase = 0;
    uint64_t fraction = 0;
};

struct Resampler {
    SampleFormat format = SAMPLE_NONE;
    int32_t channels = 0;
    ResamplerFlags method = 0;
    ResamplerFlags filterBits = 0;
    bool noSimd = false;
    RateRatio ratio;

    OutputPosition position;

    // Past input at a full scale of 1.0. The linear kernel keeps one frame in entry 0, the cubic kernel a ring.
    double history[kResamplerChannels][kCubicTaps] = {};
    // Each frame is stored twice, kSincTaps apart, so that the window never wraps.
    double sincRing[kResamplerChannels][2 * kSincTaps] = {};
    GlobalArray<double> sincTable;
    bool firstBlock = true;
    int32_t ringIndex = 0;  // The slot of the newest frame.
    int64_t pending = 0;    // Frames to take in before the next output.
    int32_t flushLeft = 0;  // Silent frames that may still stand in for input at the end of the stream.

    // The kernel's format, and the converters to and from it: plain copies when it is the caller's.
    SampleFormat kernelFormat = SAMPLE_NONE;
    SampleConverterFn toWork = nullptr;
    SampleConverterFn fromWork = nullptr;
    GlobalBlock inWork;
    GlobalBlock outWork;

    std::optional<IirFilter> filter;

    uint64_t totalIn = 0;
    uint64_t totalOut = 0;
};

// When the rate goes down by a whole factor every output is an input frame, and the linear kernel only picks it.
inline ResamplerFlags GetEffectiveMethod(const Resampler& resampler) {
    const double step = resampler.ratio.Step();
    return step > 1.0 && step == static_cast<uint32_t>(step) ? RESAMPLE_LINEAR : resampler.method;
}
