// Running a block through a resampler: conversion, the anti-alias filter and the kernel.
#include "audio/resampler.h"

#include "audio/resample_cursor.h"
#include "audio/resample_kernels.h"
#include "foundation/status.h"
#include "foundation/sysinfo.h"

namespace {

// The 24-bit samples in 32-bit containers share the kernel for full 32-bit ones. A format without
// a case gives null, which Resample turns into E_NOTIMPL.
ResampleKernel* FindIntegerKernel(SampleFormat format) {
    switch (format) {
    case SAMPLE_U8:
        return ResampleLinearU8;
    case SAMPLE_S16:
        return ResampleLinearS16;
    case SAMPLE_S32:
    case SAMPLE_S24_IN_32:
        return ResampleLinearS32;
    default:
        return nullptr;
    }
}

// Looked up for each block from the current settings, so a reconfiguration takes effect with the
// next block and there is no stored pointer to update.
ResampleKernel* FindKernel(const Resampler& resampler) {
    const ResamplerFlags method = GetEffectiveMethod(resampler);
    const bool single = resampler.kernelFormat == SAMPLE_F32;
    if (!single && resampler.kernelFormat != SAMPLE_F64) {
        // A reconfiguration that names no format can add a filter to integers, which it can't run on.
        return method == RESAMPLE_LINEAR && !resampler.filter ? FindIntegerKernel(resampler.kernelFormat) : nullptr;
    }
    switch (method) {
    case RESAMPLE_LINEAR:
        return single ? ResampleLinearF32 : ResampleLinearF64;
    case RESAMPLE_CUBIC:
        return single ? ResampleCubicF32 : ResampleCubicF64;
    case RESAMPLE_SINC:
        if (single) return ResampleSincF32;
        // Only the double format has an SSE2 version; floats use the x87 kernel whatever the flags
        // say.
        return !resampler.noSimd && (GetCpuFeatures(CPU_SIMD_MASK) & CPU_SSE2) ? ResampleSincF64Sse2 : ResampleSincF64;
    default:
        return nullptr;
    }
}

// Once this has succeeded, the count of samples in `frames` fits a converter's argument.
HRESULT GrowWorkBuffer(GlobalBlock& buffer, const Resampler& resampler, uint32_t frames) {
    // Widened first, so that the product is taken in 64 bits. 480 stereo frames of doubles make 16
    // * 480 = 7680 bytes.
    const uint64_t frameBytes = uint64_t{GetSampleFormatBytes(resampler.kernelFormat)} * resampler.channels;
    uint64_t bytes = 0;
    if (__builtin_mul_overflow(frameBytes, frames, &bytes)) return E_OUTOFMEMORY;
    // The buffer only grows, so blocks of a steady size allocate once.
    return bytes <= buffer.size() || buffer.Resize(bytes) ? S_OK : E_OUTOFMEMORY;
}

// The filter keeps its state from call to call, so each frame of the stream must pass through here
// once and in order.
void FilterInPlace(Resampler& resampler, void* samples, uint32_t frames) {
    if (resampler.kernelFormat == SAMPLE_F32) {
        resampler.filter->ProcessFloat(static_cast<float*>(samples), static_cast<float*>(samples), frames, 0);
    } else {
        resampler.filter->ProcessDouble(static_cast<double*>(samples), static_cast<double*>(samples), frames, 0);
    }
}

uint32_t CopyFrames(const Resampler& resampler, void* out, const void* in, uint32_t frames) {
    // The buffers may overlap without being equal, hence memmove.
    if (out != in && frames > 0)
        std::memmove(out, in, size_t{frames} * resampler.channels * GetSampleFormatBytes(resampler.format));
    return frames;
}

// The order is conversion to the kernel's format, the filter when the rate goes down, the kernel,
// the filter when the rate goes up, and conversion back. Filtering comes before the kernel on the
// way down because aliases can't be taken out afterwards.
HRESULT Resample(Resampler& resampler, void* out, uint32_t outFrames, uint32_t& produced, const void* in,
                 uint32_t inFrames, uint32_t& consumed) {
    ResampleKernel* const kernel = FindKernel(resampler);
    if (!kernel) return E_NOTIMPL;

    const bool goesDown = resampler.ratio.value < 1.0;
    // The filter must not see frames that the kernel leaves: they come again.
    if (goesDown) inFrames = std::min(inFrames, GetResamplerInputNeeded(resampler, outFrames));

    const bool converts = resampler.kernelFormat != resampler.format;
    const bool filtersInput = resampler.filter && goesDown;
    // The caller's input is never changed, except by output that the caller sends to the same place.
    const bool stagesInput = converts || filtersInput || in == out;
    // A shared buffer is staged as well, since the kernel could overwrite input that it has yet to
    // read.
    if (stagesInput) RETURN_IF_FAILED(GrowWorkBuffer(resampler.inWork, resampler, inFrames));
    // Both buffers are grown before the filter or the kernel runs, so a failed allocation leaves
    // the filter's state and the position where they were.
    if (converts) RETURN_IF_FAILED(GrowWorkBuffer(resampler.outWork, resampler, outFrames));
    const void* kernelIn = stagesInput ? resampler.inWork.data() : in;
    void* kernelOut = converts ? resampler.outWork.data() : out;

    // Without a conversion this is the converter from a format to itself, which serves as the copy
    // into the work buffer.
    if (stagesInput) resampler.toWork(resampler.inWork.data(), in, inFrames * resampler.channels, 1.0f);
    if (filtersInput) FilterInPlace(resampler, resampler.inWork.data(), inFrames);
    RETURN_IF_FAILED(kernel(resampler, kernelOut, outFrames, produced, kernelIn, inFrames, consumed));
    // Only the frames that were produced are filtered; anything beyond them in the buffer isn't
    // part of the stream.
    if (resampler.filter && !goesDown) FilterInPlace(resampler, kernelOut, produced);
    if (converts) resampler.fromWork(out, kernelOut, produced * resampler.channels, 1.0f);
    return S_OK;
}

// The cursor is a copy, so looking ahead doesn't move the stream. An output on a frame needs that
// frame, one between frames also the next. At a ratio of 1/2 from position 0, 100 outputs end on
// frame 198 and need 199 frames. Half a frame behind the block, at frame -1, one output needs 1.
int64_t CountLinearInput(const Resampler& resampler, uint32_t lastOutput) {
    return WithCursor(resampler.position, resampler.ratio, [&](auto cursor) {
        cursor.Skip(lastOutput);
        return cursor.frame + (cursor.IsOnFrame() ? 1 : 2);
    });
}

// Mirrors ResampleThroughWindow, where the pending frames go into the ring before the next output.
// On the first block that is the whole lead, and the stored position is ignored because the kernel
// will clear it. At an exact ratio of 2, five outputs then need lead + 4 / 2 frames.
int64_t CountWindowInput(const Resampler& resampler, uint32_t lastOutput, int32_t lead) {
    return WithCursor(resampler.firstBlock ? OutputPosition{} : resampler.position, resampler.ratio, [&](auto cursor) {
        cursor.frame = resampler.firstBlock ? lead : resampler.pending;
        cursor.Skip(lastOutput);
        return cursor.frame;
    });
}

int64_t CountInput(const Resampler& resampler, uint32_t lastOutput) {
    switch (GetEffectiveMethod(resampler)) {
    case RESAMPLE_LINEAR:
        return CountLinearInput(resampler, lastOutput);
    case RESAMPLE_CUBIC:
        return CountWindowInput(resampler, lastOutput, kCubicLead);
    case RESAMPLE_SINC:
        return CountWindowInput(resampler, lastOutput, kSincLead);
    default:
        return 0;
    }
}

}  // namespace

HRESULT RunResampler(Resampler& resampler, void* out, uint32_t outFrames, uint32_t* outProduced, const void* in,
                     uint32_t inFrames, uint32_t* inConsumed) {
    uint32_t produced = 0;
    uint32_t consumed = 0;
    HRESULT status = S_OK;
    // At exactly 1.0 the frames are copied in the caller's format, without filter, kernel or
    // method check.
    if (resampler.ratio.value == 1.0) {
        produced = consumed = CopyFrames(resampler, out, in, std::min(outFrames, inFrames));
    } else {
        status = Resample(resampler, out, outFrames, produced, in, inFrames, consumed);
    }
    // The totals and the caller's counts are updated after a failure too; both counts are still 0
    // if Resample stops before the kernel.
    resampler.totalIn += consumed;
    resampler.totalOut += produced;
    if (outProduced) *outProduced = produced;
    if (inConsumed) *inConsumed = consumed;
    return status;
}

uint32_t GetResamplerInputNeeded(const Resampler& resampler, uint32_t outFrames) {
    // Without this, outFrames - 1 would wrap round to the largest count.
    if (outFrames == 0) return 0;
    return static_cast<uint32_t>(std::min<int64_t>(CountInput(resampler, outFrames - 1), UINT32_MAX));
}

uint64_t GetResamplerInputTotal(const Resampler& resampler) { return resampler.totalIn; }

uint64_t GetResamplerOutputTotal(const Resampler& resampler) { return resampler.totalOut; }
