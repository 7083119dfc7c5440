#include "foundation/strings.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

namespace {

const wchar_t* OrEmpty(const wchar_t* text) { return text ? text : L""; }

}  // namespace

int StrLen(const wchar_t* text) { return static_cast<int>(std::wcslen(OrEmpty(text))); }

wchar_t* StrCopy(wchar_t* dst, const wchar_t* src) { return std::wcscpy(dst, OrEmpty(src)); }

wchar_t* StrAppend(wchar_t* dst, const wchar_t* src) { return std::wcscat(dst, OrEmpty(src)); }

char* AnsiStrCopy(char* dst, const char* src) { return std::strcpy(dst, src ? src : ""); }

wchar_t* StrCopyN(wchar_t* dst, const wchar_t* src, int capacity) {
    if (!dst || capacity <= 0) return dst;
    const size_t length = wcsnlen(OrEmpty(src), capacity - 1);
    std::wmemmove(dst, OrEmpty(src), length);
    std::fill(dst + length, dst + capacity, L'\0');
    return dst;
}

int StrCopyNLen(wchar_t* dst, const wchar_t* src, int capacity) {
    return capacity <= 0 ? 0 : StrLen(StrCopyN(dst, src, capacity));
}

wchar_t* StrAppendN(wchar_t* dst, const wchar_t* src, int capacity) {
    if (capacity <= 0) return dst;
    const int length = static_cast<int>(wcsnlen(dst, capacity));
    return length < capacity ? std::wcsncat(dst, OrEmpty(src), capacity - length - 1) : dst;
}

int StrCompare(const wchar_t* a, const wchar_t* b) { return std::wcscmp(OrEmpty(a), OrEmpty(b)); }

int StrCompareNoCase(const wchar_t* a, const wchar_t* b) {
    // The C run time's comparison knows the case of ASCII letters only.
    return CompareStringOrdinal(OrEmpty(a), -1, OrEmpty(b), -1, TRUE) - CSTR_EQUAL;
}

int CompareLeadingChars(const wchar_t* a, const wchar_t* b, int count) {
    return count < 0 ? 0 : std::wcsncmp(OrEmpty(a), OrEmpty(b), count);
}

const wchar_t* NextChar(const wchar_t* text) { return *text ? text + 1 : text; }

const wchar_t* FindCharOrEnd(const wchar_t* text, wchar_t ch) {
    while (*text && *text != ch) ++text;
    return text;
}

int WideToAnsi(char* dst, const wchar_t* src, int capacity) {
    if (capacity <= 0) return 0;
    src = OrEmpty(src);
    const int written = WideCharToMultiByte(CP_ACP, 0, src, -1, dst, capacity, nullptr, nullptr);
    dst[capacity - 1] = '\0';
    if (written > 0) return written - 1;

    // What a failed conversion leaves may end in half a double-byte character.
    int chars = static_cast<int>(wcsnlen(src, capacity - 1));
    while (chars > 0 && WideCharToMultiByte(CP_ACP, 0, src, chars, nullptr, 0, nullptr, nullptr) >= capacity) --chars;
    std::memset(dst, 0, capacity);
    if (chars > 0) WideCharToMultiByte(CP_ACP, 0, src, chars, dst, capacity - 1, nullptr, nullptr);
    return 0;
}

int AnsiToWide(wchar_t* dst, const char* src, int capacity) {
    if (capacity <= 0) return 0;
    dst[0] = L'\0';
    const int written = MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, src ? src : "", -1, dst, capacity);
    dst[capacity - 1] = L'\0';
    return std::max(written - 1, 0);
}
