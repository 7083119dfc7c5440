// What a Layer III frame's side information says about whether the frame can be decoded. Every
// `frame` is a whole frame with that header.
#pragma once

#include "plugin/mpeg/frame_header.h"

// True also for a frame that carries no CRC.
bool HasCorrectCrc(ByteSpan frame, const MpegFrameHeader& header);

// How many bytes before the frame's own share its main data begins.
int MainDataBegin(ByteSpan frame, const MpegFrameHeader& header);
// Whether all the main data that the granules claim lies in the frame or the `reservoir` bytes before it.
bool IsMainDataPresent(ByteSpan frame, const MpegFrameHeader& header, int reservoir);

// Makes every granule empty. The main data stays, since later frames may begin in it.
void ClearSideInfo(MutableByteSpan frame, const MpegFrameHeader& header, int mainDataBegin);
