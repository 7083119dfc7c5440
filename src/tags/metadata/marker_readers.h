// Reads the markers and regions of a RIFF or Wave64 file into a list of items, timed in 100 ns, and a
// list of records, timed in samples. Either list may be null; what was added before a failure stays.
#pragma once

#include "foundation/memory.h"
#include "tags/metadata/item_list.h"

#include <optional>

// The "mw01" entries, then the cue points with their names and lengths.
HRESULT ReadRiffMarkers(HANDLE file, uint32_t rate, DynArray* items, DynArray* records);
HRESULT ReadWave64Markers(HANDLE file, uint32_t rate, DynArray* items, DynArray* records);

HRESULT ReadMw01Chunk(HANDLE file, uint32_t rate, DynArray* items, DynArray* records);
HRESULT ReadMw01Entry(ByteReader& reader, uint32_t rate, DynArray* items, DynArray* records);

// The contents of the file's "adtl" list; empty when it has none. Keeps the file's position.
GlobalBlock ReadAdtlList(HANDLE file);
// What follows the cue id in the first "labl", "note" or "ltxt" of that cue point; nothing when there is
// none, or it is too small for its kind.
std::optional<ByteSpan> FindAdtlText(ByteSpan adtl, uint32_t chunkId, uint32_t cueId);
