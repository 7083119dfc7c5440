// A windowed sinc whose zero crossings lie on whole input frames whatever the ratio. Limiting the band when the rate
// goes down is the anti-alias filter's job.
#include "audio/fpu_control.h"
#include "audio/resample_kernels.h"
#include "audio/resample_window.h"
#include "audio/simd.h"

#include <cmath>
#include <numbers>

namespace {

// The table covers one side of the kernel, kSincLead frames wide, and has spare entries for the interpolation.
constexpr int32_t kTableSteps = 4000;
// Evaluation reads entry and entry + 1, so the table has to reach past its last step.
constexpr int32_t kTableSize = kTableSteps + 3;
constexpr double kTableStepsPerZero = static_cast<double>(kTableSteps) / kSincLead;
// How far the newest frame of the ring lies ahead of the frame at the output.
constexpr int32_t kNewestDistance = kSincTaps / 2;
// Smaller input would make the sums run on denormal numbers, which are very slow.
constexpr double kNegligible = 1e-25;
constexpr uint32_t kFlushDenormals = 0x8040;

// The window peaks at phase pi, where the four terms add up to 1, and falls to 0.00006 at 0 and 2
// pi.
double BlackmanHarris(double phase) {
    return 0.35875 - 0.48829 * std::cos(phase) + 0.14128 * std::cos(2 * phase) - 0.01168 * std::cos(3 * phase);
}

struct SincRing {
    static constexpr int32_t kLead = kSincLead;

    // From ringIndex upward the ring runs from the newest frame to the oldest.
    static void Push(Resampler& resampler, const RealFrame& frame) {
        // Adding kSincTaps - 1 steps one slot down without passing through a negative index.
        const int32_t slot = resampler.ringIndex = (resampler.ringIndex + kSincTaps - 1) % kSincTaps;
        for (int32_t channel = 0; channel < kResamplerChannels; ++channel) {
            double* ring = resampler.sincRing[channel];
            // Each sample is stored twice, kSincTaps slots apart, so that Evaluate can read
            // kSincTaps samples in a row from ringIndex without wrapping. Both copies must stay
            // equal.
            ring[slot] = ring[slot + kSincTaps] = std::abs(frame[channel]) < kNegligible ? 0.0 : frame[channel];
        }
    }
};

// Needs the x87 to truncate.
struct FpuWindow : SincRing {
    // Both channels are summed whatever the channel count. With one channel the right ring
    // receives zeros, and the caller stores only the first value.
    static RealFrame Evaluate(const Resampler& resampler, double fraction) {
        const double* table = resampler.sincTable.data();
        const double* left = resampler.sincRing[0] + resampler.ringIndex;
        const double* right = resampler.sincRing[1] + resampler.ringIndex;
        long double leftSum = 0;
        long double rightSum = 0;
        long double distance = kNewestDistance - fraction;
        // The distance starts positive at the newest frame and ends negative at the oldest. The
        // kernel is symmetric, so its magnitude is enough to find the weight.
        for (int32_t tap = 0; tap < kSincTaps; ++tap, distance -= 1) {
            const long double x = std::abs(distance) * kTableStepsPerZero;
            // Relies on the truncation set by ResampleOnFpu. For x = 10.75 the entry must be 10,
            // and the weight then lies three quarters of the way to entry 11; rounding to 11 would
            // extrapolate from the wrong pair.
            const int32_t entry = RoundWithFpu(x);
            const long double below = table[entry];
            const long double weight = below + (x - entry) * (table[entry + 1] - below);
            leftSum += weight * left[tap];
            rightSum += weight * right[tap];
        }
        return {static_cast<double>(leftSum), static_cast<double>(rightSum)};
    }
};

// Two taps at a time.
struct Sse2Window : SincRing {
    // Clearing the sign bits gives the magnitudes. The conversion truncates by itself, so unlike
    // FpuWindow this needs no change of rounding mode.
    static __m128d Weights(const double* table, __m128d distances) {
        const __m128d x = _mm_andnot_pd(_mm_set1_pd(-0.0), distances) * kTableStepsPerZero;
        const __m128i entries = _mm_cvttpd_epi32(x);
        // Each load fetches an entry together with its successor. The unpacking then puts the two
        // lower entries in one register and the two upper ones in the other.
        const __m128d first = _mm_loadu_pd(table + _mm_cvtsi128_si32(entries));
        const __m128d second = _mm_loadu_pd(table + _mm_cvtsi128_si32(_mm_srli_epi64(entries, 32)));
        const __m128d below = _mm_unpacklo_pd(first, second);
        return below + (x - _mm_cvtepi32_pd(entries)) * (_mm_unpackhi_pd(first, second) - below);
    }

    static RealFrame Evaluate(const Resampler& resampler, double fraction) {
        const double* table = resampler.sincTable.data();
        const double* left = resampler.sincRing[0] + resampler.ringIndex;
        const double* right = resampler.sincRing[1] + resampler.ringIndex;
        __m128d leftSums = _mm_setzero_pd();
        __m128d rightSums = _mm_setzero_pd();
        __m128d distances = _mm_setr_pd(kNewestDistance, kNewestDistance - 1) - fraction;
        constexpr int32_t kLastTap = kSincTaps - 1;
        // Pairs cover all taps but the last, which needs kSincTaps to be odd. After the loop the
        // low lane of distances belongs to that last tap.
        for (int32_t tap = 0; tap < kLastTap; tap += 2, distances -= 2.0) {
            const __m128d weights = Weights(table, distances);
            leftSums += weights * _mm_loadu_pd(left + tap);
            rightSums += weights * _mm_loadu_pd(right + tap);
        }
        const double weight = Weights(table, _mm_unpacklo_pd(distances, distances))[0];
        return {leftSums[0] + leftSums[1] + weight * left[kLastTap],
                rightSums[0] + rightSums[1] + weight * right[kLastTap]};
    }
};

template <class Layout>
HRESULT ResampleOnFpu(Resampler& resampler, void* out, uint32_t outFrames, uint32_t& produced, const void* in,
                      uint32_t inFrames, uint32_t& consumed) {
    // Must live until the loop has ended, because FpuWindow depends on it for every table index.
    const ScopedFpuTruncation truncation;
    return ResampleThroughWindow<FpuWindow, Layout>(resampler, out, outFrames, produced, in, inFrames, consumed);
}

HRESULT ResampleOnSse2(Resampler& resampler, void* out, uint32_t outFrames, uint32_t& produced, const void* in,
                       uint32_t inFrames, uint32_t& consumed) {
    // This has to come before ResampleThroughWindow, which clears firstBlock. The control register
    // belongs to the thread, and the bits stay set after the call.
    if (resampler.firstBlock) _mm_setcsr(_mm_getcsr() | kFlushDenormals);
    return ResampleThroughWindow<Sse2Window, LayoutF64>(resampler, out, outFrames, produced, in, inFrames, consumed);
}

}  // namespace

HRESULT BuildSincTable(Resampler& resampler) {
    // The table doesn't depend on the ratio, the format or the channels, so one that is built
    // serves through later reconfigurations.
    GlobalArray<double>& table = resampler.sincTable;
    table.Reset();
    if (!table.Resize(kTableSize)) return E_OUTOFMEMORY;

    // The formula would divide zero by zero here; 1 is its limit.
    table[0] = 1.0;
    for (int32_t entry = 1; entry < kTableSteps; ++entry) {
        // The distance in frames times pi, so that the sine is zero at each whole frame.
        const double x = entry / kTableStepsPerZero * std::numbers::pi;
        // The window's phase runs from its peak at pi towards 2 pi at kSincLead frames. Entry
        // 2000, halfway, has phase 1.5 pi and a window of 0.35875 - 0.14128 = 0.21747.
        table[entry] = BlackmanHarris(x / kSincLead + std::numbers::pi) * std::sin(x) / x;
    }
    // Repeats the last value, so that a lookup between these two entries stays level.
    table[kTableSteps] = table[kTableSteps - 1];
    return S_OK;
}

ResampleKernel* const ResampleSincF32 = ResampleOnFpu<LayoutF32>;
ResampleKernel* const ResampleSincF64 = ResampleOnFpu<LayoutF64>;
ResampleKernel* const ResampleSincF64Sse2 = ResampleOnSse2;
