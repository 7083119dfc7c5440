/*
 * Decodes MPEG Layer III bytes to PCM behind a small stream interface: a description says what
 * goes in and out, and an instance holds the decoder between calls. DecoderStreamOpen makes the
 * instance, DecoderStreamConvert alternates between feeding source bytes and decoding the frames
 * they complete, and DecoderStreamClose deletes it. The buffer headers report in `used` how far a
 * conversion got. A block that the transport marked as lost is replaced by fill frames.
 */
#include "plugin/codec/decoder_stream.h"

#include "plugin/codec/frame_decoder.h"
#include "sdk/status_codes.h"

#include <new>

struct DecoderStreamInstance {
    // The instance's own size doubles as the mark by which CheckOpenStream knows an open stream.
    uint32_t tag = sizeof(DecoderStreamInstance);
    uint32_t outputFrameBytes = 0;
    std::unique_ptr<FrameDecoder> decoder;
};
// Holds only with 4-byte pointers: two 32-bit fields and the decoder's pointer.
static_assert(sizeof(DecoderStreamInstance) == 12);

namespace {

constexpr uint32_t kStreamLayerVersion = 0x0200002A;
constexpr uint16_t kFillFrameCrc = 0xCAFE;
// A transport puts this at the front of a block that it lost.
constexpr std::string_view kLostBlockMark("ACM\0crc\0", 8);
// A larger block might never find room beside an incomplete frame.
constexpr size_t kLargestBlock = FrameDecoder::kInputBytes - FrameSync::kLookAhead;

template <class... Structures>
bool HaveRightSizes(const Structures&... structures) {
    return ((structures.size == sizeof structures) && ...);
}

template <class... Headers>
DecoderStreamResult CheckOpenStream(const DecoderStreamDesc& stream, const Headers&... headers) {
    // Sizes come first, as the other fields can be read only when the layouts agree. Below, a null
    // instance is caught before its tag is read.
    if (!HaveRightSizes(stream, headers...)) return DECODER_STREAM_BAD_STRUCTURE;
    const bool open = stream.instance && stream.instance->tag == sizeof(DecoderStreamInstance);
    return open ? DECODER_STREAM_OK : DECODER_STREAM_NOT_OPEN;
}

uint32_t RateRatio(const DecoderStreamDesc& stream) {
    return stream.outputRate != 0 ? stream.sourceRate / stream.outputRate : 0;
}

uint64_t SourceFrameBytes(const DecoderStreamDesc& stream) {
    if (stream.sourceRate == 0) return 0;
    // 128000 bits a second at 44100 Hz give 128000 * 1152 / 8 / 44100 = 417 bytes, rounded down;
    // 64 bits hold the product.
    return uint64_t{stream.sourceBitrate} * Layer3SamplesPerFrame(stream.sourceRate) / 8 / stream.sourceRate;
}

uint32_t OutputFrameBytes(const DecoderStreamDesc& stream) {
    if (RateRatio(stream) == 0) return 0;
    // A frame of 1152 samples at half rate, 16 bits and 2 channels takes 576 * 2 * 2 = 2304 bytes.
    return Layer3SamplesPerFrame(stream.sourceRate) / RateRatio(stream) * (stream.outputBits / 8) *
           stream.outputChannels;
}

bool IsSupported(const DecoderStreamDesc& stream) {
    const bool bits = stream.outputBits == 16 || stream.outputBits == 8;
    const bool channels =
        stream.outputChannels >= 1 && stream.outputChannels <= stream.sourceChannels && stream.sourceChannels <= 2;
    const bool rate = stream.outputRate == stream.sourceRate || stream.outputRate == stream.sourceRate / 2 ||
                      stream.outputRate == stream.sourceRate / 4;
    return bits && channels && rate && stream.outputRate != 0;
}

void FeedFillFrames(const DecoderStreamDesc& stream, FrameDecoder& decoder) {
    uint8_t frame[kMaxFillFrameBytes];
    const size_t length = BuildFillFrame(frame, stream.sourceChannels, stream.sourceRate);
    // One fill frame stands in for each frame of the lost block, as far as the input has room; a
    // length of 0 adds nothing.
    for (uint32_t i = 0; i < stream.framesPerBlock && length != 0 && decoder.FreeInputSpace() >= length; ++i)
        decoder.Fill({frame, length});
}

// Returns how many more bytes of the source were consumed.
size_t Feed(const DecoderStreamDesc& stream, const DecoderBufferHeader& source) {
    FrameDecoder& decoder = *stream.instance->decoder;
    const size_t blockSize = stream.blockSize;
    ByteReader rest(ByteSpan(source.data, source.length).subspan(source.used));
    // Without a usable block size, or when the source isn't whole blocks, the bytes go in as a
    // plain run and lost blocks aren't looked for.
    if (blockSize <= 1 || blockSize > kLargestBlock || source.length % blockSize != 0) return decoder.Fill(rest.Rest());

    // Blocks go in whole, so that the mark is looked for only at a block's start; a block that
    // finds no room waits for the next pass.
    while (rest.Remaining() >= blockSize && decoder.FreeInputSpace() >= blockSize) {
        const ByteSpan block = rest.Take(blockSize);
        if (HasTextAt(block, 0, kLostBlockMark))
            FeedFillFrames(stream, decoder);
        else
            decoder.Fill(block);
    }
    return rest.Position();
}

bool HasRoomForFrame(const DecoderStreamInstance& instance, const DecoderBufferHeader& output) {
    return output.length - output.used >= instance.outputFrameBytes;
}

// False for a frame that can't be decoded, or whose format is not the stream's.
bool DecodeWaitingFrames(const DecoderStreamInstance& instance, DecoderBufferHeader& output) {
    while (HasRoomForFrame(instance, output)) {
        size_t written = 0;
        const DecoderStatus status =
            instance.decoder->DecodeFrame({output.data + output.used, instance.outputFrameBytes}, written);
        if (IsDecoderWarning(status)) break;
        if (IsDecoderError(status) || written != instance.outputFrameBytes) return false;
        output.used += written;
    }
    return true;
}

}  // namespace

uint32_t DecoderStreamVersion() { return kStreamLayerVersion; }

int DecoderStreamProbe(ByteSpan bytes, MPEGLAYER3WAVEFORMAT& format, bool computeBlock) {
    return Mp3StreamScan(bytes, format, computeBlock, nullptr);
}

DecoderStreamDesc DescribeDecoderStream(const MPEGLAYER3WAVEFORMAT& format) {
    return {.sourceBitrate = format.wfx.nAvgBytesPerSec * 8,
            .sourceChannels = format.wfx.nChannels,
            .sourceRate = format.wfx.nSamplesPerSec,
            .blockSize = format.nBlockSize,
            .framesPerBlock = format.nFramesPerBlock,
            .outputChannels = format.wfx.nChannels,
            .outputRate = format.wfx.nSamplesPerSec,
            .outputBits = 16};
}

DecoderStreamResult DecoderStreamSize(const DecoderStreamDesc& stream, DecoderBufferHeader& source,
                                      DecoderBufferHeader& output, DecoderSizeDirection direction) {
    if (!HaveRightSizes(stream, source, output)) return DECODER_STREAM_BAD_STRUCTURE;
    const bool ofOutput = direction == DECODER_SIZE_OF_OUTPUT;
    uint32_t& result = ofOutput ? output.length : source.length;
    result = 0;
    const uint64_t sourceFrame = SourceFrameBytes(stream);
    const uint64_t outputFrame = OutputFrameBytes(stream);
    if (sourceFrame == 0 || outputFrame == 0) return DECODER_STREAM_UNSUPPORTED;

    // Output counts a started frame as whole, source only the frames that fit: with 417 and 4608
    // bytes a frame, 1000 source bytes need 13824, and 10000 output bytes take 834.
    const uint64_t length = ofOutput ? (source.length + sourceFrame - 1) / sourceFrame * outputFrame
                                     : output.length / outputFrame * sourceFrame;
    if (length == 0 || length > INT32_MAX) return DECODER_STREAM_UNSUPPORTED;
    result = static_cast<uint32_t>(length);
    return DECODER_STREAM_OK;
}

DecoderStreamResult DecoderStreamOpen(DecoderStreamDesc& stream, bool query) {
    if (!HaveRightSizes(stream)) return DECODER_STREAM_BAD_STRUCTURE;
    if (!IsSupported(stream)) return DECODER_STREAM_UNSUPPORTED;
    if (query) return DECODER_STREAM_OK;

    // Cleared so that a failure below leaves the stream not open; an instance still in use must be
    // closed before this.
    stream.instance = nullptr;
    // The shift is half the ratio: 1, 2 and 4 become 0, 1 and 2.
    auto decoder = FrameDecoder::Create({.sampleRate = static_cast<int>(stream.sourceRate),
                                         .channels = static_cast<int>(stream.sourceChannels),
                                         .downsamplingShift = static_cast<int>(RateRatio(stream) / 2),
                                         .eightBit = stream.outputBits == 8,
                                         .stereoToMono = stream.outputChannels < stream.sourceChannels});
    if (!decoder) return DECODER_STREAM_NO_MEMORY;
    stream.instance = new (std::nothrow)
        DecoderStreamInstance{.outputFrameBytes = OutputFrameBytes(stream), .decoder = std::move(decoder)};
    return stream.instance ? DECODER_STREAM_OK : DECODER_STREAM_NO_MEMORY;
}

HRESULT OpenPcmDecoder(const MPEGLAYER3WAVEFORMAT& format, uint32_t sourceBytes, DecoderStreamDesc& stream,
                       GlobalBlock& output) {
    stream = DescribeDecoderStream(format);
    DecoderBufferHeader source = {.length = sourceBytes};
    DecoderBufferHeader needed;
    // The size and the buffer are settled before the decoder is made, so an early failure leaves
    // no new instance to close.
    if (DecoderStreamSize(stream, source, needed, DECODER_SIZE_OF_OUTPUT) != DECODER_STREAM_OK) return E_FILE_OPEN;
    if (!output.Resize(needed.length)) return E_OUTOFMEMORY;
    return DecoderStreamOpen(stream, false) == DECODER_STREAM_OK ? S_OK : E_FILE_OPEN;
}

DecoderStreamResult DecoderStreamClose(DecoderStreamDesc& stream) {
    const DecoderStreamResult result = CheckOpenStream(stream);
    // The pointer is cleared as the instance goes, so a second close reports that the stream isn't
    // open.
    if (result == DECODER_STREAM_OK) delete std::exchange(stream.instance, nullptr);
    return result;
}

DecoderStreamResult DecoderStreamConvert(const DecoderStreamDesc& stream, DecoderBufferHeader& source,
                                         DecoderBufferHeader& output) {
    if (const DecoderStreamResult refusal = CheckOpenStream(stream, source, output)) return refusal;
    // Both counts restart at each call, so the caller must pass any source bytes beyond `used`
    // again.
    source.used = 0;
    output.used = 0;
    for (;;) {
        const size_t fed = Feed(stream, source);
        source.used += fed;
        const uint32_t producedBefore = output.used;
        if (!DecodeWaitingFrames(*stream.instance, output)) return DECODER_STREAM_FAILED;
        const bool madeProgress = fed != 0 || output.used != producedBefore;
        // The loop ends when a pass neither takes nor gives bytes, or when the output can't hold
        // another frame. Bytes already fed stay with the decoder for the next call.
        if (!madeProgress || !HasRoomForFrame(*stream.instance, output)) return DECODER_STREAM_OK;
    }
}

DecoderStreamResult DecoderStreamReset(const DecoderStreamDesc& stream) {
    const DecoderStreamResult result = CheckOpenStream(stream);
    if (result == DECODER_STREAM_OK) stream.instance->decoder->Reset();
    return result;
}

size_t BuildFillFrame(std::span<uint8_t, kMaxFillFrameBytes> buffer, int channels, int rate) {
    MpegFrameHeader header = MakeLayer3Header(rate, 1, channels == 2 ? MPEG_MODE_STEREO : MPEG_MODE_MONO);
    // A protection bit of 0 says that a checksum follows the header, so one is stored there. The
    // rest stays zero, which announces no coded samples.
    header.protection = 0;
    std::ranges::fill(buffer, 0);
    StoreFrameHeader(buffer.data(), header);
    StoreBe<uint16_t>(&buffer[kFrameHeaderBytes], kFillFrameCrc);
    return header.length;
}
