// Splits a conversion between a vector kernel and scalar loops for the samples before and after it.
#pragma once

#include "audio/sample_layouts.h"
#include "audio/simd.h"

// The samples before the first one on a vector boundary; all of them when no sample ever lies on one.
template <class Layout>
int32_t CountUnalignedHead(const void* samples, int32_t count) {
    if (!IsAligned(samples, Layout::kBytes)) return count;
    const size_t headBytes = -reinterpret_cast<uintptr_t>(samples) % kVectorBytes;
    return std::min(count, static_cast<int32_t>(headBytes / Layout::kBytes));
}

// Walks forwards. `kernel` takes whole groups of GroupSize samples, from sample `head` on.
template <class Dst, class Src, int32_t GroupSize, class Scale>
void RunKernel(void (*kernel)(void* dst, const void* src, int32_t groups, Scale scale), void* dst, const void* src,
               int32_t count, int32_t head, Scale scale) {
    if (count <= 0) return;
    const auto convertSingly = [&](int32_t from, int32_t to) {
        for (int32_t index = from; index < to; ++index)
            Dst::StoreScaled(SampleAt<Dst>(dst, index), Src::Load(SampleAt<Src>(src, index)) * double{scale});
    };
    const int32_t groups = (count - head) / GroupSize;
    convertSingly(0, head);
    if (groups > 0) kernel(SampleAt<Dst>(dst, head), SampleAt<Src>(src, head), groups, scale);
    convertSingly(head + groups * GroupSize, count);
}
