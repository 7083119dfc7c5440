// Changes the sample rate of a stream of interleaved frames, block by block. One thread at a time.
#pragma once

#include "audio/sample_format.h"

#include <memory>

// One method, at most one filter and the option, or'ed together.
using ResamplerFlags = uint32_t;
inline constexpr ResamplerFlags RESAMPLE_METHOD_MASK = 0x0F;
inline constexpr ResamplerFlags RESAMPLE_LINEAR = 0x01;
inline constexpr ResamplerFlags RESAMPLE_CUBIC = 0x02;
inline constexpr ResamplerFlags RESAMPLE_SINC = 0x04;
inline constexpr ResamplerFlags RESAMPLE_FILTER_MASK = 0x70;
inline constexpr ResamplerFlags RESAMPLE_FILTER_ORDER4 = 0x10;
inline constexpr ResamplerFlags RESAMPLE_FILTER_ORDER8 = 0x20;
inline constexpr ResamplerFlags RESAMPLE_FILTER_ORDER11 = 0x40;
inline constexpr ResamplerFlags RESAMPLE_NO_SIMD = 0x100;

struct Resampler;

// Takes null too.
void DestroyResampler(Resampler* resampler);

struct ResamplerDeleter {
    void operator()(Resampler* resampler) const { DestroyResampler(resampler); }
};
using UniqueResampler = std::unique_ptr<Resampler, ResamplerDeleter>;

// `ratio` is the output rate over the input rate. `out` is empty after a failure.
HRESULT CreateResampler(UniqueResampler& out, SampleFormat format, int32_t channels, double ratio,
                        ResamplerFlags flags);
// Steps by the exact fraction of the two rates.
HRESULT CreateResamplerForRates(UniqueResampler& out, SampleFormat format, int32_t channels, int32_t inRate,
                                int32_t outRate, ResamplerFlags flags);

// Changes the setting while the stream carries on, or starts it afresh with `reset`. An argument of 0 keeps what is
// set. A failure destroys the resampler.
HRESULT ReconfigureResampler(UniqueResampler& resampler, SampleFormat format, int32_t channels, double ratio,
                             ResamplerFlags flags, bool reset);
HRESULT ReconfigureResamplerForRates(UniqueResampler& resampler, SampleFormat format, int32_t channels, int32_t inRate,
                                     int32_t outRate, ResamplerFlags flags, bool reset);

// Runs until the output is full or the input is used up; frames that weren't consumed must be offered again. Calls
// without input bring out the end of the stream. `in` and `out` may be the same buffer, and the counts may be null.
HRESULT RunResampler(Resampler& resampler, void* out, uint32_t outFrames, uint32_t* outProduced, const void* in,
                     uint32_t inFrames, uint32_t* inConsumed);

// The input frames that the next call needs to produce `outFrames` frames.
uint32_t GetResamplerInputNeeded(const Resampler& resampler, uint32_t outFrames);

// Frames consumed and produced since the creation or the last reset.
uint64_t GetResamplerInputTotal(const Resampler& resampler);
uint64_t GetResamplerOutputTotal(const Resampler& resampler);
