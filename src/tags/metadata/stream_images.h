// Reads the kinds of metadata that are one record into a stream image: a whole typed record stream in
// a block of memory. An image that already holds a record is refused with E_INVALIDARG; any other
// failure leaves the empty image, which is the stream header alone.
#pragma once

#include "tags/metadata/metadata_chunks.h"

HRESULT MakeEmptyStreamImage(MetadataKind kind, GlobalBlock& image);

// The record always has a text entry and a picture entry, which may be empty.
HRESULT ReadDispImageRiff(HANDLE file, GlobalBlock& image);
HRESULT ReadDispImageWave64(HANDLE file, GlobalBlock& image);

// Keeps two loops at most. From RIFF and AIFF, the record has room for two before the sampler data.
// `rate` gives the sample period, which AIFF doesn't store.
HRESULT ReadSamplerImage(HANDLE file, GlobalBlock& image, bool aiff, uint32_t rate);
HRESULT ReadSamplerImageWave64(HANDLE file, GlobalBlock& image);
