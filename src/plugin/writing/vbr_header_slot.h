// The place of a stream's VBRI or Xing frame: reserved before the audio, and filled in after it.
#pragma once

#include "plugin/codec/encoder.h"
#include "plugin/writing/encode_job.h"

// For a file without such a frame both steps do nothing.
class VbrHeaderSlot {
public:
    VbrHeaderSlot(HANDLE file, const EncodeJob& job, const SavedFormat& saved, const Encoder& encoder);

    HRESULT Reserve();
    // The file's position is at the end of the audio, before and after.
    HRESULT Complete();
    bool IsXing() const { return form_ == VbrHeader::Xing; }

private:
    HRESULT WriteVbri();
    HRESULT WriteXing(uint32_t frames, int64_t bytes);

    HANDLE file_;
    const Encoder& encoder_;
    FrameMarks marks_;
    int channels_;
    int sampleRate_;
    VbrHeader form_;
    int64_t position_ = 0;
};
