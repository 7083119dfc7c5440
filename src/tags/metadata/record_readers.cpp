#include "tags/metadata/record_readers.h"

#include <tuple>

namespace {

auto PlaylistKey(const PlaylistRecord& record) {
    return std::tuple(uint32_t{record.cueId}, int64_t{record.length}, uint32_t{record.repeatCount});
}

// The first two words say which trigger it is.
uint64_t TriggerKey(const TriggerRecord& record) { return LoadLe<uint64_t>(record.bytes); }

UniqueAppender PlaylistAppender(DynArray& records) {
    return {&records, UniqueAppender::ByKey<PlaylistRecord, PlaylistKey>, kKindPlaylist};
}

HRESULT ReadPlstEntries(ByteSpan body, DynArray& records) {
    UniqueAppender playlist = PlaylistAppender(records);
    return ReadCountedArray<PlstEntry>(body, [&](const PlstEntry& entry) {
        return playlist.Append(
            BytesOf(PlaylistRecord{.cueId = entry.cueId, .length = entry.length, .repeatCount = entry.repeatCount}));
    });
}

template <class Body>
HRESULT ReadAllRecords(ByteSpan body, MetadataKind kind, DynArray& records) {
    return ReadCountedArray<Body>(body,
                                  [&](const Body& record) { return AppendRecord(records, kind, BytesOf(record)); });
}

}  // namespace

HRESULT ReadPlaylistRecords(ByteSpan body, DynArray& records) {
    UniqueAppender playlist = PlaylistAppender(records);
    return ReadCountedArray<PlaylistRecord>(body, [&](const auto& record) { return playlist.Append(BytesOf(record)); });
}

HRESULT ReadPlaylistRiff(HANDLE file, DynArray* records) {
    if (records)
        RETURN_IF_FAILED(ParseChunk<RiffFormat>(file, kWidePlaylistId, S_OK,
                                                [&](ByteSpan body) { return ReadPlaylistRecords(body, *records); }));
    return ReadRecordChunk<RiffFormat, kKindPlaylist, ReadPlstEntries, S_OK>(file, records);
}

HRESULT ReadTlstRecords(ByteSpan body, DynArray& records) {
    UniqueAppender triggers(&records, UniqueAppender::ByKey<TriggerRecord, TriggerKey>, kKindTriggers);
    return ReadCountedArray<TriggerRecord>(body, [&](const auto& record) { return triggers.Append(BytesOf(record)); });
}

HRESULT ReadScotRecord(ByteSpan body, DynArray& records) {
    return AppendRecord(records, kKindCart, ByteReader(body).TakeUpTo(sizeof(CartRecord)));
}

HRESULT ReadStr2Record(ByteSpan body, DynArray& records) {
    if (body.size() < sizeof(StretchInfo2Record)) return E_FILE_READ;
    return AppendRecord(records, kKindStretchInfo2, body.first(sizeof(StretchInfo2Record)));
}

HRESULT ReadBmrkRecords(ByteSpan body, DynArray& records) {
    return ReadAllRecords<BeatMarkerRecord>(body, kKindBeatMarkers, records);
}

HRESULT ReadDtbtRecords(ByteSpan body, DynArray& records) {
    return ReadAllRecords<DetectedBeatRecord>(body, kKindDetectedBeats, records);
}
