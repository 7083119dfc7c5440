#include "ui/crash_report.h"

#include "foundation/error_catalogue.h"
#include "foundation/strings.h"
#include "foundation/sysinfo.h"
#include "sdk/handles.h"
#include "ui/error_display.h"
#include "ui/exception_report.h"
#include "ui/message_box.h"

#include <new>

namespace {

constexpr int kReportCapacity = 4096;
// For the reporter to show that it can build the box. It needs a few milliseconds, and a machine under
// heavy load may take a hundred times as long.
constexpr DWORD kReadyPatienceMs = 5000;

using GetHeapHandleFunction = intptr_t(__cdecl*)();

// The C run time's heap, where the box's texts and tables are kept; null when it can't be found.
HANDLE FindRuntimeHeap() {
    const auto getHeapHandle = FindExport<GetHeapHandleFunction>(GetModuleHandleW(L"msvcrt"), "_get_heap_handle");
    return getHeapHandle ? reinterpret_cast<HANDLE>(getHeapHandle()) : nullptr;
}

// Writes the report and shows the box for threads that have crashed. A thread whose stack has
// overflowed has about a page left, less than the report, the error display and the dialog need
// together, so that work is done here, on a thread with a stack of its own, started while there was room.
// The crashed thread only hands over its exception and waits, in a few calls that need little stack.
//
// A fault may also come while the crashed thread holds a lock that the report and the box need: a heap's,
// when the heap was already damaged, or the loader's. Nothing can be shown then, and the host would wait for
// ever; so would a box already shown for an earlier fault, which can't close without them. So before it
// waits for anything, each crashed thread has a prober of the report's own take each of them and let go; a
// thread that doesn't hear so in time ends the process, as the fault would have unhandled.
class CrashReporter {
public:
    // Null when the thread can't be had.
    static CrashReporter* Get() {
        // Never destroyed: a thread may crash while the process ends.
        static CrashReporter* const reporter = Start();
        return reporter;
    }

    // On the crashed thread. One at a time: a second waits for the first box to close, once it is known
    // that the box can close.
    void Report(EXCEPTION_POINTERS* exception, const char* threadLabel) {
        // Ending the process allocates nothing and takes no lock of ours.
        if (!AreTheLocksFree()) TerminateProcess(GetCurrentProcess(), exception->ExceptionRecord->ExceptionCode);
        WaitForSingleObject(turn_.Get(), INFINITE);
        // Left set when the thread before was ended while it waited.
        ResetEvent(ready_.Get());
        ResetEvent(reported_.Get());
        request_ = {exception, threadLabel, GetCurrentThreadId()};
        if (SignalObjectAndWait(requested_.Get(), ready_.Get(), kReadyPatienceMs, FALSE) != WAIT_OBJECT_0)
            TerminateProcess(GetCurrentProcess(), exception->ExceptionRecord->ExceptionCode);
        WaitForSingleObject(reported_.Get(), INFINITE);
        ReleaseMutex(turn_.Get());
    }

private:
    // What the crashed thread hands over. Its stack, which the report reads, stays as it is while it waits.
    struct Request {
        EXCEPTION_POINTERS* exception;
        const char* threadLabel;
        DWORD threadId;
    };

    static CrashReporter* Start() {
        // Its first answer looks the function up, which a thread short of stack can't afford.
        IsDebuggerAttached();
        // Never freed either, since one of its threads may have started before the other failed.
        auto* reporter = new (std::nothrow) CrashReporter;
        return reporter && reporter->Run() ? reporter : nullptr;
    }

    bool Run() {
        turn_.Reset(CreateMutexW(nullptr, FALSE, nullptr));
        requested_.Reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
        ready_.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        reported_.Reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
        probeTurn_.Reset(CreateMutexW(nullptr, FALSE, nullptr));
        probeRequested_.Reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
        probed_.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        if (!turn_ || !requested_ || !ready_ || !reported_ || !probeTurn_ || !probeRequested_ || !probed_) return false;
        runtimeHeap_ = FindRuntimeHeap();
        // The thread runs our code for as long as the process lives, so the module must stay.
        HMODULE pinned = nullptr;
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                           reinterpret_cast<const wchar_t*>(&ExceptionReportFilter), &pinned);
        return UniqueHandle(CreateThread(nullptr, 0, ProbeThread, this, 0, nullptr)) &&
               UniqueHandle(CreateThread(nullptr, 0, ReportThread, this, 0, nullptr));
    }

    // False when the locks weren't had in time, as when the calling thread holds one. Crashed threads
    // probe one at a time, and a probe that is held up means that the process is ending.
    bool AreTheLocksFree() {
        const DWORD turn = WaitForSingleObject(probeTurn_.Get(), kReadyPatienceMs);
        if (turn != WAIT_OBJECT_0 && turn != WAIT_ABANDONED) return false;
        ResetEvent(probed_.Get());
        const bool probed =
            SignalObjectAndWait(probeRequested_.Get(), probed_.Get(), kReadyPatienceMs, FALSE) == WAIT_OBJECT_0;
        ReleaseMutex(probeTurn_.Get());
        return probed;
    }

    static DWORD WINAPI ProbeThread(void* argument) {
        auto& self = *static_cast<CrashReporter*>(argument);
        for (;;) {
            WaitForSingleObject(self.probeRequested_.Get(), INFINITE);
            self.TakeAndLetGoOfTheLocks();
            SetEvent(self.probed_.Get());
        }
    }

    static DWORD WINAPI ReportThread(void* argument) {
        auto& self = *static_cast<CrashReporter*>(argument);
        for (;;) {
            WaitForSingleObject(self.requested_.Get(), INFINITE);
            // A fault of the report's own must not leave the crashed thread waiting.
            RunGuarded([&] { self.ShowReport(); });
            SetEvent(self.ready_.Get());
            SetEvent(self.reported_.Get());
        }
    }

    void ShowReport() {
        char report[kReportCapacity];
        // Under Wine the module names take the loader lock and the process heap's.
        FormatExceptionReport(report, kReportCapacity, request_.threadLabel, request_.exception, 0, request_.threadId);
        wchar_t wideReport[kReportCapacity];
        AnsiToWide(wideReport, report);
        SetEvent(ready_.Get());

        ClearErrorState();
        AddErrorContextLine(E_EXCEPTION_OCCURRED, GetMessageBoxService().defaultCaption);
        AddErrorContextLine(E_EXCEPTION_OCCURRED, wideReport);
        ReportStatusError(nullptr, MB_ICONEXCLAMATION, kCurrentOperation, E_EXCEPTION_OCCURRED, nullptr, false);
    }

    // Those that the box needs besides: the loader's, for the libraries of its controls, and the heaps.
    void TakeAndLetGoOfTheLocks() const {
        char path[MAX_PATH];
        GetModuleFileNameA(nullptr, path, MAX_PATH);
        for (const HANDLE heap : {GetProcessHeap(), runtimeHeap_}) {
            if (heap && HeapLock(heap)) HeapUnlock(heap);
        }
    }

    UniqueHandle turn_;
    UniqueHandle requested_;
    UniqueHandle ready_;  // The reporter has all that the box needs.
    UniqueHandle reported_;
    UniqueHandle probeTurn_;
    UniqueHandle probeRequested_;
    UniqueHandle probed_;
    Request request_ = {};
    HANDLE runtimeHeap_ = nullptr;
};

}  // namespace

bool StartCrashReporter() { return CrashReporter::Get(); }

LONG ExceptionReportFilter(EXCEPTION_POINTERS* exception, const char* threadLabel) {
    if (exception->ExceptionRecord->ExceptionCode == EXCEPTION_DATATYPE_MISALIGNMENT || IsDebuggerAttached())
        return EXCEPTION_CONTINUE_SEARCH;
    if (CrashReporter* reporter = CrashReporter::Get()) reporter->Report(exception, threadLabel);
    return EXCEPTION_EXECUTE_HANDLER;
}
