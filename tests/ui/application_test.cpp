#include "ui/application.h"

#include "foundation/resources.h"
#include "ui/gdi_handles.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(Application, HiddenToolbarButtonsTakeNoRoom) {
    InitCommonControls();
    const UniqueWindow parent(
        CreateWindowW(L"Static", L"", WS_POPUP, 0, 0, 400, 100, nullptr, nullptr, nullptr, nullptr));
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

TEST(Application, DuplicateOfABlockIsEqualAndUnlocked) {
    using UniqueGlobal = UniqueResource<HGLOBAL, GlobalFree>;
    const UniqueGlobal original(GlobalAlloc(GMEM_FIXED, 4));
    std::memcpy(original.Get(), "abc", 4);
    const UniqueGlobal copy(DuplicateGlobalMemory(original.Get()));
    ASSERT_TRUE(copy);
    EXPECT_EQ(GlobalFlags(copy.Get()) & GMEM_LOCKCOUNT, 0u);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(copy.Get())), "abc");
    EXPECT_EQ(DuplicateGlobalMemory(nullptr), nullptr);
}

}  // namespace
