// Appends the kinds of metadata that are stored much as the host's typed record streams give them.
// A null or empty stream writes nothing.
#pragma once

#include "tags/chunks/disp_list.h"
#include "tags/metadata/host_streams.h"
#include "tags/metadata/metadata_chunks.h"

// The count and the bodies of the stream's next records, at the file's position. `size` may be null.
template <size_t BodySize>
HRESULT WriteRecordArray(HANDLE file, IStream* stream, uint32_t count, int64_t* size) {
    RETURN_IF_FAILED(WriteChunkBytes(file, BytesOf(count)));
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t body[BodySize];
        RETURN_IF_FAILED(ReadFixedRecord(stream, body));
        RETURN_IF_FAILED(WriteChunkBytes(file, body));
    }
    if (size) *size = sizeof count + int64_t{count} * BodySize;
    return S_OK;
}

inline constexpr auto WriteRecordArray12 = WriteRecordArray<sizeof(DetectedBeatRecord)>;
inline constexpr auto WriteRecordArray24 = WriteRecordArray<sizeof(PlaylistRecord)>;
inline constexpr auto WriteRecordArray52 = WriteRecordArray<sizeof(BeatMarkerRecord)>;

template <class Format, MetadataKind Kind, auto WriteArray>
HRESULT WriteArrayChunk(HANDLE file, IStream* stream) {
    return IfStreamHasEntries<MetadataStreamHeader>(stream, [&](uint32_t count) {
        return ChunkFile<Format>::AppendWith(file, ChunkIdOf<Format>(Kind),
                                             [&] { return WriteArray(file, stream, count, nullptr); });
    });
}

// The stream's first record, cut to the size of a Body.
template <class Format, MetadataKind Kind, class Body>
HRESULT WriteSingleRecordChunk(HANDLE file, IStream* stream) {
    return IfStreamHasEntries<MetadataStreamHeader>(stream, [&](uint32_t) {
        MetadataRecordHeader header;
        RETURN_IF_FAILED(ReadRecordHeader(stream, &header));
        GlobalBlock body;
        RETURN_IF_FAILED(AppendStreamBytes(stream, std::min<size_t>(header.bodySize, sizeof(Body)), body));
        return ChunkFile<Format>::AppendWith(file, ChunkIdOf<Format>(Kind),
                                             [&] { return WriteChunkBytes(file, body); });
    });
}

template <class Format>
HRESULT WriteDisplayRecord(HANDLE file, IStream* stream) {
    return IfStreamHasEntries<MetadataStreamHeader>(stream, [&](uint32_t) {
        DispList list;
        RETURN_IF_FAILED(ReadRecordHeader(stream, nullptr));
        RETURN_IF_FAILED(list.ReadFromStream(stream));
        int64_t total = 0;
        RETURN_IF_FAILED(ChunkFile<Format>::SeekToFormEnd(file));
        RETURN_IF_FAILED(DispList::WriteChunks<Format>(file, list, total));
        return ChunkFile<Format>::AddFormSize(file, total);
    });
}

// The entries that fit into 32 bits, and then all of them again when one doesn't.
HRESULT WritePlstChunk(HANDLE file, IStream* stream);

inline constexpr auto WriteScotChunk = WriteSingleRecordChunk<RiffFormat, kKindCart, CartRecord>;
inline constexpr auto WriteStr2Chunk = WriteSingleRecordChunk<RiffFormat, kKindStretchInfo2, StretchInfo2Record>;
inline constexpr auto WriteTlstChunk = WriteArrayChunk<RiffFormat, kKindTriggers, WriteRecordArray24>;
inline constexpr auto WriteBmrkChunk = WriteArrayChunk<RiffFormat, kKindBeatMarkers, WriteRecordArray52>;
inline constexpr auto WriteDtbtChunk = WriteArrayChunk<RiffFormat, kKindDetectedBeats, WriteRecordArray12>;
inline constexpr auto WriteDispChunks = WriteDisplayRecord<RiffFormat>;

inline constexpr auto WriteWave64ScotChunk = WriteSingleRecordChunk<Wave64Format, kKindCart, CartRecord>;
inline constexpr auto WriteWave64Str2Chunk =
    WriteSingleRecordChunk<Wave64Format, kKindStretchInfo2, StretchInfo2Record>;
inline constexpr auto WriteWave64PlaylistChunk = WriteArrayChunk<Wave64Format, kKindPlaylist, WriteRecordArray24>;
inline constexpr auto WriteWave64TriggerChunk = WriteArrayChunk<Wave64Format, kKindTriggers, WriteRecordArray24>;
inline constexpr auto WriteWave64BeatMarkerChunk = WriteArrayChunk<Wave64Format, kKindBeatMarkers, WriteRecordArray52>;
inline constexpr auto WriteWave64DetectedBeatChunk =
    WriteArrayChunk<Wave64Format, kKindDetectedBeats, WriteRecordArray12>;
inline constexpr auto WriteWave64DispChunks = WriteDisplayRecord<Wave64Format>;

// Each record is a whole RIFF chunk.
HRESULT WriteRawChunks(HANDLE file, IStream* stream);
// Removes the file's own version of each raw chunk that the host is going to write.
HRESULT StripRawChunks(HANDLE file, IUnknown* host);
