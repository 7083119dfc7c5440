/*
 * Wraps the messages of a common-controls toolbar: one function makes the control, and the other
 * two walk its items by index, up to TB_BUTTONCOUNT, and ask the control for their rectangles.
 * Nothing is kept here, as the toolbar window holds all the state.
 */
#include "ui/toolbar.h"

#include "foundation/resources.h"
#include "ui/geometry.h"

#include <commctrl.h>

#include <algorithm>

namespace {

TBBUTTON ButtonAt(HWND toolbar, int index) {
    TBBUTTON button = {};
    SendMessageW(toolbar, TB_GETBUTTON, index, reinterpret_cast<LPARAM>(&button));
    return button;
}

}  // namespace

HWND CreateToolbar(ResourceModule* resources, HWND parent, DWORD style, int id) {
    const HWND toolbar = CreateWindowExW(0, TOOLBARCLASSNAMEW, nullptr, style, 0, 0, 0, 0, parent,
                                         reinterpret_cast<HMENU>(id), resources->GetResourceInstance(), nullptr);
    // The control learns the size of TBBUTTON from this message, which has to come before the
    // first button is added.
    if (toolbar) SendMessageW(toolbar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    return toolbar;
}

void MeasureToolbarButtons(HWND toolbar, SIZE& size) {
    size = {};
    const LRESULT count = SendMessageW(toolbar, TB_BUTTONCOUNT, 0, 0);
    for (int index = 0; index < count; ++index) {
        const TBBUTTON button = ButtonAt(toolbar, index);
        // A hidden button takes no room. TB_GETRECT below goes by the command id, where
        // TB_GETBUTTON went by the index.
        if (button.fsState & TBSTATE_HIDDEN) continue;
        RECT rect = {};
        SendMessageW(toolbar, TB_GETRECT, button.idCommand, reinterpret_cast<LPARAM>(&rect));
        size.cx += RectWidth(rect);
        size.cy = std::max<LONG>(size.cy, RectHeight(rect));
    }
}

bool ToolbarHelpHitTest(HWND toolbar, HELPINFO* request) {
    POINT mouse = request->MousePos;
    ScreenToClient(toolbar, &mouse);
    const int count = SendMessageW(toolbar, TB_BUTTONCOUNT, 0, 0);
    for (int index = 0; index < count; ++index) {
        RECT rect = {};
        SendMessageW(toolbar, TB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&rect));
        if (!IsPointInRect(rect, mouse.x, mouse.y)) continue;

        const TBBUTTON button = ButtonAt(toolbar, index);
        // An item without a command, as separators often are, leaves the request as it was.
        if (button.idCommand == 0) return false;
        request->iCtrlId = button.idCommand;
        return true;
    }
    return false;
}
