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

// Writes the report and shows the box for threads that have crashed. A thread whose stack has
// overflowed has about a page left, less than the report, the error display and the dialog need
// together, so that work is done here, on a thread with a stack of its own, started while there was room.
// The crashed thread only hands over its exception and waits, in a few calls that need little stack.
class CrashReporter {
public:
    // Null when the thread can't be had.
    static CrashReporter* Get() {
        // Never destroyed: a thread may crash while the process ends.
        static CrashReporter* const reporter = Start();
        return reporter;
    }

    // On the crashed thread. One at a time: a second waits for the first box to close.
    void Report(EXCEPTION_POINTERS* exception, const char* threadLabel) {
        WaitForSingleObject(turn_.Get(), INFINITE);
        // Left set when the thread before was ended while it waited.
        ResetEvent(reported_.Get());
        request_ = {exception, threadLabel, GetCurrentThreadId()};
        SignalObjectAndWait(requested_.Get(), reported_.Get(), INFINITE, FALSE);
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
        auto* reporter = new (std::nothrow) CrashReporter;
        if (reporter && reporter->Run()) return reporter;
        delete reporter;
        return nullptr;
    }

    bool Run() {
        turn_.Reset(CreateMutexW(nullptr, FALSE, nullptr));
        requested_.Reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
        reported_.Reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
        if (!turn_ || !requested_ || !reported_) return false;
        // The thread runs our code for as long as the process lives, so the module must stay.
        HMODULE pinned = nullptr;
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                           reinterpret_cast<const wchar_t*>(&ExceptionReportFilter), &pinned);
        return static_cast<bool>(UniqueHandle(CreateThread(nullptr, 0, ReportThread, this, 0, nullptr)));
    }

    static DWORD WINAPI ReportThread(void* argument) {
        auto& self = *static_cast<CrashReporter*>(argument);
        for (;;) {
            WaitForSingleObject(self.requested_.Get(), INFINITE);
            // A fault of the report's own must not leave the crashed thread waiting.
            RunGuarded([&] { ShowReport(self.request_); });
            SetEvent(self.reported_.Get());
        }
    }

    static void ShowReport(const Request& request) {
        char report[kReportCapacity];
        FormatExceptionReport(report, kReportCapacity, request.threadLabel, request.exception, 0, request.threadId);
        wchar_t wideReport[kReportCapacity];
        AnsiToWide(wideReport, report);

        ClearErrorState();
        AddErrorContextLine(E_EXCEPTION_OCCURRED, GetMessageBoxService().defaultCaption);
        AddErrorContextLine(E_EXCEPTION_OCCURRED, wideReport);
        ReportStatusError(nullptr, MB_ICONEXCLAMATION, kCurrentOperation, E_EXCEPTION_OCCURRED, nullptr, false);
    }

    UniqueHandle turn_;
    UniqueHandle requested_;
    UniqueHandle reported_;
    Request request_ = {};
};

}  // namespace

bool StartCrashReporter() { return CrashReporter::Get(); }

LONG ExceptionReportFilter(EXCEPTION_POINTERS* exception, const char* threadLabel) {
    if (exception->ExceptionRecord->ExceptionCode == EXCEPTION_DATATYPE_MISALIGNMENT || IsDebuggerAttached())
        return EXCEPTION_CONTINUE_SEARCH;
    if (CrashReporter* reporter = CrashReporter::Get()) reporter->Report(exception, threadLabel);
    return EXCEPTION_EXECUTE_HANDLER;
}
