// Metadata in memory: lists with one owned block for each item, or for each record with its header.
#pragma once

#include "foundation/bytes.h"
#include "foundation/dynarray.h"
#include "sdk/metadata_records.h"

#include <memory>

// A list that is served through a stream is shared with it, because a host may keep the stream longer
// than the file keeps its metadata.
using SharedList = std::shared_ptr<DynArray>;

HRESULT CreateSharedList(SharedList& list);

// An item or a record body is its fixed part and whatever follows that.
HRESULT AppendItem(DynArray& list, ByteSpan fixedPart, ByteSpan rest = {});
HRESULT AppendRecord(DynArray& list, MetadataKind kind, ByteSpan fixedPart, ByteSpan rest = {});

// Marker names are cut to this size, which counts their terminator.
inline constexpr size_t kMaxMarkerNameBytes = 2048;

// Each list may be null, and is left alone when it has a marker of that position, length and name.
// `name` is UTF-16 as it came from outside: it is cut and terminated here, which sets both byte lengths.
HRESULT AddMarkerUnique(MarkerItem item, MarkerRecord record, ByteSpan name, DynArray* items, DynArray* records);
inline constexpr auto AddMarkerUniqueFromFile = AddMarkerUnique;

// Each list may be null, and is left alone when it has a text of that id. `text` is terminated here.
HRESULT AddInfoRecordUnique(MetadataItemId id, ByteSpan text, DynArray* items, DynArray* records);

inline constexpr size_t kRecordBodyOffset = sizeof(MetadataRecordHeader);

// Whether `matches` accepts the fixed part that stands at `offset` in one of the list's blocks.
template <PlainRecord FixedPart, class Matches>
bool ListHolds(const DynArray& list, size_t offset, Matches matches) {
    return std::ranges::any_of(list.Elements<const uint8_t*>(), [&](const uint8_t* block) {
        return matches(*reinterpret_cast<const FixedPart*>(block + offset));
    });
}
