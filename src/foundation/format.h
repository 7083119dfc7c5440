// The one formatter of wide texts. Beside the printf conversions after '%' it knows:
//   $d $u $f ...   the same conversions in the user's locale: grouped digits, its decimal separator
//   %.2z $.2z      a 32-bit fixed-point number with that many decimals
//   $(name)        a named variable; $(22050) is a number written the locale's way
//   $* $, $:       the locale's decimal, list and time separators
//   $!: $!. $!,    the separators of time code; $&: $&. those of musical time
// %s takes a wide text and %hs an ANSI one. A text from outside is an argument, never the format.
// A conversion that it doesn't take ("%Lf", "%hhd", "%n") is copied as it is written, and so is the rest
// of the text after it: no argument is read past it.
#pragma once

#include "foundation/format_variables.h"

#include <windows.h>

#include <cstdarg>
#include <span>
#include <string>
#include <string_view>

// They cut the result to the capacity, terminate it and return its length.
int FormatText(std::span<wchar_t> dst, const wchar_t* format, ...);
int FormatText(wchar_t* dst, int capacity, const wchar_t* format, ...);
int FormatTextV(std::span<wchar_t> dst, const wchar_t* format, va_list arguments);
int FormatTextV(wchar_t* dst, int capacity, const wchar_t* format, va_list arguments);
// For a text that comes with no arguments: a conversion that would take one stays as it is written.
int ExpandText(std::span<wchar_t> dst, const wchar_t* format);

// One letter for each argument that the format reads, in order: 'i' a 32-bit number or character, 'l' a
// 64-bit number, 'f' a double, 's' a wide text, 'a' an ANSI text.
std::string FormatArgumentKinds(std::wstring_view format);
// True when `text` reads the arguments of `original`, or fewer of them, and nothing else: a translation
// that passes may stand in for the original with the same arguments.
bool ReadsNoOtherArguments(std::wstring_view text, std::wstring_view original);

bool NeedsFormatting(const wchar_t* text);
bool IsConversionChar(wchar_t ch);

// The system's message formatter, with its numbered inserts ("%1", "%2!d!").
int FormatSystemMessage(wchar_t* buffer, int size, const wchar_t* source, ...);
