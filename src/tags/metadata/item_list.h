// Metadata in memory: lists with one owned block for each item, or for each record with its header.
#pragma once

#include "foundation/bytes.h"
#include "foundation/dynarray.h"
#include "sdk/metadata_records.h"

#include <memory>
#include <optional>
#include <set>

// A list that is served through a stream is shared with it, because a host may keep the stream longer
// than the file keeps its metadata.
using SharedList = std::shared_ptr<DynArray>;

HRESULT CreateSharedList(SharedList& list);

// An item or a record body is its fixed part and whatever follows that.
HRESULT AppendItem(DynArray& list, ByteSpan fixedPart, ByteSpan rest = {});
HRESULT AppendRecord(DynArray& list, MetadataKind kind, ByteSpan fixedPart, ByteSpan rest = {});

inline constexpr size_t kRecordBodyOffset = sizeof(MetadataRecordHeader);

// Appends to a list only what it lacks, and needs no walk through the list to tell. The list may be
// null, and nobody else may change it meanwhile.
class UniqueAppender {
public:
    // Compares the fixed parts of two items or record bodies; of two equal ones neither precedes.
    using Precedes = bool (*)(const uint8_t* a, const uint8_t* b);
    // The order of the keys that KeyOf takes from a FixedPart.
    template <PlainRecord FixedPart, auto KeyOf>
    static bool ByKey(const uint8_t* a, const uint8_t* b) {
        return KeyOf(*reinterpret_cast<const FixedPart*>(a)) < KeyOf(*reinterpret_cast<const FixedPart*>(b));
    }

    // With a kind the list holds records, and without one items.
    UniqueAppender(DynArray* list, Precedes precedes, std::optional<MetadataKind> kind = {})
        : list_(list), kind_(kind), known_(precedes) {}

    HRESULT Append(ByteSpan fixedPart, ByteSpan rest = {});

private:
    // False when an equal one is known.
    bool Learn(int index);

    DynArray* list_;
    std::optional<MetadataKind> kind_;
    std::set<const uint8_t*, Precedes> known_;
    int learnt_ = 0;
};

// Markers differ by position, length or name. Each list may be null.
struct MarkerLists {
    MarkerLists(DynArray* items, DynArray* records);

    UniqueAppender items;
    UniqueAppender records;
};

// Marker names are cut to this size, which counts their terminator.
inline constexpr size_t kMaxMarkerNameBytes = 2048;

// `name` is UTF-16 as it came from outside: it is cut and terminated here, which sets both byte lengths.
HRESULT AddMarkerUnique(MarkerItem item, MarkerRecord record, ByteSpan name, MarkerLists& lists);
inline constexpr auto AddMarkerUniqueFromFile = AddMarkerUnique;

// Summary texts differ by id. Each list may be null.
struct SummaryLists {
    SummaryLists(DynArray* items, DynArray* records);

    UniqueAppender items;
    UniqueAppender records;
};

// `text` is terminated here.
HRESULT AddInfoRecordUnique(MetadataItemId id, ByteSpan text, SummaryLists& lists);
