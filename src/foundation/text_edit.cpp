#include "foundation/text_edit.h"

#include "foundation/strings.h"

#include <windows.h>

const wchar_t* SkipWhiteSpace(const wchar_t* text) {
    while (IsWhiteSpace(*text)) ++text;
    return text;
}

const wchar_t* TrimTrailingWhiteSpace(const wchar_t* text) {
    const wchar_t* end = text + StrLen(text);
    while (end > text && IsWhiteSpace(end[-1])) --end;
    return end;
}

int TrimWhiteSpace(wchar_t* text) { return StrLen(CopyTrimmed(text, text, StrLen(text) + 1)); }

wchar_t* CopyTrimmed(const wchar_t* src, wchar_t* dst, int capacity) {
    if (!src || capacity <= 0) return nullptr;
    StrCopyN(dst, SkipWhiteSpace(src), capacity);
    dst[TrimTrailingWhiteSpace(dst) - dst] = L'\0';
    return dst[0] ? dst : nullptr;
}

int ReplaceChar(wchar_t* text, wchar_t from, wchar_t to) {
    const int length = StrLen(text);
    std::replace(text, text + length, from, to);
    return length;
}

int EscapeAmpersands(wchar_t* dst, const wchar_t* src, int capacity) {
    // Through a buffer, so that `dst` may be `src`. Half a pair would underline the next character.
    wchar_t escaped[MAX_PATH];
    TextWriter out(escaped);
    for (const int room = std::min(capacity, MAX_PATH); src && *src; ++src) {
        const std::wstring_view piece = *src == L'&' ? L"&&" : std::wstring_view(src, 1);
        if (out.Length() + std::ssize(piece) >= room) break;
        out.Append(piece);
    }
    return TextWriter(dst, capacity).Append(escaped).Length();
}

int CompareNoCase(const wchar_t* a, const wchar_t* b, int count) {
    if (count < 0) return 0;
    return CompareStringOrdinal(a, wcsnlen(a, count), b, wcsnlen(b, count), TRUE) - CSTR_EQUAL;
}

wchar_t* AppendOneChar(wchar_t* dst, const wchar_t* src) {
    if (*src) *dst++ = *src;
    return dst;
}

const wchar_t* FindDigit(const wchar_t* text, bool& found) {
    while (*text && !IsDigit(*text) && !IsWhiteSpace(*text)) ++text;
    found = IsDigit(*text);
    return text;
}
