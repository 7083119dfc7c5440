/*
 * Drives the real dialogs from outside: a ModalWindow opens one, the tests turn pages, click and
 * read controls by id, and its result tells how the dialog ended. The About tests share
 * g_lastAboutPage, which the sheet sets when it closes, so a test that depends on the first page
 * has to set it first. The remaining tests cover the system information text, the version strings
 * of the DLL and the tip dialog.
 */
#include "ui/about_box.h"

#include <gtest/gtest.h>

#include "build_settings.h"
#include "foundation/registry.h"
#include "foundation/resources.h"
#include "foundation/version_info.h"
#include "host/link_control.h"
#include "host/plugin_library.h"
#include "resources/about_ids.h"
#include "tests/support/private_registry.h"
#include "tests/support/window_driver.h"
#include "ui/bitmaps.h"
#include "ui/system_info_text.h"
#include "ui/tip_of_the_day.h"

namespace {

using test::FindControl;
using test::TextOf;

bool Holds(const std::wstring& text, const wchar_t* part) { return text.find(part) != std::wstring::npos; }

test::ModalWindow OpenAbout(AboutBoxInfo info) {
    // The link control's window class has to exist before a page that contains one is created.
    host::RegisterLinkControl();
    // The percent, ampersand and dollar signs would show if the name were used as a format or a
    // pattern.
    info.appName = L"100% & $more";
    // The lambda keeps its own copy of the structure, but the texts in it are still the caller's
    // pointers, so those strings have to outlive the window.
    return {L"About 100% & $more", [info] { return ShowAboutSheet(nullptr, &info, sizeof info); }};
}

HWND FrontPage(HWND sheet) { return PropSheet_GetCurrentPageHwnd(sheet); }

HWND TurnTo(HWND sheet, int position) {
    SendMessageW(sheet, PSM_SETCURSEL, position, 0);
    // The window is asked for after the turn, because a property sheet creates a page when it is
    // first shown.
    return FrontPage(sheet);
}

void Close(test::ModalWindow& sheet) {
    test::Click(sheet, IDOK);
    EXPECT_EQ(sheet.Result(), 0);
}

TEST(AboutBoxGui, ShowsEveryPageWithTheCallersTextsAsTheyAre) {
    // Another test may have left a page here, and the checks expect to start on the first.
    g_lastAboutPage = 0;
    // A long text with a format sign at its end, to show that it is neither cut nor formatted.
    const std::wstring longList = std::wstring(5000, L'c') + L" %s";
    SIZE logoSize;
    const BITMAPINFOHEADER* logo = LoadBitmapResource(IDB_MAKER, &logoSize);
    auto sheet = OpenAbout({.versionText = L"Version 1",
                            .linkText = L"Link",
                            .skinAuthor = L"Author",
                            .computerExtraText = L"Extra %s",
                            .componentsText = longList.c_str(),
                            .devicesText = L"Device $d",
                            .pages = 0x1FFE,
                            .logo = logo,
                            .logoWidth = logoSize.cx,
                            .logoHeight = logoSize.cy});
    EXPECT_FALSE(IsWindowVisible(FindControl(sheet, IDCANCEL)));

    const wchar_t* const captions[] = {L"General",
                                       L"Computer",
                                       L"Performance",
                                       L"Codecs",
                                       L"CD Database",
                                       L"Portable Devices",
                                       L"Copyrights",
                                       L"Skin",
                                       L"Copyrights and Patents",
                                       L"Components",
                                       L"Multimedia Devices",
                                       L"Copyrights"};
    for (int position = 0; const wchar_t* caption : captions) {
        // The position is raised here, so messages and screenshots count from 1 while the sheet
        // counts from 0.
        const HWND page = TurnTo(sheet, position++);
        EXPECT_EQ(TextOf(page), caption);
        EXPECT_EQ(test::FindLayoutFault(page), "") << position;
        test::SaveScreenshot("about_" + std::to_string(position));
    }

    // These controls can be read now because the loop has visited the pages, and so created them.
    EXPECT_EQ(TextOf(sheet, IDC_ABOUT_NAME), L"100% & $more");
    EXPECT_EQ(TextOf(sheet, IDC_ABOUT_VERSION), L"Version 1");
    EXPECT_EQ(TextOf(sheet, IDC_ABOUT_LINK), L"Link");
    EXPECT_EQ(TextOf(sheet, IDC_ABOUT_SKIN_AUTHOR), L"Author");
    // The page adds a line end to the caller's text.
    EXPECT_EQ(TextOf(sheet, IDC_ABOUT_COMPONENTS), longList + L"\r\n");
    EXPECT_EQ(TextOf(sheet, IDC_ABOUT_DEVICES), L"Device $d");
    EXPECT_TRUE(TextOf(sheet, IDC_ABOUT_COPYRIGHTS_TEXT).ends_with(L"zlib License."));
    EXPECT_TRUE(TextOf(sheet, IDC_ABOUT_SYSTEM_INFO).ends_with(L" MB\r\n\r\nExtra %s"));
    Close(sheet);
}

TEST(AboutBoxGui, OpensOnThePageAskedForOrShownLast) {
    // The start page is not among the pages, so the call has to return 0 at once. If a sheet
    // opened, this direct call would wait for someone to close it.
    const AboutBoxInfo lacksItsStartPage = {.startPage = kStartOnComputerPage, .pages = ABOUT_PAGE_GENERAL};
    EXPECT_EQ(ShowAboutSheet(nullptr, &lacksItsStartPage, sizeof lacksItsStartPage), 0);

    // The order matters: the first round stores the page that the second one opens as the last.
    for (const int startPage : {kStartOnPerformancePage, kStartOnLastPage}) {
        auto sheet = OpenAbout({.startPage = startPage});
        EXPECT_EQ(TextOf(FrontPage(sheet)), L"Performance");
        Close(sheet);
        EXPECT_EQ(g_lastAboutPage, IDD_ABOUT_PERFORMANCE);
    }
}

TEST(AboutBoxGui, RegionalLogoTakesThePlaceOfTheMakers) {
    // This has to come before the locale is written, so that the value goes to the private
    // registry.
    const test::PrivateRegistry registry;
    for (const DWORD locale : {1, 2}) {
        ASSERT_EQ(WriteSharedLocale(locale), S_OK);
        auto sheet = OpenAbout({.pages = ABOUT_PAGE_GENERAL});
        // Locale 1 keeps the regional logo hidden and locale 2 shows it.
        EXPECT_EQ(IsWindowVisible(FindControl(sheet, IDC_ABOUT_TOP_LOGO)), locale == 2);
        Close(sheet);
    }
}

TEST(SystemInfoText, ValuesLineUpAndDebugAddsItsSection) {
    // The old text has to be gone afterwards, as the new one is compared from its first character.
    const UniqueWindow edit = test::MakeWindow(L"Edit", L"stale", ES_MULTILINE);
    FormatSystemInfoText(edit.Get(), nullptr, false);
    // The spaces after a label depend on its length, so that the values start in one column.
    EXPECT_TRUE(TextOf(edit.Get()).starts_with(L"Operating System\r\n    Platform:                Windows"));
    EXPECT_FALSE(Holds(TextOf(edit.Get()), L"Debug"));
    FormatSystemInfoText(edit.Get(), nullptr, true);
    EXPECT_TRUE(Holds(TextOf(edit.Get()), L"\r\n    Page size:               4 KB\r\n"));
    EXPECT_TRUE(Holds(TextOf(edit.Get()), L"\r\n    Min. app address:        00010000h\r\n"));

    wchar_t narrow[8];
    EXPECT_EQ(FormatInfoLabel(L"Platform", 30, narrow, std::size(narrow)), 8);
    // The buffer sets the limit, not the width of 30: four spaces, three letters and the
    // terminator fill its eight characters.
    EXPECT_STREQ(narrow, L"    Pla");
}

TEST(VersionInfo, ReadsTheTextsOfTheDll) {
    const std::wstring dll = host::ProgramFolder() / L"kelmp3.dll";
    wchar_t text[32];
    EXPECT_EQ(GetVersionInfoString(dll.c_str(), L"FileVersion", text, std::size(text)), S_OK);
    // The empty wide literal makes the joined version text wide too.
    EXPECT_STREQ(text, L"" KELMP3_VERSION);
    // The name has seven letters, so with its terminator it just fits into 8.
    EXPECT_EQ(GetVersionInfoString(dll.c_str(), L"CompanyName", text, 8), S_OK);
    EXPECT_STREQ(text, L"Vantrel");
    // A missing string and a missing file give the same error.
    EXPECT_EQ(GetVersionInfoString(dll.c_str(), L"Absent", text, std::size(text)), E_ITEM_NOT_FOUND);
    EXPECT_EQ(GetVersionInfoString(L"absent.dll", L"FileVersion", text, std::size(text)), E_ITEM_NOT_FOUND);
}

TEST(TipOfTheDayGui, GoesRoundItsTipsUntilTurnedOff) {
    // The current tip is the last one, so the first click on Next has to go round to the first
    // tip.
    TipOfTheDayInfo info = {g_supportResources, IDS_LEGAL_NOTICE_1, IDS_LEGAL_NOTICE_2, IDS_LEGAL_NOTICE_2, true};
    // The dialog works on this very structure, so the changes it makes can be checked below.
    test::ModalWindow dialog(L"Tip of the Day", [&] { return ShowTipOfTheDay(nullptr, info, false); });
    EXPECT_EQ(test::FindLayoutFault(dialog), "");
    test::SaveScreenshot("tip");
    for (const UINT id : {info.firstId, info.lastId}) {
        test::Click(dialog, IDC_TIP_NEXT);
        EXPECT_EQ(TextOf(dialog, IDC_TIP_PANEL), g_supportResources->GetString(id));
    }
    test::Click(dialog, IDC_TIP_SHOW_AT_STARTUP);
    // Escape closes the dialog, and the cleared check box still counts.
    test::PressKey(dialog, VK_ESCAPE);

    // The result is the id after the tip shown, even past the last one, while currentId has
    // already gone round to the first.
    EXPECT_EQ(dialog.Result(), IDS_LEGAL_NOTICE_2 + 1);
    EXPECT_EQ(info.currentId, info.firstId);
    EXPECT_EQ(info.bulb, nullptr);
    // With the tips turned off the call returns 0 without opening a dialog.
    EXPECT_EQ(ShowTipOfTheDay(nullptr, info, false), 0u);
}

}  // namespace
