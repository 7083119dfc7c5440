// What the user sees when an exception escapes a worker thread.
#pragma once

#include "foundation/exception_guard.h"
#include "sdk/status_codes.h"

// Shows the report in an error box and takes the exception; the faulting thread waits until the box is
// closed. It passes on a misalignment, and everything while a debugger is attached. When the box can't be
// built, because the faulting thread holds a lock that it needs, the process ends with the exception's code.
LONG ExceptionReportFilter(EXCEPTION_POINTERS* exception, const char* threadLabel);

// The box is built on a thread of the report's own, so that a thread that has run out of stack can
// still be reported. Started once for the process, on the first call; false when it can't be.
bool StartCrashReporter();

// The result of `HRESULT body()`, or E_EXCEPTION_OCCURRED after the report.
template <class Body>
HRESULT RunWithCrashReport(const char* threadLabel, Body body) {
    // Now, while there is stack to start it with.
    StartCrashReporter();
    HRESULT status = E_EXCEPTION_OCCURRED;
    RunGuarded([&] { status = body(); },
               [&](EXCEPTION_POINTERS* exception) { return ExceptionReportFilter(exception, threadLabel); });
    return status;
}
