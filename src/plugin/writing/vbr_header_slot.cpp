/*
 * Writes a header frame whose contents are known only after the audio. Reserve puts a provisional
 * frame at the current position, and Complete goes back, writes the final one over it and returns
 * to the end. The encoder is held by reference, so it must live as long as the slot.
 */
#include "plugin/writing/vbr_header_slot.h"

#include "foundation/file.h"
#include "foundation/status.h"
#include "plugin/mpeg/xing_writer.h"

namespace {

// The header frame counts itself.
uint32_t CountFrames(const Encoder& encoder) {
    // The count is taken from the encoder's VBRI frame even when the file gets a Xing frame.
    uint8_t frame[kMaxFrameBytes] = {};
    EncoderGetVbrHeader(encoder, frame);
    return LoadBe<uint32_t>(frame + offsetof(VbriFrameBlock, frames));
}

}  // namespace

VbrHeaderSlot::VbrHeaderSlot(HANDLE file, const EncodeJob& job, const SavedFormat& saved, const Encoder& encoder)
    : file_(file),
      encoder_(encoder),
      marks_(job.marks),
      channels_(saved.channels),
      sampleRate_(static_cast<int>(saved.sampleRate)),
      form_(saved.header) {}

HRESULT VbrHeaderSlot::Reserve() {
    if (form_ == VbrHeader::None) return S_OK;
    position_ = GetFilePosition(file_);
    return IsXing() ? WriteXing(1, 0) : WriteVbri();
}

HRESULT VbrHeaderSlot::Complete() {
    if (form_ == VbrHeader::None) return S_OK;
    const int64_t end = GetFilePosition(file_);
    if (!SeekTo(file_, position_)) return E_FILE_WRITE;
    // The new frame must be as long as the reserved one, or it would run into the audio. The byte
    // count includes the frame itself: a slot at 1000 and an end at 5000 give 4000.
    RETURN_IF_FAILED(IsXing() ? WriteXing(CountFrames(encoder_), end - position_) : WriteVbri());
    return SeekTo(file_, end) ? S_OK : E_FILE_WRITE;
}

HRESULT VbrHeaderSlot::WriteVbri() {
    uint8_t frame[kMaxFrameBytes];
    const size_t size = EncoderGetVbrHeader(encoder_, frame);
    return WriteAll(file_, AsBytes(frame, size)) ? S_OK : E_FILE_WRITE;
}

HRESULT VbrHeaderSlot::WriteXing(uint32_t frames, int64_t bytes) {
    const XingFrameInfo info = {.isMpeg1 = 1,
                                .sampleRate = sampleRate_,
                                .flags = XING_HAS_FRAMES | XING_HAS_BYTES,
                                .frames = static_cast<int32_t>(frames),
                                .bytes = static_cast<int32_t>(std::min<int64_t>(bytes, UINT32_MAX)),
                                .quality = -1};
    return WriteXingHeader(file_, info, channels_, marks_, false);
}
