#include "tags/metadata/record_readers.h"

namespace {

HRESULT AddPlaylistRecord(const PlaylistRecord& record, DynArray& records) {
    const bool known = ListHolds<PlaylistRecord>(records, kRecordBodyOffset, [&](const PlaylistRecord& stored) {
        return stored.cueId == record.cueId && stored.length == record.length &&
               stored.repeatCount == record.repeatCount;
    });
    return known ? S_OK : AppendRecord(records, kKindPlaylist, BytesOf(record));
}

HRESULT ReadPlstEntries(ByteSpan body, DynArray& records) {
    return ReadCountedArray<PlstEntry>(body, [&](const PlstEntry& entry) {
        return AddPlaylistRecord({.cueId = entry.cueId, .length = entry.length, .repeatCount = entry.repeatCount},
                                 records);
    });
}

template <class Body>
HRESULT ReadAllRecords(ByteSpan body, MetadataKind kind, DynArray& records) {
    return ReadCountedArray<Body>(body,
                                  [&](const Body& record) { return AppendRecord(records, kind, BytesOf(record)); });
}

}  // namespace

HRESULT ReadPlaylistRecords(ByteSpan body, DynArray& records) {
    return ReadCountedArray<PlaylistRecord>(body,
                                            [&](const auto& record) { return AddPlaylistRecord(record, records); });
}

HRESULT ReadPlaylistRiff(HANDLE file, DynArray* records) {
    if (records)
        RETURN_IF_FAILED(ParseChunk<RiffFormat>(file, kWidePlaylistId, S_OK,
                                                [&](ByteSpan body) { return ReadPlaylistRecords(body, *records); }));
    return ReadRecordChunk<RiffFormat, kKindPlaylist, ReadPlstEntries, S_OK>(file, records);
}

HRESULT ReadTlstRecords(ByteSpan body, DynArray& records) {
    // The first two words say which trigger it is.
    const auto keyOf = [](const TriggerRecord& record) { return LoadLe<uint64_t>(record.bytes); };
    return ReadCountedArray<TriggerRecord>(body, [&](const TriggerRecord& record) {
        const bool known = ListHolds<TriggerRecord>(records, kRecordBodyOffset,
                                                    [&](const auto& stored) { return keyOf(stored) == keyOf(record); });
        return known ? S_OK : AppendRecord(records, kKindTriggers, BytesOf(record));
    });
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
