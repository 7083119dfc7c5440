// Writes all the wanted kinds of a host's metadata into an open file, and takes kinds out again.
// `kinds` are MetadataKind flags. What was written before a failure stays.
#pragma once

#include "sdk/metadata.h"

// From the host's typed record streams. Markers and summary texts that were written leave `kinds`.
HRESULT WriteKindsFromEnum(HANDLE file, IUnknown* host, uint32_t& kinds, bool wave64);

// The same, and then markers and summary texts from the host's list streams, if they are still wanted.
HRESULT WriteMetadataRiff(HANDLE file, uint32_t rate, IMediaMetadata* host, uint32_t kinds);
HRESULT WriteMetadataWave64(HANDLE file, uint32_t rate, IMediaMetadata* host, uint32_t kinds);

HRESULT RemoveChunksOfKinds(HANDLE file, uint32_t kinds);
HRESULT RemoveWave64ChunksOfKinds(HANDLE file, uint32_t kinds);
