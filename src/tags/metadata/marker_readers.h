// Reads the markers and regions of a RIFF or Wave64 file into a list of items, timed in 100 ns, and a
// list of records, timed in samples. Either list may be null; what was added before a failure stays.
#pragma once

#include "tags/metadata/item_list.h"

// The "mw01" entries, then the cue points with their names and lengths.
HRESULT ReadRiffMarkers(HANDLE file, uint32_t rate, DynArray* items, DynArray* records);
HRESULT ReadWave64Markers(HANDLE file, uint32_t rate, DynArray* items, DynArray* records);
