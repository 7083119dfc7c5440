// What a network stream brings before its audio: the head of a radio station, and an ID3v2 tag.
//
// A station's head comes in either of two ways: as the fields of the server's HTTP head, which WinINet keeps,
// or, where the station answers with an ICY status line of its own, as the first lines of the body, since
// WinINet takes in only that line. Its lines come in any order. Both are read by one set of rules, which
// give the interval of the station's texts among the audio, the texts themselves, and where the audio begins.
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
    // How far into the download `Bytes` begin, in bytes of audio once the station's texts are dropped.
    int64_t Offset() const { return dropped_; }
    void Drop(size_t count);
    GlobalBlock Detach() { return std::move(bytes_); }
    // Drops the station's texts from what it holds and from all that it gathers later, counting the
    // interval from the first byte that it holds now.
    void StripIcyMetadata(uint32_t interval);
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

struct HeaderLine;

class StreamHead {
public:
    // Reads the station's head from `serverHead`, the HTTP head as WinINet gives it ("HTTP/1.1 200 OK",
    // then a field a line), and from the start of the buffer, and the tag that may follow. Leaves the
    // buffer at the first byte of the audio, with the station's texts stripped from it on. E_BUSY when
    // the station refuses the listener.
    HRESULT ParseStreamHead(HeadBuffer& buffer, ByteSpan serverHead);
    // The tag's text wins over the station's.
    HRESULT GetInfoText(uint32_t id, wchar_t* buffer, int32_t& length) const;
    void Clear();

private:
    // Empty when the station didn't send it; else terminated.
    using Text = GlobalArray<wchar_t>;

    HRESULT ReadServerHead(ByteSpan head, HeaderLine& line, bool& isBareStatus);
    HRESULT ReadBodyHead(HeadBuffer& buffer, HeaderLine& line, bool isExpected);
    HRESULT TakeLine(const HeaderLine& line, bool fromServer);
    HRESULT SaveTag(HeadBuffer& buffer, size_t length);

    TempFile tagFile_;
    Text icyName_;
    Text icyGenre_;
    Text icyUrl_;
    uint32_t icyMetadataInterval_ = 0;
};
