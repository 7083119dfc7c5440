// Project information in a RIFF or Wave64 file: a small chunk for each part, and one for the version.
#pragma once

#include "tags/metadata/project_info.h"

// A failure leaves the record without parts. Aux data 3 is read, but withheld.
HRESULT ReadProjectInfoRiff(HANDLE file, ProjectInfo& info, bool& found);
HRESULT ReadProjectInfoWave64(HANDLE file, ProjectInfo& info, bool& found);
// Replaces what the file has.
HRESULT WriteProjectInfoRiff(HANDLE file, const ProjectInfo& info);
HRESULT WriteProjectInfoWave64(HANDLE file, const ProjectInfo& info);

// Overwrites a chunk of that id that is large enough; otherwise marks it as junk and appends a new one.
// `added` is what the form grew by.
HRESULT WriteProjectChunkRiff(HANDLE file, uint32_t id, ByteSpan data, int64_t& added);
HRESULT WriteProjectChunkWave64(HANDLE file, const GUID& id, ByteSpan data, int64_t& added);
// For a file that is being written: the chunk goes at its position, and the caller adds `added` to the form.
HRESULT WriteProjectChunkAny(HANDLE file, uint32_t id, const GUID& guid, ByteSpan data, bool wave64, int64_t& added);

HRESULT RemoveProjectChunksRiff(HANDLE file, int64_t& removed);
HRESULT RemoveProjectChunksWave64(HANDLE file, int64_t& removed);

// A host without project information is no failure.
HRESULT SaveProjectInfoRiff(const wchar_t* mediaPath, IUnknown* host, bool toSidecar);
HRESULT SaveProjectInfoWave64(const wchar_t* mediaPath, IUnknown* host);
