// Derives a stream's format from a block of its bytes.
#pragma once

#include "foundation/bytes.h"

#include <windows.h>

#include <mmreg.h>

// In MPEGLAYER3WAVEFORMAT::fdwFlags, beside the standard padding flags.
enum Mp3FormatFlags : uint32_t {
    MP3_FORMAT_NO_CRC = 0x10,
    MP3_FORMAT_CRC = 0x20,
    MP3_FORMAT_VBR = 0x100,
};

// Returns the bit offset of the first frame, or -1 when the bytes are not Layer III. With `computeBlock`
// a stream whose frames follow no pattern gets its average frame length as the block size.
int Mp3StreamScan(ByteSpan bytes, MPEGLAYER3WAVEFORMAT& format, bool computeBlock, int* bitrate);

// The bit rate of a stream of so many bytes and frames; 0 without frames.
int AverageBitrate(uint32_t bytes, uint32_t frames, int sampleRate);
