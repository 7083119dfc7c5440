/*
 * Computes cubic output frames from a ring of the last kCubicTaps input frames.
 * ResampleThroughWindow passes each input frame it reads to Push, then asks Evaluate for one
 * output frame at the cursor's fraction. Both work on the history and ringIndex held in the
 * Resampler, so the ring carries on from block to block.
 */
#include "audio/resample_kernels.h"
#include "audio/resample_window.h"

namespace {

// A uniform cubic B-spline over four frames; the output lies between the middle two.
struct CubicWindow {
    static constexpr int32_t kLead = kCubicLead;

    static void Push(Resampler& resampler, const RealFrame& frame) {
        resampler.ringIndex = (resampler.ringIndex + 1) % kCubicTaps;
        for (int32_t channel = 0; channel < kResamplerChannels; ++channel)
            resampler.history[channel][resampler.ringIndex] = frame[channel];
    }

    static RealFrame Evaluate(const Resampler& resampler, double t) {
        constexpr double kSixth = 0.16666666666667;
        const double t2 = t * t;
        const double t3 = t2 * t;
        RealFrame frame = {};
        for (int32_t channel = 0; channel < resampler.channels; ++channel) {
            const auto y = [&](uint32_t tap) {
                return resampler.history[channel][(resampler.ringIndex + 1 + tap) % kCubicTaps];
            };
            // The four weights add up to 6 for any t, hence the sixth. At t = 0 they would be 1,
            // 4, 1 and 0, which blends neighbours, so an output on a frame takes that frame as it
            // is.
            frame[channel] = t == 0.0 ? y(1)
                                      : ((1 - 3 * t + 3 * t2 - t3) * y(0) + (4 - 6 * t2 + 3 * t3) * y(1) +
                                         (1 + 3 * t + 3 * t2 - 3 * t3) * y(2) + t3 * y(3)) *
                                            kSixth;
        }
        return frame;
    }
};

}  // namespace

ResampleKernel* const ResampleCubicF32 = ResampleThroughWindow<CubicWindow, LayoutF32>;
ResampleKernel* const ResampleCubicF64 = ResampleThroughWindow<CubicWindow, LayoutF64>;
