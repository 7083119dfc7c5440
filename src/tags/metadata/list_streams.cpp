#include "tags/metadata/list_streams.h"

#include "sdk/status_codes.h"

template <class Header>
STDMETHODIMP ListStream<Header>::Read(void* buffer, ULONG size, ULONG* bytesRead) {
    if (bytesRead) *bytesRead = 0;
    if (!buffer) return E_INVALIDARG;
    if (!list_) return E_END_OF_DATA;
    if (size == 0 || index_ >= list_->Count()) return E_INVALIDARG;

    const size_t delivered = Advance(size, static_cast<uint8_t*>(buffer));
    if (bytesRead) *bytesRead = delivered;
    return delivered == size || list_->Count() == 0 ? S_OK : E_FAIL;
}

template <class Header>
STDMETHODIMP ListStream<Header>::Seek(LARGE_INTEGER offset, DWORD origin, ULARGE_INTEGER* position) {
    if (!list_) return E_END_OF_DATA;
    HRESULT status = S_OK;
    if (origin == STREAM_SEEK_SET) {
        MoveTo(kInHeader);
    } else if (origin == STREAM_SEEK_END) {
        MoveTo(list_->Count());
    } else if (origin == STREAM_SEEK_CUR) {
        const size_t distance = std::max(static_cast<int32_t>(offset.LowPart), 0);
        if (Advance(distance, nullptr) < distance) status = E_END_OF_DATA;
    }
    if (position) position->QuadPart = std::max(index_, 0);
    return status;
}

template <class Header>
ByteSpan ListStream<Header>::CurrentBytes() {
    if (index_ == kInHeader) {
        this->header_.count = list_->Count();
        return BytesOf(this->header_);
    }
    // An item's own size words may have come from a file.
    const void* item = list_->PointerAt(index_);
    return AsBytes(item, static_cast<size_t>(std::min<uint64_t>(RecordSize(item), list_->BlockSize(item))));
}

// An item stays the current one until bytes beyond it are wanted. Returns the bytes passed.
template <class Header>
size_t ListStream<Header>::Advance(size_t size, uint8_t* copy) {
    size_t passed = 0;
    while (passed < size && index_ < list_->Count()) {
        ByteReader current(CurrentBytes());
        current.Skip(offset_);
        const ByteSpan piece = current.TakeUpTo(size - passed);
        if (copy) std::ranges::copy(piece, copy + passed);
        passed += piece.size();
        offset_ += piece.size();
        if (current.Remaining() == 0 && (passed < size || index_ == kInHeader)) MoveTo(index_ + 1);
    }
    return passed;
}

template <class Header>
void ListStream<Header>::MoveTo(int index) {
    index_ = index;
    offset_ = 0;
}

template class ListStream<ListStreamHeader>;
template class ListStream<MetadataStreamHeader>;

HRESULT CreateRecordListStream(SharedList records, const GUID& kind, IStream** out) {
    if (!records || !out) return E_INVALIDARG;
    *out = MakeComObject<RecordListStream>(std::move(records), MetadataStreamHeader{.kind = kind}).Detach();
    return *out ? S_OK : E_OUTOFMEMORY;
}
