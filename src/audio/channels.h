// Operations on single channels of interleaved buffers. Channels count from 0, and unless it says otherwise an
// operation trusts its channel indexes and handles U8, S16, S24, S32 and F32, with E_FAIL for the other formats. A
// record without channels gives E_INVALIDARG.
#pragma once

#include "audio/sample_format.h"

// Handles every plain and private tag, but an extensible record only when it is mono. E_FAIL for a channel that isn't
// there.
HRESULT SilenceChannel(const WAVEFORMATEX& format, void* buffer, uint32_t channel, int32_t frames);

// These four leave mono alone. ZeroChannel writes zero bytes, which for U8 isn't silence.
HRESULT ZeroChannel(void* buffer, const WAVEFORMATEX& format, uint32_t channel, int32_t frames);
HRESULT CopyChannel(void* buffer, const WAVEFORMATEX& format, uint32_t fromChannel, uint32_t toChannel, int32_t frames);
HRESULT SwapStereoChannels(void* buffer, const WAVEFORMATEX& format, int32_t frames);
// Writes channels 0 and 1 only.
HRESULT SwapStereoChannelsCopy(void* dst, const void* src, const WAVEFORMATEX& format, int32_t frames);

// Copies one channel, unconverted, into every channel of the destination. A mono destination is left alone.
HRESULT SpreadChannel(void* dst, const void* src, const WAVEFORMATEX& srcFormat, const WAVEFORMATEX& dstFormat,
                      uint32_t channel, int32_t frames);
// The same for every sample format and channel count, also in place. E_INVALIDARG unless the two formats are one.
HRESULT SpreadChannelStrided(void* dst, const WAVEFORMATEX& dstFormat, const void* src, const WAVEFORMATEX& srcFormat,
                             uint32_t channel, int32_t frames);

HRESULT ExtractChannel(void* monoDst, uint32_t channel, const void* src, const WAVEFORMATEX& srcFormat, int32_t frames);
