// Copies, comparisons and conversions of terminated texts. A capacity counts the terminator, and an
// operation that writes at all leaves a terminated text inside it. A null source is an empty text.
#pragma once

#include <windows.h>

#include <cstddef>

int StrLen(const wchar_t* text);

// Unbounded: only for a source whose length the caller knows.
wchar_t* StrCopy(wchar_t* dst, const wchar_t* src);
wchar_t* StrAppend(wchar_t* dst, const wchar_t* src);
char* AnsiStrCopy(char* dst, const char* src);

// Fills the rest of the capacity with zeros.
wchar_t* StrCopyN(wchar_t* dst, const wchar_t* src, int capacity);
// As StrCopyN, and returns the length of `dst` afterwards: 0 for a capacity of 0 or less, which leaves
// `dst` unread.
int StrCopyNLen(wchar_t* dst, const wchar_t* src, int capacity);
wchar_t* StrAppendN(wchar_t* dst, const wchar_t* src, int capacity);

int StrCompare(const wchar_t* a, const wchar_t* b);
int StrCompareNoCase(const wchar_t* a, const wchar_t* b);
int CompareLeadingChars(const wchar_t* a, const wchar_t* b, int count);

// Neither moves past the terminator.
const wchar_t* NextChar(const wchar_t* text);
const wchar_t* FindCharOrEnd(const wchar_t* text, wchar_t ch);

// To and from the ANSI code page. They return the length, or 0 when the text doesn't fit; `dst` then
// holds as many whole characters as do.
int WideToAnsi(char* dst, const wchar_t* src, int capacity);
int AnsiToWide(wchar_t* dst, const char* src, int capacity);

template <size_t N>
wchar_t* StrCopyN(wchar_t (&dst)[N], const wchar_t* src) {
    return StrCopyN(dst, src, N);
}
template <size_t N>
wchar_t* StrAppendN(wchar_t (&dst)[N], const wchar_t* src) {
    return StrAppendN(dst, src, N);
}
template <size_t N>
int WideToAnsi(char (&dst)[N], const wchar_t* src) {
    return WideToAnsi(dst, src, N);
}
template <size_t N>
int AnsiToWide(wchar_t (&dst)[N], const char* src) {
    return AnsiToWide(dst, src, N);
}
