// The file calls that every chunk format needs, answering with a status.
#pragma once

#include "foundation/file.h"
#include "foundation/memory.h"
#include "foundation/status.h"

// With read and write sharing. GetLastError tells why an open failed.
UniqueFile OpenChunkFile(const wchar_t* path, DWORD access, DWORD disposition = OPEN_EXISTING);
inline constexpr DWORD kReadWrite = GENERIC_READ | GENERIC_WRITE;

inline bool IsValidFile(HANDLE file) { return file && file != INVALID_HANDLE_VALUE; }

// Coming up short is E_FILE_READ or E_FILE_WRITE.
HRESULT ReadChunkBytes(HANDLE file, MutableByteSpan buffer);
HRESULT WriteChunkBytes(HANDLE file, ByteSpan bytes);
HRESULT WriteZeros(HANDLE file, int64_t count);
// Changes bytes that were written earlier, and comes back.
HRESULT PatchChunkBytes(HANDLE file, int64_t position, ByteSpan bytes);

HRESULT GetChunkPosition(HANDLE file, int64_t& position);
HRESULT SetChunkPosition(HANDLE file, int64_t position);
// Never moves backwards.
HRESULT SkipChunkBytes(HANDLE file, int64_t count);
// From the position to the file's end.
int64_t BytesLeftInFile(HANDLE file);

// Copies a range to a place `distance` bytes nearer the file's start.
HRESULT MoveFileRangeDown(HANDLE file, int64_t start, int64_t size, int64_t distance);
// Takes a range out of the file and moves the tail down.
HRESULT CutFileRange(HANDLE file, int64_t start, int64_t size);

inline HRESULT IgnoreNotFound(HRESULT status) { return status == E_ITEM_NOT_FOUND ? S_OK : status; }

// Returns to the file's present position at the end of the scope.
class PositionKeeper {
public:
    explicit PositionKeeper(HANDLE file) : file_(file), position_(GetFilePosition(file)) {}
    PositionKeeper(const PositionKeeper&) = delete;
    PositionKeeper& operator=(const PositionKeeper&) = delete;
    ~PositionKeeper() { SeekTo(file_, position_); }

private:
    HANDLE file_;
    int64_t position_;
};
