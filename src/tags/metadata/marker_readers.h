// Reads the markers and regions of a RIFF or Wave64 file into a list of items, timed in 100 ns, and a
// list of records, timed in samples. Either list may be null; what was added before a failure stays.
#pragma once

#include "foundation/memory.h"
#include "tags/metadata/item_list.h"

#include <map>
#include <optional>
#include <set>

// The "mw01" entries, then the cue points with their names and lengths.
HRESULT ReadRiffMarkers(HANDLE file, uint32_t rate, DynArray* items, DynArray* records);
HRESULT ReadWave64Markers(HANDLE file, uint32_t rate, DynArray* items, DynArray* records);

// The id and start of each "mw01" entry read whose start a cue point could hold.
using WideMarkerKeys = std::set<std::pair<uint32_t, uint32_t>>;

HRESULT ReadMw01Chunk(HANDLE file, uint32_t rate, DynArray* items, DynArray* records, WideMarkerKeys* keys = nullptr);
HRESULT ReadMw01Entry(ByteReader& reader, uint32_t rate, MarkerLists& lists, WideMarkerKeys* keys = nullptr);

// The contents of the file's "adtl" list; empty when it has none. Keeps the file's position.
GlobalBlock ReadAdtlList(HANDLE file);

// The "labl", "note" and "ltxt" chunks of an "adtl" list, which must outlive this.
class AdtlIndex {
public:
    // Throws std::bad_alloc.
    explicit AdtlIndex(ByteSpan adtl);

    // What follows the cue id in the first such chunk of that cue point. A chunk that is too small for
    // its kind hides those of its kind behind it.
    std::optional<ByteSpan> FindAdtlText(uint32_t chunkId, uint32_t cueId) const;

private:
    void AddChunks(ByteSpan adtl, uint32_t chunkId, size_t leastSize);

    std::map<std::pair<uint32_t, uint32_t>, ByteSpan> texts_;
};
