#include "tags/metadata/chunk_file_stream.h"

namespace {

// More than these are a stretch of zeros rather than chunks.
constexpr int kMaxEmptyChunks = 50;

}  // namespace

HRESULT ChunkFileStream::Init(HANDLE file, ChunkFilter filter) {
    if (!filter) return E_INVALIDARG;
    file_.Reset(file);
    filter_ = filter;
    MoveTo(Place::kStreamHeader);
    return S_OK;
}

STDMETHODIMP ChunkFileStream::Read(void* buffer, ULONG size, ULONG* bytesRead) {
    if (bytesRead) *bytesRead = 0;
    if (!buffer || size == 0) return E_INVALIDARG;
    MutableByteSpan wanted(static_cast<uint8_t*>(buffer), size);
    HRESULT status = S_OK;
    while (status == S_OK && !wanted.empty()) status = ReadSome(wanted);
    if (bytesRead) *bytesRead = size - wanted.size();
    return status;
}

STDMETHODIMP ChunkFileStream::Seek(LARGE_INTEGER, DWORD origin, ULARGE_INTEGER*) {
    if (!file_) return E_END_OF_DATA;
    if (origin == STREAM_SEEK_CUR) return E_NOTIMPL;
    if (origin == STREAM_SEEK_SET || origin == STREAM_SEEK_END) MoveTo(Place::kStreamHeader);
    return S_OK;
}

// Delivers bytes of the present place, or moves on to the next one.
HRESULT ChunkFileStream::ReadSome(MutableByteSpan& wanted) {
    switch (place_) {
    case Place::kStreamHeader:
        if (offset_ == 0) header_.count = CountChunks();
        Deliver(BytesOf(header_), wanted, Place::kBeforeChunks);
        break;
    case Place::kBeforeChunks:
        RETURN_IF_FAILED(StartWalk());
        MoveTo(Place::kBetweenChunks);
        break;
    case Place::kBetweenChunks:
        if (FAILED(NextChunk())) return S_FALSE;
        head_.record = {.kind = header_.kind, .bodySize = sizeof head_.chunk + head_.chunk.size};
        MoveTo(Place::kRecordHead);
        break;
    case Place::kRecordHead:
        Deliver(BytesOf(head_), wanted, Place::kChunkData);
        break;
    case Place::kChunkData:
        return DeliverChunkData(wanted);
    }
    return S_OK;
}

void ChunkFileStream::Deliver(ByteSpan source, MutableByteSpan& wanted, Place next) {
    const ByteSpan piece = ByteReader(source.subspan(offset_)).TakeUpTo(wanted.size());
    std::ranges::copy(piece, wanted.begin());
    wanted = wanted.subspan(piece.size());
    offset_ += piece.size();
    if (offset_ == source.size()) MoveTo(next);
}

HRESULT ChunkFileStream::DeliverChunkData(MutableByteSpan& wanted) {
    const size_t chunkSize = head_.chunk.size;
    const size_t count = std::min(chunkSize - offset_, wanted.size());
    RETURN_IF_FAILED(ReadChunkBytes(file_.Get(), wanted.first(count)));
    wanted = wanted.subspan(count);
    offset_ += count;
    if (offset_ < chunkSize) return S_OK;
    MoveTo(Place::kBetweenChunks);
    return SkipChunkBytes(file_.Get(), RiffFile::Padding(chunkSize));
}

void ChunkFileStream::MoveTo(Place place) {
    place_ = place;
    offset_ = 0;
}

HRESULT ChunkFileStream::StartWalk() {
    emptyChunks_ = 0;
    return SUCCEEDED(RiffFile::EnterForm(file_.Get(), formBytesLeft_)) ? S_OK : E_FILE_READ;
}

// Stops at the data of the next chunk to deliver. Once it has failed, it goes on failing.
HRESULT ChunkFileStream::NextChunk() {
    uint32_t id = 0;
    int64_t size = 0;
    while (SUCCEEDED(RiffFile::NextChunk(file_.Get(), id, size, &formBytesLeft_))) {
        formBytesLeft_ -= RiffFile::Padded(size);
        if (filter_(file_.Get(), id)) {
            RiffSkipBody(file_.Get(), size);
        } else if (RiffCheckChunkSize(size) == S_OK) {
            head_.chunk = {id, static_cast<int32_t>(size)};
            return S_OK;
        } else if (++emptyChunks_ > kMaxEmptyChunks) {
            break;
        }
    }
    formBytesLeft_ = 0;
    return E_FAIL;
}

uint32_t ChunkFileStream::CountChunks() {
    if (FAILED(StartWalk())) return 0;
    uint32_t count = 0;
    for (; SUCCEEDED(NextChunk()); ++count) RiffSkipBody(file_.Get(), head_.chunk.size);
    return count;
}

HRESULT CreateChunkFileStream(HANDLE file, ChunkFilter filter, IStream** out) {
    if (!file || !out) return E_INVALIDARG;
    *out = nullptr;
    auto stream = MakeComObject<ChunkFileStream>();
    if (!stream) return E_OUTOFMEMORY;
    RETURN_IF_FAILED(stream->Init(file, filter));
    *out = stream.Detach();
    return S_OK;
}
