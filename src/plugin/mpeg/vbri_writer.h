// Builds the VBRI frame of a stream from the frames that an encoder puts out.
#pragma once

#include "plugin/mpeg/frame_marks.h"
#include "plugin/mpeg/toc_table.h"
#include "plugin/mpeg/vbr_headers.h"

#include <memory>

// As a bit-rate index: the smallest frame that holds the largest table.
inline constexpr int kChooseBitrateIndex = 15;

class VbriWriter {
public:
    explicit VbriWriter(const MpegFrameHeader& header) : header_(header), delay_(header.samples) {}

    void SetDelayAndQuality(int encoderDelay, int quality);
    size_t FrameSize() const { return header_.length; }
    // `bytesBefore` counts the encoder's output, without the VBRI frame.
    void AddFrame(uint64_t bytesBefore, uint32_t frameBytes);
    // Fills FrameSize() bytes. Until a frame was added it is a placeholder: a header and zeros.
    void WriteFrame(uint8_t* frame, FrameMarks marks) const;

private:
    void WriteTable(uint8_t* frame) const;

    TocTable table_;
    MpegFrameHeader header_;
    int delay_;
    int quality_ = 100;
    uint64_t streamBytes_ = 0;
};

// Null when memory runs out, for a rate that MPEG lacks, or for a frame too small for the table.
std::unique_ptr<VbriWriter> CreateVbriWriter(int bitrateIndex, int sampleRate, int channels);

// The entry points for an encoder.
inline void VbriSetDelayAndQuality(VbriWriter& writer, int encoderDelay, int quality) {
    writer.SetDelayAndQuality(encoderDelay, quality);
}
inline size_t VbriFrameSize(const VbriWriter& writer) { return writer.FrameSize(); }
inline void VbriAddFrame(VbriWriter& writer, uint64_t bytesBefore, uint32_t frameBytes) {
    writer.AddFrame(bytesBefore, frameBytes);
}
inline void VbriWriteFrame(const VbriWriter& writer, uint8_t* frame, FrameMarks marks) {
    writer.WriteFrame(frame, marks);
}
inline void VbriDelete(std::unique_ptr<VbriWriter>& writer) { writer.reset(); }
