// Downloads a URL on a thread of its own into a ring of blocks, and hands them in order to one consumer.
// Each block is what one read brought, so that a slow server is heard as it sends. The download waits while
// the ring is full, and a consumer that ran it dry until a reserve has come in.
//
// A read that waits for a silent server can't be ended from outside: Wine's WinINet ignores the receive
// time-out and goes on reading after its handle is closed; only the server's close ends it, and the same holds
// for a server that takes the request and never answers. So the download thread connects and reads, holds a
// share of the ring, and whoever lets go last frees it. Nobody waits for it without a limit: the consumer
// itself ends the download when the server has been silent for the receive time-out, and a download that
// is held up after its ring was closed keeps only what its read needs. Few may be held up at once.
#pragma once

#include "foundation/bytes.h"
#include "foundation/lock.h"
#include "foundation/memory.h"
#include "plugin/network/status_sink.h"
#include "plugin/network/temp_file.h"

#include <windows.h>

#include <wininet.h>

#include <atomic>
#include <limits>
#include <memory>

// A moment by GetTickCount64.
using Deadline = uint64_t;
inline constexpr Deadline kNoDeadline = std::numeric_limits<Deadline>::max();
inline Deadline DeadlineIn(DWORD milliseconds) { return GetTickCount64() + milliseconds; }

class NetBlockRing : public std::enable_shared_from_this<NetBlockRing> {
public:
    NetBlockRing() = default;
    ~NetBlockRing() { Close(); }

    // A server that has said nothing for this long has failed, as WinINet's receive time-out would say.
    static constexpr DWORD kReceiveTimeoutMs = 5000;
    // As many as a browser follows, or more.
    static constexpr int kMostRedirects = 20;
    // Downloads that a server may hold up at once in the whole process: those still connecting, and those
    // that outlived their ring's close. Under Wine each keeps a thread and its connection until the server
    // closes. An open beyond these waits for one to connect or end, and fails with E_BUSY when none has
    // within the receive time-out.
    static constexpr int kMostHeldUp = 8;
    static int CountHeldUp() { return heldUpCount_; }

    // Connects and starts the download. With `tempCopy` all of it is also written to a temporary file.
    // One that makes no progress for the receive time-out, in finding or reaching the server or in hearing
    // from it, or hasn't been answered by `connectBy`, fails with E_FILE_READ; one that answers with another HTTP
    // status than a success fails it with E_FILE_OPEN. The ring must be owned by a shared_ptr, since the download
    // thread takes a share.
    HRESULT Open(const wchar_t* url, uint32_t blockSize, bool tempCopy, Deadline connectBy = kNoDeadline);
    // Stops the download and, unless its thread is held up in a read, frees all. The consumer must be
    // done with its block. A thread that is held up frees the rest when it ends. The status sink is let go
    // of at once: nobody is told anything afterwards.
    HRESULT Close();
    // From any thread: ends the download and every wait. What is stored can still be popped.
    HRESULT SignalStop(HRESULT result);
    // From any thread, also before or while Open runs: the open ends within a moment with E_CANCELLED,
    // however long the server would take, and so does any later one.
    void Cancel();
    HRESULT SetStatusSink(INetStatusSink* sink);

    // The oldest block, which stays the ring's; S_FALSE and an empty one at the end. A wait for one that
    // outlasts the receive time-out ends the download with E_FILE_READ. One that outlasts `by` ends only the
    // wait: it gives what has come, and E_FILE_READ when nothing has.
    HRESULT PopBlock(MutableByteSpan& block, Deadline by = kNoDeadline);
    // Gives back the block that was popped last, if that hasn't been done.
    HRESULT ReleaseBlock();

    // Drops what is stored.
    HRESULT SeekTempCopy(int64_t position);
    // Makes room for a block, but never delivers one.
    HRESULT ReadTempCopyBlock(MutableByteSpan& block);

    bool IsRunning() const { return running_; }
    // The download has ended and every block has been given back.
    bool IsDrained();
    // Why the download ended: S_OK while it runs, and when it came to the end of the resource.
    HRESULT GetResult() const { return running_ ? S_OK : threadResult_.load(); }
    uint32_t GetBlockSize() const { return blockSize_; }
    HINTERNET GetUrlHandle() const { return url_.Get(); }
    // The body's length as the server stated it once connected; -1 when it stated none.
    int64_t GetContentLength() const { return contentLength_; }
    // The server's head once connected, as WinINet holds it: its status line, then a field a line, in the
    // ANSI code page. Empty when it is longer than a head may be.
    ByteSpan GetServerHead() const { return serverHead_; }

    // No station's head is longer, though it may list many fields.
    static constexpr size_t kLongestHead = 64 * 1024;

private:
    using UniqueInternet = UniqueResource<HINTERNET, InternetCloseHandle>;
    using Lock = std::unique_lock<Mutex>;

    static constexpr size_t kSlots = 10;
    static constexpr size_t kPrefill = 2;

    enum class Wait { kSignalled, kStopped, kTimedOut };

    HRESULT AwaitPlace(Deadline by);
    HRESULT StartDownload(const wchar_t* url, bool tempCopy);
    HRESULT AwaitConnection(Deadline by);
    static bool HasFallenSilent(uint64_t since);
    void Shutdown();
    bool JoinDownload();
    void LetGoOfAllButTheRead();
    bool CountAsHeldUp(bool withinLimit);
    void UncountAsHeldUp();
    static DWORD WINAPI DownloadThread(void* ring);
    void EndDownload(HRESULT result);
    static void CALLBACK OnInternetStatus(HINTERNET, DWORD_PTR ring, DWORD status, void*, DWORD);
    HRESULT ConnectAndDownload();
    HRESULT Connect(UniqueInternet& url);
    static DWORD QueryStatusCode(HINTERNET url);
    bool FollowRedirect(HINTERNET url);
    static int64_t QueryContentLength(HINTERNET url);
    static DWORD QueryHeadLength(HINTERNET request);
    static GlobalBlock QueryServerHead(HINTERNET url);
    bool HasHeadGrown(DWORD& length) const;
    HRESULT Download();
    bool AwaitBytes(DWORD& available);
    HRESULT PushBlock(ByteSpan bytes);

    Wait WaitUnlocked(Lock& lock, const UniqueHandle& event, DWORD milliseconds = INFINITE);
    void SendStatusUnlocked(Lock& lock, NetStatus status);
    bool Refill(Lock& lock, Deadline by);
    void Empty();

    UniqueInternet internet_;
    GlobalArray<wchar_t> urlText_;  // For the download thread, which connects; redirects change it.
    UniqueInternet url_;            // Set by the download thread before it sets `connected_`.
    UniqueHandle connected_;
    std::atomic<HRESULT> connectResult_ = S_OK;
    std::atomic<int64_t> contentLength_ = -1;  // Set with `url_`.
    GlobalBlock serverHead_;                   // Set with `url_`.
    // The request whose answer WinINet is taking in, from the status callback; null before and after.
    std::atomic<HINTERNET> answering_ = nullptr;
    // When the download began to wait for the server without a byte since; 0 while it doesn't wait.
    std::atomic<uint64_t> silentSince_ = 0;
    // When WinINet last told of progress with the request, from the start of the download on.
    std::atomic<uint64_t> progressAt_ = 0;
    UniqueHandle thread_;
    DWORD threadId_ = 0;
    std::shared_ptr<NetBlockRing> threadShare_;  // Until the thread has taken it.
    UniqueHandle slotFree_;
    UniqueHandle dataReady_;
    UniqueHandle stop_;
    std::atomic<bool> running_ = false;
    std::atomic<bool> cancelled_ = false;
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
    bool downloadEnded_ = false;
    bool counted_ = false;  // In `heldUpCount_`.

    static inline std::atomic<int> heldUpCount_ = 0;
};
