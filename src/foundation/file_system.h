// Files, folders and volumes by name.
#pragma once

#include <windows.h>

#include <cstdint>
#include <span>

// Also true for a file that another program keeps to itself.
bool FileExists(const wchar_t* path);
bool IsDirectory(const wchar_t* path);
HRESULT GetFileSize64ByPath(const wchar_t* path, int64_t* size);
// The last write: the DOS time in the high half, the DOS date in the low. 0 when the file can't be opened.
uint32_t GetFileDosTime(const wchar_t* path);
uint32_t GetFileDosTimeUtc(const wchar_t* path);

struct PackedLocalTime {
    uint16_t year;
    uint8_t day;
    uint8_t month;
    uint8_t hundredths;
    uint8_t second;
    uint8_t minute;
    uint8_t hour;
};
static_assert(sizeof(PackedLocalTime) == 8);

void GetPackedLocalTime(PackedLocalTime* out);

// Creates the empty file prefix + middle + counter + suffix with the first counter from 1 that is free.
HRESULT CreateUniqueFile(const wchar_t* prefix, const wchar_t* middle, const wchar_t* suffix,
                         const wchar_t* counterFormat, wchar_t* dst, int capacity);
HRESULT CreateUniqueFileIn(const wchar_t* prefix, const wchar_t* suffix, wchar_t* dst, int capacity);

bool IsFolderWritable(const wchar_t* folder);
bool IsFolderEmpty(const wchar_t* folder);
bool CreateFolderTree(const wchar_t* path, SECURITY_ATTRIBUTES* security);
// A null pattern means everything. A junction or link inside is removed; what it leads to is not touched.
HRESULT DeleteFolderContents(const wchar_t* folder, const wchar_t* pattern, bool recurse);
HRESULT DeleteFolderTree(const wchar_t* folder, const wchar_t* pattern, bool recurse);

// In units of `unit` bytes, at most 0xFFFFFFFF, which a network share that doesn't answer also gives.
uint32_t GetDiskFreeSpace64(const wchar_t* path, uint32_t unit);
uint32_t GetDiskTotalSpace64(const wchar_t* path, uint32_t unit);

// For the user; they return the length.
int FormatFreeSpace(const wchar_t* path, std::span<wchar_t> dst);
int FormatSize(uint64_t bytes, std::span<wchar_t> dst);
int FormatSizeCompact(uint64_t bytes, std::span<wchar_t> dst);
