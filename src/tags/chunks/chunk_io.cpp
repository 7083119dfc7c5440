/*
 * Gives sequential and positioned file access a status for an answer instead of a flag. The
 * handle's own position is the state these calls share: plain reads, writes and skips run on from
 * it, while patches and moves name their offsets. Cutting a range is a move of the tail followed
 * by a shorter file size, in that order, or the tail would be lost.
 */
#include "tags/chunks/chunk_io.h"

namespace {

constexpr int64_t kPieceSize = 4096;

size_t PieceOf(int64_t count) { return static_cast<size_t>(std::min(count, kPieceSize)); }

}  // namespace

UniqueFile OpenChunkFile(const wchar_t* path, DWORD access, DWORD disposition) {
    return UniqueFile(CreateFileW(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, disposition,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
}

HRESULT ReadChunkBytes(HANDLE file, MutableByteSpan buffer) { return ReadExactly(file, buffer) ? S_OK : E_FILE_READ; }

HRESULT WriteChunkBytes(HANDLE file, ByteSpan bytes) { return WriteAll(file, bytes) ? S_OK : E_FILE_WRITE; }

HRESULT WriteZeros(HANDLE file, int64_t count) {
    static constexpr uint8_t kZeros[kPieceSize] = {};
    // The count may end below zero: 5000 writes 4096 and then 904 bytes, and stops at -3192.
    for (; count > 0; count -= kPieceSize) RETURN_IF_FAILED(WriteChunkBytes(file, {kZeros, PieceOf(count)}));
    return S_OK;
}

HRESULT PatchChunkBytes(HANDLE file, int64_t position, ByteSpan bytes) {
    const PositionKeeper keeper(file);
    return WriteAllAt(file, position, bytes) ? S_OK : E_FILE_WRITE;
}

HRESULT GetChunkPosition(HANDLE file, int64_t& position) {
    position = GetFilePosition(file);
    return position >= 0 ? S_OK : E_FILE_READ;
}

HRESULT SetChunkPosition(HANDLE file, int64_t position) { return SeekTo(file, position) ? S_OK : E_FILE_READ; }

HRESULT SkipChunkBytes(HANDLE file, int64_t count) {
    // Windows lets a position pass the file's end, so success doesn't prove that the bytes are
    // there.
    return count <= 0 || SeekFile64(file, count, FILE_CURRENT) >= 0 ? S_OK : E_FILE_READ;
}

int64_t BytesLeftInFile(HANDLE file) {
    const int64_t position = GetFilePosition(file);
    return position < 0 ? 0 : std::max<int64_t>(GetFileSize64(file) - position, 0);
}

HRESULT MoveFileRangeDown(HANDLE file, int64_t start, int64_t size, int64_t distance) {
    uint8_t buffer[kPieceSize];
    // Goes upwards because the target lies lower: a piece then overwrites only bytes that were
    // already read or that lie before the range.
    for (int64_t moved = 0; moved < size; moved += kPieceSize) {
        const MutableByteSpan piece(buffer, PieceOf(size - moved));
        if (!ReadExactlyAt(file, start + moved, piece)) return E_FILE_READ;
        if (!WriteAllAt(file, start + moved - distance, piece)) return E_FILE_WRITE;
    }
    return S_OK;
}

HRESULT CutFileRange(HANDLE file, int64_t start, int64_t size) {
    // A range that reaches past the end leaves nothing to move: 100 bytes, cut by 50 at 80, give
    // max(50, 80) = 80.
    const int64_t newSize = std::max(GetFileSize64(file) - size, start);
    RETURN_IF_FAILED(MoveFileRangeDown(file, start + size, newSize - start, size));
    return SetFileSize(file, newSize) ? S_OK : E_FILE_WRITE;
}
