// Stores a host's binary metadata in an ID3v2 tag. What the host doesn't offer, or fails to deliver,
// leaves the tag's old chunk as it is.
#pragma once

#include "tags/id3/id3_tag.h"
#include "tags/metadata/host_streams.h"

HRESULT ExportMarkerChunk(IMediaMetadata* host, Id3Tag& tag);
// The exception: a host that knows of loops and has none removes the loop chunk.
HRESULT ExportLoopChunks(Id3Tag& tag, IMediaMetadata* host);
HRESULT ExportMediaLibraryChunks(IMediaMetadata* host, Id3Tag& tag);
HRESULT ExportProjectInfoChunks(IMediaMetadata* host, Id3Tag& tag);

// The stream's header as it is, then its items with fixed parts of our size. A stream of a later
// version leaves `chunk` empty.
HRESULT SerializeMarkerStream(IStream* markers, GlobalBlock& chunk);

// Each takes a typed record stream of its kind.
HRESULT ExportStretchInfo2Chunk(IStream* records, Id3Tag& tag);
HRESULT ExportBeatMarkerList(IStream* records, Id3Tag& tag);
HRESULT ExportDetectedBeatList(IStream* records, Id3Tag& tag);

inline HRESULT ReadMetadataStreamHeader(MetadataStreamHeader* header, IStream* records, uint32_t* count) {
    return ReadTypedStreamHeader(records, header, count);
}
inline HRESULT ReadMetadataRecordHeader(IStream* records, MetadataRecordHeader* header) {
    return ReadRecordHeader(records, header);
}
