// Reading an IStream that somebody else made. A read that fails or comes up short is E_FILE_READ, and
// a length that the stream announces costs memory only as its bytes really arrive.
#pragma once

#include "foundation/bytes.h"
#include "foundation/memory.h"
#include "foundation/status.h"
#include "sdk/iid.h"

HRESULT RewindStream(IStream* stream);
HRESULT ReadStreamBytes(IStream* stream, MutableByteSpan buffer);
// Adds `size` bytes of the stream to the block's end.
HRESULT AppendStreamBytes(IStream* stream, uint64_t size, GlobalBlock& block);
// Skips by reading, since not every stream can seek or notices a seek past its end.
HRESULT SkipStreamBytes(IStream* stream, uint64_t size);

template <PlainRecord T>
HRESULT ReadStreamRecord(IStream* stream, T& record) {
    return ReadStreamBytes(stream, MutableBytesOf(record));
}

// Hands the next `size` bytes to `take`, a piece at a time, until that fails.
template <class Take>
HRESULT ForEachStreamPiece(IStream* stream, uint64_t size, Take take) {
    uint8_t buffer[4096];
    while (size > 0) {
        const MutableByteSpan piece(buffer, static_cast<size_t>(std::min<uint64_t>(size, sizeof buffer)));
        RETURN_IF_FAILED(ReadStreamBytes(stream, piece));
        RETURN_IF_FAILED(take(ByteSpan(piece)));
        size -= piece.size();
    }
    return S_OK;
}
