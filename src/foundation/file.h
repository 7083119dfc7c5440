// Open files with 64-bit positions. A short read or write is a failure unless the name says otherwise.
#pragma once

#include "foundation/bytes.h"
#include "sdk/handles.h"

enum class FileSharing : DWORD { None = 0, Readers = FILE_SHARE_READ };

// An existing file, as a rule shared with other readers. GetLastError tells why an open failed.
UniqueFile OpenForReading(const wchar_t* path);
UniqueFile OpenForUpdate(const wchar_t* path, FileSharing sharing = FileSharing::Readers);

// Returns the new position; on failure its low half is 0xFFFFFFFF.
int64_t SeekFile64(HANDLE file, int64_t distance, DWORD method);
bool SeekTo(HANDLE file, int64_t position);
int64_t GetFilePosition(HANDLE file);
// 0 when the size can't be had.
int64_t GetFileSize64(HANDLE file);
// Grows or cuts the file, and leaves its position at the new end.
bool SetFileSize(HANDLE file, int64_t size);

// Reads as much as is there; false only when the read itself fails.
bool ReadUpTo(HANDLE file, MutableByteSpan buffer, size_t& bytesRead);
bool ReadExactly(HANDLE file, MutableByteSpan buffer);
bool ReadExactlyAt(HANDLE file, int64_t position, MutableByteSpan buffer);

// After a failure GetLastError tells why: ERROR_DISK_FULL for a short write.
bool WriteAll(HANDLE file, ByteSpan bytes);
bool WriteAllAt(HANDLE file, int64_t position, ByteSpan bytes);
