// Splits interleaved stereo into two mono buffers, and joins it again. Both handle U8, S16, S32, F32, F64 and
// S24_IN_32, with E_NOTIMPL for the other formats. Floats go fastest when all three buffers are aligned to 16 bytes.
#pragma once

#include "audio/sample_format.h"

HRESULT SplitStereo(void* left, void* right, const void* src, SampleFormat code, int32_t frames);
HRESULT JoinStereo(void* dst, const void* left, const void* right, SampleFormat code, int32_t frames);
