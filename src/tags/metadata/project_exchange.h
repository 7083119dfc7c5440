// Takes project information from a host. Each part comes as a stream whose position is its length.
#pragma once

#include "sdk/metadata.h"
#include "tags/metadata/project_info.h"

// One part, or as much of it as fits. E_STREAM_READ when the stream doesn't deliver it.
HRESULT ReadStreamFixed(IStream* stream, MutableByteSpan buffer, size_t& length);
HRESULT ReadStreamAlloc(IStream* stream, GlobalBlock& block);

// S_FALSE when the host has no part at all; otherwise what validating the record gives.
HRESULT ReadProjectInfoParts(IProjectInfo* source, ProjectInfo& info);
// Whatever parts could be read count: validating them alone decides the result and `valid`.
HRESULT ReadHostProjectInfo(IUnknown* host, ProjectInfo* info, bool* valid);
