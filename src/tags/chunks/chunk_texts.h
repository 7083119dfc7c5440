// Texts as chunks store them: UTF-8, UTF-16 or the ANSI code page, with or without a terminator.
#pragma once

#include "tags/chunks/chunk_io.h"

#include <string>

// The ANSI code page may be UTF-8.
inline constexpr size_t kMaxAnsiBytesPerChar = 3;

// Counts the terminator.
int Utf8Length(const wchar_t* text);
// Both terminate `dst` and return the length, or 0 when the text doesn't fit.
int WideToUtf8(char* dst, const wchar_t* text, int capacity);
int Utf8ToWide(wchar_t* dst, const char* text, int capacity);

// The characters before the first terminator, or all of them. These throw std::bad_alloc.
std::string NarrowTextIn(ByteSpan bytes);
std::wstring WideTextIn(ByteSpan bytes);

// With the terminator.
inline ByteSpan BytesOfText(const wchar_t* text) { return AsBytes(text, (std::wcslen(text) + 1) * sizeof(wchar_t)); }

// A whole body: the text, its terminator and the padding.
HRESULT RiffWriteAnsiText(HANDLE file, const wchar_t* text, int64_t* written);
// Reads a body of that size, cut to the buffer. Its last byte is taken for the terminator.
HRESULT RiffReadAnsiText(HANDLE file, wchar_t* buffer, int capacity, int64_t size);
