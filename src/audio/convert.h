// Converts runs of samples from one layout to another, with a gain. A conversion to integers truncates
// toward zero and clamps. Every converter also works in place, in a buffer large enough for the wider side.
#pragma once

#include "audio/sample_format.h"

// `count` counts samples, not frames. Buffers may have any alignment.
using SampleConverterFn = void (*)(void* dst, const void* src, int32_t count, float gain);

// Converts `frames` frames of the source's channel count. E_NOTIMPL for a pair without a converter.
HRESULT ConvertSamples(const WAVEFORMATEX& dstFormat, void* dst, const WAVEFORMATEX& srcFormat, const void* src,
                       int32_t frames, float gain);

// The fastest converter of the pair for this processor, or null.
SampleConverterFn FindSampleConverter(SampleFormat dst, SampleFormat src);
SampleConverterFn FindSampleConverterForFormats(const WAVEFORMATEX& dst, const WAVEFORMATEX& src);
