#include "ui/mail.h"

#include <gtest/gtest.h>

#include "build_settings.h"
#include "sdk/gdi_handles.h"
#include "tests/support/import_hook.h"
#include "tests/support/window_driver.h"

#include <mapi.h>

namespace {

std::string g_sent;
ULONG g_answer;
LPMAPISENDMAIL g_export;

ULONG WINAPI RecordMail(LHANDLE, ULONG_PTR window, MapiMessage* message, FLAGS, ULONG) {
    EXPECT_FALSE(IsWindowEnabled(reinterpret_cast<HWND>(window)));
    g_sent = message->lpszSubject;
    if (message->nRecipCount) g_sent += std::string(" to ") + message->lpRecips->lpszAddress;
    if (message->nFileCount) g_sent += std::string(" with ") + message->lpFiles->lpszPathName;
    return g_answer;
}

LPMAPISENDMAIL WINAPI FindMailExport(HMODULE, const char*) { return g_export; }

TEST(MailGui, TheMessageReachesTheMailProgramAndGivingUpIsNoFailure) {
    const UniqueWindow window = test::MakeWindow();
    const test::ImportHook hook(GetModuleHandleW(nullptr), "GetProcAddress", FindMailExport);
    EXPECT_EQ(SendMailToSupport(window.Get(), L"No program"), E_FAIL);

    g_export = RecordMail;
    g_answer = MAPI_USER_ABORT;
    EXPECT_EQ(SendMailToSupport(window.Get(), std::wstring(300, L's').c_str()), S_OK);
    EXPECT_EQ(g_sent, std::string(255, 's') + " to " KELMP3_MAIL_ADDRESS);
    g_answer = MAPI_E_FAILURE;
    EXPECT_EQ(SendMailWithAttachment(window.Get(), L"C:\\a.mp3", L"a.mp3", L"Song"), E_FAIL);
    EXPECT_EQ(g_sent, "Song with C:\\a.mp3");
    EXPECT_TRUE(IsWindowEnabled(window.Get()));
}

}  // namespace
