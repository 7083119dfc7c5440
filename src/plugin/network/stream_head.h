// What a network stream brings before its audio: an ID3v2 tag, or the ICY lines of a radio station.
#pragma once

#include "plugin/network/block_ring.h"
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
    // Why fewer bytes came than were asked for: E_FILE_READ when the server ran out of time, else the
    // download's own answer, which is S_OK where the resource simply ended.
    HRESULT WhyCutShort() const { return timedOut_ ? E_FILE_READ : ring_.GetResult(); }

private:
    NetBlockRing& ring_;
    Deadline deadline_;
    GlobalBlock bytes_;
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
};
