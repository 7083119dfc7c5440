// What the user sees when an exception escapes a worker thread.
#pragma once

#include "foundation/exception_guard.h"
#include "sdk/status_codes.h"

// Shows the report in an error box, on the faulting thread, and takes the exception. It passes on a
// misalignment, and everything while a debugger is attached.
LONG ExceptionReportFilter(EXCEPTION_POINTERS* exception, const char* threadLabel);

// The result of `HRESULT body()`, or E_EXCEPTION_OCCURRED after the report.
template <class Body>
HRESULT RunWithCrashReport(const char* threadLabel, Body body) {
    HRESULT status = E_EXCEPTION_OCCURRED;
    RunGuarded([&] { status = body(); },
               [&](EXCEPTION_POINTERS* exception) { return ExceptionReportFilter(exception, threadLabel); });
    return status;
}
