/*
 * Splits interleaved stereo into one buffer for each channel and joins two such buffers again,
 * moving the samples without changing their bits. Both public functions ask for a pair of kernels
 * that suits the sample format, the processor and the alignment of all three buffers, then run
 * their half of it. The vector kernels work through whole blocks and leave the remaining frames to
 * the plain copy loops. No state is kept between calls.
 */
#include "audio/stereo.h"

#include "audio/simd.h"
#include "foundation/sysinfo.h"

#include <algorithm>

namespace {

constexpr size_t kWordBytes = 4;
constexpr size_t kMmxFrames = sizeof(__m64) / kWordBytes;
// Two vectors for each channel, so 8 frames in a pass.
constexpr size_t kSseFrames = 2 * kVectorBytes / kWordBytes;

// `at` is a byte offset within one channel, and the stereo side lies at twice that. With 2-byte
// samples frame 3 has `at` 6, so its left sample is at byte 12 and its right one at 14. Copying by
// bytes works at any alignment.
template <size_t Bytes>
void SplitFrames(uint8_t* left, uint8_t* right, const uint8_t* src, size_t frames) {
    for (size_t at = 0; at < frames * Bytes; at += Bytes) {
        std::memmove(left + at, src + 2 * at, Bytes);
        std::memmove(right + at, src + 2 * at + Bytes, Bytes);
    }
}

template <size_t Bytes>
void JoinFrames(uint8_t* dst, const uint8_t* left, const uint8_t* right, size_t frames) {
    for (size_t at = 0; at < frames * Bytes; at += Bytes) {
        std::memmove(dst + 2 * at, left + at, Bytes);
        std::memmove(dst + 2 * at + Bytes, right + at, Bytes);
    }
}

// The kernels only copy, so the size of a sample is all that tells them apart; the 32-bit integer
// and float ones are the same instance.
constexpr auto SplitStereo8Bit = SplitFrames<1>;
constexpr auto SplitStereo16Bit = SplitFrames<2>;
constexpr auto SplitStereo32Bit = SplitFrames<4>;
constexpr auto SplitStereoF32 = SplitFrames<4>;
constexpr auto SplitStereo64Bit = SplitFrames<8>;
constexpr auto JoinStereo8Bit = JoinFrames<1>;
constexpr auto JoinStereo16Bit = JoinFrames<2>;
constexpr auto JoinStereo32Bit = JoinFrames<4>;
constexpr auto JoinStereoF32 = JoinFrames<4>;
constexpr auto JoinStereo64Bit = JoinFrames<8>;

void SplitStereo32Mmx(uint8_t* left, uint8_t* right, const uint8_t* src, size_t frames) {
    size_t at = 0;
    // Both vectors hold one frame each, L0 R0 and L1 R1. The low halves make L0 L1 and the high
    // halves R0 R1.
    for (; frames >= kMmxFrames; frames -= kMmxFrames, at += sizeof(__m64)) {
        const __m64 first = LoadMmx(src + 2 * at);
        const __m64 second = LoadMmx(src + 2 * at + sizeof(__m64));
        StoreMmx(left + at, _mm_unpacklo_pi32(first, second));
        StoreMmx(right + at, _mm_unpackhi_pi32(first, second));
    }
    // The MMX registers overlap the x87 stack. Without this, later x87 arithmetic in the program
    // could go wrong.
    _mm_empty();
    // Takes what is left at the offsets reached: of 5 frames two passes move 4, and the last is
    // copied here from `at` 16.
    SplitStereo32Bit(left + at, right + at, src + 2 * at, frames);
}

void JoinStereo32Mmx(uint8_t* dst, const uint8_t* left, const uint8_t* right, size_t frames) {
    size_t at = 0;
    for (; frames >= kMmxFrames; frames -= kMmxFrames, at += sizeof(__m64)) {
        const __m64 lefts = LoadMmx(left + at);
        const __m64 rights = LoadMmx(right + at);
        // Pairs the low lefts and rights into frame 0 and the high ones into frame 1.
        StoreMmx(dst + 2 * at, _mm_unpacklo_pi32(lefts, rights));
        StoreMmx(dst + 2 * at + sizeof(__m64), _mm_unpackhi_pi32(lefts, rights));
    }
    _mm_empty();
    JoinStereo32Bit(dst + 2 * at, left + at, right + at, frames);
}

// The address must be a multiple of 16, or the instruction faults. ChooseKernels checks this for
// each buffer before it picks an SSE kernel.
__m128 LoadAligned(const uint8_t* bytes) { return _mm_load_ps(reinterpret_cast<const float*>(bytes)); }
void StoreAligned(uint8_t* bytes, __m128 values) { _mm_store_ps(reinterpret_cast<float*>(bytes), values); }

void SplitStereo32Sse(uint8_t* left, uint8_t* right, const uint8_t* src, size_t frames) {
    size_t at = 0;
    const auto splitVector = [&] {
        const __m128 first = LoadAligned(src + 2 * at);
        const __m128 second = LoadAligned(src + 2 * at + kVectorBytes);
        // Of L0 R0 L1 R1 and L2 R2 L3 R3 this takes elements 0 and 2 of each, which gives L0 L1 L2
        // L3. The next shuffle takes 1 and 3 for the right channel.
        StoreAligned(left + at, _mm_shuffle_ps(first, second, _MM_SHUFFLE(2, 0, 2, 0)));
        StoreAligned(right + at, _mm_shuffle_ps(first, second, _MM_SHUFFLE(3, 1, 3, 1)));
        at += kVectorBytes;
    };
    // `at` grows by 16 for each vector, so every access stays aligned. Of 13 frames one pass moves
    // 8, and 5 go to the plain loop.
    for (; frames >= kSseFrames; frames -= kSseFrames) {
        splitVector();
        splitVector();
    }
    SplitStereoF32(left + at, right + at, src + 2 * at, frames);
}

void JoinStereo32Sse(uint8_t* dst, const uint8_t* left, const uint8_t* right, size_t frames) {
    size_t at = 0;
    const auto joinVector = [&] {
        const __m128 lefts = LoadAligned(left + at);
        const __m128 rights = LoadAligned(right + at);
        // Interleaves the low halves to L0 R0 L1 R1; the high halves below give L2 R2 L3 R3.
        StoreAligned(dst + 2 * at, _mm_unpacklo_ps(lefts, rights));
        StoreAligned(dst + 2 * at + kVectorBytes, _mm_unpackhi_ps(lefts, rights));
        at += kVectorBytes;
    };
    for (; frames >= kSseFrames; frames -= kSseFrames) {
        joinVector();
        joinVector();
    }
    JoinStereoF32(dst + 2 * at, left + at, right + at, frames);
}

// Both pointers are set, or both are null when the format has no kernels.
struct StereoKernels {
    void (*split)(uint8_t* left, uint8_t* right, const uint8_t* src, size_t frames) = nullptr;
    void (*join)(uint8_t* dst, const uint8_t* left, const uint8_t* right, size_t frames) = nullptr;
};

StereoKernels ChooseKernels(SampleFormat code, const void* stereo, const void* left, const void* right) {
    const uint32_t units = GetCpuFeatures(CPU_SIMD_MASK);
    // One misaligned buffer rules out SSE, since those kernels use aligned access on all three.
    const bool aligned =
        IsAligned(stereo, kVectorBytes) && IsAligned(left, kVectorBytes) && IsAligned(right, kVectorBytes);
    switch (code) {
    case SAMPLE_U8:
        return {SplitStereo8Bit, JoinStereo8Bit};
    case SAMPLE_S16:
        return {SplitStereo16Bit, JoinStereo16Bit};
    case SAMPLE_S32:
        // The MMX kernels accept any alignment, so it isn't asked about here.
        if (units & CPU_MMX) return {SplitStereo32Mmx, JoinStereo32Mmx};
        [[fallthrough]];
    case SAMPLE_S24_IN_32:
        return {SplitStereo32Bit, JoinStereo32Bit};
    case SAMPLE_F32:
        // Aligned float buffers on a processor without SSE go to the plain loop, even if it has
        // MMX.
        if (aligned && (units & CPU_SSE)) return {SplitStereo32Sse, JoinStereo32Sse};
        if (!aligned && (units & CPU_MMX)) return {SplitStereo32Mmx, JoinStereo32Mmx};
        return {SplitStereoF32, JoinStereoF32};
    case SAMPLE_F64:
        return {SplitStereo64Bit, JoinStereo64Bit};
    // Packed 24-bit, signed 8-bit and big-endian samples end here, and the callers answer
    // E_NOTIMPL.
    default:
        return {};
    }
}

}  // namespace

HRESULT SplitStereo(void* left, void* right, const void* src, SampleFormat code, int32_t frames) {
    const auto split = ChooseKernels(code, src, left, right).split;
    if (!split) return E_NOTIMPL;
    // A negative count must become 0 before it turns into a size_t, where it would be a huge
    // number of frames.
    split(static_cast<uint8_t*>(left), static_cast<uint8_t*>(right), static_cast<const uint8_t*>(src),
          std::max(frames, 0));
    return S_OK;
}

HRESULT JoinStereo(void* dst, const void* left, const void* right, SampleFormat code, int32_t frames) {
    const auto join = ChooseKernels(code, dst, left, right).join;
    // An unsupported format is refused before `dst` is written, whatever the frame count.
    if (!join) return E_NOTIMPL;
    join(static_cast<uint8_t*>(dst), static_cast<const uint8_t*>(left), static_cast<const uint8_t*>(right),
         std::max(frames, 0));
    return S_OK;
}
