#include "foundation/resources.h"
#include "resources/error_ids.h"
#include "sdk/gdi_handles.h"
#include "tests/ui/box_fixture.h"
#include "ui/geometry.h"
#include "ui/window_text.h"

namespace {

using test::MakeWindow;
using MessageBoxes = BoxFixture;
using MessageBoxGui = BoxFixture;

std::vector<std::wstring> g_log;

HWND AddChild(HWND parent, const wchar_t* windowClass, DWORD style = 0) {
    return MakeWindow(windowClass, L"", WS_CHILD | style, {0, 0, 300, 120}, parent, 7).Detach();
}

TEST_F(MessageBoxes, AHandlerAnswersInsteadOfTheUser) {
    AnswerWith(0);
    EXPECT_EQ(ShowMessageBox(nullptr, L"100%s", L"Caption", MB_YESNO), 0);
    AnswerWith(IDNO);
    EXPECT_EQ(ShowMessageBoxF(nullptr, MB_YESNO, L"%d of %s", 3, L"many"), IDNO);
    ShowMessageBoxRes(g_supportResources, nullptr, MB_OK, IDS_MESSAGE_MISSING, 0xAB);
    ShowMessageBoxF(nullptr, MB_OK, L"%s%s%s", std::wstring(1000, L'a').c_str(), std::wstring(1000, L'b').c_str(),
                    std::wstring(1000, L'c').c_str());

    ASSERT_EQ(asked_.size(), 4u);
    EXPECT_EQ(asked_[0].text, L"100%s");
    EXPECT_EQ(asked_[0].caption, L"Caption");
    EXPECT_EQ(asked_[1].text, L"3 of many");
    EXPECT_EQ(asked_[1].caption, L"(none)");
    EXPECT_EQ(asked_[2].text, L"\n\nError 0x000000ab (message missing)");
    EXPECT_EQ(asked_[3].text.size(), 2047u);
}

TEST_F(MessageBoxes, AutoAnswerPressesTheDefaultButtonOnTheUiThreadOnly) {
    ASSERT_TRUE(EnableAutoAnswerMessageBoxes([](const wchar_t* text) { g_log.push_back(text); }));
    const std::pair<UINT, int> cases[] = {
        {0x0500, IDOK},     {0x0307, IDOK},          {0x0101, IDCANCEL},        {0x0202, IDIGNORE},
        {0x0203, IDCANCEL}, {0x020B, kAnswerDelete}, {0x010D, kAnswerYesToAll}, {0x030D, kAnswerNoToAll},
    };
    for (const auto& [type, answer] : cases) EXPECT_EQ(ShowMessageBox(nullptr, L"Go?", nullptr, type), answer) << type;
    EXPECT_EQ(g_log, std::vector<std::wstring>(std::size(cases), L"Go?"));

    void* log = GetMessageBoxService().handlerData;
    EXPECT_EQ(AutoAnswerMessageBox(log, nullptr, L"Go?", nullptr, MB_YESNO | MB_DEFBUTTON3), kNotAnswered);
    EXPECT_TRUE(g_log.back().starts_with(L"Invalid Message Box parameter"));

    std::thread([] {
        EXPECT_FALSE(SetMessageBoxHandler(nullptr, nullptr));
        EXPECT_EQ(ShowMessageBox(nullptr, L"Go?", nullptr, MB_OK), 0);
    }).join();
}

TEST_F(MessageBoxGui, TheMainWindowOwnsBoxesUnlessTheyRefuse) {
    const UniqueWindow main = MakeWindow();
    InitMessageBoxService(GetModuleHandleW(nullptr), main.Get(), kCaption);
    AnswerWith(IDOK);
    ShowMessageBox(nullptr, L"", nullptr, MB_OK);
    ShowMessageBox(kNoOwner, L"", nullptr, MB_OK);
    EXPECT_EQ(asked_.at(0).owner, main.Get());
    EXPECT_EQ(asked_.at(1).owner, nullptr);
}

TEST_F(MessageBoxGui, ABoxThatTheHandlerDeclinesIsShownAndLeavesNoHook) {
    AnswerWith(kNotAnswered);
    test::ModalWindow box(kCaption, [] { return ShowMessageBoxF(nullptr, MB_YESNO, L"Keep %s?", L"it"); });
    EXPECT_EQ(test::TextOf(box, 0xFFFF), L"Keep it?");
    test::Click(box, IDNO);
    EXPECT_EQ(box.Result(), IDNO);
    EXPECT_EQ(GetMessageBoxService().hook, nullptr);
}

// Wine gives its message box a caption only after creating it, so a dialog window that is born with the
// caption, as the box of Windows is, stands in for it.
TEST_F(MessageBoxGui, TheHookPlacesTheFirstDialogWithTheCaption) {
    static RECT placed[3];
    static const TIMERPROC createWindows = [](HWND, UINT, UINT_PTR timer, DWORD) CALLBACK {
        KillTimer(nullptr, timer);
        const wchar_t* captions[] = {L"Other", kCaption, kCaption};
        for (int i = 0; i < 3; ++i)
            placed[i] = WindowRectOf(MakeWindow(WC_DIALOG, captions[i], WS_POPUP, {0, 0, 300, 120}).Get());
        PostQuitMessage(0);
    };
    const auto show = [](UINT type) {
        std::thread([type] {
            SetTimer(nullptr, 0, 0, createWindows);
            ShowMessageBox(nullptr, L"Text", nullptr, type);
        }).join();
    };

    show(MB_OK);
    EXPECT_EQ(placed[0].left, 0);
    EXPECT_EQ(placed[1].left, (GetSystemMetrics(SM_CXSCREEN) - 300) / 2);
    EXPECT_EQ(placed[1].top, GetSystemMetrics(SM_CYSCREEN) / 3 - 40);
    EXPECT_EQ(placed[2].left, 0);
    show(MB_SYSTEMMODAL | MB_ICONHAND);
    EXPECT_EQ(placed[1].left, 0);
}

TEST(WindowTextGui, SettersFormatAndAppend) {
    const UniqueWindow parent = MakeWindow();
    const HWND edit = AddChild(parent.Get(), L"Edit", ES_MULTILINE);

    EXPECT_EQ(SetWindowTextF(parent.Get(), L"%d items", 12), 8);
    EXPECT_EQ(test::TextOf(parent.Get()), L"12 items");
    EXPECT_EQ(SetWindowTextF(parent.Get(), nullptr), 0);
    EXPECT_EQ(SetDlgItemTextF(parent.Get(), 8, L"no such control"), 0);
    EXPECT_EQ(SetDlgItemTextRes(g_supportResources, parent.Get(), 7, IDS_WARNING_PREFIX), 9);

    // Setting a text would clear the mark.
    SendMessageW(edit, EM_SETMODIFY, TRUE, 0);
    EXPECT_EQ(UpdateDlgItemTextF(parent.Get(), 7, L"%s: ", L"Warning"), 9);
    EXPECT_TRUE(SendMessageW(edit, EM_GETMODIFY, 0, 0));

    EXPECT_EQ(AppendEditTextF(edit, L"~~%d", 1), 1);
    SendMessageW(edit, EM_SETSEL, 0, 3);
    AppendEditTextF(edit, L" more");
    EXPECT_EQ(test::TextOf(edit), L"Warning: 1 more\r\n");
    AppendEditTextF(edit, nullptr);
    EXPECT_EQ(test::TextOf(edit), L"");
    EXPECT_FALSE(ApplyCodePageDialogFont(parent.Get(), nullptr));
}

TEST(JapaneseWindowText, OnlyDirectChildrenGetTheFont) {
    const UniqueWindow dialog = MakeWindow();
    const HWND child = AddChild(dialog.Get(), L"Static");
    const HWND grandchild = AddChild(child, L"Static");
    EXPECT_TRUE(ApplyCodePageDialogFont(dialog.Get(), nullptr));
    EXPECT_NE(SendMessageW(child, WM_GETFONT, 0, 0), 0);
    EXPECT_EQ(SendMessageW(grandchild, WM_GETFONT, 0, 0), 0);
}

}  // namespace
