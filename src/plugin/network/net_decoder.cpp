#include "plugin/network/net_decoder.h"

#include "foundation/status.h"
#include "foundation/time_units.h"
#include "ui/crash_report.h"

namespace {

constexpr char kThreadLabel[] = "FileIO - MP3_NetRead";
constexpr DWORD kStopPatienceMs = 5000;

}  // namespace

HRESULT NetDecoder::Start() {
    mayProceed_.Reset(CreateEventW(nullptr, TRUE, TRUE, nullptr));
    if (!mayProceed_) return E_FAIL;
    // Suspended, since its first callback may already call Stop.
    thread_.Reset(CreateThread(nullptr, 0, DecodeThread, this, CREATE_SUSPENDED, &threadId_));
    if (!thread_) return E_FAIL;
    threadShare_ = shared_from_this();
    ResumeThread(thread_.Get());
    return S_OK;
}

void NetDecoder::TogglePause() {
    paused_ = !paused_;
    (paused_ ? ResetEvent : SetEvent)(mayProceed_.Get());
}

bool NetDecoder::Stop() {
    running_ = false;
    SetEvent(mayProceed_.Get());
    // It may be waiting for a block from a server that has gone quiet, and none is wanted any more.
    parameters_.ring->SignalStop(S_OK);
    // Only a host's callback can hold it up now.
    return GetCurrentThreadId() != threadId_ && WaitForSingleObject(thread_.Get(), kStopPatienceMs) == WAIT_OBJECT_0;
}

DWORD NetDecoder::DecodeThread(void* argument) {
    const std::shared_ptr<NetDecoder> self = std::move(static_cast<NetDecoder*>(argument)->threadShare_);
    const HRESULT result = RunWithCrashReport(kThreadLabel, [&] { return self->Run(); });
    // Also after a crash: the host is waiting to hear of the end.
    return RunWithCrashReport(kThreadLabel, [&] { return self->Finish(result); });
}

HRESULT NetDecoder::Run() {
    RETURN_IF_FAILED(OpenPcmDecoder(parameters_.format, parameters_.ring->GetBlockSize(), decoder_, output_));
    SendStatus(parameters_.statusSink, NET_STATUS_DECODING_STARTED);
    delayLeft_ = parameters_.delay;

    NetBlockRing& ring = *parameters_.ring;
    for (MutableByteSpan block = parameters_.firstBytes; running_;) {
        const HRESULT decoded = DecodeBlock(block);
        ring.ReleaseBlock();
        WaitForSingleObject(mayProceed_.Get(), INFINITE);
        RETURN_IF_FAILED(decoded);
        if (running_ && ring.PopBlock(block) != S_OK) return S_FALSE;
        block = parameters_.metadata.Strip(block);
    }
    return S_OK;
}

// However the stream ended, a host that waits for its end hears of it. One that gave nothing, and wasn't
// stopped by the host, has failed.
HRESULT NetDecoder::Finish(HRESULT result) {
    ended_ = true;
    parameters_.ring->SignalStop(result);
    if (!delivered_ && running_) SendStatus(parameters_.statusSink, NET_STATUS_OPEN_FAILED);
    SendStatus(parameters_.statusSink, NET_STATUS_DECODING_ENDED);
    return result;
}

// Goes on after the block is used up until no frame is left in the decoder, as this may be the last block.
HRESULT NetDecoder::DecodeBlock(MutableByteSpan block) {
    while (running_) {
        DecoderBufferHeader source = {.length = block.size(), .data = block.data()};
        DecoderBufferHeader output = {.length = output_.size(), .data = output_.data()};
        DecoderStreamResult result = DECODER_STREAM_FAILED;
        RunGuarded([&] { result = DecoderStreamConvert(decoder_, source, output); });
        block = block.subspan(source.used);

        if (output.used > 0 && running_) RETURN_IF_FAILED(Deliver(output.used));
        if (result != DECODER_STREAM_OK) return E_CODEC_CONVERT;
        if (source.used == 0 && output.used == 0) return block.empty() ? S_OK : E_CODEC_CONVERT;
    }
    return S_OK;
}

// The host's time begins after the delay, at the first sample that it is given.
HRESULT NetDecoder::Deliver(uint32_t bytes) {
    delivered_ = true;
    const uint32_t frameBytes = sizeof(int16_t) * decoder_.outputChannels;
    const auto skipped = static_cast<uint32_t>(std::min<int64_t>(delayLeft_, bytes / frameBytes));
    delayLeft_ -= skipped;
    bytes -= skipped * frameBytes;
    if (bytes == 0) return S_OK;

    const int64_t time = time_;
    time_ += SamplesToTime(bytes / frameBytes, decoder_.outputRate);
    const uint8_t* const samples = output_.data() + skipped * frameBytes;
    return parameters_.stream ? parameters_.stream->Deliver(time, samples, bytes) : S_OK;
}
