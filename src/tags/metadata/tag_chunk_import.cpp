/*
 * Reads embedded objects of an ID3v2 tag back into item lists, typed record lists and a
 * ProjectInfo. Each import fetches its chunk whole, then walks it with a ByteReader, whose Ok and
 * Remaining guard against counts and sizes that reach past the end. Markers and typed records
 * report damage as an error, while stretch and library lists keep the entries that are complete.
 */
#include "tags/metadata/tag_chunk_import.h"

#include "foundation/status.h"
#include "foundation/time_units.h"
#include "tags/metadata/tag_chunks.h"

namespace {

// Leaves `data` empty when the chunk is absent.
HRESULT ReadOptionalChunk(const wchar_t* name, const Id3Tag& tag, GlobalBlock& data, size_t most = SIZE_MAX) {
    const HRESULT status = ReadTagChunk(name, tag, data, most);
    return status == E_ITEM_NOT_FOUND ? S_OK : status;
}

// Something that begins with its own size, of which we know the first part. One that is too short to be
// that part stops the reader.
template <PlainRecord Known>
bool ReadSized(ByteReader& reader, Known& known) {
    known = reader.Read<Known>();
    // The size is compared before the subtraction, which would wrap around for a smaller one. If
    // our struct has 32 bytes and the size says 40, the 8 unknown bytes are skipped.
    return reader.Ok() && known.size >= sizeof known && reader.Skip(known.size - sizeof known);
}

template <class Body>
HRESULT ImportRecords(const wchar_t* name, const Id3Tag& tag, MetadataKind kind, DynArray& records) {
    GlobalBlock chunk;
    RETURN_IF_FAILED(ReadTagChunk(name, tag, chunk));
    // Checked before the loop, so a chunk that ends inside a record adds nothing at all.
    if (chunk.size() % sizeof(Body) != 0) return E_FILE_READ;
    for (ByteReader reader(chunk); reader.Remaining() > 0;)
        RETURN_IF_FAILED(AppendRecord(records, kind, reader.Take(sizeof(Body))));
    return S_OK;
}

}  // namespace

HRESULT ReadTagChunk(const wchar_t* name, const Id3Tag& tag, GlobalBlock& data, size_t most) {
    data.Reset();
    size_t size = 0;
    // The first call asks only for the size, and any failure of it counts as absence. The second
    // fills a buffer of that size, cut to `most`.
    if (FAILED(tag.GetObject(name, nullptr, &size)) || size == 0) return E_ITEM_NOT_FOUND;
    size = std::min(size, most);
    return data.Resize(size) ? tag.GetObject(name, data.data(), &size) : E_OUTOFMEMORY;
}

HRESULT ImportMarkerChunk(ByteSpan chunk, uint32_t rate, DynArray& items, DynArray& records) {
    ByteReader reader(chunk);
    ListStreamHeader header;
    if (!ReadSized(reader, header)) return E_FILE_READ;
    if (header.version > kMetadataVersion) return E_UNSUPPORTED_VERSION;

    MarkerLists lists(&items, &records);
    for (uint32_t done = 0; done < header.count; ++done) {
        MarkerItem item;
        if (!ReadSized(reader, item)) return E_FILE_READ;
        const ByteSpan name = reader.Take(item.nameBytes);
        // Catches a name length that runs past the chunk, before the item reaches either list.
        if (!reader.Ok()) return E_FILE_READ;
        item.size = sizeof item;
        // Ids follow the order in the chunk, from 1. A position of 5,000,000 (half a second)
        // becomes sample 24,000 at a rate of 48,000. A point gets the fixed marker length,
        // whatever its item's length says.
        const MarkerRecord record = {.id = done + 1,
                                     .start = TimeToSamples(item.position, rate),
                                     .length = item.isRegion ? TimeToSamples(item.length, rate) : kPointMarkerLength};
        RETURN_IF_FAILED(AddMarkerUnique(item, record, name, lists));
    }
    return S_OK;
}

HRESULT ImportStretchInfo2Chunk(const Id3Tag& tag, DynArray& records) {
    const auto body = ReadTagRecord<StretchInfo2Record>(kStretchInfo2Chunk, tag);
    return body ? AppendRecord(records, kKindStretchInfo2, BytesOf(*body)) : E_ITEM_NOT_FOUND;
}

HRESULT ImportBeatMarkerList(const Id3Tag& tag, DynArray& records) {
    return ImportRecords<BeatMarkerRecord>(kBeatMarkerListChunk, tag, kKindBeatMarkers, records);
}

HRESULT ImportDetectedBeatList(const Id3Tag& tag, DynArray& records) {
    return ImportRecords<DetectedBeatRecord>(kDetectedBeatListChunk, tag, kKindDetectedBeats, records);
}

HRESULT ImportStretchList(const Id3Tag& tag, DynArray& items) {
    GlobalBlock chunk;
    RETURN_IF_FAILED(ReadOptionalChunk(kStretchListChunk, tag, chunk));
    // An absent chunk is empty here and ends the loop at once. Two and a half records give two
    // items.
    for (ByteReader reader(chunk); reader.Remaining() >= sizeof(StretchRecord);)
        RETURN_IF_FAILED(AppendItem(items, reader.Take(sizeof(StretchRecord))));
    return S_OK;
}

HRESULT ImportMediaLibraryList(const Id3Tag& tag, uint32_t count, DynArray& items) {
    GlobalBlock chunk;
    RETURN_IF_FAILED(ReadOptionalChunk(kLibraryListChunk, tag, chunk));
    for (ByteReader reader(chunk); count > 0; --count) {
        auto item = reader.Read<MediaLibraryItem>();
        const ByteSpan variableParts = reader.Take(uint64_t{item.firstBytes} + item.secondBytes);
        // One check covers both reads above. A `count` larger than the chunk bears out ends here
        // too, with the complete items kept.
        if (!reader.Ok()) break;
        // The stream that serves the item goes by this word.
        item.size = sizeof item;
        RETURN_IF_FAILED(AppendItem(items, BytesOf(item), variableParts));
    }
    return S_OK;
}

HRESULT ImportProjectInfo(const Id3Tag& tag, ProjectInfo& info) {
    for (const auto& [part, name] : kProjectTagChunks) {
        GlobalBlock chunk;
        // The renderer's id is cut to the size of a GUID, while texts are read whole.
        RETURN_IF_FAILED(ReadOptionalChunk(name, tag, chunk, part == kProjectRendererGuid ? sizeof(GUID) : SIZE_MAX));
        // A part without a chunk keeps the value that `info` came with.
        if (!chunk.empty()) RETURN_IF_FAILED(info.SetPart(part, chunk));
    }
    return S_OK;
}
