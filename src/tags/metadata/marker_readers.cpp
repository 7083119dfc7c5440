#include "tags/metadata/marker_readers.h"

#include "foundation/strings.h"
#include "foundation/time_units.h"
#include "tags/chunks/chunk_texts.h"
#include "tags/metadata/metadata_chunks.h"

namespace {

constexpr size_t kLabelCapacity = 1024;

HRESULT AddMarker(const MarkerRecord& record, ByteSpan name, uint32_t rate, DynArray* items, DynArray* records) {
    const bool isRegion = record.length != kPointMarkerLength;
    const MarkerItem item{.position = SamplesToTime(record.start, rate),
                          .length = isRegion ? SamplesToTime(record.length, rate) : 0,
                          .isRegion = isRegion};
    return AddMarkerUniqueFromFile(item, record, name, items, records);
}

HRESULT AddCuePoint(const CuePoint& cue, ByteSpan adtl, uint32_t rate, DynArray* items, DynArray* records) {
    char label[kLabelCapacity] = {};
    if (const auto text = FindAdtlText(adtl, kLablId, cue.id))
        std::ranges::copy(ByteReader(*text).TakeUpTo(sizeof label - 1), label);
    wchar_t name[kLabelCapacity];
    AnsiToWide(name, label);

    MarkerRecord record{.id = cue.id, .start = cue.sampleOffset};
    if (const auto ltxt = FindAdtlText(adtl, kLtxtId, cue.id)) record.length = LoadLe<uint32_t>(ltxt->data());
    return AddMarker(record, BytesOfText(name), rate, items, records);
}

template <class Format>
HRESULT ReadWideMarkers(HANDLE file, const typename Format::Id& id, uint32_t rate, DynArray* items, DynArray* records) {
    return ParseChunk<Format>(file, id, S_OK, [&](ByteSpan body) {
        return ReadCounted(body, [&](ByteReader& reader) { return ReadMw01Entry(reader, rate, items, records); });
    });
}

}  // namespace

HRESULT ReadRiffMarkers(HANDLE file, uint32_t rate, DynArray* items, DynArray* records) {
    if (!items && !records) return S_OK;
    RETURN_IF_FAILED(ReadMw01Chunk(file, rate, items, records));
    return ParseChunk<RiffFormat>(file, kCueId, S_OK, [&](ByteSpan body) {
        const GlobalBlock adtl = ReadAdtlList(file);
        return ReadCountedArray<CuePoint>(
            body, [&](const CuePoint& cue) { return AddCuePoint(cue, adtl, rate, items, records); });
    });
}

HRESULT ReadWave64Markers(HANDLE file, uint32_t rate, DynArray* items, DynArray* records) {
    return ReadWideMarkers<Wave64Format>(file, GuidOfKind(kKindMarkers), rate, items, records);
}

HRESULT ReadMw01Chunk(HANDLE file, uint32_t rate, DynArray* items, DynArray* records) {
    return ReadWideMarkers<RiffFormat>(file, kWideMarkersId, rate, items, records);
}

HRESULT ReadMw01Entry(ByteReader& reader, uint32_t rate, DynArray* items, DynArray* records) {
    const auto entry = reader.Read<Mw01Entry>();
    const ByteSpan name = reader.Take(entry.nameBytes);
    if (!reader.Ok()) return E_FILE_READ;
    return AddMarker({.id = entry.id, .start = entry.start, .length = entry.length}, name, rate, items, records);
}

GlobalBlock ReadAdtlList(HANDLE file) {
    const PositionKeeper keeper(file);
    ChunkBlock list;
    if (SUCCEEDED(RiffFindListFromStart(file, kAdtlType, list.size))) RiffReadBlock(file, list);
    return std::move(list.data);
}

std::optional<ByteSpan> FindAdtlText(ByteSpan adtl, uint32_t chunkId, uint32_t cueId) {
    const size_t leastSize = chunkId == kLtxtId ? sizeof(LtxtChunk) : sizeof cueId;
    for (ByteReader reader(adtl); reader.Remaining() > sizeof(RiffChunkHeader);) {
        const auto header = reader.Read<RiffChunkHeader>();
        const ByteSpan body = reader.TakeUpTo(static_cast<uint32_t>(header.size));
        reader.TakeUpTo(RiffFile::Padding(header.size));
        if (header.id != chunkId) continue;
        if (body.size() < leastSize) break;
        if (LoadLe<uint32_t>(body.data()) == cueId) return body.subspan(sizeof cueId);
    }
    return std::nullopt;
}
