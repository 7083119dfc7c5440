// Numbers as the user reads and types them, by the rules of the locale snapshot. The negative sign is
// always '-'. Whatever writes a text cuts it to the destination, terminates it and returns its length.
#pragma once

#include "foundation/text_edit.h"

#include <windows.h>

#include <cstdint>
#include <span>

// `number` is plain: digits with an optional '-' and '.'.
int FormatNumberLocale(const NUMBERFMTW& format, int capacity, const wchar_t* number, wchar_t* dst,
                       LCID locale = LOCALE_USER_DEFAULT, DWORD flags = 0);

// Whatever stands before the number, such as the padding of a field, is kept.
int GroupDigits(const wchar_t* text, wchar_t* dst, int capacity);
int FormatDecimal(const wchar_t* text, wchar_t* dst, int capacity);
inline constexpr int kDecimalsAsWritten = -1;
int FormatDecimalGrouped(const wchar_t* text, wchar_t* dst, int capacity, int decimals);

int FormatInt(int32_t value, std::span<wchar_t> dst, bool grouped);
int FormatUInt(uint32_t value, std::span<wchar_t> dst, bool grouped);
int FormatInt64(int64_t value, std::span<wchar_t> dst, bool grouped);
int FormatUInt64(uint64_t value, std::span<wchar_t> dst, bool grouped);
// Decimals outside 0 to 8 mean 9.
int FormatDouble(std::span<wchar_t> dst, double value, int decimals, bool grouped);

// Short-lived texts from the support library's scratch ring. A value at or below a `floor` that isn't 0
// shows as minus infinity. The whole `value` is a fixed-point number with `decimals` decimals.
const wchar_t* FormatValueWithUnit(int32_t value, int decimals, int32_t floor, const wchar_t* suffix);
const wchar_t* FormatFloatWithUnit(double value, int decimals, double floor, const wchar_t* suffix);

// Returns the last of the four characters.
wchar_t FourCCToText(uint32_t code, std::span<wchar_t> dst);

// Copies the number at the start of `text` in plain form and returns where it ends.
const wchar_t* NormalizeNumberText(int capacity, wchar_t* out, const wchar_t* text, bool localeAware);

// A text without a number gives 0. `end` receives the position after the number.
uint32_t ParseUInt(const wchar_t* text, const wchar_t** end = nullptr);
uint64_t ParseUInt64(const wchar_t* text, const wchar_t** end = nullptr);
int32_t ParseInt(const wchar_t* text, const wchar_t** end = nullptr);
int64_t ParseInt64(const wchar_t* text, const wchar_t** end = nullptr);
uint32_t ParseHex(const wchar_t* text, const wchar_t** end = nullptr);
uint64_t ParseHex64(const wchar_t* text, const wchar_t** end = nullptr);
double ParseDouble(const wchar_t* text, const wchar_t** end, bool localeAware);

// A 0 that stopped at a stray character was no number, and becomes `fallback`. Then the limits apply.
template <class T>
T ClampParsed(T value, const wchar_t* end, T fallback, T min, T max) {
    if (value == 0 && *end != L'\0' && !IsWhiteSpace(*end)) value = fallback;
    return value < min ? min : value > max ? max : value;
}

uint32_t ParseUIntClamped(const wchar_t* text, uint32_t fallback, uint32_t min, uint32_t max,
                          const wchar_t** end = nullptr);
uint64_t ParseUInt64Clamped(const wchar_t* text, uint64_t fallback, uint64_t min, uint64_t max,
                            const wchar_t** end = nullptr);
int32_t ParseIntClamped(const wchar_t* text, int32_t fallback, int32_t min, int32_t max, const wchar_t** end = nullptr);
int64_t ParseInt64Clamped(const wchar_t* text, int64_t fallback, int64_t min, int64_t max,
                          const wchar_t** end = nullptr);
uint32_t ParseHexClamped(const wchar_t* text, uint32_t fallback, uint32_t min, uint32_t max,
                         const wchar_t** end = nullptr);
uint64_t ParseHex64Clamped(const wchar_t* text, uint64_t fallback, uint64_t min, uint64_t max,
                           const wchar_t** end = nullptr);
double ParseDoubleClamped(const wchar_t* text, double fallback, double min, double max, const wchar_t** end,
                          bool localeAware);
