#include "ui/toolbar.h"

#include <gtest/gtest.h>

#include "foundation/resources.h"
#include "tests/support/window_driver.h"

#include <commctrl.h>

namespace {

TEST(Toolbar, HiddenButtonsTakeNoRoom) {
    InitCommonControls();
    const UniqueWindow parent = test::MakeWindow();
    const HWND toolbar = CreateToolbar(g_supportResources, parent.Get(), WS_CHILD, 7);
    ASSERT_EQ(toolbar, GetDlgItem(parent.Get(), 7));
    for (const int command : {1, 2, 3}) {
        TBBUTTON button = {};
        button.idCommand = command;
        button.fsState = command == 2 ? TBSTATE_HIDDEN : TBSTATE_ENABLED;
        SendMessageW(toolbar, TB_ADDBUTTONSW, 1, reinterpret_cast<LPARAM>(&button));
    }
    const LRESULT one = SendMessageW(toolbar, TB_GETBUTTONSIZE, 0, 0);
    SIZE all;
    MeasureToolbarButtons(toolbar, all);
    EXPECT_EQ(all.cx, 2 * LOWORD(one));
    EXPECT_EQ(all.cy, HIWORD(one));
}

TEST(Toolbar, HelpNamesTheButtonUnderTheMouse) {
    InitCommonControls();
    const TBBUTTON buttons[] = {{0, 40, TBSTATE_ENABLED, BTNS_BUTTON, {}, 0, 0},
                                {8, 0, TBSTATE_ENABLED, BTNS_SEP, {}, 0, 0},
                                {0, 41, TBSTATE_ENABLED, BTNS_BUTTON, {}, 0, 0}};
    const UniqueWindow parent = test::MakeWindow(L"Static", L"", WS_POPUP, {50, 60, 350, 260});
    const HWND toolbar =
        CreateToolbarEx(parent.Get(), WS_CHILD, 1, 0, nullptr, 0, buttons, 3, 16, 16, 16, 16, sizeof(TBBUTTON));
    const auto commandAt = [&](int index) {
        RECT rect = {};
        SendMessageW(toolbar, TB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&rect));
        HELPINFO request = {};
        request.MousePos = {rect.left, rect.top};
        ClientToScreen(toolbar, &request.MousePos);
        return ToolbarHelpHitTest(toolbar, &request) ? request.iCtrlId : -1;
    };
    EXPECT_EQ(commandAt(2), 41);
    EXPECT_EQ(commandAt(1), -1);
}

}  // namespace
