// Appends a host's markers and regions to a RIFF or Wave64 file. They come as typed records, timed in
// samples, or as list items, whose times `rate` turns into samples. A null or empty stream writes nothing.
#pragma once

#include "sdk/metadata_records.h"

// The cue points, all markers again when one lies beyond 32 bits, and the names and lengths.
HRESULT WriteMarkersFromRecords(HANDLE file, IStream* stream);
HRESULT WriteMarkersFromList(HANDLE file, IStream* stream, uint32_t rate);
HRESULT WriteWave64MarkersFromRecords(HANDLE file, IStream* stream);
HRESULT WriteWave64MarkersFromList(HANDLE file, IStream* stream, uint32_t rate);

// The pieces, at the file's position. A name is read from the stream; `listSize` is the size so far of the
// list that they go into, and grows by what they write.
HRESULT WriteLtxtChunk(HANDLE file, uint32_t cueId, uint32_t sampleLength, int64_t& listSize);
HRESULT WriteLablChunk(HANDLE file, IStream* stream, uint32_t cueId, uint32_t nameBytes, int64_t& listSize);
HRESULT WriteMw01Entry(HANDLE file, IStream* stream, const MarkerRecord& marker, int64_t* written);
