// The parts of Windows paths, and the full and long forms of a path. Whatever writes a text stays inside
// the capacity and terminates it.
#pragma once

#include <windows.h>

#include <cstdint>

// After the last ':' or '\'.
const wchar_t* FindFileName(const wchar_t* path);
const char* FindFileNameA(const char* path);
// The last '.' of the whole text, even one in a folder's name; the end when white space follows it or
// there is none. For a file's own extension, pass its name.
const wchar_t* FindExtension(const wchar_t* path);
const char* FindExtensionA(const char* path);

inline wchar_t* FindFileName(wchar_t* path) { return path + (FindFileName(static_cast<const wchar_t*>(path)) - path); }
inline wchar_t* FindExtension(wchar_t* path) {
    return path + (FindExtension(static_cast<const wchar_t*>(path)) - path);
}

// The name without its extension; returns the end of the result.
wchar_t* GetBaseName(const wchar_t* path, wchar_t* dst, int capacity);
// Both keep the closing separator and return the part's length; `dst` is empty when it doesn't fit.
int GetFolderPart(const wchar_t* path, wchar_t* dst, int capacity);
int GetPathRoot(const wchar_t* path, wchar_t* dst, int capacity);

// They return the new length; 0 for an empty path, or when there is no room for the backslash.
int AddTrailingBackslash(wchar_t* path, int capacity);
int RemoveTrailingBackslash(wchar_t* path, int capacity);
// `extension` may begin with its '.'. It is cut where the capacity ends. Returns the new length.
int ChangeExtension(wchar_t* path, int capacity, const wchar_t* extension);

// False when the name holds a character that no file name may; `replace` turns those into '_'.
bool ValidateFileNameChars(wchar_t* name, bool replace);
// Case counts, and a '*' stops at the next '.'.
bool MatchWildcard(const wchar_t* pattern, const wchar_t* name);
int CompareFirstChars(const wchar_t* a, const wchar_t* b);

// Where in `b` the whole components begin with which both paths end.
const wchar_t* FindCommonTail(const wchar_t* a, const wchar_t* b);
// The folder of `b` that holds that tail.
HRESULT ReplacePathTail(const wchar_t* a, const wchar_t* b, wchar_t* dst, int capacity);
HRESULT ReplacePathPrefix(const wchar_t* path, const wchar_t* prefix, const wchar_t* replacement, wchar_t* dst,
                          int capacity);
// In place, around "...". False when the text can't be measured.
bool ShortenPathToWidth(HDC dc, wchar_t* path, int width);

// These answer as the system's path calls do: the length, 0 on failure, or the capacity that is needed.
// A path that can't be made long is copied as it is.
int GetLongPath(const wchar_t* src, wchar_t* dst, int capacity);
int GetFullPath(const wchar_t* name, int capacity, wchar_t* buffer, wchar_t** filePart);
int GetTempFolder(int capacity, wchar_t* buffer);
int GetModulePath(HMODULE module, wchar_t* dst, int capacity);
int GetModuleFolder(HMODULE module, wchar_t* dst, int capacity);
bool IsFullPathValid(const wchar_t* name, wchar_t* buffer, int capacity);

constexpr uint32_t LargerLessTwo(uint32_t a, uint32_t b) { return b > a ? b - 2 : a; }
constexpr uint32_t Difference(uint32_t a, uint32_t b) { return a - b; }
