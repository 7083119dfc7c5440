// Faster converters for the pairs that carry most audio, each for one unit of the processor. All have the shape of a
// SampleConverterFn. At unit gain they give exactly what the plain converter gives; at other gains the precision of
// the products may differ.
#pragma once

#include <cstdint>

void ConvertF32ToU8Fpu(void* dst, const void* src, int32_t count, float gain);
void ConvertF64ToU8Fpu(void* dst, const void* src, int32_t count, float gain);
void ConvertF32ToS16Fpu(void* dst, const void* src, int32_t count, float gain);
void ConvertF32ToS16FpuCmov(void* dst, const void* src, int32_t count, float gain);
void ConvertF64ToS16Fpu(void* dst, const void* src, int32_t count, float gain);
void ConvertF32ToS24Fpu(void* dst, const void* src, int32_t count, float gain);
void ConvertF64ToS24Fpu(void* dst, const void* src, int32_t count, float gain);

void ConvertF32ToU8Sse(void* dst, const void* src, int32_t count, float gain);
void ConvertF32ToS16Sse(void* dst, const void* src, int32_t count, float gain);
void ConvertF32ToS24Sse(void* dst, const void* src, int32_t count, float gain);
void ConvertS16ToF32Sse(void* dst, const void* src, int32_t count, float gain);

void ConvertF64ToU8Sse2(void* dst, const void* src, int32_t count, float gain);
void ConvertF64ToS16Sse2(void* dst, const void* src, int32_t count, float gain);
void ConvertF64ToS24Sse2(void* dst, const void* src, int32_t count, float gain);
void ConvertS16ToF32Sse2(void* dst, const void* src, int32_t count, float gain);
void ConvertS16ToF64Sse2(void* dst, const void* src, int32_t count, float gain);
