// Decodes Layer III one frame at a time, and conceals damaged frames. It finds the frames itself and
// hands mpg123 nothing but whole ones, so each frame that goes in gives exactly one frame of PCM.
#pragma once

#include "plugin/codec/error_concealment.h"
#include "plugin/mpeg/frame_sync.h"
#include "sdk/handles.h"

#include <memory>

struct mpg123_handle_struct;

// The top two bits are the severity: success, information, warning, error.
enum DecoderStatus : uint32_t {
    DECODER_OK = 0x00000000,
    DECODER_CRC_ERROR = 0x41010001,
    DECODER_MAIN_DATA_MISSING = 0x41010002,
    DECODER_NEED_DATA = 0x81010003,
    DECODER_FAILED = 0xC1010001,
    DECODER_WRONG_LAYER = 0xC1010002,
    DECODER_BUFFER_TOO_SMALL = 0xC1010003,
};

constexpr bool IsDecoderWarning(DecoderStatus status) { return status >> 30 == 2; }
constexpr bool IsDecoderError(DecoderStatus status) { return status >> 30 == 3; }

struct FrameDecoderOptions {
    int sampleRate = 0;  // These two are what the stream is expected to have.
    int channels = 0;
    int downsamplingShift = 0;
    bool eightBit = false;
    bool stereoToMono = false;
};

class FrameDecoder {
public:
    static constexpr size_t kInputBytes = 8192;

    // Null when memory runs out.
    static std::unique_ptr<FrameDecoder> Create(const FrameDecoderOptions& options);

    // Forgets all input and all that earlier frames left behind.
    void Reset();
    // Returns how many bytes it took.
    size_t Fill(ByteSpan bytes);
    size_t FreeInputSpace() const { return kInputBytes - (inputEnd_ - inputStart_); }
    // Writes one frame of interleaved PCM, unless the status is a warning or an error.
    DecoderStatus DecodeFrame(MutableByteSpan output, size_t& written);

private:
    static void DeleteHandle(mpg123_handle_struct* handle);

    explicit FrameDecoder(const FrameDecoderOptions& options) : options_(options) {}

    bool OpenLibrary();
    MutableByteSpan TakeFrame();
    DecoderStatus CheckFrame(MutableByteSpan frame);
    std::span<const int16_t> Synthesise(ByteSpan frame);
    DecoderStatus WritePcm(std::span<const int16_t> samples, MutableByteSpan output, size_t& written) const;

    FrameDecoderOptions options_;
    UniqueResource<mpg123_handle_struct*, DeleteHandle> handle_;
    ErrorConcealment concealment_;
    FrameSync sync_;
    MpegFrameHeader header_;
    bool conceal_ = false;
    int reservoir_ = 0;  // Bytes of main data that the next frame may reach back into.
    size_t inputStart_ = 0;
    size_t inputEnd_ = 0;
    uint8_t input_[kInputBytes] = {};
};
