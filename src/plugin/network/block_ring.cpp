#include "plugin/network/block_ring.h"

#include "foundation/file.h"
#include "foundation/numbers.h"
#include "foundation/status.h"
#include "foundation/strings.h"
#include "ui/crash_report.h"

namespace {

// Long enough for a thread that isn't reading to end, and short enough that a host doesn't notice.
constexpr DWORD kJoinPatienceMs = 200;
// How often a consumer that waits looks whether the server has been silent for too long.
constexpr DWORD kSilenceCheckMs = 250;
// How often an open that waits for a place among the downloads looks again.
constexpr DWORD kPlaceCheckMs = 20;
// A wait for the server that a host's own buffer covers, so that it needn't hear of it.
constexpr DWORD kUnnoticedWaitMs = 500;
// A head that comes slowly is one of a few lines; one that is still coming beyond this is a flood, which
// Wine's WinINet would keep in memory for as long as the server sends it.
constexpr DWORD kLongestSlowHead = 16 * 1024;
// WinINet needs little of it, and a download that a server holds up keeps it for as long as the server likes.
constexpr DWORD kDownloadStackBytes = 256 * 1024;

bool PrepareEvent(UniqueHandle& event) {
    if (!event) event.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    return event && ResetEvent(event.Get());
}

INTERNET_SCHEME SchemeOf(const wchar_t* url) {
    URL_COMPONENTSW parts = {};
    parts.dwStructSize = sizeof parts;
    return InternetCrackUrlW(url, 0, 0, &parts) ? parts.nScheme : INTERNET_SCHEME_UNKNOWN;
}

// The first option is the one for FTP, the second that for HTTP.
void SetReceiveTimeOut(HINTERNET handle) {
    for (const DWORD option : {INTERNET_OPTION_DATA_RECEIVE_TIMEOUT, INTERNET_OPTION_RECEIVE_TIMEOUT}) {
        DWORD timeout = NetBlockRing::kReceiveTimeoutMs;
        InternetSetOptionW(handle, option, &timeout, sizeof timeout);
    }
}

DWORD MillisecondsUntil(Deadline by) {
    const uint64_t now = GetTickCount64();
    return by <= now ? 0 : static_cast<DWORD>(std::min<uint64_t>(by - now, INFINITE - 1));
}

}  // namespace

HRESULT NetBlockRing::Open(const wchar_t* url, uint32_t blockSize, bool tempCopy, Deadline connectBy) {
    Shutdown();
    // The download of an earlier open still uses what a second would set up.
    if (thread_) return E_UNEXPECTED;
    if (!mutex_.Create()) return E_FAIL;
    RETURN_IF_FAILED(AwaitPlace(connectBy));
    blockSize_ = blockSize;
    HRESULT status = StartDownload(url, tempCopy);
    if (SUCCEEDED(status)) status = AwaitConnection(connectBy);
    if (FAILED(status)) {
        Close();
        return status;
    }
    SendStatus(statusSink_, NET_STATUS_CONNECTED);
    return S_OK;
}

// The connection is made on the download thread, since under Wine nothing ends a wait for a server that
// took the request and answers nothing, and a host's thread mustn't be the one held up in it.
HRESULT NetBlockRing::StartDownload(const wchar_t* url, bool tempCopy) {
    internet_.Reset(InternetOpenW(L"kelmp3.dll", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    if (!internet_) return E_FILE_OPEN;
    if (!urlText_.Assign(std::span(url, StrLen(url) + 1))) return E_OUTOFMEMORY;
    // Set here, so that Windows keeps them from the request on and not only for the body. Wine ignores
    // them; its status calls tell how far the request has come, which the open's wait goes by.
    SetReceiveTimeOut(internet_.Get());
    InternetSetStatusCallbackW(internet_.Get(), OnInternetStatus);

    SendStatus(statusSink_, NET_STATUS_CONNECTING);
    if (!PrepareEvent(connected_) || !PrepareEvent(slotFree_) || !PrepareEvent(dataReady_) || !PrepareEvent(stop_))
        return E_FAIL;
    if (tempCopy) RETURN_IF_FAILED(tempCopy_.Create(L"TQ3"));
    bytesHandedOut_ = 0;
    bytesCopied_ = 0;
    firstFill_ = true;
    silentSince_ = 0;
    progressAt_ = GetTickCount64();
    downloadEnded_ = false;
    threadShare_ = weak_from_this().lock();
    if (!threadShare_) return E_UNEXPECTED;
    running_ = true;
    // Suspended, so that the handle and the id are stored before the thread can need them.
    thread_.Reset(CreateThread(nullptr, kDownloadStackBytes, DownloadThread, this,
                               CREATE_SUSPENDED | STACK_SIZE_PARAM_IS_A_RESERVATION, &threadId_));
    if (!thread_) {
        threadShare_.reset();
        return E_FAIL;
    }
    ResumeThread(thread_.Get());
    return S_OK;
}

// A server that doesn't answer in time is left to the download thread, which ends when it gives up. Finding
// the server, reaching it, sending the request and each line of the answer's head tell of progress; 5 s
// without any is silence.
HRESULT NetBlockRing::AwaitConnection(Deadline by) {
    const HANDLE events[] = {connected_.Get(), stop_.Get()};
    for (DWORD headLength = 0;;) {
        if (HasHeadGrown(headLength)) progressAt_ = GetTickCount64();
        const DWORD signalled =
            WaitForMultipleObjects(std::size(events), events, FALSE, std::min(kSilenceCheckMs, MillisecondsUntil(by)));
        if (signalled == WAIT_OBJECT_0) return connectResult_;
        // A stop that came before the download started set no event, and is seen here.
        if (cancelled_) break;
        // A crash of the download thread stops the ring before it connects.
        if (signalled == WAIT_OBJECT_0 + 1) return FAILED(threadResult_) ? threadResult_.load() : E_FILE_OPEN;
        if (GetTickCount64() >= by || HasFallenSilent(progressAt_)) break;
    }
    const HRESULT result = cancelled_ ? E_CANCELLED : E_FILE_READ;
    SignalStop(result);
    return result;
}

// Under Wine no status is told while the lines of the answer's head come, but WinINet holds each in the
// request's head as soon as it has come, and may be asked for it from another thread. The download thread
// may close the request meanwhile: WinINet looks a handle up and holds its object for the call, so that a
// closed one only fails the query. Its value may be handed out again before the status of its closing
// clears it here, for a moment; the query then asks another request, which at worst counts as progress once.
bool NetBlockRing::HasHeadGrown(DWORD& length) const {
    const HINTERNET request = answering_;
    if (!request) return false;
    const DWORD size = QueryHeadLength(request);
    const bool hasGrown = size != length && size <= kLongestSlowHead;
    length = size;
    return hasGrown;
}

bool NetBlockRing::HasFallenSilent(uint64_t since) {
    return since != 0 && GetTickCount64() - since >= kReceiveTimeoutMs;
}

HRESULT NetBlockRing::Close() {
    Shutdown();
    // A download that outlives its consumer tells nobody anything, and mustn't keep the host's object.
    SetStatusSink(nullptr);
    return S_OK;
}

void NetBlockRing::Shutdown() {
    SignalStop(S_OK);
    if (!JoinDownload()) return LetGoOfAllButTheRead();
    {
        const Lock lock(mutex_);
        UncountAsHeldUp();
    }
    url_.Reset();
    internet_.Reset();

    Empty();
    for (GlobalBlock& block : blocks_) block.Reset();
    readBuffer_.Reset();
    tempCopy_.Delete();
}

// Healthy servers answer a host that opens several streams at once in a moment each, and free their
// places as they do; so an open that finds none free waits for one. Only downloads that servers hold up
// keep theirs, and an open gives up on them as on a silent server.
HRESULT NetBlockRing::AwaitPlace(Deadline by) {
    const Deadline giveUpBy = std::min(by, DeadlineIn(kReceiveTimeoutMs));
    for (;;) {
        if (cancelled_) return E_CANCELLED;
        if (const Lock lock(mutex_); CountAsHeldUp(true)) return S_OK;
        if (GetTickCount64() >= giveUpBy) return E_BUSY;
        Sleep(std::min(kPlaceCheckMs, MillisecondsUntil(giveUpBy)));
    }
}

HRESULT NetBlockRing::SignalStop(HRESULT result) {
    // The first to stop the ring knows why.
    if (running_.exchange(false)) threadResult_ = result;
    if (stop_) SetEvent(stop_.Get());
    return S_OK;
}

void NetBlockRing::Cancel() {
    cancelled_ = true;
    SignalStop(E_CANCELLED);
}

HRESULT NetBlockRing::SetStatusSink(INetStatusSink* sink) {
    // Declared first, so that the host's Release runs without our lock.
    ComPtr<INetStatusSink> other = sink;
    const Lock lock(mutex_);
    statusSink_.Swap(other);
    return S_OK;
}

// False while the thread is held up: it still uses the handles and the blocks.
bool NetBlockRing::JoinDownload() {
    if (!thread_) return true;
    // The last share may be the thread's own, which then closes the ring on its way out.
    const bool ownThread = GetCurrentThreadId() == threadId_;
    if (!ownThread && WaitForSingleObject(thread_.Get(), kJoinPatienceMs) != WAIT_OBJECT_0) return false;
    thread_.Reset();
    return true;
}

// A download that nobody waits for any more keeps its read's buffer, the handles and the events, and no
// block: a stopped ring takes none.
void NetBlockRing::LetGoOfAllButTheRead() {
    const Lock lock(mutex_);
    Empty();
    for (GlobalBlock& block : blocks_) block.Reset();
    tempCopy_.Delete();
    // A download that was under way when its ring closed may take the count beyond the limit.
    if (!downloadEnded_) CountAsHeldUp(false);
}

// Under the lock.
bool NetBlockRing::CountAsHeldUp(bool withinLimit) {
    if (counted_) return true;
    for (int count = heldUpCount_;;) {
        if (withinLimit && count >= kMostHeldUp) return false;
        if (heldUpCount_.compare_exchange_weak(count, count + 1)) break;
    }
    counted_ = true;
    return true;
}

void NetBlockRing::UncountAsHeldUp() {
    if (std::exchange(counted_, false)) --heldUpCount_;
}

DWORD NetBlockRing::DownloadThread(void* argument) {
    const std::shared_ptr<NetBlockRing> ring = std::move(static_cast<NetBlockRing*>(argument)->threadShare_);
    const HRESULT result = RunWithCrashReport("FileIO - MP3_StrmRead", [&] { return ring->ConnectAndDownload(); });
    ring->EndDownload(result);
    return result;
}

// Also after a crash, or the consumer would wait for ever.
void NetBlockRing::EndDownload(HRESULT result) {
    SignalStop(result);
    const Lock lock(mutex_);
    downloadEnded_ = true;
    UncountAsHeldUp();
}

// Under Wine, the only sign of what the server does while the request is open.
void CALLBACK NetBlockRing::OnInternetStatus(HINTERNET handle, DWORD_PTR context, DWORD status, void*, DWORD) {
    if (!context) return;
    NetBlockRing& ring = *reinterpret_cast<NetBlockRing*>(context);
    ring.progressAt_ = GetTickCount64();
    if (status == INTERNET_STATUS_RECEIVING_RESPONSE) ring.answering_ = handle;
    HINTERNET closing = handle;
    if (status == INTERNET_STATUS_HANDLE_CLOSING) ring.answering_.compare_exchange_strong(closing, nullptr);
}

// In bytes, without the terminating zero; 0 for none.
DWORD NetBlockRing::QueryHeadLength(HINTERNET request) {
    DWORD size = 0;
    return HttpQueryInfoA(request, HTTP_QUERY_RAW_HEADERS_CRLF, nullptr, &size, nullptr) ||
                   GetLastError() == ERROR_INSUFFICIENT_BUFFER
               ? size
               : 0;
}

// As text, since the number form of the query stops at 4 GB.
int64_t NetBlockRing::QueryContentLength(HINTERNET url) {
    wchar_t text[24] = {};
    DWORD size = sizeof text;
    if (!HttpQueryInfoW(url, HTTP_QUERY_CONTENT_LENGTH, text, &size, nullptr)) return -1;
    const wchar_t* end = nullptr;
    const uint64_t length = ParseUInt64(text, &end);
    return end != text && *end == L'\0' && length <= INT64_MAX ? static_cast<int64_t>(length) : -1;
}

// A station's fields, such as its name and the interval of the texts that it sends among the audio, are
// read in the ANSI code page, as the lines of a head that comes in the body are.
GlobalBlock NetBlockRing::QueryServerHead(HINTERNET url) {
    GlobalBlock head;
    const DWORD length = QueryHeadLength(url);
    if (length == 0 || length > kLongestHead || !head.Resize(length + 1)) return {};
    DWORD size = head.size();
    if (!HttpQueryInfoA(url, HTTP_QUERY_RAW_HEADERS_CRLF, head.data(), &size, nullptr)) return {};
    head.Truncate(size);
    return head;
}

HRESULT NetBlockRing::ConnectAndDownload() {
    UniqueInternet url;
    const HRESULT result = Connect(url);
    if (SUCCEEDED(result)) {
        contentLength_ = QueryContentLength(url.Get());
        serverHead_ = QueryServerHead(url.Get());
        url_ = std::move(url);
    }
    connectResult_ = result;
    SetEvent(connected_.Get());
    if (FAILED(result)) return result;
    // Connected in time, to a consumer that still waits: reads that follow are ended by it.
    if (const Lock lock(mutex_); running_) UncountAsHeldUp();
    return Download();
}

// Redirects are followed here rather than by WinINet, which under Wine follows a server that sends it to
// itself for ever, so that a download which nobody waits for any more would never end. A redirect may lead
// only to another web address: a server mustn't make us open a file or speak another protocol.
//
// An answer that isn't a success is an error page, whatever its body holds. A station's ICY head has no
// HTTP status, and WinINet reports it as a success, or not at all.
HRESULT NetBlockRing::Connect(UniqueInternet& url) {
    for (int redirects = 0;; ++redirects) {
        url.Reset(InternetOpenUrlW(internet_.Get(), urlText_.data(), nullptr, 0,
                                   INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_NO_AUTO_REDIRECT,
                                   reinterpret_cast<DWORD_PTR>(this)));
        if (!url) return LastErrorToStatus();
        const DWORD code = QueryStatusCode(url.Get());
        if (code == 0 || (code >= HTTP_STATUS_OK && code < HTTP_STATUS_AMBIGUOUS)) return S_OK;
        const bool isRedirect = code == HTTP_STATUS_MOVED || code == HTTP_STATUS_REDIRECT ||
                                code == HTTP_STATUS_REDIRECT_METHOD || code == HTTP_STATUS_REDIRECT_KEEP_VERB ||
                                code == HTTP_STATUS_PERMANENT_REDIRECT;
        if (!isRedirect || redirects == kMostRedirects || !running_ || !FollowRedirect(url.Get())) return E_FILE_OPEN;
    }
}

// 0 when there is none.
DWORD NetBlockRing::QueryStatusCode(HINTERNET url) {
    DWORD code = 0;
    DWORD size = sizeof code;
    return HttpQueryInfoW(url, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &code, &size, nullptr) ? code : 0;
}

// Makes the address that the redirect names, which may be relative, the one to open next. One from a secure
// address to a plain one is refused, as WinINet itself refuses it: what was asked for in secret would
// be sent in the clear.
bool NetBlockRing::FollowRedirect(HINTERNET url) {
    wchar_t location[INTERNET_MAX_URL_LENGTH] = {};
    DWORD size = sizeof location - sizeof(wchar_t);
    if (!HttpQueryInfoW(url, HTTP_QUERY_LOCATION, location, &size, nullptr)) return false;
    wchar_t target[INTERNET_MAX_URL_LENGTH] = {};
    DWORD length = std::size(target);
    if (!InternetCombineUrlW(urlText_.data(), location, target, &length, 0)) return false;

    const INTERNET_SCHEME from = SchemeOf(urlText_.data());
    const INTERNET_SCHEME to = SchemeOf(target);
    if ((to != INTERNET_SCHEME_HTTP && to != INTERNET_SCHEME_HTTPS) ||
        (from == INTERNET_SCHEME_HTTPS && to != INTERNET_SCHEME_HTTPS))
        return false;
    return urlText_.Assign(std::span(target, StrLen(target) + 1));
}

// Each block is what has come, at most a block's size: under Wine a read returns only once it has all that
// it asked for, so it asks for no more than is there. The bytes are awaited apart, so that the consumer knows
// for how long the server has been silent, and nothing that came waits in here for more.
HRESULT NetBlockRing::Download() {
    SetReceiveTimeOut(url_.Get());
    if (!readBuffer_.Resize(blockSize_)) return E_OUTOFMEMORY;

    while (running_) {
        DWORD available = 0;
        if (!AwaitBytes(available)) return E_FILE_READ;
        // Nothing more comes: the resource has ended.
        if (available == 0) return S_OK;
        DWORD count = 0;
        const bool read =
            InternetReadFile(url_.Get(), readBuffer_.data(), std::min<DWORD>(available, blockSize_), &count);
        if (count == 0) return read ? S_OK : E_FILE_READ;
        RETURN_IF_FAILED(PushBlock({readBuffer_.data(), count}));
    }
    return S_OK;
}

// Waits until the server has sent something, or has ended; false when that failed.
bool NetBlockRing::AwaitBytes(DWORD& available) {
    silentSince_ = GetTickCount64();
    const bool answered = InternetQueryDataAvailable(url_.Get(), &available, 0, 0);
    silentSince_ = 0;
    return answered;
}

// A stopped ring takes nothing: its consumer has stopped asking, and may have let go of the slots.
HRESULT NetBlockRing::PushBlock(ByteSpan bytes) {
    Lock lock(mutex_);
    while (running_ && filled_ == kSlots) {
        if (WaitUnlocked(lock, slotFree_) != Wait::kSignalled) return E_FILE_WRITE;
    }
    if (!running_) return E_FILE_WRITE;
    if (!blocks_[(readIndex_ + filled_) % kSlots].Assign(bytes)) return E_OUTOFMEMORY;
    ++filled_;
    SetEvent(dataReady_.Get());

    if (!tempCopy_.Exists()) return S_OK;
    // A seek may have moved the file's position away from its end.
    if (!WriteAllAt(tempCopy_.Handle(), bytesCopied_, bytes)) return E_FILE_WRITE;
    bytesCopied_ += bytes.size();
    return S_OK;
}

HRESULT NetBlockRing::PopBlock(MutableByteSpan& block, Deadline by) {
    block = {};
    Lock lock(mutex_);
    if (filled_ == 0 && !Refill(lock, by)) return running_ ? E_FILE_READ : S_FALSE;
    block = blocks_[readIndex_];
    blockIsOut_ = true;
    bytesHandedOut_ += block.size();
    return block.empty() ? S_FALSE : S_OK;
}

HRESULT NetBlockRing::ReleaseBlock() {
    const Lock lock(mutex_);
    if (!std::exchange(blockIsOut_, false)) return S_OK;
    readIndex_ = (readIndex_ + 1) % kSlots;
    --filled_;
    SetEvent(slotFree_.Get());
    return S_OK;
}

bool NetBlockRing::IsDrained() {
    const Lock lock(mutex_);
    return !running_ && filled_ == 0;
}

// False when the ring was stopped, or `by` passed, with nothing in it. Both limits are checked on every
// pass, so that a server which keeps sending too little can't hold the consumer beyond them.
//
// A station sent at its own pace runs the ring dry on nearly every read, for a moment that the host's
// own buffer covers. Re-buffering is told only of a wait that lasts, so that the host doesn't flicker
// between it and ready several times a second; the first wait is told at once.
bool NetBlockRing::Refill(Lock& lock, Deadline by) {
    bool told = std::exchange(firstFill_, false);
    if (told) SendStatusUnlocked(lock, NET_STATUS_BUFFERING);
    const Deadline tellBy = DeadlineIn(kUnnoticedWaitMs);
    while (filled_ < kPrefill) {
        const DWORD step =
            std::min({kSilenceCheckMs, MillisecondsUntil(by), told ? INFINITE : MillisecondsUntil(tellBy)});
        const Wait wait = WaitUnlocked(lock, dataReady_, step);
        // Checked after the wait, so that a block that came just then still counts.
        if (wait == Wait::kStopped || filled_ >= kPrefill) break;
        // A download that waits for a slot, or hands on a block, isn't waiting for the server.
        if (HasFallenSilent(silentSince_)) {
            SignalStop(E_FILE_READ);
            break;
        }
        if (GetTickCount64() >= by) break;
        if (!told && GetTickCount64() >= tellBy) {
            told = true;
            SendStatusUnlocked(lock, NET_STATUS_REBUFFERING);
        }
    }
    if (filled_ == 0) return false;
    if (told) SendStatusUnlocked(lock, NET_STATUS_BUFFER_READY);
    return true;
}

// The event is reset under the same lock under which the caller found that it has to wait, and under
// which the event is set, so no wake-up can fall in between.
NetBlockRing::Wait NetBlockRing::WaitUnlocked(Lock& lock, const UniqueHandle& event, DWORD milliseconds) {
    ResetEvent(event.Get());
    lock.unlock();
    const HANDLE events[] = {event.Get(), stop_.Get()};
    const DWORD signalled = WaitForMultipleObjects(std::size(events), events, FALSE, milliseconds);
    lock.lock();
    if (signalled == WAIT_TIMEOUT) return Wait::kTimedOut;
    return signalled == WAIT_OBJECT_0 ? Wait::kSignalled : Wait::kStopped;
}

// The host may take its time, or wait for a thread that is calling us.
void NetBlockRing::SendStatusUnlocked(Lock& lock, NetStatus status) {
    ComPtr<INetStatusSink> sink = statusSink_;
    lock.unlock();
    SendStatus(std::move(sink), status);
    lock.lock();
}

// The slots keep their memory, which the consumer may still be reading.
void NetBlockRing::Empty() {
    readIndex_ = 0;
    filled_ = 0;
    blockIsOut_ = false;
}

HRESULT NetBlockRing::SeekTempCopy(int64_t position) {
    const Lock lock(mutex_);
    if (!tempCopy_.Exists()) return E_NOTIMPL;
    Empty();
    // A download that was waiting for a slot would otherwise never learn that all are free.
    SetEvent(slotFree_.Get());
    SeekTo(tempCopy_.Handle(), position);
    bytesHandedOut_ = position;
    return S_OK;
}

HRESULT NetBlockRing::ReadTempCopyBlock(MutableByteSpan& block) {
    block = {};
    const Lock lock(mutex_);
    if (!tempCopy_.Exists()) return E_FILE_OPEN;
    GlobalBlock& first = blocks_[0];
    const size_t stored = first.size();
    if (!first.Resize(blockSize_)) return E_OUTOFMEMORY;
    first.Truncate(stored);
    return E_FAIL;
}
