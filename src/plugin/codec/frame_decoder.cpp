/*
 * Decodes a Layer III stream one frame at a time. Fill queues bytes in a fixed buffer, and
 * DecodeFrame takes the next whole frame from it, checks it, has mpg123 decode it and converts the
 * samples. While mpg123 decodes, its hook passes each granule through the concealment, guided by
 * `header_` and `conceal_`, so both must be set for the frame before it is fed.
 */
#include "plugin/codec/frame_decoder.h"

#include "plugin/mpeg/side_info.h"

#include <mpg123.h>

#include <new>

namespace {

constexpr unsigned kLinesPerSubband = 18;

// Lines and subbands are converted both ways: 10 subbands are 180 lines and come back as 10, while
// a concealed granule returns with 576 lines, or all 32 subbands.
void ProcessGranule(ErrorConcealment& concealment, bool conceal, const MpegFrameHeader& header, mpg123_granule& shown) {
    FrameSideInfo sideInfo;
    GranuleRecord& record = sideInfo[shown.granule][shown.channel];
    record = {shown.block_type, shown.mixed_block_flag, shown.subbands * kLinesPerSubband, kLongBands};
    concealment.Process(conceal, header, sideInfo, GranuleSpectrum(shown.spectrum, kGranuleSamples), shown.granule,
                        shown.channel);
    shown.block_type = record.blockType;
    shown.mixed_block_flag = record.mixedBlock;
    shown.subbands = record.lineLimit / kLinesPerSubband;
}

}  // namespace

std::unique_ptr<FrameDecoder> FrameDecoder::Create(const FrameDecoderOptions& options) {
    std::unique_ptr<FrameDecoder> decoder(new (std::nothrow) FrameDecoder(options));
    if (!decoder || !decoder->OpenLibrary()) return nullptr;
    decoder->Reset();
    return decoder;
}

void FrameDecoder::DeleteHandle(mpg123_handle* handle) { mpg123_delete(handle); }

bool FrameDecoder::OpenLibrary() {
    handle_.Reset(mpg123_new(nullptr, nullptr));
    if (!handle_) return false;
    // Without read-ahead mpg123 doesn't wait for a following header, which it wouldn't get as
    // frames are fed singly. Info frames are decoded like any other.
    mpg123_param(handle_.Get(), MPG123_FLAGS, MPG123_QUIET | MPG123_IGNORE_INFOFRAME | MPG123_NO_READAHEAD, 0);
    // Asked for by rate, since a half or a quarter of a low rate is none that mpg123 would choose.
    if (options_.downsamplingShift != 0)
        mpg123_param(handle_.Get(), MPG123_FORCE_RATE, options_.sampleRate >> options_.downsamplingShift, 0);
    const auto hook = [](void* context, mpg123_granule* granule) {
        auto& self = *static_cast<FrameDecoder*>(context);
        ProcessGranule(self.concealment_, self.conceal_, self.header_, *granule);
    };
    // The hook keeps `this`, so the decoder must stay at its address as long as the handle lives.
    mpg123_set_granule_hook(handle_.Get(), hook, this);
    return true;
}

void FrameDecoder::Reset() {
    // Should this fail, so does the next frame.
    mpg123_open_feed(handle_.Get());
    concealment_.Reset();
    sync_ = FrameSync(options_.sampleRate, options_.channels);
    // mpg123 starts with no earlier main data either, so the two counts agree.
    reservoir_ = 0;
    inputStart_ = inputEnd_ = 0;
}

// Takes only what fits and returns that count; the caller keeps the rest.
size_t FrameDecoder::Fill(ByteSpan bytes) {
    const size_t count = std::min(bytes.size(), FreeInputSpace());
    // The free space may be split between both ends of the buffer. The pending bytes then move to
    // the front: with a start of 300 and an end of 1000, the end becomes 700 first, as it is also
    // the length of the move.
    if (count > kInputBytes - inputEnd_) {
        inputEnd_ -= inputStart_;
        std::memmove(input_, input_ + std::exchange(inputStart_, 0), inputEnd_);
    }
    std::copy_n(bytes.data(), count, input_ + inputEnd_);
    inputEnd_ += count;
    return count;
}

DecoderStatus FrameDecoder::DecodeFrame(MutableByteSpan output, size_t& written) {
    written = 0;
    const MutableByteSpan frame = TakeFrame();
    if (frame.empty()) return DECODER_NEED_DATA;
    if (header_.layer != MPEG_LAYER_3) return DECODER_WRONG_LAYER;
    // Samples of another rate would be heard at the stream's, and other channels wouldn't fit them.
    if (FrameSampleRate(header_) != options_.sampleRate || FrameChannelCount(header_) != options_.channels)
        return DECODER_FAILED;

    const DecoderStatus condition = CheckFrame(frame);
    // Must follow CheckFrame, which may rewrite the frame's side info. The frame has already left
    // the input, so a failure from here on loses it.
    const std::span<const int16_t> samples = Synthesise(frame);
    if (samples.empty()) return DECODER_FAILED;
    const DecoderStatus status = WritePcm(samples, output, written);
    // A concealed frame still delivers its samples, and the status tells that they are a
    // replacement.
    return status == DECODER_OK ? condition : status;
}

// Empty until a whole frame has arrived.
MutableByteSpan FrameDecoder::TakeFrame() {
    const MutableByteSpan input(input_ + inputStart_, input_ + inputEnd_);
    size_t skipped = 0;
    const bool found = sync_.Find(input, header_, skipped);
    // Bytes before a frame are dropped at once, but an incomplete frame stays queued for the next
    // call.
    inputStart_ += skipped;
    if (!found || input.size() - skipped < static_cast<size_t>(header_.length)) return {};
    inputStart_ += header_.length;
    return input.subspan(skipped, header_.length);
}

// mpg123 gives up on nonsense before it reaches the hook, so a damaged frame goes in as an empty one
// that passes the whole reservoir on.
DecoderStatus FrameDecoder::CheckFrame(MutableByteSpan frame) {
    DecoderStatus condition = DECODER_OK;
    if (!HasCorrectCrc(frame, header_))
        condition = DECODER_CRC_ERROR;
    else if (!IsMainDataPresent(frame, header_, reservoir_))
        condition = DECODER_MAIN_DATA_MISSING;

    conceal_ = condition != DECODER_OK;
    if (conceal_) ClearSideInfo(frame, header_, std::min(reservoir_, Layer3ReservoirSize(header_)));
    // Read after the side info may have been cleared, so that it counts what the rewritten frame
    // passes on. A begin of 200 with 400 bytes of the frame's own makes 600, which is cut to the
    // reservoir's size.
    reservoir_ = std::min(MainDataBegin(frame, header_) + Layer3MainDataSize(header_), Layer3ReservoirSize(header_));
    return condition;
}

std::span<const int16_t> FrameDecoder::Synthesise(ByteSpan frame) {
    if (mpg123_feed(handle_.Get(), frame.data(), frame.size()) != MPG123_OK) return {};
    unsigned char* pcm = nullptr;
    size_t size = 0;
    int result = mpg123_decode_frame(handle_.Get(), nullptr, &pcm, &size);
    // The first call after opening only reports the format, without samples; the second one
    // decodes the frame.
    if (result == MPG123_NEW_FORMAT) result = mpg123_decode_frame(handle_.Get(), nullptr, &pcm, &size);
    if (result != MPG123_OK) return {};
    // The samples stay in mpg123's own buffer and must be used before the next frame is decoded.
    return {reinterpret_cast<const int16_t*>(pcm), size / sizeof(int16_t)};
}

// The channels are mixed here because mpg123 adds their spectra, which is wrong when their block types differ.
DecoderStatus FrameDecoder::WritePcm(std::span<const int16_t> samples, MutableByteSpan output, size_t& written) const {
    const bool mix = options_.stereoToMono && FrameChannelCount(header_) == 2;
    const size_t count = samples.size() / (mix ? 2 : 1);
    const size_t size = count * (options_.eightBit ? 1 : sizeof(int16_t));
    // Checked before anything is written, so the output never holds part of a frame. 2304 stereo
    // samples need 4608 bytes as they are, but 1152 when mixed to 8 bits.
    if (size > output.size()) return DECODER_BUFFER_TOO_SMALL;
    written = size;

    if (!mix && !options_.eightBit) {
        std::memcpy(output.data(), samples.data(), size);
        return DECODER_OK;
    }
    for (size_t i = 0; i < count; ++i) {
        // The sum is an int, so two samples of 32767 don't overflow and average to 32767.
        const int sample = mix ? (samples[2 * i] + samples[2 * i + 1]) / 2 : samples[i];
        // Eight-bit PCM is unsigned with silence at 128: -32768 becomes 0, 0 becomes 128 and 32767
        // becomes 255.
        if (options_.eightBit)
            output[i] = static_cast<uint8_t>((sample >> 8) + 128);
        else
            StoreLe<int16_t>(&output[i * sizeof(int16_t)], static_cast<int16_t>(sample));
    }
    return DECODER_OK;
}
