// Builds the format record of uncompressed audio.
#pragma once

#include "sdk/audio_stream.h"

// Fills the caller's record so that its sizes agree: 16 bits and 2 channels at 44100 give blocks
// of 4 bytes and 176400 bytes a second.
inline WAVEFORMATEX* MakeWaveFormat(WAVEFORMATEX* format, WORD formatTag, DWORD samplesPerSec, WORD bitsPerSample,
                                    WORD channels) {
    const auto blockAlign = static_cast<WORD>(bitsPerSample / 8 * channels);
    *format = {formatTag, channels, samplesPerSec, blockAlign * samplesPerSec, blockAlign, bitsPerSample, 0};
    return format;
}
