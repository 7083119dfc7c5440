/*
 * Turns the marker chunks of a RIFF or Wave64 file into items and records, which are all added
 * through AddMarker. In a RIFF file the "mw01" chunk is read first and leaves the keys of its
 * entries, so that AddCuePoints can pass over the cue points that repeat them. The other cue
 * points get their name and length from an AdtlIndex, whose spans point into the block that
 * ReadAdtlList loaded. Wave64 markers come from a single chunk with the entry layout of "mw01", so
 * they need neither keys nor index.
 */
#include "tags/metadata/marker_readers.h"

#include "foundation/strings.h"
#include "foundation/time_units.h"
#include "tags/chunks/chunk_texts.h"
#include "tags/metadata/metadata_chunks.h"

namespace {

constexpr size_t kLabelCapacity = 1024;
// Cue points that share an id each get a copy of its label, which could turn megabytes into gigabytes.
constexpr size_t kMaxRepeatedLabelBytes = 1024 * 1024;

HRESULT AddMarker(const MarkerRecord& record, ByteSpan name, uint32_t rate, MarkerLists& lists) {
    const bool isRegion = record.length != kPointMarkerLength;
    // Only the item's times are converted; the record stays in samples. At a rate of 48000, a
    // start of 24000 becomes 5000000 units of 100 ns.
    const MarkerItem item{.position = SamplesToTime(record.start, rate),
                          .length = isRegion ? SamplesToTime(record.length, rate) : 0,
                          .isRegion = isRegion};
    return AddMarkerUniqueFromFile(item, record, name, lists);
}

ByteSpan LabelOf(const CuePoint& cue, const AdtlIndex& adtl) {
    // One byte less than the buffer, so that AddCuePoint's zeroed copy stays terminated. A cue
    // point without a label gives an empty span.
    return ByteReader(adtl.FindAdtlText(kLablId, cue.id).value_or(ByteSpan())).TakeUpTo(kLabelCapacity - 1);
}

HRESULT AddCuePoint(const CuePoint& cue, const AdtlIndex& adtl, uint32_t rate, MarkerLists& lists) {
    char label[kLabelCapacity] = {};
    std::ranges::copy(LabelOf(cue, adtl), label);
    wchar_t name[kLabelCapacity];
    AnsiToWide(name, label);

    MarkerRecord record{.id = cue.id, .start = cue.sampleOffset};
    // The index takes only "ltxt" bodies of at least 20 bytes, so 16 follow the cue id here, and
    // the first four are the length in samples.
    if (const auto ltxt = adtl.FindAdtlText(kLtxtId, cue.id)) record.length = LoadLe<uint32_t>(ltxt->data());
    return AddMarker(record, BytesOfText(name), rate, lists);
}

// When one marker needs "mw01", that chunk holds them all whole, and the cue points repeat those that fit,
// with names in the ANSI code page. A cue point with an entry's id and start is that marker again.
HRESULT AddCuePoints(ByteSpan cues, ByteSpan adtl, uint32_t rate, DynArray* items, DynArray* records,
                     const WideMarkerKeys& wideMarkers) {
    const AdtlIndex index(adtl);
    MarkerLists lists(items, records);
    size_t labelBytes = 0;
    return ReadCountedArray<CuePoint>(cues, [&](const CuePoint& cue) {
        if (wideMarkers.contains({cue.id, cue.sampleOffset})) return S_OK;
        // Labels of different cue points can't add up to more than the list itself, so only
        // repeats use up the extra megabyte. With a list of 2000 bytes the limit is 1050576: a
        // label of 1000 bytes passes 1050 times and fails at the next.
        labelBytes += LabelOf(cue, index).size();
        return labelBytes > adtl.size() + kMaxRepeatedLabelBytes ? E_FILE_CORRUPT
                                                                 : AddCuePoint(cue, index, rate, lists);
    });
}

template <class Format>
HRESULT ReadWideMarkers(HANDLE file, const typename Format::Id& id, uint32_t rate, DynArray* items, DynArray* records,
                        WideMarkerKeys* keys) {
    return ParseChunk<Format>(file, id, S_OK, [&](ByteSpan body) {
        MarkerLists lists(items, records);
        return ReadCounted(body, [&](ByteReader& reader) { return ReadMw01Entry(reader, rate, lists, keys); });
    });
}

}  // namespace

HRESULT ReadRiffMarkers(HANDLE file, uint32_t rate, DynArray* items, DynArray* records) {
    if (!items && !records) return S_OK;
    return CatchOutOfMemory([&] {
        WideMarkerKeys wideMarkers;
        RETURN_IF_FAILED(ReadMw01Chunk(file, rate, items, records, &wideMarkers));
        return ParseChunk<RiffFormat>(file, kCueId, S_OK, [&](ByteSpan body) {
            // The block is a temporary that lives until AddCuePoints returns, which is as long as
            // the index needs it.
            return AddCuePoints(body, ReadAdtlList(file), rate, items, records, wideMarkers);
        });
    });
}

HRESULT ReadWave64Markers(HANDLE file, uint32_t rate, DynArray* items, DynArray* records) {
    return ReadWideMarkers<Wave64Format>(file, GuidOfKind(kKindMarkers), rate, items, records, nullptr);
}

HRESULT ReadMw01Chunk(HANDLE file, uint32_t rate, DynArray* items, DynArray* records, WideMarkerKeys* keys) {
    return ReadWideMarkers<RiffFormat>(file, kWideMarkersId, rate, items, records, keys);
}

HRESULT ReadMw01Entry(ByteReader& reader, uint32_t rate, MarkerLists& lists, WideMarkerKeys* keys) {
    const auto entry = reader.Read<Mw01Entry>();
    const ByteSpan name = reader.Take(entry.nameBytes);
    if (!reader.Ok()) return E_FILE_READ;
    // A cue point has 32 bits for its start. Without the range check, a start of 4294967296 would
    // be cut to 0 and hide a cue point with the same id at 0.
    if (keys && entry.start >= 0 && !IsWide(entry.start)) keys->emplace(entry.id, static_cast<uint32_t>(entry.start));
    return AddMarker({.id = entry.id, .start = entry.start, .length = entry.length}, name, rate, lists);
}

GlobalBlock ReadAdtlList(HANDLE file) {
    const PositionKeeper keeper(file);
    ChunkBlock list;
    if (SUCCEEDED(RiffFindListFromStart(file, kAdtlType, list.size))) RiffReadBlock(file, list);
    return std::move(list.data);
}

AdtlIndex::AdtlIndex(ByteSpan adtl) {
    // Each kind gets its own pass, so that a chunk that is too small ends the search for its own
    // kind only.
    AddChunks(adtl, kLablId, sizeof CuePoint::id);
    AddChunks(adtl, kNoteId, sizeof CuePoint::id);
    AddChunks(adtl, kLtxtId, sizeof(LtxtChunk));
}

void AdtlIndex::AddChunks(ByteSpan adtl, uint32_t chunkId, size_t leastSize) {
    for (ByteReader reader(adtl); reader.Remaining() > sizeof(RiffChunkHeader);) {
        const auto header = reader.Read<RiffChunkHeader>();
        // A negative size becomes a huge unsigned one, which takes the rest of the list and so
        // ends the loop.
        const ByteSpan body = reader.TakeUpTo(static_cast<uint32_t>(header.size));
        reader.TakeUpTo(RiffFile::Padding(header.size));
        if (header.id != chunkId) continue;
        if (body.size() < leastSize) break;
        // try_emplace leaves an existing entry alone, which is what makes the first chunk win.
        texts_.try_emplace({chunkId, LoadLe<uint32_t>(body.data())}, body.subspan(sizeof CuePoint::id));
    }
}

std::optional<ByteSpan> AdtlIndex::FindAdtlText(uint32_t chunkId, uint32_t cueId) const {
    const auto found = texts_.find({chunkId, cueId});
    return found == texts_.end() ? std::nullopt : std::optional(found->second);
}
