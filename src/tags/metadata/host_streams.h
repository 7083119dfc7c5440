// Walks the list streams and typed record streams that a host hands over.
#pragma once

#include "sdk/com_object.h"
#include "sdk/metadata.h"
#include "sdk/metadata_records.h"
#include "tags/chunks/stream_io.h"

// Both rewind first and stop at the first item or record. Either output may be null.
HRESULT ReadListStreamHeader(IStream* stream, ListStreamHeader* header, uint32_t* count);
HRESULT ReadTypedStreamHeader(IStream* stream, MetadataStreamHeader* header, uint32_t* count);
// E_FILE_READ for a header of another size or version. The output may be null.
HRESULT ReadRecordHeader(IStream* stream, MetadataRecordHeader* header);

// Skips what is left of something `size` bytes long of which `used` were read.
HRESULT SkipUnread(IStream* stream, uint64_t size, uint64_t used);

// The fixed part of an item that begins with its own size. What a newer host adds to it is skipped.
template <PlainRecord Item>
HRESULT ReadSizedItem(IStream* stream, Item& item) {
    RETURN_IF_FAILED(ReadStreamRecord(stream, item));
    return SkipUnread(stream, item.size, sizeof item);
}

// The next record of a kind whose bodies have one size.
template <PlainRecord Body>
HRESULT ReadFixedRecord(IStream* stream, Body& body) {
    MetadataRecordHeader header;
    RETURN_IF_FAILED(ReadRecordHeader(stream, &header));
    RETURN_IF_FAILED(ReadStreamRecord(stream, body));
    return SkipUnread(stream, header.bodySize, sizeof body);
}

// Calls `write(count)` with the stream at its first item or record, unless it is null or has none.
template <class Header, class Write>
HRESULT IfStreamHasEntries(IStream* stream, Write write) {
    if (!stream) return S_OK;
    uint32_t count = 0;
    if constexpr (std::is_same_v<Header, ListStreamHeader>)
        RETURN_IF_FAILED(ReadListStreamHeader(stream, nullptr, &count));
    else
        RETURN_IF_FAILED(ReadTypedStreamHeader(stream, nullptr, &count));
    return count == 0 ? S_OK : write(count);
}

// The host's list stream of markers, text pairs or summary texts; null when it gives none.
ComPtr<IStream> GetHostListStream(IMediaMetadata* host, MetadataKind kind);

// Calls visit(stream, header) for each of the host's typed record streams whose header can be read,
// with the stream at its first record, until a call fails.
template <class Visit>
HRESULT ForEachTypedStream(IUnknown* host, Visit visit) {
    const auto streams = QueryFor<IMetadataStreamEnum>(host);
    if (!streams) return S_OK;
    streams->Reset();
    for (ComPtr<IStream> stream; streams->Next(stream.ReleaseAndGetAddressOf()) == S_OK;) {
        MetadataStreamHeader header;
        if (stream && SUCCEEDED(ReadTypedStreamHeader(stream.Get(), &header, nullptr)))
            RETURN_IF_FAILED(visit(stream.Get(), header));
    }
    return S_OK;
}
