/*
 * Appends Wave64 chunks whose size is unknown when they start, beside small wrappers for checking
 * and removing chunks. W64BeginChunk or W64BeginList hands back the header's position and writes a
 * size of 0. The caller then writes the body, and W64EndChunk uses that same position to pad and
 * patch.
 */
#include "tags/chunks/wave64.h"

HRESULT W64CheckChunkSize(int64_t size) {
    if (size < 0 || Wave64File::Padding(size) != 0) return E_BAD_CHUNK_SIZE;
    return size == 0 ? E_ZERO_CHUNK_SIZE : S_OK;
}

HRESULT W64RemoveChunk(HANDLE file, const GUID& id, int64_t* removed) {
    return Wave64File::RemoveChunk(file, id, removed, false);
}

int64_t W64DistanceFrom(HANDLE file, int64_t start) { return GetFilePosition(file) - start; }

HRESULT W64PadFrom(HANDLE file, int64_t start) {
    return WriteZeros(file, Wave64File::Padding(W64DistanceFrom(file, start)));
}

HRESULT W64BeginChunk(HANDLE file, const GUID& id, int64_t& start) {
    RETURN_IF_FAILED(W64GetPosition(file, start));
    return W64WriteChunkHeader(file, id, 0);
}

HRESULT W64BeginList(HANDLE file, const GUID& type, int64_t& start) {
    RETURN_IF_FAILED(W64GetPosition(file, start));
    return W64WriteListHeader(file, type, 0);
}

HRESULT W64EndChunk(HANDLE file, int64_t start) {
    RETURN_IF_FAILED(W64PadFrom(file, start));
    // Measured anew after the padding, so a body of 5 bytes is recorded as 8.
    return Wave64File::SetChunkSize(file, start, W64DistanceFrom(file, start) - Wave64File::kHeaderSize);
}

HRESULT W64WriteChunkPatched(HANDLE file, const GUID& id, ByteSpan body) {
    int64_t start = 0;
    RETURN_IF_FAILED(W64BeginChunk(file, id, start));
    RETURN_IF_FAILED(W64WriteBytes(file, body));
    return W64EndChunk(file, start);
}
