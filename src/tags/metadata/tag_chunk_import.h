// Takes a host's binary metadata back out of an ID3v2 tag. The Import operations add to their lists,
// and what they added before a failure stays.
#pragma once

#include "sdk/metadata.h"
#include "tags/id3/id3_tag.h"
#include "tags/metadata/item_list.h"
#include "tags/metadata/project_info.h"

#include <optional>

// The chunk's data, or its first `most` bytes. E_ITEM_NOT_FOUND for one that is absent or empty.
HRESULT ReadTagChunk(const wchar_t* name, const Id3Tag& tag, GlobalBlock& data, size_t most = SIZE_MAX);

// Nothing when the chunk is absent or too short.
template <PlainRecord Record>
std::optional<Record> ReadTagRecord(const wchar_t* name, const Id3Tag& tag) {
    Record record;
    size_t size = sizeof record;
    if (FAILED(tag.GetObject(name, &record, &size)) || size != sizeof record) return std::nullopt;
    return record;
}

// Into a list of items, timed in 100 ns, and a list of records, timed in samples.
HRESULT ImportMarkerChunk(ByteSpan chunk, uint32_t rate, DynArray& items, DynArray& records);

// Into lists of typed records.
HRESULT ImportStretchInfo2Chunk(const Id3Tag& tag, DynArray& records);
HRESULT ImportBeatMarkerList(const Id3Tag& tag, DynArray& records);
HRESULT ImportDetectedBeatList(const Id3Tag& tag, DynArray& records);

// For these an absent chunk is no failure, and an item that is cut off is left out.
HRESULT ImportStretchList(const Id3Tag& tag, DynArray& items);
HRESULT ImportMediaLibraryList(const Id3Tag& tag, uint32_t count, DynArray& items);
HRESULT ImportProjectInfo(const Id3Tag& tag, ProjectInfo& info);
