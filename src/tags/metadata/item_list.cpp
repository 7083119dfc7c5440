#include "tags/metadata/item_list.h"

#include "foundation/memory.h"
#include "foundation/status.h"
#include "foundation/strings.h"

#include <mutex>

namespace {

HRESULT AppendPieces(DynArray& list, std::initializer_list<ByteSpan> pieces) {
    size_t size = 0;
    for (const ByteSpan piece : pieces) size += piece.size();

    const std::lock_guard lock(list);
    int position = 0;
    if (FAILED(list.AddCopy(nullptr, size, DynArray::kEnd, &position))) return E_OUTOFMEMORY;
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
bool IsNamed(const Marker& stored, const GlobalBlock& name) {
    return StrCompare(reinterpret_cast<const wchar_t*>(reinterpret_cast<const uint8_t*>(&stored) + sizeof stored),
                      reinterpret_cast<const wchar_t*>(name.data())) == 0;
}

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

HRESULT AddMarkerUnique(MarkerItem item, MarkerRecord record, ByteSpan name, DynArray* items, DynArray* records) {
    GlobalBlock kept;
    RETURN_IF_FAILED(CopyTerminated(ByteReader(name).TakeUpTo(kMaxMarkerNameBytes - sizeof(wchar_t)), kept));
    item.size = sizeof item;
    record.size = sizeof record;
    item.nameBytes = record.nameBytes = kept.size();

    const auto equalItem = [&](const MarkerItem& stored) {
        return stored.position == item.position && stored.length == item.length && IsNamed(stored, kept);
    };
    const auto equalRecord = [&](const MarkerRecord& stored) {
        return stored.start == record.start && stored.length == record.length && IsNamed(stored, kept);
    };
    if (items && !ListHolds<MarkerItem>(*items, 0, equalItem))
        RETURN_IF_FAILED(AppendItem(*items, BytesOf(item), kept));
    if (!records || ListHolds<MarkerRecord>(*records, kRecordBodyOffset, equalRecord)) return S_OK;
    return AppendRecord(*records, kKindMarkers, BytesOf(record), kept);
}

HRESULT AddInfoRecordUnique(MetadataItemId id, ByteSpan text, DynArray* items, DynArray* records) {
    GlobalBlock kept;
    RETURN_IF_FAILED(CopyTerminated(text, kept));
    const MetadataTextItem item{.id = id, .textBytes = kept.size()};

    const auto sameId = [&](const MetadataTextItem& stored) { return stored.id == id; };
    if (items && !ListHolds<MetadataTextItem>(*items, 0, sameId))
        RETURN_IF_FAILED(AppendItem(*items, BytesOf(item), kept));
    if (!records || ListHolds<MetadataTextItem>(*records, kRecordBodyOffset, sameId)) return S_OK;
    return AppendRecord(*records, kKindSummary, BytesOf(item), kept);
}
