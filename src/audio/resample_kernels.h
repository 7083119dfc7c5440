// The resampler's interpolation kernels, one for each method and working format. A kernel writes at most `outFrames`
// frames, reads at most `inFrames`, and leaves its position and history in the record. The two buffers must not
// overlap.
#pragma once

#include "audio/resampler_state.h"

using ResampleKernel = HRESULT(Resampler& resampler, void* out, uint32_t outFrames, uint32_t& produced, const void* in,
                               uint32_t inFrames, uint32_t& consumed);

// With a channel count other than 1 or 2 these do nothing.
extern ResampleKernel* const ResampleLinearU8;
extern ResampleKernel* const ResampleLinearS16;
extern ResampleKernel* const ResampleLinearS32;
extern ResampleKernel* const ResampleLinearF32;
extern ResampleKernel* const ResampleLinearF64;

extern ResampleKernel* const ResampleCubicF32;
extern ResampleKernel* const ResampleCubicF64;

// These need the table. The first two sum on the x87.
extern ResampleKernel* const ResampleSincF32;
extern ResampleKernel* const ResampleSincF64;
extern ResampleKernel* const ResampleSincF64Sse2;

HRESULT BuildSincTable(Resampler& resampler);
