#include "plugin/network/block_ring.h"

#include "foundation/file.h"
#include "foundation/status.h"
#include "ui/crash_report.h"

namespace {

constexpr DWORD kReceiveTimeoutMs = 5000;
// Long enough for a thread that isn't reading to end, and short enough that a host doesn't notice.
constexpr DWORD kJoinPatienceMs = 200;

bool PrepareEvent(UniqueHandle& event) {
    if (!event) event.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    return event && ResetEvent(event.Get());
}

}  // namespace

HRESULT NetBlockRing::Open(const wchar_t* url, uint32_t blockSize, bool tempCopy) {
    Close();
    // The download of an earlier open still uses what a second would set up.
    if (thread_) return E_UNEXPECTED;
    if (!mutex_.Create()) return E_FAIL;
    blockSize_ = blockSize;
    HRESULT status = Connect(url);
    if (SUCCEEDED(status)) status = StartDownload(tempCopy);
    if (FAILED(status)) Close();
    return status;
}

HRESULT NetBlockRing::Connect(const wchar_t* url) {
    internet_.Reset(InternetOpenW(L"kelmp3.dll", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    if (!internet_) return E_FILE_OPEN;

    SendStatus(statusSink_, NET_STATUS_CONNECTING);
    url_.Reset(
        InternetOpenUrlW(internet_.Get(), url, nullptr, 0, INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE, 0));
    if (!url_) return LastErrorToStatus();
    SendStatus(statusSink_, NET_STATUS_CONNECTED);
    return S_OK;
}

HRESULT NetBlockRing::StartDownload(bool tempCopy) {
    if (!PrepareEvent(slotFree_) || !PrepareEvent(dataReady_) || !PrepareEvent(stop_)) return E_FAIL;
    if (tempCopy) RETURN_IF_FAILED(tempCopy_.Create(L"TQ3"));
    bytesHandedOut_ = 0;
    bytesCopied_ = 0;
    firstFill_ = true;
    threadShare_ = weak_from_this().lock();
    if (!threadShare_) return E_UNEXPECTED;
    running_ = true;
    // Suspended, so that the handle and the id are stored before the thread can need them.
    thread_.Reset(CreateThread(nullptr, 0, DownloadThread, this, CREATE_SUSPENDED, &threadId_));
    if (!thread_) {
        threadShare_.reset();
        return E_FAIL;
    }
    ResumeThread(thread_.Get());
    return S_OK;
}

HRESULT NetBlockRing::Close() {
    SignalStop(S_OK);
    if (!JoinDownload()) return S_OK;
    url_.Reset();
    internet_.Reset();

    Empty();
    for (GlobalBlock& block : blocks_) block.Reset();
    readBuffer_.Reset();
    tempCopy_.Delete();
    return S_OK;
}

HRESULT NetBlockRing::SignalStop(HRESULT result) {
    // The first to stop the ring knows why.
    if (running_.exchange(false)) threadResult_ = result;
    if (stop_) SetEvent(stop_.Get());
    return S_OK;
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

DWORD NetBlockRing::DownloadThread(void* argument) {
    const std::shared_ptr<NetBlockRing> ring = std::move(static_cast<NetBlockRing*>(argument)->threadShare_);
    const HRESULT result = RunWithCrashReport("FileIO - MP3_StrmRead", [&] { return ring->Download(); });
    // Also after a crash, or the consumer would wait for ever.
    ring->SignalStop(result);
    return result;
}

HRESULT NetBlockRing::Download() {
    // The first option is the one for FTP, the second that for HTTP.
    for (const DWORD option : {INTERNET_OPTION_DATA_RECEIVE_TIMEOUT, INTERNET_OPTION_RECEIVE_TIMEOUT}) {
        DWORD timeout = kReceiveTimeoutMs;
        InternetSetOptionW(url_.Get(), option, &timeout, sizeof timeout);
    }
    if (!readBuffer_.Resize(blockSize_)) return E_OUTOFMEMORY;

    while (running_) {
        DWORD count = 0;
        const BOOL succeeded = InternetReadFile(url_.Get(), readBuffer_.data(), blockSize_, &count);
        if (count == 0) return succeeded ? S_OK : E_FILE_READ;
        RETURN_IF_FAILED(PushBlock({readBuffer_.data(), count}));
    }
    return S_OK;
}

HRESULT NetBlockRing::PushBlock(ByteSpan bytes) {
    Lock lock(mutex_);
    while (filled_ == kSlots) {
        if (!WaitUnlocked(lock, slotFree_)) return E_FILE_WRITE;
    }
    if (!blocks_[(readIndex_ + filled_) % kSlots].Assign(bytes)) return E_OUTOFMEMORY;
    ++filled_;
    SetEvent(dataReady_.Get());

    if (!tempCopy_.Exists()) return S_OK;
    // A seek may have moved the file's position away from its end.
    if (!WriteAllAt(tempCopy_.Handle(), bytesCopied_, bytes)) return E_FILE_WRITE;
    bytesCopied_ += bytes.size();
    return S_OK;
}

HRESULT NetBlockRing::PopBlock(MutableByteSpan& block) {
    block = {};
    Lock lock(mutex_);
    if (filled_ == 0 && !Refill(lock)) return S_FALSE;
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

// False when the ring was stopped with nothing in it.
bool NetBlockRing::Refill(Lock& lock) {
    SendStatusUnlocked(lock, std::exchange(firstFill_, false) ? NET_STATUS_BUFFERING : NET_STATUS_REBUFFERING);
    while (filled_ < kPrefill && WaitUnlocked(lock, dataReady_)) {
    }
    if (filled_ == 0) return false;
    SendStatusUnlocked(lock, NET_STATUS_BUFFER_READY);
    return filled_ > 0;
}

// False when the ring is stopped instead. The event is reset under the same lock under which the caller
// found that it has to wait, and under which the event is set, so no wake-up can fall in between.
bool NetBlockRing::WaitUnlocked(Lock& lock, const UniqueHandle& event) {
    ResetEvent(event.Get());
    lock.unlock();
    const HANDLE events[] = {event.Get(), stop_.Get()};
    const DWORD signalled = WaitForMultipleObjects(std::size(events), events, FALSE, INFINITE);
    lock.lock();
    return signalled == WAIT_OBJECT_0;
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
