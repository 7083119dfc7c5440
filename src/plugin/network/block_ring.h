// Downloads a URL on a thread of its own into a ring of blocks, and hands them in order to one consumer.
// The download waits while the ring is full, and a consumer that ran it dry until a reserve has come in.
#pragma once

#include "foundation/bytes.h"
#include "foundation/lock.h"
#include "foundation/memory.h"
#include "plugin/network/status_sink.h"
#include "plugin/network/temp_file.h"

#include <windows.h>

#include <wininet.h>

#include <atomic>

class NetBlockRing {
public:
    NetBlockRing() = default;
    ~NetBlockRing() { Close(); }

    // Connects and starts the download. With `tempCopy` all of it is also written to a temporary file.
    HRESULT Open(const wchar_t* url, uint32_t blockSize, bool tempCopy);
    // Waits for the download thread. The consumer must be done: the blocks are freed.
    HRESULT Close();
    // From any thread: ends the download and every wait. What is stored can still be popped.
    HRESULT SignalStop(HRESULT result);
    HRESULT SetStatusSink(INetStatusSink* sink);

    // The oldest block, which stays the ring's; S_FALSE and an empty one at the end.
    HRESULT PopBlock(MutableByteSpan& block);
    // Gives back the block that was popped last, if that hasn't been done.
    HRESULT ReleaseBlock();

    // Drops what is stored.
    HRESULT SeekTempCopy(int64_t position);
    // Makes room for a block, but never delivers one.
    HRESULT ReadTempCopyBlock(MutableByteSpan& block);

    bool IsRunning() const { return running_; }
    // The download has ended and every block has been given back.
    bool IsDrained();
    uint32_t GetBlockSize() const { return blockSize_; }
    HINTERNET GetUrlHandle() const { return url_.Get(); }

private:
    using UniqueInternet = UniqueResource<HINTERNET, InternetCloseHandle>;
    using Lock = std::unique_lock<Mutex>;

    static constexpr size_t kSlots = 10;
    static constexpr size_t kPrefill = 2;

    HRESULT Connect(const wchar_t* url);
    HRESULT StartDownload(bool tempCopy);
    static DWORD WINAPI DownloadThread(void* ring);
    HRESULT Download();
    HRESULT PushBlock(ByteSpan bytes);

    bool WaitUnlocked(Lock& lock, const UniqueHandle& event);
    void SendStatusUnlocked(Lock& lock, NetStatus status);
    bool Refill(Lock& lock);
    void Empty();

    UniqueInternet internet_;
    UniqueInternet url_;
    UniqueHandle thread_;
    UniqueHandle slotFree_;
    UniqueHandle dataReady_;
    UniqueHandle stop_;
    std::atomic<bool> running_ = false;
    std::atomic<HRESULT> threadResult_ = S_OK;
    uint32_t blockSize_ = 0;
    GlobalBlock readBuffer_;  // The download thread's own.

    Mutex mutex_;  // Guards what follows.
    ComPtr<INetStatusSink> statusSink_;
    GlobalBlock blocks_[kSlots];
    size_t readIndex_ = 0;
    size_t filled_ = 0;  // The block that the consumer holds counts too.
    bool blockIsOut_ = false;
    bool firstFill_ = true;
    TempFile tempCopy_;
    int64_t bytesHandedOut_ = 0;
    int64_t bytesCopied_ = 0;
};
