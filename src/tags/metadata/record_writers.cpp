#include "tags/metadata/record_writers.h"

namespace {

HRESULT WritePlstEntries(HANDLE file, IStream* stream, uint32_t count, uint32_t& written) {
    for (; count > 0; --count) {
        PlaylistRecord record;
        RETURN_IF_FAILED(ReadFixedRecord(stream, record));
        if (IsWide(record.length)) continue;
        const PlstEntry entry{record.cueId, static_cast<uint32_t>(record.length), record.repeatCount};
        RETURN_IF_FAILED(WriteChunkBytes(file, BytesOf(entry)));
        ++written;
    }
    return S_OK;
}

// Calls visit(chunk header) for each of the next records, which reads or skips the chunk's data.
HRESULT ForEachRawChunk(IStream* stream, uint32_t count, auto visit) {
    for (; count > 0; --count) {
        MetadataRecordHeader header;
        RiffChunkHeader chunk;
        RETURN_IF_FAILED(ReadRecordHeader(stream, &header));
        RETURN_IF_FAILED(ReadStreamRecord(stream, chunk));
        if (chunk.size < 0) return E_BAD_CHUNK_SIZE;
        RETURN_IF_FAILED(visit(chunk));
        RETURN_IF_FAILED(SkipUnread(stream, header.bodySize, sizeof chunk + chunk.size));
    }
    return S_OK;
}

HRESULT AppendRawChunk(HANDLE file, IStream* stream, const RiffChunkHeader& chunk) {
    RETURN_IF_FAILED(SeekToRiffEnd(file));
    RETURN_IF_FAILED(RiffWriteChunkHeader(file, chunk.id, chunk.size));
    RETURN_IF_FAILED(
        ForEachStreamPiece(stream, chunk.size, [&](ByteSpan piece) { return WriteChunkBytes(file, piece); }));
    RETURN_IF_FAILED(WriteZeros(file, RiffFile::Padding(chunk.size)));
    return RiffAddFormSize(file, RiffFile::kHeaderSize + RiffFile::Padded(chunk.size));
}

HRESULT StripRawChunk(HANDLE file, IStream* stream, const RiffChunkHeader& chunk) {
    // All lists have one id, so only its type tells which of them is meant.
    uint32_t id = chunk.id;
    const bool isList = id == RiffFormat::kListId && chunk.size >= RiffFile::kIdSize;
    if (isList) RETURN_IF_FAILED(ReadStreamRecord(stream, id));
    RETURN_IF_FAILED(SkipUnread(stream, chunk.size, isList ? sizeof id : 0));
    return IgnoreNotFound(RiffRemoveChunk(file, id, nullptr, isList));
}

}  // namespace

HRESULT WritePlstChunk(HANDLE file, IStream* stream) {
    return IfStreamHasEntries<MetadataStreamHeader>(stream, [&](uint32_t count) {
        bool allWritten = false;
        RETURN_IF_FAILED(RiffFile::AppendWith(file, kPlaylistId, [&] {
            return WriteCounted(file, [&](uint32_t& written) {
                RETURN_IF_FAILED(WritePlstEntries(file, stream, count, written));
                allWritten = written == count;
                return S_OK;
            });
        }));
        if (allWritten) return S_OK;
        RETURN_IF_FAILED(ReadTypedStreamHeader(stream, nullptr, nullptr));
        return RiffFile::AppendWith(file, kWidePlaylistId,
                                    [&] { return WriteRecordArray24(file, stream, count, nullptr); });
    });
}

HRESULT WriteRawChunks(HANDLE file, IStream* stream) {
    return IfStreamHasEntries<MetadataStreamHeader>(stream, [&](uint32_t count) {
        return ForEachRawChunk(stream, count, [&](const auto& chunk) { return AppendRawChunk(file, stream, chunk); });
    });
}

HRESULT StripRawChunks(HANDLE file, IUnknown* host) {
    return ForEachTypedStream(host, [&](IStream* stream, const MetadataStreamHeader& header) {
        if (KindOfGuid(header.kind) != kKindRawChunks) return S_OK;
        return ForEachRawChunk(stream, header.count,
                               [&](const auto& chunk) { return StripRawChunk(file, stream, chunk); });
    });
}
