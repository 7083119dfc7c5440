#include "foundation/paths.h"

#include "foundation/strings.h"
#include "foundation/text_edit.h"
#include "sdk/handles.h"

#include <cctype>
#include <cwchar>

namespace {

constexpr std::wstring_view kEllipsis = L"...";

// In a double-byte code page a '\' can be the second half of a character.
const char* Advance(const char* text) { return CharNextA(text); }
const wchar_t* Advance(const wchar_t* text) { return text + 1; }

bool IsBlank(char ch) { return ch > 0 && std::isspace(ch); }
bool IsBlank(wchar_t ch) { return IsWhiteSpace(ch); }

template <class Char>
const Char* NamePart(const Char* path) {
    const Char* name = path;
    for (; *path; path = Advance(path)) {
        if (*path == ':' || *path == '\\') name = path + 1;
    }
    return name;
}

template <class Char>
const Char* ExtensionPart(const Char* path) {
    const Char* dot = nullptr;
    for (; *path; path = Advance(path)) {
        if (*path == '.') dot = path;
        if (IsBlank(*path)) dot = nullptr;
    }
    return dot ? dot : path;
}

// `dst` may be `path`.
int CopyHead(const wchar_t* path, int length, wchar_t* dst, int capacity) {
    if (dst && capacity > 0) StrCopyN(dst, path, length < capacity ? length + 1 : 1);
    return length;
}

HRESULT CopyWhole(const wchar_t* path, wchar_t* dst, int capacity) {
    return TextWriter(dst, capacity).Append(path).WasCut() ? E_FAIL : S_OK;
}

bool Fits(int result, int capacity) { return result > 0 && result < capacity; }

// -1 when it can't be measured.
int MeasureWidth(HDC dc, const wchar_t* text) {
    SIZE extent;
    return GetTextExtentPoint32W(dc, text, StrLen(text), &extent) ? extent.cx : -1;
}

}  // namespace

const wchar_t* FindFileName(const wchar_t* path) { return NamePart(path); }

const char* FindFileNameA(const char* path) { return NamePart(path); }

const wchar_t* FindExtension(const wchar_t* path) { return ExtensionPart(path); }

const char* FindExtensionA(const char* path) { return ExtensionPart(path); }

wchar_t* GetBaseName(const wchar_t* path, wchar_t* dst, int capacity) {
    if (capacity <= 0) return dst;
    wchar_t* end = FindExtension(StrCopyN(dst, FindFileName(path), capacity));
    *end = L'\0';
    return end;
}

int GetFolderPart(const wchar_t* path, wchar_t* dst, int capacity) {
    return CopyHead(path, FindFileName(path) - path, dst, capacity);
}

int GetPathRoot(const wchar_t* path, wchar_t* dst, int capacity) {
    const wchar_t* start = path;
    if (CompareLeadingChars(path, L"\\\\", 2) == 0) start = NextChar(FindCharOrEnd(path + 2, L'\\'));
    const wchar_t* separator = FindCharOrEnd(start, L'\\');
    return CopyHead(path, *separator ? separator + 1 - path : 0, dst, capacity);
}

int AddTrailingBackslash(wchar_t* path, int capacity) {
    const int length = StrLen(path);
    if (length == 0 || path[length - 1] == L'\\') return length;
    if (length + 2 > capacity) return 0;
    StrCopy(path + length, L"\\");
    return length + 1;
}

int RemoveTrailingBackslash(wchar_t* path, int) {
    int length = StrLen(path);
    if (length > 0 && path[length - 1] == L'\\') path[--length] = L'\0';
    return length;
}

int ChangeExtension(wchar_t* path, int capacity, const wchar_t* extension) {
    if (*extension == L'.') ++extension;
    wchar_t* current = FindExtension(FindFileName(path));
    if (StrCompareNoCase(NextChar(current), extension) != 0) {
        TextWriter out(current, capacity - (current - path));
        if (*extension) out.Append(L'.').Append(extension);
    }
    return StrLen(path);
}

bool ValidateFileNameChars(wchar_t* name, bool replace) {
    bool valid = true;
    for (wchar_t* found = name; (found = std::wcspbrk(found, L"\"*/:<>?\\|")); ++found) {
        valid = false;
        if (replace) *found = L'_';
    }
    return valid;
}

bool MatchWildcard(const wchar_t* pattern, const wchar_t* name) {
    if (StrCompare(pattern, L"*") == 0) return true;
    for (; *name; ++pattern) {
        if (*pattern == L'\0') return StrCompare(name, L".") == 0;
        if (*pattern == L'*') {
            while (*name && *name != L'.' && *name != pattern[1]) ++name;
        } else if (*pattern == L'?' || *pattern == *name) {
            ++name;
        } else {
            return false;
        }
    }
    return *pattern == L'\0' || *pattern == L'*' || StrCompare(pattern, L".") == 0;
}

int CompareFirstChars(const wchar_t* a, const wchar_t* b) { return CompareLeadingChars(a, b, 1); }

const wchar_t* FindCommonTail(const wchar_t* a, const wchar_t* b) {
    const wchar_t* inA = a + StrLen(a);
    const wchar_t* inB = b + StrLen(b);
    while (inA > a && inB > b && CompareNoCase(inA - 1, inB - 1, 1) == 0) {
        --inA;
        --inB;
    }
    inB = FindCharOrEnd(inB, L'\\');
    while (*inB == L'\\') ++inB;
    return inB;
}

HRESULT ReplacePathTail(const wchar_t* a, const wchar_t* b, wchar_t* dst, int capacity) {
    const std::wstring_view head(b, FindCommonTail(a, b));
    wchar_t folder[MAX_PATH];
    TextWriter out(folder);
    out.Append(head).Append(head.empty() || head.ends_with(L'\\') ? L"" : L"\\");
    const HRESULT status = CopyWhole(folder, dst, capacity);
    return out.WasCut() ? E_FAIL : status;
}

HRESULT ReplacePathPrefix(const wchar_t* path, const wchar_t* prefix, const wchar_t* replacement, wchar_t* dst,
                          int capacity) {
    const bool matches = CompareNoCase(path, prefix, StrLen(prefix)) == 0;
    wchar_t replaced[MAX_PATH];
    TextWriter out(replaced);
    if (matches) out.Append(replacement).Append(path + StrLen(prefix));
    const HRESULT status = CopyWhole(replaced, dst, capacity);
    return !matches || out.WasCut() ? E_FAIL : status;
}

bool ShortenPathToWidth(HDC dc, wchar_t* path, int width) {
    int measured = MeasureWidth(dc, path);
    if (measured <= width) return measured >= 0;

    wchar_t copy[MAX_PATH];
    const std::wstring_view whole = StrCopyN(copy, path);
    for (size_t tail = 1; (tail = whole.find_first_of(L"\\/", tail + 1)) != whole.npos;) {
        // The dots stand for at least three characters, so an attempt is never longer than the path.
        for (int head = tail - kEllipsis.size(); head >= 0; --head) {
            TextWriter(path, whole.size() + 1)
                .Append(whole.substr(0, head))
                .Append(kEllipsis)
                .Append(whole.substr(tail));
            measured = MeasureWidth(dc, path);
            if (measured <= width) return measured >= 0;
        }
    }
    return true;
}

int GetLongPath(const wchar_t* src, wchar_t* dst, int capacity) {
    static const auto convert =
        FindExport<decltype(&GetLongPathNameW)>(GetModuleHandleW(L"kernel32.dll"), "GetLongPathNameW");
    capacity = std::max(capacity, 0);
    if (!convert) {
        const int length = StrLen(src);
        if (src == dst) return length;
        return CopyHead(src, length, dst, capacity) < capacity ? length : length + 1;
    }
    const int result = convert(src, dst, capacity);
    if (!Fits(result, capacity) && src != dst) StrCopyN(dst, src, capacity);
    return result;
}

int GetFullPath(const wchar_t* name, int capacity, wchar_t* buffer, wchar_t** filePart) {
    const int result = GetFullPathNameW(name, std::max(capacity, 0), buffer, filePart);
    if (Fits(result, capacity) && Fits(GetLongPath(buffer, buffer, capacity), capacity) && filePart)
        *filePart = FindFileName(buffer);
    return result;
}

bool IsFullPathValid(const wchar_t* name, wchar_t* buffer, int capacity) {
    return Fits(GetFullPathNameW(name, std::max(capacity, 0), buffer, nullptr), capacity) &&
           Fits(GetLongPath(buffer, buffer, capacity), capacity);
}

int GetTempFolder(int capacity, wchar_t* buffer) {
    StrCopyN(buffer, L"", capacity);
    const int result = GetTempPathW(std::max(capacity, 0), buffer);
    if (!Fits(result, capacity)) return result;
    GetLongPath(buffer, buffer, capacity);
    return StrLen(buffer);
}

int GetModulePath(HMODULE module, wchar_t* dst, int capacity) {
    StrCopyN(dst, L"", capacity);
    wchar_t path[MAX_PATH];
    return Fits(GetModuleFileNameW(module, path, MAX_PATH), MAX_PATH) ? GetLongPath(path, dst, capacity) : 0;
}

int GetModuleFolder(HMODULE module, wchar_t* dst, int capacity) {
    wchar_t path[MAX_PATH];
    GetModulePath(module, path, MAX_PATH);
    return GetFolderPart(path, dst, capacity);
}
