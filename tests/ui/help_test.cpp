#include "ui/help.h"

#include <gtest/gtest.h>

#include "foundation/registry.h"
#include "host/plugin_library.h"
#include "sdk/gdi_handles.h"
#include "tests/support/files.h"
#include "tests/support/private_registry.h"
#include "tests/support/window_driver.h"
#include "ui/system_library.h"

namespace {

using host::ProgramFolder;

test::Path Touch(const test::Path& path) {
    test::WriteBytes(path, {});
    return path;
}

TEST(Help, TheSharedFolderTheModuleAndTheHostAreSearchedInTurn) {
    const test::PrivateRegistry registry;
    const test::TempFolder shared, home;
    // Any DLL will do that no other test looks for help on.
    std::filesystem::copy_file(ProgramFolder() / "kelmp3.dll", home / "help.test.dll");
    const UniqueModule module(LoadLibraryExW((home / "help.test.dll").c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES));
    ASSERT_TRUE(module);
    const UniqueRegKey key =
        CreateRegistryKey(HKEY_LOCAL_MACHINE, L"Software\\Vantrel Media Software\\Shared Information", KEY_WRITE);
    WriteRegistryText(key.Get(), L"HelpFolder", shared.Get().c_str());
    const auto locate = [&](HelpKind kind, bool helpFolderFirst) {
        wchar_t path[MAX_PATH] = L"stale";
        LocateHelpFile(kind, module.Get(), path, MAX_PATH, helpFolderFirst);
        return test::Path(path);
    };

    const test::Path besideHost = ProgramFolder() / "help.test.hlp";
    std::filesystem::remove(besideHost);  // A run that was cut short leaves it behind.
    EXPECT_EQ(locate(kWinHelp, true), "");
    Touch(besideHost);
    EXPECT_EQ(locate(kWinHelp, true), besideHost);
    const test::Path besideModule = Touch(home / "help.test.hlp");
    EXPECT_EQ(locate(kWinHelp, true), besideModule);
    std::filesystem::remove(besideHost);
    const test::Path inFolder = Touch(shared / "help.test.hlp");
    EXPECT_EQ(locate(kWinHelp, true), inFolder);
    EXPECT_EQ(locate(kWinHelp, false), besideModule);

    EXPECT_EQ(locate(kHtmlHelp, false), "");
    const test::Path html = Touch(shared / "help.test.chm");
    EXPECT_EQ(locate(kHtmlHelp, false), html);
}

TEST(Help, ALanguageVariantIsFoundByItsNameOrByItsFamily) {
    const test::TempFolder folder;
    const auto find = [&](const wchar_t* language, int capacity = MAX_PATH) {
        wchar_t path[MAX_PATH] = L"stale";
        const int length = FindLocalizedHelpFile(language, (folder / "a.hlp").c_str(), path, capacity);
        EXPECT_EQ(length, static_cast<int>(wcslen(path)));
        return test::Path(path).filename();
    };
    Touch(folder / "aENU.hlp");
    EXPECT_EQ(find(L"Enu"), "");
    EXPECT_EQ(find(L"DEU"), "");
    Touch(folder / "aDEA.hlp");
    EXPECT_EQ(find(L"DEU"), "aDEA.hlp");
    const int length = Touch(folder / "aDEU.hlp").native().size();
    EXPECT_EQ(find(L"DEU", length + 1), "aDEU.hlp");
    EXPECT_EQ(find(L"DEU", length), "");
}

TEST(Help, OnlyTheSystemFolderSuppliesLibraries) {
    EXPECT_TRUE(LoadSystemLibrary(L"HHCTRL.OCX"));
    EXPECT_FALSE(LoadSystemLibrary(L"kelmp3.dll")) << "found beside the program";
}

// WinHelpW talks to whichever window has the viewer's class, so the test plays the viewer.
class HelpGui : public testing::Test {
protected:
    using Request = std::pair<int, int>;  // The command and its data.

    HelpGui() {
        WNDCLASSW viewer = {};
        viewer.lpfnWndProc = Receive;
        viewer.lpszClassName = L"MS_WINHELP";
        RegisterClassW(&viewer);
        viewer_ = test::MakeWindow(viewer.lpszClassName);
    }
    ~HelpGui() override { SetHelpFilePath(kWinHelp, L""); }

    static LRESULT CALLBACK Receive(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message != WM_COPYDATA) return DefWindowProcW(window, message, wParam, lParam);
        const auto* words = static_cast<const WORD*>(reinterpret_cast<COPYDATASTRUCT*>(lParam)->lpData);
        requests_.emplace_back(words[1], words[2]);
        return TRUE;
    }

    static inline std::vector<Request> requests_;
    UniqueWindow viewer_;
};

TEST_F(HelpGui, APopupShowsTheTopicOfItsControl) {
    const HelpIdPair table[] = {{10, 1001}, {11, 0}, {0, 0}};
    const auto popup = [&](int helpId, int control) {
        return ShowControlHelpPopup(kWinHelp, viewer_.Get(), helpId, control, table, nullptr);
    };
    EXPECT_FALSE(popup(0, 10)) << "no file";
    SetHelpFilePath(kWinHelp, L"C:\\missing.hlp");
    EXPECT_TRUE(popup(5, 10));
    EXPECT_TRUE(popup(5, 12));
    for (const int control : {0, -1, 11}) EXPECT_FALSE(popup(5, control)) << control;
    EXPECT_FALSE(OpenHelp(kWinHelp, viewer_.Get(), 0, HELP_QUIT, nullptr));
    EXPECT_TRUE(OpenHelp(kWinHelp, viewer_.Get(), 77, HELP_CONTEXT, nullptr));
    EXPECT_TRUE(ShowControlHelpPopup(kWinHelp, viewer_.Get(), 0, 0, nullptr, nullptr));

    const std::vector<Request> expected = {
        {HELP_CONTEXTPOPUP, 1001}, {HELP_CONTEXTPOPUP, 5}, {HELP_CONTEXT, 77}, {HELP_QUIT, 0}};
    EXPECT_EQ(requests_, expected);
}

}  // namespace
