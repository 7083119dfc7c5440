// The decode thread of a network source: it takes blocks from the ring and hands PCM to the stream.
#pragma once

#include "plugin/codec/decoder_stream.h"
#include "plugin/network/block_ring.h"
#include "plugin/network/icy_metadata.h"
#include "plugin/network/net_audio_stream.h"

#include <memory>

struct DecodeParameters {
    std::shared_ptr<NetAudioStream> stream;  // Without one the samples are dropped.
    std::shared_ptr<NetBlockRing> ring;
    ComPtr<INetStatusSink> statusSink;
    MPEGLAYER3WAVEFORMAT format = {};
    GlobalBlock firstBytes;      // What came after the head, from the first frame on.
    int32_t delay = 0;           // Samples at the start that the host is not given.
    IcyMetadataFilter metadata;  // Where it stands after `firstBytes`.
};

// A host's callback can hold the thread up for longer than Stop waits, and can itself release the source.
// So the thread has a share in this object and in all that it uses, and whoever leaves last frees them.
class NetDecoder : public std::enable_shared_from_this<NetDecoder> {
public:
    explicit NetDecoder(DecodeParameters parameters) : parameters_(std::move(parameters)) {}
    ~NetDecoder() { DecoderStreamClose(decoder_); }

    HRESULT Start();
    // Takes effect at the end of a block.
    void TogglePause();
    // No samples are delivered afterwards, beyond those of a call that is under way. True when the thread
    // has ended, and so is done with the ring.
    bool Stop();
    // The end has been told, or is being told.
    bool HasEnded() const { return ended_; }

private:
    static DWORD WINAPI DecodeThread(void* argument);
    HRESULT Run();
    HRESULT Finish(HRESULT result);
    HRESULT DecodeBlock(MutableByteSpan block);
    HRESULT Deliver(uint32_t bytes);

    DecodeParameters parameters_;
    UniqueHandle thread_;
    DWORD threadId_ = 0;
    UniqueHandle mayProceed_;  // Reset while paused.
    bool paused_ = false;
    std::atomic<bool> running_ = true;
    std::atomic<bool> ended_ = false;

    // The thread's own. They are members because a crash unwinds no stack.
    std::shared_ptr<NetDecoder> threadShare_;
    DecoderStreamDesc decoder_;
    GlobalBlock output_;
    int64_t time_ = 0;
    int64_t delayLeft_ = 0;
    bool delivered_ = false;
};
