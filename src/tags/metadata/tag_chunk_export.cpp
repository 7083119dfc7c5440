/*
 * Copies markers, loop and stretch data, library items and project info from a host's interfaces
 * into embedded objects of an ID3v2 tag. List data is gathered in a GlobalBlock and goes to
 * SetObject only after its reading has succeeded, so a failed marker or library list never
 * replaces the stored one. Streams of fixed-size records differ: what was read before the failure
 * is stored. The layouts written here are those that the import functions expect.
 */
#include "tags/metadata/tag_chunk_export.h"

#include "foundation/strings.h"
#include "tags/metadata/project_exchange.h"
#include "tags/metadata/tag_chunks.h"

namespace {

uint64_t VariableBytes(const MarkerItem& item) { return item.nameBytes; }
// The sum is taken in 64 bits. In 32 bits, two counts of 0x80000000 would add up to 0.
uint64_t VariableBytes(const MediaLibraryItem& item) { return uint64_t{item.firstBytes} + item.secondBytes; }

template <class Item>
HRESULT AppendItems(IStream* stream, uint32_t count, GlobalBlock& chunk) {
    for (; count > 0; --count) {
        Item item;
        RETURN_IF_FAILED(ReadSizedItem(stream, item));
        // Only sizeof item bytes of the fixed part are stored, so the size word must say just
        // that. ImportMarkerChunk skips whatever the word claims beyond its own struct, and a
        // host's larger value would make it skip into the name.
        item.size = sizeof item;
        if (!chunk.Append(BytesOf(item))) return E_OUTOFMEMORY;
        RETURN_IF_FAILED(AppendStreamBytes(stream, VariableBytes(item), chunk));
    }
    return S_OK;
}

// Stores the bodies back to back, up to the first record that can't be read.
template <class Body>
HRESULT ExportRecords(IStream* records, Id3Tag& tag, const wchar_t* name, uint32_t most = UINT32_MAX) {
    uint32_t count = 0;
    RETURN_IF_FAILED(ReadMetadataStreamHeader(nullptr, records, &count));
    GlobalBlock chunk;
    // With a count of 3 and a `most` of 1, one record is stored and the other two stay unread.
    for (uint32_t left = std::min(count, most); left > 0; --left) {
        Body body;
        if (FAILED(ReadFixedRecord(records, body))) break;
        if (!chunk.Append(BytesOf(body))) return E_OUTOFMEMORY;
    }
    // An empty block is a failure only if the stream had announced records. Either way the tag's
    // old chunk stays. With a count of 5 and a failure at the third record, the first two replace
    // it.
    if (chunk.empty()) return count == 0 ? S_OK : E_FILE_READ;
    return tag.SetObject(name, chunk);
}

HRESULT ExportLoopInfo(ILoopMetadata& loops, Id3Tag& tag) {
    LoopInfo info = {};
    return loops.GetLoopInfo(&info) == S_OK ? tag.SetObject(kLoopInfoChunk, BytesOf(info))
                                            : tag.RemoveObject(kLoopInfoChunk);
}

HRESULT ExportStretchChunks(ILoopMetadata& loops, Id3Tag& tag) {
    StretchInfo info = {};
    if (loops.GetStretchInfo(&info) != S_OK) return S_OK;
    // Stored before the list is asked for, so a list that fails leaves the new info beside the old
    // list.
    RETURN_IF_FAILED(tag.SetObject(kStretchInfoChunk, BytesOf(info)));

    ComPtr<IStream> list;
    if (loops.GetStretchListStream(list.GetAddressOf()) != S_OK || !list) return S_OK;
    uint32_t count = 0;
    RETURN_IF_FAILED(ReadListStreamHeader(list.Get(), nullptr, &count));
    if (count == 0) return S_OK;
    GlobalBlock chunk;
    RETURN_IF_FAILED(AppendStreamBytes(list.Get(), uint64_t{count} * sizeof(StretchRecord), chunk));
    return tag.SetObject(kStretchListChunk, chunk);
}

HRESULT ExportRecordStreams(IMediaMetadata* host, Id3Tag& tag) {
    return ForEachTypedStream(host, [&](IStream* records, const MetadataStreamHeader& header) {
        switch (KindOfGuid(header.kind)) {
        case kKindStretchInfo2:
            return ExportStretchInfo2Chunk(records, tag);
        case kKindBeatMarkers:
            return ExportBeatMarkerList(records, tag);
        case kKindDetectedBeats:
            return ExportDetectedBeatList(records, tag);
        // Kinds without a chunk of their own are no failure.
        default:
            return S_OK;
        }
    });
}

// A text is stored up to and with its terminator, whatever length the host gave it.
ByteSpan StoredBytes(const ProjectInfo& info, ProjectInfoFlags part) {
    const ByteSpan bytes = info.Part(part);
    // A GUID may hold zero bytes anywhere, so it can't be measured as text. The text L"abc" gives
    // (3 + 1) * 2 = 8 bytes.
    if (part == kProjectRendererGuid) return bytes;
    const wchar_t* text = info.Text(part);
    return AsBytes(text, (StrLen(text) + 1) * sizeof(wchar_t));
}

}  // namespace

HRESULT SerializeMarkerStream(IStream* markers, GlobalBlock& chunk) {
    // Comes before the checks, so that a null stream also leaves the caller an empty chunk.
    chunk.Reset();
    if (!markers) return E_INVALIDARG;
    RewindStream(markers);
    ListStreamHeader header;
    // The size must be checked before the subtraction below, which would wrap around for a smaller
    // one.
    if (FAILED(ReadStreamRecord(markers, header)) || header.size < sizeof header) return E_ITEM_NOT_FOUND;
    if (header.version > kMetadataVersion) return S_OK;
    if (!chunk.Append(BytesOf(header))) return E_OUTOFMEMORY;
    // Header bytes beyond our struct are copied too. That keeps header.size true, and
    // ImportMarkerChunk skips them by it.
    RETURN_IF_FAILED(AppendStreamBytes(markers, header.size - sizeof header, chunk));
    return AppendItems<MarkerItem>(markers, header.count, chunk);
}

HRESULT ExportMarkerChunk(IMediaMetadata* host, Id3Tag& tag) {
    if (!host) return S_OK;
    ComPtr<IStream> markers;
    const HRESULT status = host->GetMarkerStream(markers.GetAddressOf());
    if (FAILED(status) || !markers) return status;
    GlobalBlock chunk;
    RETURN_IF_FAILED(SerializeMarkerStream(markers.Get(), chunk));
    return chunk.empty() ? S_OK : tag.SetObject(kMarkersChunk, chunk);
}

HRESULT ExportLoopChunks(Id3Tag& tag, IMediaMetadata* host) {
    const auto loops = QueryFor<ILoopMetadata>(host);
    if (!loops) return S_OK;
    HRESULT result = S_OK;
    // The braced list runs all three exports, from left to right, before the loop looks at any
    // status. One failure therefore doesn't hold back the others, and of several the last is
    // returned.
    for (const HRESULT status :
         {ExportLoopInfo(*loops.Get(), tag), ExportStretchChunks(*loops.Get(), tag), ExportRecordStreams(host, tag)}) {
        if (FAILED(status)) result = status;
    }
    return result;
}

HRESULT ExportStretchInfo2Chunk(IStream* records, Id3Tag& tag) {
    return ExportRecords<StretchInfo2Record>(records, tag, kStretchInfo2Chunk, 1);
}

HRESULT ExportBeatMarkerList(IStream* records, Id3Tag& tag) {
    return ExportRecords<BeatMarkerRecord>(records, tag, kBeatMarkerListChunk);
}

HRESULT ExportDetectedBeatList(IStream* records, Id3Tag& tag) {
    return ExportRecords<DetectedBeatRecord>(records, tag, kDetectedBeatListChunk);
}

HRESULT ExportMediaLibraryChunks(IMediaMetadata* host, Id3Tag& tag) {
    const auto library = QueryFor<IMediaLibraryMetadata>(host);
    if (!library) return S_OK;
    MediaLibraryInfo info = {};
    // A success code other than S_OK is passed on as it is, with the tag unchanged.
    if (const HRESULT status = library->GetInfo(&info); status != S_OK) return status;
    RETURN_IF_FAILED(tag.SetObject(kLibraryInfoChunk, BytesOf(info)));

    ComPtr<IStream> list;
    if (const HRESULT status = library->GetListStream(list.GetAddressOf()); status != S_OK || !list) return status;
    uint32_t count = 0;
    RETURN_IF_FAILED(ReadListStreamHeader(list.Get(), nullptr, &count));
    GlobalBlock chunk;
    RETURN_IF_FAILED(AppendItems<MediaLibraryItem>(list.Get(), count, chunk));
    return tag.SetObject(kLibraryListChunk, chunk);
}

HRESULT ExportProjectInfoChunks(IMediaMetadata* host, Id3Tag& tag) {
    if (!host) return S_OK;
    ProjectInfo info;
    bool valid = false;
    if (const HRESULT status = ReadHostProjectInfo(host, &info, &valid); status != S_OK || !valid) return status;
    for (const auto& [part, name] : kProjectTagChunks) {
        // Parts that the host lacks keep their old chunks, and a failure leaves those already
        // stored.
        if (info.Has(part)) RETURN_IF_FAILED(tag.SetObject(name, StoredBytes(info, part)));
    }
    return S_OK;
}
