// Changes the channel count of a buffer and keeps its sample format. The destination may be the source.
// A record without channels gives E_INVALIDARG, a format or a pair of counts that isn't handled E_FAIL.
#pragma once

#include "audio/sample_format.h"

// Spreads one channel over several, or folds several into their average.
HRESULT MixChannels(void* dst, uint32_t dstChannels, const void* src, const WAVEFORMATEX& srcFormat, int32_t frames);

// The same, but folds into the sum, which clamps in the integer formats.
HRESULT MixChannelsViaFloat(void* dst, uint32_t dstChannels, const void* src, const WAVEFORMATEX& srcFormat,
                            int32_t frames);

// Writes each frame's average into all of its channels.
HRESULT AverageChannels(void* dst, const void* src, const WAVEFORMATEX& format, int32_t frames);
