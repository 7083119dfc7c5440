/*
 * Provides a window class that shows its text as an underlined link and tells its parent of clicks
 * through WM_NOTIFY. LinkProc keeps the font in the window's extra bytes, where DrawLink finds it
 * when painting. RegisterLinkControl must have run before a window of this class is created.
 */
#include "host/link_control.h"

#include "host/failure.h"
#include "sdk/gdi_handles.h"
#include "sdk/host_services.h"

namespace host {
namespace {

constexpr COLORREF kLinkColor = RGB(0, 102, 204);
constexpr int kFontSlot = 0;  // Of the window's extra bytes.

// Null until the first WM_SETFONT, since Windows clears the extra bytes.
HFONT FontOf(HWND link) { return reinterpret_cast<HFONT>(GetWindowLongW(link, kFontSlot)); }

void DrawLink(HWND link, HDC dc) {
    RECT client;
    GetClientRect(link, &client);
    // Asks the parent for a brush as a static control does, so the link blends in. The parent may
    // also set colours in the DC, so the link's own are set afterwards.
    const LRESULT background =
        SendMessageW(GetParent(link), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(link));
    FillRect(dc, &client, reinterpret_cast<HBRUSH>(background));

    // The underline goes into a copy, as the font itself belongs to whoever set it.
    LOGFONTW shape = {};
    GetObjectW(FontOf(link), sizeof shape, &shape);
    shape.lfUnderline = TRUE;
    const UniqueFont font(CreateFontIndirectW(&shape));
    // Declared after the font, and so destroyed before it.
    const SelectedObject selected(dc, font.Get());
    SetTextColor(dc, kLinkColor);
    SetBkMode(dc, TRANSPARENT);
    wchar_t text[MAX_PATH];
    const int length = GetWindowTextW(link, text, std::size(text));
    DrawTextW(dc, text, length, &client, DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
}

void NotifyClick(HWND link) {
    // May live on the stack, because SendMessageW returns only after the parent has handled it.
    NMHDR notification = {link, static_cast<UINT_PTR>(GetDlgCtrlID(link)), kLinkClickedCode};
    SendMessageW(GetParent(link), WM_NOTIFY, notification.idFrom, reinterpret_cast<LPARAM>(&notification));
}

LRESULT CALLBACK LinkProc(HWND link, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SETFONT:
        SetWindowLongW(link, kFontSlot, wParam);
        [[fallthrough]];
    case WM_SETTEXT:
        // No erasing is needed, as DrawLink fills the whole client area.
        InvalidateRect(link, nullptr, FALSE);
        break;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(FontOf(link));
    case WM_PAINT:
        // The temporary PaintDc lasts until DrawLink has returned.
        DrawLink(link, PaintDc(link).Get());
        return 0;
    case WM_LBUTTONUP:
        NotifyClick(link);
        return 0;
    }
    return DefWindowProcW(link, message, wParam, lParam);
}

}  // namespace

void RegisterLinkControl() {
    WNDCLASSW windowClass = {};
    // Lets other modules, such as the plug-in, create the control without this module's instance
    // handle.
    windowClass.style = CS_GLOBALCLASS;
    windowClass.lpfnWndProc = LinkProc;
    windowClass.cbWndExtra = sizeof(HFONT);
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_HAND);
    windowClass.lpszClassName = kLinkControlClass;
    if (!RegisterClassW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        throw Failure(kLinkControlClass, HRESULT_FROM_WIN32(GetLastError()));
}

}  // namespace host
