#include "ui/error_display.h"

#include "foundation/error_catalogue.h"
#include "foundation/format.h"
#include "foundation/resources.h"
#include "foundation/strings.h"
#include "foundation/text_edit.h"
#include "resources/error_ids.h"
#include "sdk/status_codes.h"
#include "ui/extended_message_box.h"

#include <cstring>

namespace {

constexpr int kMessageCapacity = 2048;
constexpr int kContextCapacity = 8192;
constexpr int kWarningCapacity = 50;
constexpr std::wstring_view kLineEnd = L"\r\n";

// Not locked: a crash report must never wait for a lock that the crashed code holds.
struct ErrorState {
    HRESULT lastContextStatus;
    wchar_t message[kMessageCapacity];
    DWORD contextOwnerThread;
    int contextLineCount;
    wchar_t context[kContextCapacity];
};

ErrorState g_errorState;

// Keeps one thread's lines out of another's report, unless both tell of the same failure.
bool MayAddContext(HRESULT status) {
    if (g_errorState.contextOwnerThread == 0) g_errorState.contextOwnerThread = GetCurrentThreadId();
    return g_errorState.contextOwnerThread == GetCurrentThreadId() || status == g_errorState.lastContextStatus;
}

}  // namespace

const wchar_t* ComposeErrorText(UINT_PTR operation, HRESULT status, const wchar_t* argument) {
    FormatText(g_errorState.message, OperationText(operation), argument ? argument : L"");

    wchar_t missing[100];
    const wchar_t* reason = StatusMessage(status);
    if (!reason) {
        FormatText(missing, g_supportResources->GetString(IDS_MESSAGE_MISSING), status);
        reason = missing;
    }
    return StrAppendN(g_errorState.message, reason);
}

HRESULT AddErrorContext(HRESULT status, const wchar_t* format, ...) {
    if (!format || !NeedsFormatting(format)) return AddErrorContextLine(status, format);

    // A line that this cuts is too long for the context as well, and is refused there.
    wchar_t line[kContextCapacity];
    va_list arguments;
    va_start(arguments, format);
    FormatTextV(line, format, arguments);
    va_end(arguments);
    return AddErrorContextLine(status, line);
}

HRESULT AddErrorContextLine(HRESULT status, const wchar_t* line) {
    if (!MayAddContext(status)) return E_FAIL;
    if (!line) return E_POINTER;

    const int used = StrLen(g_errorState.context);
    if (used + StrLen(line) + std::ssize(kLineEnd) >= kContextCapacity) return E_FAIL;
    TextWriter(g_errorState.context + used, kContextCapacity - used).Append(line).Append(kLineEnd);
    ++g_errorState.contextLineCount;
    g_errorState.lastContextStatus = status;
    return S_OK;
}

HRESULT GetErrorContextStatus() { return g_errorState.lastContextStatus; }

int ClearErrorState() {
    std::memset(&g_errorState, 0, sizeof(g_errorState));
    return 0;
}

int DisplayErrorBox(HWND owner, UINT style, const wchar_t* text, bool warning) {
    // Both are copied: the text is usually the state's own, and new errors may come while the box is up.
    wchar_t message[kWarningCapacity + kMessageCapacity] = {};
    if (warning) g_supportResources->ReadString(IDS_WARNING_PREFIX, message, kWarningCapacity);
    StrAppendN(message, text);
    wchar_t details[kContextCapacity];
    StrCopyN(details, g_errorState.contextLineCount > 0 ? g_errorState.context : nullptr);
    ClearErrorState();

    if (!*details) return ShowExtendedMessageText(owner, style & ~XMB_DETAILS, nullptr, message);
    return ShowExtendedMessageText(owner, style | XMB_DETAILS, details, message);
}

int ReportStatusError(HWND owner, UINT type, UINT_PTR operation, HRESULT status, const wchar_t* argument,
                      bool warning) {
    if (status == E_CANCELLED) return IDOK;
    return DisplayErrorBox(owner, type, ComposeErrorText(operation, status, argument), warning);
}
