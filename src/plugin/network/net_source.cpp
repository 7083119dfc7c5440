#include "plugin/network/net_source.h"

#include "foundation/exception_guard.h"
#include "foundation/numbers.h"
#include "foundation/status.h"
#include "foundation/strings.h"
#include "foundation/time_units.h"
#include "foundation/wave_format.h"
#include "plugin/mpeg/audio_extent.h"
#include "plugin/mpeg/frame_sync.h"
#include "plugin/mpeg/vbr_headers.h"
#include "sdk/fourcc.h"

namespace {

constexpr uint32_t kBlockSize = 8192;
constexpr bool kTempCopy = false;
// A download that is no longer than this is a server's excuse, not audio.
constexpr size_t kLongestRefusal = 1152;
// What the probe first waits for: a few frames at the usual bit rates. It waits for more only where these
// don't hold a whole run of frames, up to room for a few kilobytes of junk or zeros before the run.
constexpr size_t kProbeBytes = 4096;
constexpr size_t kMaxProbeBytes = 65536;
static_assert(kMaxProbeBytes >= kMaxFrameBytes + FrameSync::kLookAhead);
constexpr uint32_t kStreamMask = 1;
// All that an open may take, from the request to the first frames, besides the end that a server's silence
// puts to it. A host's call can't be interrupted, and a server that keeps sending a head would otherwise
// hold it for as long as it likes. Long enough for a large picture in the tag over a slow link.
constexpr DWORD kOpeningPatienceMs = 30000;

template <class T, class... Arguments>
HRESULT MakeShared(std::shared_ptr<T>& out, Arguments&&... arguments) {
    return CatchOutOfMemory([&] {
        out = std::make_shared<T>(std::forward<Arguments>(arguments)...);
        return S_OK;
    });
}

}  // namespace

HRESULT NetMp3Source::QueryInterface(REFIID iid, void** out) {
    return FindInterface(iid, out, {{IID_IUnknown, this}, {IID_INetMp3Source, this}});
}

HRESULT NetMp3Source::Open(uint32_t, uint32_t) {
    // The host may let go of us from a status that it is sent here, and we must outlast this call.
    const ComPtr<INetMp3Source> self = this;
    {
        const std::lock_guard lock(openingLock_);
        if (ring_) return S_OK;
        // The host may still hold the stream of the first open, whose format a second one needn't have.
        if (IsHeadParsed()) return E_UNEXPECTED;
        opening_ = true;
        closedWhileOpening_ = false;
    }
    const Deadline deadline = DeadlineIn(kOpeningPatienceMs);
    HRESULT status = Connect(deadline);
    if (SUCCEEDED(status) && !IsClosedWhileOpening()) {
        SendStatus(statusSink_, NET_STATUS_OPENED);
        status = ParseFirstBlock(deadline);
    }
    bool closed = false;
    {
        const std::lock_guard lock(openingLock_);
        opening_ = false;
        closed = closedWhileOpening_;
    }
    // A host that closed the source during this open has given up on it, and is told so rather than handed
    // a stream that runs, or an answer of the server's that it never heard out.
    if (closed) {
        Close();
        entry_.reset();
        return E_CANCELLED;
    }
    if (status != S_OK) {
        // Only a connected ring has told the host that the source opened.
        if (ring_) SendStatus(statusSink_, NET_STATUS_OPEN_FAILED);
        Close();
    }
    return status;
}

bool NetMp3Source::IsClosedWhileOpening() {
    const std::lock_guard lock(openingLock_);
    return closedWhileOpening_;
}

HRESULT NetMp3Source::Connect(Deadline deadline) {
    if (url_.empty()) return E_INVALIDARG;
    std::shared_ptr<NetBlockRing> ring;
    RETURN_IF_FAILED(MakeShared(ring));
    ring->SetStatusSink(statusSink_.Get());
    {
        // A host that gives up on a server that is slow to answer mustn't wait for it to answer.
        const std::lock_guard lock(openingLock_);
        connecting_ = ring;
        if (closedWhileOpening_) ring->Cancel();
    }
    const HRESULT status = ring->Open(url_.data(), kBlockSize, kTempCopy, deadline);
    const std::lock_guard lock(openingLock_);
    connecting_.reset();
    RETURN_IF_FAILED(status);
    ring_ = std::move(ring);
    // A close that came as it connected found no download to end.
    if (closedWhileOpening_) ring_->SignalStop(E_CANCELLED);
    return S_OK;
}

HRESULT NetMp3Source::ParseFirstBlock(Deadline deadline) {
    // A share of our own, since a close on another thread lets go of the source's.
    std::shared_ptr<NetBlockRing> ring;
    {
        const std::lock_guard lock(openingLock_);
        ring = ring_;
    }
    if (!ring) return E_FILE_OPEN;
    streamCount_ = 1;
    HeadBuffer buffer(*ring, deadline);
    RETURN_IF_FAILED(buffer.Gather(kLongestRefusal + 1));
    const bool isRefusal = buffer.Bytes().size() <= kLongestRefusal;

    const HRESULT headStatus = head_.ParseStreamHead(buffer, ring->GetServerHead());
    if (headStatus == E_BUSY) SendStatus(statusSink_, NET_STATUS_SERVER_FULL);
    // A head that a failing or stalling server cut short is that server's fault, not the head's.
    if (FAILED(headStatus)) RETURN_IF_FAILED(buffer.WhyCutShort());
    if (isRefusal && FAILED(headStatus)) return headStatus;
    if (buffer.Offset() == 0 && buffer.Bytes().empty()) return S_FALSE;
    if (isRefusal || FAILED(headStatus)) return E_FILE_OPEN;

    AudioLayout layout;
    RETURN_IF_FAILED(ProbeFormat(buffer, layout));
    // The length that the server states counts the station's texts too, whose lengths can't be known before
    // they come.
    const int64_t stated = buffer.MetadataFilter().IsActive() ? -1 : ring->GetContentLength();
    duration_ = FindDuration(layout, stated >= 0 ? stated - buffer.Offset() : -1);
    SkipHeaderFrame(buffer, layout);
    metadata_ = buffer.MetadataFilter();
    firstBytes_ = buffer.Detach();
    MakeWaveFormat(&pcmFormat_.emplace(), WAVE_FORMAT_PCM, format_.wfx.nSamplesPerSec, 16, format_.wfx.nChannels);
    BuildStreamTable();
    return S_OK;
}

// A header frame carries the totals of the stream and no audio, so decoding begins after it, as in a file.
// A VBRI frame's delay is passed over as in a file too, so that a stream plays the samples that its file does.
// The buffer begins with the header frame, if the probe found one.
void NetMp3Source::SkipHeaderFrame(HeadBuffer& buffer, const AudioLayout& layout) {
    delay_ = 0;
    MpegFrameHeader header;
    const ByteSpan bytes = buffer.Bytes();
    if ((!layout.xing && !layout.vbri) || !ParseFrameHeader(bytes, header) ||
        std::cmp_greater(header.length, bytes.size()))
        return;
    if (layout.vbri) delay_ = VbriDecodedDelay(*layout.vbri, FrameSampleRate(header));
    buffer.Drop(header.length);
}

namespace {

// The station's head has taken the first tag; others may follow, with a tagger's zero padding between
// them, as in a file, and are passed over by the file's rule: the probe's bytes may end inside a tag.
HRESULT SkipFurtherTags(HeadBuffer& buffer) {
    int64_t padding = 0;
    for (int tags = 0; tags < kMaxLeadTags;) {
        RETURN_IF_FAILED(buffer.Gather(kId3v2HeaderBytes));
        const ByteSpan bytes = buffer.Bytes();
        if (!bytes.empty() && bytes[0] == 0) {
            const size_t zeros = std::ranges::find_if(bytes, [](uint8_t b) { return b != 0; }) - bytes.begin();
            if ((padding += zeros) > kMaxLeadBytes) return E_FILE_OPEN;
            buffer.Drop(zeros);
            continue;
        }
        size_t left = Id3v2TagLength(bytes);
        if (left == 0) return S_OK;
        ++tags;
        while (left > 0) {
            RETURN_IF_FAILED(buffer.Gather(std::min(left, kProbeBytes)));
            if (buffer.Bytes().empty()) return E_FILE_OPEN;
            const size_t dropped = std::min(left, buffer.Bytes().size());
            buffer.Drop(dropped);
            left -= dropped;
        }
    }
    return E_FILE_OPEN;
}

}  // namespace

// Leaves the buffer at the first frame, or at the header frame before it: where a file's audio would
// begin, by the file's rule. A live stream begins in the middle of a frame, where bytes may look like a
// header by chance, so only a whole run of frames vouches for the first one, unless the stream ends first.
// `layout` tells what was found, with its offsets in the bytes as they were before the buffer moved on.
HRESULT NetMp3Source::ProbeFormat(HeadBuffer& buffer, AudioLayout& layout) {
    RETURN_IF_FAILED(SkipFurtherTags(buffer));
    for (size_t wanted = kProbeBytes;; wanted *= 2) {
        RETURN_IF_FAILED(buffer.Gather(wanted));
        const ByteSpan bytes = buffer.Bytes();
        const bool endsAudio = bytes.size() < wanted;
        layout = {};
        layout.dataEnd = std::ssize(bytes);
        FileWindow window(bytes);
        if (SUCCEEDED(LocateAudioFrom(window, 0, layout, endsAudio))) break;
        if (endsAudio || wanted >= kMaxProbeBytes) return E_FILE_OPEN;
    }
    buffer.Drop(static_cast<size_t>(layout.headerFrame));

    int firstBit = -1;
    const ByteSpan probed = ByteReader(buffer.Bytes()).TakeUpTo(kProbeBytes);
    RunGuarded([&] { firstBit = DecoderStreamProbe(probed, format_, false); });
    if (firstBit < 0) return E_FILE_OPEN;
    // The probe averages over its frames, but the stream has the format of the first, and ends where
    // that changes.
    format_.wfx.nChannels = FrameChannelCount(layout.firstFrame.header);
    format_.wfx.nSamplesPerSec = FrameSampleRate(layout.firstFrame.header);
    return S_OK;
}

// A header frame's totals are of the file that it was written for, and are judged as a file's are, as far
// as a stream can be: it can't be counted before it plays. So where the frame is worth nothing (the bytes
// that the server says it sends show the file cut short, joined to others or miscounted, or the counts
// can't fit the bytes) it states no duration, as a station does, rather than one that it won't deliver.
// Where nothing can be checked, the header is taken at its word.
int64_t NetMp3Source::FindDuration(const AudioLayout& layout, int64_t held) const {
    const int rate = format_.wfx.nSamplesPerSec;
    if (const std::optional<int64_t> samples = HeaderFrameSamples(layout, rate)) {
        if (JudgeHeaderFrame(layout, held) == HeaderFrameWorth::kNone) return 0;
        return SamplesToTime(*samples, rate);
    }
    wchar_t milliseconds[32];
    int32_t length = std::size(milliseconds);
    if (head_.GetInfoText(FourCC("TLEN"), milliseconds, length) != S_OK) return 0;
    return ParseUInt(milliseconds) * (kTimeUnitsPerSecond / 1000);
}

void NetMp3Source::BuildStreamTable() { entry_.emplace().bitrate = format_.wfx.nAvgBytesPerSec * 8; }

HRESULT NetMp3Source::Close() {
    std::shared_ptr<NetBlockRing> ring;
    {
        const std::lock_guard lock(openingLock_);
        // An open under way, on another thread or on this one from a status that it sent, still uses the
        // ring and what it has read: it is only stopped here, and the open closes the source itself.
        if (opening_) {
            closedWhileOpening_ = true;
            if (connecting_) connecting_->Cancel();
            if (ring_) ring_->SignalStop(E_CANCELLED);
            return S_OK;
        }
        ring = std::move(ring_);
    }
    StopDecode();
    if (entry_ && entry_->stream) entry_->stream->Reset();
    // A decode thread that a host's callback holds up may still take a block, and the ring then closes
    // with its share. Otherwise it is closed here, so that a download which can end has ended. Either way
    // the host gets its sink back now, not when the last thread lets go of the ring.
    if (ring && ringInUse_) {
        ring->SetStatusSink(nullptr);
        ring->SignalStop(S_OK);
    } else if (ring) {
        ring->Close();
    }
    ringInUse_ = false;
    firstBytes_.Reset();
    pcmFormat_.reset();
    head_.Clear();
    return S_OK;
}

// A host that is told of success waits for the end of decoding, so every start that doesn't lead to one fails.
HRESULT NetMp3Source::StartDecode(uint32_t, uint32_t, uint32_t, uint32_t, int64_t* startTime) {
    if (!ring_ || !IsHeadParsed()) return E_FILE_OPEN;
    if (startTime) *startTime = 0;
    if (decoder_ && !decoder_->HasEnded()) return S_OK;
    // The stream has been played to its end, or stopping has ended the download: nothing can start again.
    if (std::exchange(decodeStarted_, true)) return E_FAIL;

    RETURN_IF_FAILED(MakeShared(decoder_, DecodeParameters{entry_->stream, ring_, statusSink_, format_,
                                                           std::move(firstBytes_), delay_, metadata_}));
    // The thread's callbacks may stop it, and so empty the member, before Start has returned.
    const std::shared_ptr<NetDecoder> decoder = decoder_;
    const HRESULT status = decoder->Start();
    if (FAILED(status)) decoder_.reset();
    return status;
}

HRESULT NetMp3Source::StopDecode() {
    const std::shared_ptr<NetDecoder> decoder = std::move(decoder_);
    if (!decoder) return S_OK;
    if (!decoder->Stop()) ringInUse_ = true;
    return E_FAIL;
}

HRESULT NetMp3Source::TogglePause(uint32_t) {
    if (decoder_) decoder_->TogglePause();
    return E_NOTIMPL;
}

HRESULT NetMp3Source::SetFactor(double factor) {
    factor_ = factor;
    return S_OK;
}

HRESULT NetMp3Source::GetTempCopyFlag() { return kTempCopy; }

HRESULT NetMp3Source::SetStatusSink(INetStatusSink* sink) {
    statusSink_ = sink;
    return ring_ ? ring_->SetStatusSink(sink) : S_OK;
}

HRESULT NetMp3Source::SetUrl(const wchar_t* url) {
    url_.Reset();
    if (StrLen(url) == 0) return E_INVALIDARG;
    return url_.Assign(std::span(url, StrLen(url) + 1)) ? S_OK : E_OUTOFMEMORY;
}

HRESULT NetMp3Source::GetDuration(int64_t* time) { return IsHeadParsed() ? StoreResult(time, duration_) : E_FAIL; }

HRESULT NetMp3Source::GetStreamCount(uint32_t* count) {
    return IsHeadParsed() ? StoreResult(count, streamCount_) : E_FAIL;
}

HRESULT NetMp3Source::GetStreamMask(uint32_t* mask) { return IsHeadParsed() ? StoreResult(mask, kStreamMask) : E_FAIL; }

HRESULT NetMp3Source::CheckStreamIndex(uint32_t index) const {
    if (index >= streamCount_) return E_INVALIDARG;
    return entry_ ? S_OK : E_FAIL;
}

HRESULT NetMp3Source::GetStreamType(uint32_t index, int32_t* kind) {
    RETURN_IF_FAILED(CheckStreamIndex(index));
    return StoreResult(kind, entry_->kind);
}

HRESULT NetMp3Source::GetStreamProperty(void* value, uint32_t size, uint32_t index, int32_t id) {
    RETURN_IF_FAILED(CheckStreamIndex(index));
    if (id != NET_PROPERTY_BYTES_PER_SECOND || !value || size < sizeof(int64_t)) return S_FALSE;
    StoreLe<int64_t>(value, entry_->bitrate / 8);
    return S_OK;
}

HRESULT NetMp3Source::GetInfoText(uint32_t id, wchar_t* buffer, int32_t* length) {
    return length ? head_.GetInfoText(id, buffer, *length) : E_POINTER;
}

HRESULT NetMp3Source::EnsureStream(uint32_t index) {
    RETURN_IF_FAILED(CheckStreamIndex(index));
    if (entry_->stream) return S_OK;
    std::shared_ptr<NetAudioStream> stream;
    RETURN_IF_FAILED(MakeShared(stream, *this));
    RETURN_IF_FAILED(stream->Init(entry_->index));
    entry_->stream = std::move(stream);
    return S_OK;
}

HRESULT NetMp3Source::GetStream(INetAudioStream** out, uint32_t index) {
    RETURN_IF_FAILED(StoreResult(out, nullptr));
    RETURN_IF_FAILED(EnsureStream(index));
    *out = entry_->stream.get();
    (*out)->AddRef();
    return S_OK;
}
