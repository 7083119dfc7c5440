// Read-only streams that serve a list in memory as a header and its items or records. A stream shares
// its list, so it goes on serving the same items after the list's maker has let go of them.
#pragma once

#include "sdk/com_object.h"
#include "tags/metadata/item_list.h"

// A stream that begins with a Header and can do nothing yet.
template <class Header>
class HeaderStream : public ComObject<IStream> {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        return FindInterface(iid, out, {{IID_IUnknown, this}, {IID_IStream, this}});
    }
    STDMETHODIMP Read(void*, ULONG, ULONG*) override { return E_NOTIMPL; }
    STDMETHODIMP Write(const void*, ULONG, ULONG*) override { return E_NOTIMPL; }
    STDMETHODIMP Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) override { return E_NOTIMPL; }
    STDMETHODIMP SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
    STDMETHODIMP CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override { return E_NOTIMPL; }
    STDMETHODIMP Commit(DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP Revert() override { return E_NOTIMPL; }
    STDMETHODIMP LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP Clone(IStream**) override { return E_NOTIMPL; }

protected:
    explicit HeaderStream(const Header& header) : header_(header) {}

    Header header_;
};

using MetadataStreamBase = HeaderStream<MetadataStreamHeader>;

// Hosts rely on the ways in which this differs from other streams: reading past the end is a failure,
// a seek from the start or the end ignores its offset, and the position is an item's index.
template <class Header>
class ListStream : public HeaderStream<Header> {
public:
    explicit ListStream(SharedList list, const Header& header = {})
        : HeaderStream<Header>(header), list_(std::move(list)) {}

    STDMETHODIMP Read(void* buffer, ULONG size, ULONG* bytesRead) override;
    STDMETHODIMP Seek(LARGE_INTEGER offset, DWORD origin, ULARGE_INTEGER* position) override;

protected:
    virtual uint64_t RecordSize(const void* item) const = 0;

private:
    static constexpr int kInHeader = -1;

    ByteSpan CurrentBytes();
    size_t Advance(size_t size, uint8_t* copy);
    void MoveTo(int index);

    SharedList list_;
    int index_ = kInHeader;
    size_t offset_ = 0;
};

using ChunkListStream = ListStream<ListStreamHeader>;

constexpr uint64_t ItemSize(const MarkerItem& item) { return uint64_t{item.size} + item.nameBytes; }
constexpr uint64_t ItemSize(const MetadataTextItem& item) { return uint64_t{item.size} + item.textBytes; }
constexpr uint64_t ItemSize(const StretchRecord& item) { return sizeof item; }
constexpr uint64_t ItemSize(const TextPairItem& item) {
    return uint64_t{item.size} + item.firstBytes + item.secondBytes;
}
constexpr uint64_t ItemSize(const MediaLibraryItem& item) {
    return uint64_t{item.size} + item.firstBytes + item.secondBytes;
}
constexpr uint64_t ItemSize(const MetadataRecordHeader& record) { return uint64_t{record.size} + record.bodySize; }

// Every block of the list begins with an Item.
template <class Item, class Base = ChunkListStream>
class ItemStream final : public Base {
public:
    using Base::Base;

private:
    uint64_t RecordSize(const void* item) const override { return ItemSize(LoadLe<Item>(item)); }
};

using MarkerListStream = ItemStream<MarkerItem>;
using TextPairListStream = ItemStream<TextPairItem>;
using SummaryListStream = ItemStream<MetadataTextItem>;
using StretchListStream = ItemStream<StretchRecord>;
using MediaLibraryListStream = ItemStream<MediaLibraryItem>;
using RecordListStream = ItemStream<MetadataRecordHeader, ListStream<MetadataStreamHeader>>;

HRESULT CreateRecordListStream(SharedList records, const GUID& kind, IStream** out);
