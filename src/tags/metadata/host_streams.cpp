#include "tags/metadata/host_streams.h"

namespace {

template <class Header>
HRESULT ReadStreamHeader(IStream* stream, Header* header, uint32_t* count) {
    if (!stream) return E_INVALIDARG;
    RewindStream(stream);  // A fresh stream that can't seek is at its start anyway.
    Header read;
    RETURN_IF_FAILED(ReadSizedItem(stream, read));
    if (header) *header = read;
    if (count) *count = read.count;
    return S_OK;
}

}  // namespace

HRESULT ReadListStreamHeader(IStream* stream, ListStreamHeader* header, uint32_t* count) {
    return ReadStreamHeader(stream, header, count);
}

HRESULT ReadTypedStreamHeader(IStream* stream, MetadataStreamHeader* header, uint32_t* count) {
    return ReadStreamHeader(stream, header, count);
}

HRESULT ReadRecordHeader(IStream* stream, MetadataRecordHeader* header) {
    MetadataRecordHeader read;
    RETURN_IF_FAILED(ReadStreamRecord(stream, read));
    if (read.size != sizeof read || read.version != kMetadataVersion) return E_FILE_READ;
    if (header) *header = read;
    return S_OK;
}

HRESULT SkipUnread(IStream* stream, uint64_t size, uint64_t used) {
    return size > used ? SkipStreamBytes(stream, size - used) : S_OK;
}

ComPtr<IStream> GetHostListStream(IMediaMetadata* host, MetadataKind kind) {
    if (!host) return nullptr;
    const auto getter = kind == kKindMarkers     ? &IMediaMetadata::GetMarkerStream
                        : kind == kKindTextPairs ? &IMediaMetadata::GetTextPairStream
                                                 : &IMediaMetadata::GetSummaryStream;
    ComPtr<IStream> stream;
    return SUCCEEDED((host->*getter)(stream.GetAddressOf())) ? stream : nullptr;
}
