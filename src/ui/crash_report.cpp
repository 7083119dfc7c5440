#include "ui/crash_report.h"

#include "foundation/error_catalogue.h"
#include "foundation/strings.h"
#include "foundation/sysinfo.h"
#include "ui/error_display.h"
#include "ui/exception_report.h"
#include "ui/message_box.h"

LONG ExceptionReportFilter(EXCEPTION_POINTERS* exception, const char* threadLabel) {
    constexpr int kReportCapacity = 4096;
    if (exception->ExceptionRecord->ExceptionCode == EXCEPTION_DATATYPE_MISALIGNMENT || IsDebuggerAttached())
        return EXCEPTION_CONTINUE_SEARCH;

    char report[kReportCapacity];
    FormatExceptionReport(report, kReportCapacity, threadLabel, exception, 0);
    wchar_t wideReport[kReportCapacity];
    AnsiToWide(wideReport, report);

    ClearErrorState();
    AddErrorContextLine(E_EXCEPTION_OCCURRED, GetMessageBoxService().defaultCaption);
    AddErrorContextLine(E_EXCEPTION_OCCURRED, wideReport);
    ReportStatusError(nullptr, MB_ICONEXCLAMATION, kCurrentOperation, E_EXCEPTION_OCCURRED, nullptr, false);
    return EXCEPTION_EXECUTE_HANDLER;
}
