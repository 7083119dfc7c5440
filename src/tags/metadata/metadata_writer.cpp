/*
 * Carries a host's metadata into a file by looking up a chunk writer for each of its typed
 * streams, and removes chunks by kind. Markers and summary texts can come from the host in two
 * forms, as typed records or as list items. The records go first and clear their flag in `kinds`,
 * so that the list is used only for what is still wanted. Removal goes through the tables of chunk
 * ids instead and takes a missing chunk for success.
 */
#include "tags/metadata/metadata_writer.h"

#include "tags/chunks/aiff.h"
#include "tags/metadata/marker_writers.h"
#include "tags/metadata/record_writers.h"
#include "tags/metadata/sampler_writers.h"
#include "tags/metadata/summary_writers.h"

namespace {

using ChunkWriter = HRESULT (*)(HANDLE file, IStream* stream);

// `streamKind` is what the host's stream holds and `wantedAs` the flag that asks for this form of
// it. They differ where a sampler stream is written as AIFF chunks. A null writer means that the
// format has no such chunk, and the stream is passed over.
struct KindWriter {
    MetadataKind streamKind;
    MetadataKind wantedAs;
    ChunkWriter riff;
    ChunkWriter wave64;
};

// The first row that fits is taken.
constexpr KindWriter kKindWriters[] = {
    {kKindMarkers, kKindMarkers, WriteMarkersFromRecords, WriteWave64MarkersFromRecords},
    {kKindSummary, kKindSummary, WriteInfoFromRecords, WriteWave64InfoFromRecords},
    {kKindCart, kKindCart, WriteScotChunk, WriteWave64ScotChunk},
    {kKindPlaylist, kKindPlaylist, WritePlstChunk, WriteWave64PlaylistChunk},
    {kKindTriggers, kKindTriggers, WriteTlstChunk, WriteWave64TriggerChunk},
    {kKindDisplay, kKindDisplay, WriteDispChunks, WriteWave64DispChunks},
    {kKindSampler, kKindSampler, WriteSmplChunk, WriteWave64SamplerChunk},
    {kKindSampler, kKindAiffSampler, WriteAiffInstMark, nullptr},
    {kKindRawChunks, kKindRawChunks, WriteRawChunks, nullptr},
    {kKindStretchInfo2, kKindStretchInfo2, WriteStr2Chunk, WriteWave64Str2Chunk},
    {kKindBeatMarkers, kKindBeatMarkers, WriteBmrkChunk, WriteWave64BeatMarkerChunk},
    {kKindDetectedBeats, kKindDetectedBeats, WriteDtbtChunk, WriteWave64DetectedBeatChunk},
};

ChunkWriter FindWriter(uint32_t streamKind, uint32_t wanted, bool wave64) {
    // If both sampler flags are set, the row for kKindSampler comes first and wins, so the AIFF
    // form is written only when it alone is wanted.
    for (const KindWriter& row : kKindWriters)
        if (row.streamKind == streamKind && (row.wantedAs & wanted)) return wave64 ? row.wave64 : row.riff;
    return nullptr;
}

HRESULT WriteMetadata(HANDLE file, uint32_t rate, IMediaMetadata* host, uint32_t kinds, bool wave64) {
    // Must come before the flags are tested, because it changes `kinds`. Otherwise a host that
    // offers its markers in both forms would get them written twice.
    RETURN_IF_FAILED(WriteKindsFromEnum(file, host, kinds, wave64));
    if (kinds & kKindMarkers) {
        const auto write = wave64 ? WriteWave64MarkersFromList : WriteMarkersFromList;
        RETURN_IF_FAILED(write(file, GetHostListStream(host, kKindMarkers).Get(), rate));
    }
    if (!(kinds & kKindSummary)) return S_OK;
    const auto write = wave64 ? WriteWave64InfoFromList : WriteInfoFromList;
    return write(file, GetHostListStream(host, kKindSummary).Get());
}

// The display kind has a chunk for each clipboard format, and one that stayed would outlive its edit.
template <class File>
HRESULT RemoveChunksOfKind(HANDLE file, uint32_t kind, const typename File::Id& id, bool isList) {
    return IgnoreNotFound(kind == kKindDisplay ? File::RemoveEveryChunk(file, id)
                                               : File::RemoveChunk(file, id, nullptr, isList));
}

}  // namespace

HRESULT WriteKindsFromEnum(HANDLE file, IUnknown* host, uint32_t& kinds, bool wave64) {
    return ForEachTypedStream(host, [&](IStream* stream, const MetadataStreamHeader& header) {
        const uint32_t kind = KindOfGuid(header.kind);
        const ChunkWriter write = FindWriter(kind, kinds, wave64);
        // An empty stream keeps its flag, so the host's list can still supply the markers or
        // texts.
        if (!write || header.count == 0) return S_OK;
        RETURN_IF_FAILED(write(file, stream));
        // Only these two kinds are cleared. A second stream of markers is therefore ignored, while
        // a second one of the display kind is written as well.
        kinds &= ~(kind & (kKindMarkers | kKindSummary));
        return S_OK;
    });
}

HRESULT WriteMetadataRiff(HANDLE file, uint32_t rate, IMediaMetadata* host, uint32_t kinds) {
    return WriteMetadata(file, rate, host, kinds, false);
}

HRESULT WriteMetadataWave64(HANDLE file, uint32_t rate, IMediaMetadata* host, uint32_t kinds) {
    return WriteMetadata(file, rate, host, kinds, true);
}

HRESULT RemoveChunksOfKinds(HANDLE file, uint32_t kinds) {
    for (const MetadataChunk& row : MetadataChunkTable) {
        if (!(row.kind & kinds)) continue;
        RETURN_IF_FAILED(RemoveChunksOfKind<RiffFile>(file, row.kind, row.id, row.isList));
    }
    // The loops of an AIFF instrument chunk refer to markers by number, so the two chunks go
    // together.
    if (!(kinds & kKindAiffSampler) || !IsAiffFile(file, nullptr)) return S_OK;
    RETURN_IF_FAILED(IgnoreNotFound(AiffRemoveChunk(file, kAiffInstrumentId, nullptr)));
    return IgnoreNotFound(AiffRemoveChunk(file, kAiffMarkersId, nullptr));
}

HRESULT RemoveWave64ChunksOfKinds(HANDLE file, uint32_t kinds) {
    for (const MetadataKindGuid& row : kMetadataKindGuids) {
        // Raw chunks are masked out, so asking for them removes nothing here.
        if (!(row.kind & kinds & ~kKindRawChunks)) continue;
        RETURN_IF_FAILED(RemoveChunksOfKind<Wave64File>(file, row.kind, row.guid, false));
    }
    return S_OK;
}
