// The loop of the cubic and sinc kernels, which move the input through a ring and compute each output from the ring.
#pragma once

#include "audio/resample_cursor.h"
#include "audio/sample_layouts.h"

#include <utility>

using RealFrame = std::array<double, kResamplerChannels>;

// A Window has kLead, Push(resampler, frame) and Evaluate(resampler, fraction), which gives a RealFrame.
template <class Window, class Layout>
HRESULT ResampleThroughWindow(Resampler& resampler, void* out, uint32_t outFrames, uint32_t& produced, const void* in,
                              uint32_t inFrames, uint32_t& consumed) {
    if (std::exchange(resampler.firstBlock, false)) {
        resampler.position = {};
        resampler.ringIndex = 0;
        resampler.pending = resampler.flushLeft = Window::kLead;
    }
    const size_t channels = resampler.channels;
    produced = consumed = 0;

    // False when the input, or at the end of the stream the silence that stands in for it, is used up.
    const auto pushPending = [&] {
        for (; resampler.pending > 0; --resampler.pending) {
            RealFrame frame = {};
            if (consumed < inFrames) {
                for (size_t channel = 0; channel < channels; ++channel)
                    frame[channel] = Layout::LoadReal(SampleAt<Layout>(in, consumed * channels + channel));
                ++consumed;
            } else if (inFrames == 0 && resampler.flushLeft > 0) {
                --resampler.flushLeft;
            } else {
                return false;
            }
            Window::Push(resampler, frame);
        }
        return inFrames > 0 || resampler.flushLeft > 0;
    };

    WithCursor(resampler.position, resampler.ratio, [&](auto cursor) {
        for (cursor.frame = 0; produced < outFrames && pushPending(); ++produced) {
            const RealFrame frame = Window::Evaluate(resampler, cursor.Fraction());
            for (size_t channel = 0; channel < channels; ++channel)
                Layout::StoreReal(SampleAt<Layout>(out, produced * channels + channel), frame[channel]);
            cursor.Advance();
            resampler.pending = std::exchange(cursor.frame, 0);
        }
        resampler.position = cursor;
    });
    return S_OK;
}
