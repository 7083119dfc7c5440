/*
 * Reads a host's markers from a stream and appends them to a file, in several passes over the same
 * stream. RecordSource and ListSource turn either kind of stream into MarkerRecords, and
 * ForEachMarker hands these to the code that writes a chunk. For RIFF, the "cue " pass comes first
 * and notes in Leftovers what didn't fit, which decides whether "mw01" and the "adtl" list follow.
 * Wave64 gets a single chunk of 64-bit entries. In each pass the visitor has to read or skip
 * exactly the name's bytes, or the next marker would be read from the wrong place.
 */
#include "tags/metadata/marker_writers.h"

#include "foundation/strings.h"
#include "foundation/time_units.h"
#include "tags/chunks/chunk_texts.h"
#include "tags/metadata/host_streams.h"
#include "tags/metadata/item_list.h"
#include "tags/metadata/metadata_chunks.h"

namespace {

constexpr size_t kNameCapacity = kMaxMarkerNameBytes / sizeof(wchar_t);

// The two sources. Each hands its next marker to `visit`, which reads or skips the name.
struct RecordSource {
    using Header = MetadataStreamHeader;
    IStream* stream;

    HRESULT VisitNext(uint32_t, auto visit) const {
        MetadataRecordHeader header;
        MarkerRecord marker;
        RETURN_IF_FAILED(ReadRecordHeader(stream, &header));
        RETURN_IF_FAILED(ReadSizedItem(stream, marker));
        RETURN_IF_FAILED(visit(marker));
        // The marker and its name are already consumed, the name by `visit`; this skips what else
        // the record's body holds. The sum is made in 64 bits so that a large nameBytes can't wrap
        // it.
        return SkipUnread(stream, header.bodySize, std::max<uint64_t>(marker.size, sizeof marker) + marker.nameBytes);
    }
};

struct ListSource {
    using Header = ListStreamHeader;
    IStream* stream;
    uint32_t rate;
    uint32_t firstId;

    HRESULT VisitNext(uint32_t index, auto visit) const {
        MarkerItem item;
        RETURN_IF_FAILED(ReadSizedItem(stream, item));
        // List items carry no id, so their place in the list gives one. It is the same in every
        // pass, which is how the "ltxt" and "labl" chunks match their cue points.
        return visit(MarkerRecord{.id = firstId + index,
                                  .start = TimeToSamples(item.position, rate),
                                  .length = item.isRegion ? TimeToSamples(item.length, rate) : kPointMarkerLength,
                                  .nameBytes = item.nameBytes});
    }
};

template <class Source>
HRESULT ForEachMarker(const Source& source, auto visit) {
    return IfStreamHasEntries<typename Source::Header>(source.stream, [&](uint32_t count) {
        for (uint32_t i = 0; i < count; ++i) RETURN_IF_FAILED(source.VisitNext(i, visit));
        return S_OK;
    });
}

// Keeps what fits, terminated, and skips the rest.
HRESULT ReadName(IStream* stream, uint32_t nameBytes, wchar_t (&name)[kNameCapacity]) {
    // Rounds down to whole characters: of 7 bytes, 6 are kept and the last is skipped with the
    // rest.
    const size_t kept = std::min<size_t>(nameBytes, sizeof name) / sizeof(wchar_t) * sizeof(wchar_t);
    std::ranges::fill(name, L'\0');
    RETURN_IF_FAILED(ReadStreamBytes(stream, MutableBytesOf(name).first(kept)));
    // A name that fills the buffer loses its last character to the terminator.
    name[kNameCapacity - 1] = L'\0';
    return SkipUnread(stream, nameBytes, kept);
}

template <class Format>
HRESULT WriteWideMarkers(HANDLE file, const typename Format::Id& id, const auto& source) {
    return ChunkFile<Format>::AppendWith(file, id, [&] {
        return WriteCounted(file, [&](uint32_t& count) {
            return ForEachMarker(source, [&](const MarkerRecord& marker) {
                ++count;
                return WriteMw01Entry(file, source.stream, marker, nullptr);
            });
        });
    });
}

// What the cue points can't hold.
struct Leftovers {
    bool wideMarkers = false;
    bool namesOrLengths = false;
};

HRESULT WriteCuePoints(HANDLE file, const auto& source, uint32_t& count, Leftovers& leftovers) {
    return ForEachMarker(source, [&](const MarkerRecord& marker) {
        // A cue point has no room for the name, but the stream must get past it to the next
        // marker.
        RETURN_IF_FAILED(SkipStreamBytes(source.stream, marker.nameBytes));
        // Noted before the check for wide markers, so that a marker left out here still counts.
        leftovers.namesOrLengths |= marker.length >= 0 || marker.nameBytes > 0;
        // A start of 4294967295 still fits, while 4294967296 leaves the marker to "mw01". Such a
        // marker isn't counted, so the count that WriteCounted patches in matches the cue points
        // that were written.
        if (IsWide(marker.start) || IsWide(marker.length)) {
            leftovers.wideMarkers = true;
            return S_OK;
        }
        ++count;
        const auto position = static_cast<uint32_t>(marker.start);
        return WriteChunkBytes(file,
                               BytesOf(CuePoint{.id = marker.id, .position = position, .sampleOffset = position}));
    });
}

template <class Source>
HRESULT WriteCue(HANDLE file, const Source& source, Leftovers& leftovers) {
    return RiffFile::AppendWith(file, kCueId, [&] {
        return WriteCounted(file, [&](uint32_t& count) { return WriteCuePoints(file, source, count, leftovers); });
    });
}

template <class Source>
HRESULT WriteAdtl(HANDLE file, const Source& source) {
    int64_t sizePosition = 0;
    // The list's size includes its type, so it starts at 4. One region named "Verse" adds 28 bytes
    // of "ltxt" (8 of header, 20 of body) and 18 of "labl" (8 of header, then the id, five letters
    // and a terminator), which makes 50.
    int64_t listSize = sizeof kAdtlType;
    RETURN_IF_FAILED(BeginRiffChunk(file, RiffFormat::kListId, &sizePosition));
    RETURN_IF_FAILED(WriteChunkBytes(file, BytesOf(kAdtlType)));
    RETURN_IF_FAILED(ForEachMarker(source, [&](const MarkerRecord& marker) {
        // The names are skipped in this pass and read in the next one, which puts all the lengths
        // before all the names.
        RETURN_IF_FAILED(SkipStreamBytes(source.stream, marker.nameBytes));
        return marker.length < 0 ? S_OK
                                 : WriteLtxtChunk(file, marker.id, static_cast<uint32_t>(marker.length), listSize);
    }));
    RETURN_IF_FAILED(ForEachMarker(source, [&](const MarkerRecord& marker) {
        return WriteLablChunk(file, source.stream, marker.id, marker.nameBytes, listSize);
    }));
    return EndRiffChunk(file, sizePosition, listSize);
}

constexpr auto WriteCueFromRecords = WriteCue<RecordSource>;
constexpr auto WriteCueFromList = WriteCue<ListSource>;
constexpr auto WriteAdtlFromRecords = WriteAdtl<RecordSource>;
constexpr auto WriteAdtlFromList = WriteAdtl<ListSource>;

template <class Source>
HRESULT WriteRiffMarkers(HANDLE file, const Source& source, auto writeCue, auto writeAdtl) {
    return IfStreamHasEntries<typename Source::Header>(source.stream, [&](uint32_t) {
        Leftovers leftovers;
        // Has to run before the other two, since it fills `leftovers`. If every marker is wide,
        // the "cue " chunk is still written, with a count of 0.
        RETURN_IF_FAILED(writeCue(file, source, leftovers));
        // Writes all the markers, also those that have a cue point. ReadRiffMarkers recognizes the
        // pairs by id and start, so they don't come back twice.
        if (leftovers.wideMarkers) RETURN_IF_FAILED(WriteWideMarkers<RiffFormat>(file, kWideMarkersId, source));
        return leftovers.namesOrLengths ? writeAdtl(file, source) : S_OK;
    });
}

template <class Source>
HRESULT WriteWave64Markers(HANDLE file, const Source& source) {
    return IfStreamHasEntries<typename Source::Header>(source.stream, [&](uint32_t) {
        // These entries hold 64-bit times and the name, so nothing is left over for a second
        // chunk.
        return WriteWideMarkers<Wave64Format>(file, GuidOfKind(kKindMarkers), source);
    });
}

HRESULT WriteListMember(HANDLE file, uint32_t id, ByteSpan body, int64_t& listSize) {
    int64_t total = 0;
    RETURN_IF_FAILED(RiffWriteChunk(file, id, body, &total));
    listSize += total;
    return S_OK;
}

}  // namespace

HRESULT WriteMarkersFromRecords(HANDLE file, IStream* stream) {
    return WriteRiffMarkers(file, RecordSource{stream}, WriteCueFromRecords, WriteAdtlFromRecords);
}

HRESULT WriteMarkersFromList(HANDLE file, IStream* stream, uint32_t rate) {
    const ListSource source{.stream = stream, .rate = rate, .firstId = 1};
    return WriteRiffMarkers(file, source, WriteCueFromList, WriteAdtlFromList);
}

HRESULT WriteWave64MarkersFromRecords(HANDLE file, IStream* stream) {
    return WriteWave64Markers(file, RecordSource{stream});
}

HRESULT WriteWave64MarkersFromList(HANDLE file, IStream* stream, uint32_t rate) {
    // Ids count from 0 here, but from 1 in a RIFF file.
    return WriteWave64Markers(file, ListSource{.stream = stream, .rate = rate, .firstId = 0});
}

HRESULT WriteLtxtChunk(HANDLE file, uint32_t cueId, uint32_t sampleLength, int64_t& listSize) {
    // A list that has begun holds at least its type, so a size of 0 means that there is no list to
    // add to.
    if (listSize == 0) return E_INVALIDARG;
    return WriteListMember(file, kLtxtId, BytesOf(LtxtChunk{.cueId = cueId, .sampleLength = sampleLength}), listSize);
}

HRESULT WriteLablChunk(HANDLE file, IStream* stream, uint32_t cueId, uint32_t nameBytes, int64_t& listSize) {
    if (listSize == 0) return E_INVALIDARG;
    if (nameBytes == 0) return S_OK;
    wchar_t name[kNameCapacity];
    RETURN_IF_FAILED(ReadName(stream, nameBytes, name));

    struct {
        uint32_t cueId;
        char text[kNameCapacity * kMaxAnsiBytesPerChar];
    } labl = {cueId, {}};
    // The buffer allows for code pages that need several bytes for a character. Only the id, the
    // converted text and its terminator are written, not the unused rest.
    const int length = WideToAnsi(labl.text, name);
    return WriteListMember(file, kLablId, BytesOf(labl).first(sizeof cueId + length + 1), listSize);
}

HRESULT WriteMw01Entry(HANDLE file, IStream* stream, const MarkerRecord& marker, int64_t* written) {
    wchar_t name[kNameCapacity];
    RETURN_IF_FAILED(ReadName(stream, marker.nameBytes, name));
    const ByteSpan text = BytesOfText(name);
    // The size is that of the name as kept, not marker.nameBytes: ReadName may have cut the name,
    // and a reader finds the next entry by this size.
    const Mw01Entry entry{.id = marker.id, .start = marker.start, .length = marker.length, .nameBytes = text.size()};
    RETURN_IF_FAILED(WriteChunkBytes(file, BytesOf(entry)));
    RETURN_IF_FAILED(WriteChunkBytes(file, text));
    if (written) *written = sizeof entry + text.size();
    return S_OK;
}
