/*
 * Converts runs of samples from one format to another, one sample at a time. Each generated
 * function forwards to ConvertPlain, which picks a plain copy, a conversion at unit gain or a
 * scaled one.
 */
#include "audio/plain_converters.h"

#include "audio/sample_values.h"

namespace {

// Widening walks backwards, so that in place no sample is overwritten before it is read.
template <class Dst, class Src, class Convert>
void ForEachSample(void* dst, const void* src, size_t count, Convert convert) {
    for (size_t done = 0; done < count; ++done) {
        // From 16 to 32 bits in place, writing sample 0 first would cover bytes 0 to 3 and destroy
        // source sample 1 in bytes 2 and 3.
        const size_t index = Dst::kBytes > Src::kBytes ? count - 1 - done : done;
        convert(SampleAt<Dst>(dst, index), SampleAt<Src>(src, index));
    }
}

template <class Dst, class Src>
void ConvertWithGain(void* dst, const void* src, size_t count, double gain) {
    if constexpr (Dst::kCode == SAMPLE_S16_BE && Src::kCode == SAMPLE_S32) {
        // This pair alone applies the gain at the source's width, and so rounds down as it does at unit gain.
        ForEachSample<Dst, Src>(dst, src, count, [gain](void* to, const void* from) {
            // The shift rounds toward minus infinity: -1 stays -1 and doesn't become 0.
            Dst::Store(to, Src::Quantize(Src::Load(from) * gain) >> (Src::kBits - Dst::kBits));
        });
    } else {
        const double scale = gain * Dst::kFullScale / Src::kFullScale;
        ForEachSample<Dst, Src>(dst, src, count,
                                [scale](void* to, const void* from) { Dst::StoreScaled(to, Src::Load(from) * scale); });
    }
}

template <class Dst, class Src>
void ConvertPlain(void* dst, const void* src, int32_t count, float gain) {
    // A negative count must stop here, since it would turn into a huge size_t below.
    if (count <= 0) return;
    if (gain != 1.0f) return ConvertWithGain<Dst, Src>(dst, src, count, gain);

    if constexpr (std::is_same_v<Dst, Src>) {
        if (dst != src) std::memmove(dst, src, count * Src::kBytes);
    } else {
        ForEachSample<Dst, Src>(dst, src, count, [](void* to, const void* from) { ConvertSample<Dst, Src>(to, from); });
    }
}

}  // namespace

// The macro takes the source first, the templates the destination.
#define DEFINE_CONVERTER(Src, Dst)                                                      \
    void Convert##Src##To##Dst(void* dst, const void* src, int32_t count, float gain) { \
        ConvertPlain<Layout##Dst, Layout##Src>(dst, src, count, gain);                  \
    }
FOR_EACH_CONVERTER_PAIR(DEFINE_CONVERTER)
