// Where a file's audio lies, and its format, length and texts. None of it needs the decoder.
#pragma once

#include "foundation/dynarray.h"
#include "plugin/mpeg/frame_walker.h"
#include "plugin/mpeg/vbr_headers.h"
#include "sdk/codec_data.h"

struct AudioLayout {
    uint32_t tagFlags = 0;  // FileTagFlags.
    std::optional<XingFrameInfo> xing;
    std::optional<VbriFrameBlock> vbri;
    int64_t headerFrame = 0;  // Of the Xing, Info or VBRI frame, or of the first frame when there is none.
    FileFrame firstFrame;     // The first that holds audio.
    int64_t dataEnd = 0;      // Before the tags at the end.
};

// E_FILE_READ when there is no frame.
HRESULT LocateAudio(HANDLE file, int64_t fileSize, AudioLayout& layout);

// Both work out the length in the way that `info.lengthMode` names, and add the tags' texts to `items`
// unless that is null.
HRESULT ReadMp3FileInfo(HANDLE file, const AudioLayout& layout, Mp3FileInfo& info, DynArray* items);
HRESULT LoadMp3FileInfo(const wchar_t* path, Mp3FileInfo& info, DynArray* items);
