// Serves the top-level chunks of a RIFF file as a typed record stream of raw chunks.
#pragma once

#include "tags/metadata/list_streams.h"
#include "tags/metadata/metadata_chunks.h"

// True for a chunk to leave out.
using ChunkFilter = bool (*)(HANDLE file, uint32_t id);

class ChunkFileStream final : public MetadataStreamBase {
public:
    ChunkFileStream() : MetadataStreamBase({.kind = GuidOfKind(kKindRawChunks)}) {}

    // On success the stream owns the file.
    HRESULT Init(HANDLE file, ChunkFilter filter);

    // S_FALSE after the last chunk.
    STDMETHODIMP Read(void* buffer, ULONG size, ULONG* bytesRead) override;
    // Can only start again.
    STDMETHODIMP Seek(LARGE_INTEGER offset, DWORD origin, ULARGE_INTEGER* position) override;

private:
    enum class Place { kStreamHeader, kBeforeChunks, kBetweenChunks, kRecordHead, kChunkData };

    struct RecordHead {
        MetadataRecordHeader record;
        RiffChunkHeader chunk;
    };

    HRESULT ReadSome(MutableByteSpan& wanted);
    void Deliver(ByteSpan source, MutableByteSpan& wanted, Place next);
    HRESULT DeliverChunkData(MutableByteSpan& wanted);
    void MoveTo(Place place);

    HRESULT StartWalk();
    HRESULT NextChunk();
    uint32_t CountChunks();

    UniqueFile file_;
    ChunkFilter filter_ = nullptr;
    Place place_ = Place::kStreamHeader;
    size_t offset_ = 0;
    RecordHead head_;
    int64_t formBytesLeft_ = 0;
    int emptyChunks_ = 0;
};

HRESULT CreateChunkFileStream(HANDLE file, ChunkFilter filter, IStream** out);
