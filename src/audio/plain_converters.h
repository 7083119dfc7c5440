// The converters that run on any processor: one for each pair of formats, named after its source and its destination,
// as in ConvertS16ToS16 or ConvertS16BeToS24In32. All have the shape of a SampleConverterFn.
#pragma once

#include <cstdint>

// Expands X(source, destination) for every pair. The narrower big-endian formats can't be had from the two formats that
// FOR_EACH_SOURCE adds.
// clang-format off
#define FOR_MOST_SOURCES(X, Dst) \
    X(U8, Dst) X(S8, Dst) X(S16, Dst) X(S24, Dst) X(S32, Dst) X(F32, Dst) X(F64, Dst) X(S16Be, Dst) X(S24Be, Dst)
#define FOR_EACH_SOURCE(X, Dst) FOR_MOST_SOURCES(X, Dst) X(S24In32, Dst) X(S32Be, Dst)
#define FOR_EACH_CONVERTER_PAIR(X) \
    FOR_EACH_SOURCE(X, U8) FOR_EACH_SOURCE(X, S8) FOR_EACH_SOURCE(X, S16) FOR_EACH_SOURCE(X, S24) \
    FOR_EACH_SOURCE(X, S32) FOR_EACH_SOURCE(X, F32) FOR_EACH_SOURCE(X, F64) FOR_EACH_SOURCE(X, S24In32) \
    FOR_MOST_SOURCES(X, S16Be) FOR_MOST_SOURCES(X, S24Be) FOR_EACH_SOURCE(X, S32Be)
// clang-format on

#define DECLARE_CONVERTER(Src, Dst) void Convert##Src##To##Dst(void* dst, const void* src, int32_t count, float gain);
FOR_EACH_CONVERTER_PAIR(DECLARE_CONVERTER)
#undef DECLARE_CONVERTER
