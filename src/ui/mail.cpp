#include "ui/mail.h"

#include "build_settings.h"
#include "foundation/strings.h"
#include "ui/system_library.h"

#include <mapi.h>

namespace {

constexpr int kFieldCapacity = 256;

template <int Capacity>
struct AnsiText {
    explicit AnsiText(const wchar_t* wide) { WideToAnsi(text, wide); }

    char text[Capacity];
};

// Keeps the user out of a window while the mail program has the floor.
class BusyWindow {
public:
    explicit BusyWindow(HWND window) : window_(window), cursor_(SetCursor(LoadCursorW(nullptr, IDC_WAIT))) {
        EnableWindow(window, FALSE);
        SetCapture(window);
        SetFocus(nullptr);
    }
    BusyWindow(const BusyWindow&) = delete;
    BusyWindow& operator=(const BusyWindow&) = delete;

    ~BusyWindow() {
        ReleaseCapture();
        EnableWindow(window_, TRUE);
        // By way of the desktop, since the window may still count as active without looking so.
        SetActiveWindow(GetDesktopWindow());
        SetActiveWindow(window_);
        SetFocus(window_);
        SetCursor(cursor_);
    }

private:
    HWND window_;
    HCURSOR cursor_;
};

HRESULT SendMail(HWND window, const wchar_t* subject, MapiMessage message) {
    const UniqueModule library = LoadSystemLibrary(L"MAPI32.DLL");
    const auto send = FindExport<LPMAPISENDMAIL>(library.Get(), "MAPISendMail");
    if (!send) return E_FAIL;

    AnsiText<kFieldCapacity> ansiSubject(subject);
    message.lpszSubject = ansiSubject.text;
    const BusyWindow busy(window);
    const ULONG result = send(0, reinterpret_cast<ULONG_PTR>(window), &message, MAPI_LOGON_UI | MAPI_DIALOG, 0);
    return result == SUCCESS_SUCCESS || result == MAPI_USER_ABORT || result == MAPI_E_LOGIN_FAILURE ? S_OK : E_FAIL;
}

}  // namespace

HRESULT SendMailWithAttachment(HWND window, const wchar_t* filePath, const wchar_t* fileName, const wchar_t* subject) {
    AnsiText<MAX_PATH + 1> path(filePath);
    AnsiText<MAX_PATH + 1> name(fileName);
    MapiFileDesc file = {};
    file.nPosition = static_cast<ULONG>(-1);  // Nowhere in the text.
    file.lpszPathName = path.text;
    file.lpszFileName = name.text;

    MapiMessage message = {};
    message.nFileCount = 1;
    message.lpFiles = &file;
    return SendMail(window, subject, message);
}

HRESULT SendMailTo(HWND window, const wchar_t* subject, const wchar_t* recipientName, const wchar_t* recipientAddress) {
    AnsiText<kFieldCapacity> name(recipientName);
    AnsiText<kFieldCapacity> address(recipientAddress);
    MapiRecipDesc recipient = {};
    recipient.ulRecipClass = MAPI_TO;
    recipient.lpszName = name.text;
    recipient.lpszAddress = address.text;

    MapiMessage message = {};
    message.nRecipCount = 1;
    message.lpRecips = &recipient;
    return SendMail(window, subject, message);
}

HRESULT SendMailToSupport(HWND window, const wchar_t* subject) {
    static constexpr wchar_t kSupportAddress[] = L"" KELMP3_MAIL_ADDRESS;
    return SendMailTo(window, subject, kSupportAddress, kSupportAddress);
}
