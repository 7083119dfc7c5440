// Reads the kinds of metadata that are stored much as their records into a list of records. What was
// added before a failure stays.
#pragma once

#include "tags/metadata/item_list.h"
#include "tags/metadata/metadata_chunks.h"

// Each takes a chunk's body. The first two leave out what the list has already.
HRESULT ReadPlaylistRecords(ByteSpan body, DynArray& records);
HRESULT ReadTlstRecords(ByteSpan body, DynArray& records);
HRESULT ReadScotRecord(ByteSpan body, DynArray& records);
HRESULT ReadStr2Record(ByteSpan body, DynArray& records);
HRESULT ReadBmrkRecords(ByteSpan body, DynArray& records);
HRESULT ReadDtbtRecords(ByteSpan body, DynArray& records);

// `Absent` is the answer for a file without the kind's chunk.
template <class Format, MetadataKind Kind, auto ReadRecords, HRESULT Absent>
HRESULT ReadRecordChunk(HANDLE file, DynArray* records) {
    if (!IsValidFile(file)) return E_FILE_OPEN;
    if (!records) return S_OK;
    // A file has one cart record at most.
    if (Kind == kKindCart && records->Count() > 0) return S_FALSE;
    return ParseChunk<Format>(file, ChunkIdOf<Format>(Kind), Absent,
                              [&](ByteSpan body) { return ReadRecords(body, *records); });
}

HRESULT ReadPlaylistRiff(HANDLE file, DynArray* records);
inline constexpr auto ReadTlstRiff = ReadRecordChunk<RiffFormat, kKindTriggers, ReadTlstRecords, E_ITEM_NOT_FOUND>;
inline constexpr auto ReadScotRiff = ReadRecordChunk<RiffFormat, kKindCart, ReadScotRecord, E_FILE_READ>;
inline constexpr auto ReadStr2Riff = ReadRecordChunk<RiffFormat, kKindStretchInfo2, ReadStr2Record, S_FALSE>;
inline constexpr auto ReadBmrkRiff = ReadRecordChunk<RiffFormat, kKindBeatMarkers, ReadBmrkRecords, S_FALSE>;
inline constexpr auto ReadDtbtRiff = ReadRecordChunk<RiffFormat, kKindDetectedBeats, ReadDtbtRecords, S_FALSE>;

inline constexpr auto ReadPlaylistWave64 = ReadRecordChunk<Wave64Format, kKindPlaylist, ReadPlaylistRecords, S_OK>;
inline constexpr auto ReadTlstWave64 = ReadRecordChunk<Wave64Format, kKindTriggers, ReadTlstRecords, S_OK>;
inline constexpr auto ReadScotWave64 = ReadRecordChunk<Wave64Format, kKindCart, ReadScotRecord, S_OK>;
inline constexpr auto ReadStr2Wave64 = ReadRecordChunk<Wave64Format, kKindStretchInfo2, ReadStr2Record, S_FALSE>;
inline constexpr auto ReadBmrkWave64 = ReadRecordChunk<Wave64Format, kKindBeatMarkers, ReadBmrkRecords, S_FALSE>;
inline constexpr auto ReadDtbtWave64 = ReadRecordChunk<Wave64Format, kKindDetectedBeats, ReadDtbtRecords, S_FALSE>;
