/*
 * Reads an exact number of bytes from a stream or reports a failure, and takes longer stretches
 * piece by piece.
 */
#include "tags/chunks/stream_io.h"

HRESULT RewindStream(IStream* stream) { return stream->Seek({}, STREAM_SEEK_SET, nullptr); }

HRESULT ReadStreamBytes(IStream* stream, MutableByteSpan buffer) {
    if (buffer.empty()) return S_OK;  // A list stream refuses to read nothing.
    ULONG bytesRead = 0;
    const HRESULT status = stream->Read(buffer.data(), buffer.size(), &bytesRead);
    // Read may succeed with fewer bytes at the stream's end, so the count is checked too.
    return SUCCEEDED(status) && bytesRead == buffer.size() ? S_OK : E_FILE_READ;
}

HRESULT AppendStreamBytes(IStream* stream, uint64_t size, GlobalBlock& block) {
    // Adds behind what the block already holds, so a caller that wants these bytes alone passes an
    // empty one.
    return ForEachStreamPiece(stream, size, [&](ByteSpan piece) { return block.Append(piece) ? S_OK : E_OUTOFMEMORY; });
}

HRESULT SkipStreamBytes(IStream* stream, uint64_t size) {
    return ForEachStreamPiece(stream, size, [](ByteSpan) { return S_OK; });
}
