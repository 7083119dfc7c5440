#include "tags/metadata/item_list.h"

#include "foundation/memory.h"
#include "foundation/status.h"

#include <mutex>
#include <tuple>

namespace {

HRESULT AppendPieces(DynArray& list, std::initializer_list<ByteSpan> pieces) {
    size_t size = 0;
    for (const ByteSpan piece : pieces) size += piece.size();

    const std::lock_guard lock(list);
    int position = 0;
    if (FAILED(list.GrowAhead()) || FAILED(list.AddCopy(nullptr, size, DynArray::kEnd, &position)))
        return E_OUTOFMEMORY;
    auto* out = static_cast<uint8_t*>(list.PointerAt(position));
    for (const ByteSpan piece : pieces) out = std::ranges::copy(piece, out).out;
    return S_OK;
}

// Whole characters that end in a terminator.
HRESULT CopyTerminated(ByteSpan text, GlobalBlock& copy) {
    text = text.first(text.size() - text.size() % sizeof(wchar_t));
    const bool terminated = !text.empty() && LoadLe<wchar_t>(text.last(sizeof(wchar_t)).data()) == L'\0';
    if (!copy.Resize(text.size() + (terminated ? 0 : sizeof(wchar_t)))) return E_OUTOFMEMORY;
    std::ranges::copy(text, copy.data());
    return S_OK;
}

template <class Marker>
std::wstring_view NameOf(const Marker& stored) {
    return reinterpret_cast<const wchar_t*>(&stored + 1);
}

auto MarkerItemKey(const MarkerItem& item) {
    return std::tuple(int64_t{item.position}, int64_t{item.length}, NameOf(item));
}

auto MarkerRecordKey(const MarkerRecord& record) {
    return std::tuple(int64_t{record.start}, int64_t{record.length}, NameOf(record));
}

MetadataItemId TextKey(const MetadataTextItem& item) { return item.id; }

}  // namespace

HRESULT CreateSharedList(SharedList& list) {
    UniqueDynArray created;
    RETURN_IF_FAILED(CreateBlockList(created));
    return CatchOutOfMemory([&] {
        list.reset(created.Detach(), DynArray::Destroy);
        return S_OK;
    });
}

HRESULT AppendItem(DynArray& list, ByteSpan fixedPart, ByteSpan rest) { return AppendPieces(list, {fixedPart, rest}); }

HRESULT AppendRecord(DynArray& list, MetadataKind kind, ByteSpan fixedPart, ByteSpan rest) {
    const MetadataRecordHeader header{.kind = GuidOfKind(kind), .bodySize = fixedPart.size() + rest.size()};
    return AppendPieces(list, {BytesOf(header), fixedPart, rest});
}

bool UniqueAppender::Learn(int index) {
    return known_.insert(static_cast<const uint8_t*>(list_->PointerAt(index)) + (kind_ ? kRecordBodyOffset : 0)).second;
}

HRESULT UniqueAppender::Append(ByteSpan fixedPart, ByteSpan rest) {
    if (!list_) return S_OK;
    return CatchOutOfMemory([&] {
        for (; learnt_ < list_->Count(); ++learnt_) Learn(learnt_);
        RETURN_IF_FAILED(kind_ ? AppendRecord(*list_, *kind_, fixedPart, rest) : AppendItem(*list_, fixedPart, rest));
        if (!Learn(learnt_)) return list_->RemoveRange(learnt_, 1);
        ++learnt_;
        return S_OK;
    });
}

MarkerLists::MarkerLists(DynArray* items, DynArray* records)
    : items(items, UniqueAppender::ByKey<MarkerItem, MarkerItemKey>),
      records(records, UniqueAppender::ByKey<MarkerRecord, MarkerRecordKey>, kKindMarkers) {}

HRESULT AddMarkerUnique(MarkerItem item, MarkerRecord record, ByteSpan name, MarkerLists& lists) {
    GlobalBlock kept;
    RETURN_IF_FAILED(CopyTerminated(ByteReader(name).TakeUpTo(kMaxMarkerNameBytes - sizeof(wchar_t)), kept));
    item.size = sizeof item;
    record.size = sizeof record;
    item.nameBytes = record.nameBytes = kept.size();
    RETURN_IF_FAILED(lists.items.Append(BytesOf(item), kept));
    return lists.records.Append(BytesOf(record), kept);
}

SummaryLists::SummaryLists(DynArray* items, DynArray* records)
    : items(items, UniqueAppender::ByKey<MetadataTextItem, TextKey>),
      records(records, UniqueAppender::ByKey<MetadataTextItem, TextKey>, kKindSummary) {}

HRESULT AddInfoRecordUnique(MetadataItemId id, ByteSpan text, SummaryLists& lists) {
    GlobalBlock kept;
    RETURN_IF_FAILED(CopyTerminated(text, kept));
    const MetadataTextItem item{.id = id, .textBytes = kept.size()};
    RETURN_IF_FAILED(lists.items.Append(BytesOf(item), kept));
    return lists.records.Append(BytesOf(item), kept);
}
