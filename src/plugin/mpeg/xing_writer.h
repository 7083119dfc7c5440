// Writes the Xing form of the frame that tells players a stream's totals.
#pragma once

#include "plugin/mpeg/frame_marks.h"
#include "plugin/mpeg/vbr_headers.h"

// The only rate whose streams get the frame.
inline constexpr int kXingSampleRate = 44100;

// At the file's position. Only a stream at 44100 Hz gets the frame: for another rate nothing is written.
// With `scan` the format and the counts are taken from the frames that stand at that position.
HRESULT WriteXingHeader(HANDLE file, XingFrameInfo info, int channels, FrameMarks marks, bool scan);
