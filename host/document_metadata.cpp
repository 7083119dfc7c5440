/*
 * Packs a document's metadata into the byte layouts that the plug-in reads, and serves them
 * through COM interfaces. The constructor builds the streams once. After that the stream getters
 * go through Open, which wraps the bytes in a new IStream, and the fixed-size records go through
 * Copy; both answer S_FALSE when there is nothing to give. Reset and Next share one position in
 * the list of record streams.
 */
#include "host/document_metadata.h"

#include "sdk/status_codes.h"

#include <algorithm>
#include <cstring>

namespace host {
namespace {

// The bytes must not lie in the stream itself, since resizing may move its memory.
void Put(Blob& stream, const void* bytes, size_t size) {
    stream.resize(stream.size() + size);
    std::copy_n(static_cast<const uint8_t*>(bytes), size, stream.end() - size);
}

// Writes the record just as it lies in memory, padding included, so its type must be plain data.
template <class Record>
void Put(Blob& stream, const Record& record) {
    Put(stream, &record, sizeof record);
}

// Counts the terminator: "Solo" takes 5 characters of 2 bytes, so 10.
uint32_t TextBytes(const std::wstring& text) { return (text.size() + 1) * sizeof(wchar_t); }

void PutItem(Blob& stream, const Blob& item) { Put(stream, item.data(), item.size()); }

// The pair's const key matches the map's own element type; without it each item would be copied
// first.
void PutItem(Blob& stream, const std::pair<const MetadataItemId, std::wstring>& item) {
    const auto& [id, text] = item;
    Put(stream, MetadataTextItem{.id = id, .textBytes = TextBytes(text)});
    Put(stream, text.c_str(), TextBytes(text));
}

void PutItem(Blob& stream, const Marker& marker) {
    Put(stream, MarkerItem{.position = marker.position,
                           .length = marker.length,
                           .isRegion = marker.isRegion,
                           .nameBytes = TextBytes(marker.name)});
    Put(stream, marker.name.c_str(), TextBytes(marker.name));
}

// Even an empty list gets a header, so the result is never empty. To have no stream handed out,
// the blob must be cleared afterwards, as TagOptions::ApplyTo does with the markers.
template <class Items>
Blob ListStream(const Items& items) {
    Blob stream;
    Put(stream, ListStreamHeader{.count = items.size()});
    for (const auto& item : items) PutItem(stream, item);
    return stream;
}

// The kind stands in the stream's header and again before each body.
Blob RecordStream(uint32_t kind, const std::vector<Blob>& bodies) {
    Blob stream;
    Put(stream, MetadataStreamHeader{.count = bodies.size(), .kind = GuidOfKind(kind)});
    for (const Blob& body : bodies) {
        Put(stream, MetadataRecordHeader{.kind = GuidOfKind(kind), .bodySize = body.size()});
        PutItem(stream, body);
    }
    return stream;
}

}  // namespace

DocumentMetadata::DocumentMetadata(Metadata metadata)
    : summaryStream(ListStream(metadata.texts)),
      markerStream(ListStream(metadata.markers)),
      stretchListStream(ListStream(metadata.stretchList)),
      libraryListStream(ListStream(metadata.libraryItems)),
      metadata_(std::move(metadata)) {
    // Reads the member, because the parameter has been moved from by now.
    for (const auto& [kind, bodies] : metadata_.records) recordStreams.push_back(RecordStream(kind, bodies));
}

HRESULT DocumentMetadata::QueryInterface(REFIID iid, void** out) { return FindMetadataInterface(this, iid, out); }

HRESULT DocumentMetadata::GetSummaryText(uint32_t id, wchar_t* buffer, int32_t capacity) {
    if (!buffer || capacity <= 0) return E_INVALIDARG;
    const auto item = metadata_.texts.find(id);
    const bool found = item != metadata_.texts.end();
    // Copies at most capacity - 1 characters and ends the text there: "Chorus" with a capacity of
    // 5 becomes "Chor". An unknown ID leaves an empty string.
    buffer[found ? item->second.copy(buffer, capacity - 1) : 0] = L'\0';
    return found ? S_OK : E_ITEM_NOT_FOUND;
}

HRESULT DocumentMetadata::Reset() {
    nextStream_ = 0;
    return S_OK;
}

HRESULT DocumentMetadata::Next(IStream** out) {
    // After the last stream, the empty blob makes Open answer S_FALSE, which marks the end. The
    // position moves on even if Open fails.
    return nextStream_ < recordStreams.size() ? Open(recordStreams[nextStream_++], out) : Open({}, out);
}

HRESULT DocumentMetadata::Open(const Blob& bytes, IStream** out) {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    if (bytes.empty()) return S_FALSE;
    ComPtr<IStream> stream;
    // TRUE makes the stream free its memory when it is released, so the caller has only the stream
    // to look after.
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.GetAddressOf())) ||
        FAILED(stream->Write(bytes.data(), bytes.size(), nullptr)))
        return E_OUTOFMEMORY;
    *out = stream.Detach();
    return S_OK;
}

HRESULT DocumentMetadata::Copy(const Blob& record, void* out, size_t size) {
    if (!out) return E_INVALIDARG;
    // A missing record is empty and so fails this test as well. The caller's buffer then stays
    // untouched.
    if (record.size() != size) return S_FALSE;
    std::memcpy(out, record.data(), size);
    return S_OK;
}

}  // namespace host
