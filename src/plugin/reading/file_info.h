// Where a file's audio lies, and its format, length and texts. None of it needs the decoder.
#pragma once

#include "foundation/dynarray.h"
#include "plugin/mpeg/audio_extent.h"
#include "sdk/codec_data.h"

// Both take the length from the header frame where it describes the file, and count the frames
// otherwise, which `info.lengthMode` then says. They add the tags' texts to `items` unless that is null.
HRESULT ReadMp3FileInfo(HANDLE file, const AudioLayout& layout, Mp3FileInfo& info, DynArray* items);
HRESULT LoadMp3FileInfo(const wchar_t* path, Mp3FileInfo& info, DynArray* items);
