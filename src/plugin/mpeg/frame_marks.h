// The three header bits that say something about a recording and nothing about its coding.
#pragma once

#include "plugin/mpeg/frame_header.h"

struct FrameMarks {
    bool isPrivate = false;
    bool copyright = false;
    bool original = false;
};

inline MpegFrameHeader WithMarks(MpegFrameHeader header, FrameMarks marks) {
    header.privateBit = marks.isPrivate;
    header.copyright = marks.copyright;
    header.original = marks.original;
    return header;
}
