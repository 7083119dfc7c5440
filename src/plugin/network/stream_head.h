// What a network stream brings before its audio: an ID3v2 tag, or the ICY lines of a radio station.
#pragma once

#include "plugin/network/block_ring.h"
#include "plugin/network/icy_metadata.h"
#include "sdk/status_codes.h"

// The first bytes of a download, copied out of the ring so that it doesn't matter where its blocks end.
class HeadBuffer {
public:
    // A server that hasn't sent the head by `deadline` has failed, however much it keeps sending.
    HeadBuffer(NetBlockRing& ring, Deadline deadline) : ring_(ring), deadline_(deadline) {}

    // Waits for at least `count` bytes. Fewer are there afterwards only when the download has come to
    // its end; when it failed instead, or ran out of time (E_FILE_READ), that is the answer.
    HRESULT Gather(size_t count);
    ByteSpan Bytes() const { return bytes_; }
    // How far into the download `Bytes` begin.
    int64_t Offset() const { return dropped_; }
    void Drop(size_t count);
    GlobalBlock Detach() { return std::move(bytes_); }
    // Drops the station's texts from what it holds and from all that it gathers later: its bytes are
    // the audio from `audioStart` of the download on.
    void StripIcyMetadata(uint32_t interval, int64_t audioStart);
    const IcyMetadataFilter& MetadataFilter() const { return metadata_; }
    // Why fewer bytes came than were asked for: E_FILE_READ when the server ran out of time, else the
    // download's own answer, which is S_OK where the resource simply ended.
    HRESULT WhyCutShort() const { return timedOut_ ? E_FILE_READ : ring_.GetResult(); }

private:
    NetBlockRing& ring_;
    Deadline deadline_;
    GlobalBlock bytes_;
    IcyMetadataFilter metadata_;
    int64_t dropped_ = 0;
    bool ended_ = false;
    bool timedOut_ = false;
};

class StreamHead {
public:
    // Takes the head off the front of the buffer. E_BUSY when the server says that it is full.
    HRESULT ParseStreamHead(HeadBuffer& buffer);
    // The tag's text wins over the station's.
    HRESULT GetInfoText(uint32_t id, wchar_t* buffer, int32_t& length) const;
    // What the station's lines said of texts between the audio's bytes: every this many bytes, from
    // `IcyAudioStart` of the download on; 0 when they said nothing.
    uint32_t IcyMetadataInterval() const { return icyMetadataInterval_; }
    int64_t IcyAudioStart() const { return icyAudioStart_; }
    void Clear();

private:
    // Empty when the station didn't send it; else terminated.
    using Text = GlobalArray<wchar_t>;

    HRESULT SaveTag(HeadBuffer& buffer, size_t length);
    HRESULT ReadIcyLines(HeadBuffer& buffer);

    TempFile tagFile_;
    Text icyName_;
    Text icyGenre_;
    Text icyUrl_;
    uint32_t icyMetadataInterval_ = 0;
    int64_t icyAudioStart_ = 0;
};
