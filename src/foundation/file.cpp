#include "foundation/file.h"

UniqueFile OpenForReading(const wchar_t* path) {
    return UniqueFile(
        CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
}

UniqueFile OpenForUpdate(const wchar_t* path, FileSharing sharing) {
    return UniqueFile(CreateFileW(path, GENERIC_READ | GENERIC_WRITE, static_cast<DWORD>(sharing), nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

int64_t SeekFile64(HANDLE file, int64_t distance, DWORD method) {
    LARGE_INTEGER position;
    return SetFilePointerEx(file, {.QuadPart = distance}, &position, method) ? position.QuadPart : -1;
}

bool SeekTo(HANDLE file, int64_t position) {
    return position >= 0 && SeekFile64(file, position, FILE_BEGIN) == position;
}

int64_t GetFilePosition(HANDLE file) { return SeekFile64(file, 0, FILE_CURRENT); }

int64_t GetFileSize64(HANDLE file) {
    LARGE_INTEGER size;
    return GetFileSizeEx(file, &size) ? size.QuadPart : 0;
}

bool SetFileSize(HANDLE file, int64_t size) { return SeekTo(file, size) && SetEndOfFile(file); }

bool ReadUpTo(HANDLE file, MutableByteSpan buffer, size_t& bytesRead) {
    DWORD done = 0;
    const bool ok = buffer.empty() || ReadFile(file, buffer.data(), buffer.size(), &done, nullptr);
    bytesRead = done;
    return ok;
}

bool ReadExactly(HANDLE file, MutableByteSpan buffer) {
    size_t bytesRead = 0;
    return ReadUpTo(file, buffer, bytesRead) && bytesRead == buffer.size();
}

bool ReadExactlyAt(HANDLE file, int64_t position, MutableByteSpan buffer) {
    return SeekTo(file, position) && ReadExactly(file, buffer);
}

bool WriteAll(HANDLE file, ByteSpan bytes) {
    if (bytes.empty()) return true;
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), bytes.size(), &written, nullptr)) return false;
    if (written != bytes.size()) SetLastError(ERROR_DISK_FULL);
    return written == bytes.size();
}

bool WriteAllAt(HANDLE file, int64_t position, ByteSpan bytes) {
    return SeekTo(file, position) && WriteAll(file, bytes);
}
