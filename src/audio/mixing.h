// Changes the channel count of a buffer and keeps its sample format. The destination may be the source.
// A record without channels gives E_INVALIDARG, a format or a pair of counts that isn't handled E_FAIL.
#pragma once

#include "audio/sample_format.h"

// Spreads one channel over several, or folds several into their average.
HRESULT MixChannels(void* dst, uint32_t dstChannels, const void* src, const WAVEFORMATEX& srcFormat, int32_t frames);

// The same, but folds into the sum, which clamps in the integer formats.
HRESULT MixChannelsViaFloat(void* dst, uint32_t dstChannels, const void* src, const WAVEFORMATEX& srcFormat,
                            int32_t frames);

// Folds float frames of more than two channels into stereo, each side the weighted average of the speakers
// on it: front 1, centre and the other speakers 0.7071, the centre on both sides, the back centre on both at
// 0.5, and the low-frequency channel on neither. The speakers are those of `channelMask`, in the order of its
// bits, or, for a mask of 0 as plain records have, those that the channel count usually stands for (3.0,
// quad, 5.0, 5.1, 6.1, 7.1); channels beyond the mask count as centre ones.
// The destination may be the source. Fewer than three channels give E_FAIL.
HRESULT FoldToStereo(float* dst, const float* src, uint32_t channels, uint32_t channelMask, int32_t frames);
// The speakers of a record's channels, or 0 where it doesn't say.
uint32_t ChannelMaskOf(const WAVEFORMATEX& format);

// Writes each frame's average into all of its channels.
HRESULT AverageChannels(void* dst, const void* src, const WAVEFORMATEX& format, int32_t frames);
