#include "ui/dialog_controls.h"

#include "foundation/strings.h"
#include "ui/geometry.h"

namespace {

constexpr UINT kOnlyBounds = SWP_NOZORDER | SWP_NOACTIVATE;

}  // namespace

bool MoveWindowTo(HWND window, int x, int y) {
    return SetWindowPos(window, nullptr, x, y, 0, 0, kOnlyBounds | SWP_NOSIZE);
}

bool ResizeWindow(HWND window, int width, int height) {
    return SetWindowPos(window, nullptr, 0, 0, width, height, kOnlyBounds | SWP_NOMOVE);
}

bool HasWindowClass(HWND window, const wchar_t* className) {
    wchar_t name[80];
    return GetClassNameW(window, name, std::size(name)) && StrCompareNoCase(name, className) == 0;
}

bool MoveDlgItemBy(HWND dialog, int id, int dx, int dy) {
    RECT rect;
    return GetDlgItemRect(dialog, nullptr, id, rect) &&
           MoveWindowTo(GetDlgItem(dialog, id), rect.left + dx, rect.top + dy);
}

bool ResizeDlgItemBy(HWND dialog, int id, int dw, int dh) {
    const HWND control = GetDlgItem(dialog, id);
    const RECT client = ClientRectOf(control);
    return control && ResizeWindow(control, client.right + dw, client.bottom + dh);
}

bool AlignDlgItemToOther(HWND dialog, HWND otherDialog, int id, int otherId) {
    const HWND otherControl = GetDlgItem(otherDialog ? otherDialog : GetParent(dialog), otherId);
    RECT own, other;
    return otherControl && GetDlgItemRect(dialog, otherControl, otherId, other) &&
           GetDlgItemRect(dialog, nullptr, id, own) &&
           MoveWindow(GetDlgItem(dialog, id), other.left, own.top, RectWidth(other), RectHeight(own), TRUE);
}

bool ExtendWindowToParentRight(HWND window, HWND parent) {
    const RECT rect = WindowRectOf(window);
    const int right = WindowRectOf(parent ? parent : GetParent(window)).right;
    return rect.right >= right || ResizeWindow(window, right - rect.left, RectHeight(rect));
}

void EnableDlgItems(HWND dialog, std::span<const int> ids, bool enable) {
    for (const int id : ids) EnableWindow(GetDlgItem(dialog, id), enable);
}

void ShowDlgItems(HWND dialog, std::span<const int> ids, bool show) {
    for (const int id : ids) ShowWindow(GetDlgItem(dialog, id), show ? SW_SHOWNA : SW_HIDE);
}

int GetCheckedRadioButton(HWND dialog, int firstId, int lastId, int defaultId) {
    for (int id = firstId; id <= lastId; ++id) {
        if (IsDlgButtonChecked(dialog, id)) return id;
    }
    return defaultId;
}

bool GetDlgItemRect(HWND dialog, HWND control, int id, RECT& rect) {
    if (!control) control = GetDlgItem(dialog, id);
    rect = control ? MapRect(nullptr, dialog, WindowRectOf(control)) : RECT{};
    return control != nullptr;
}

bool IsPointInDlgItem(HWND dialog, int id, int x, int y, bool clientCoordinates) {
    RECT rect = WindowRectOf(GetDlgItem(dialog, id));
    if (clientCoordinates) rect = MapRect(nullptr, dialog, rect);
    return IsPointInRect(rect, x, y);
}

void GetClientRectWithScrollBars(HWND window, RECT& rect) {
    rect = ClientRectOf(window);
    const LONG style = GetWindowStyle(window);
    if (style & WS_VSCROLL) rect.right += GetSystemMetrics(SM_CXVSCROLL);
    if (style & WS_HSCROLL) rect.bottom += GetSystemMetrics(SM_CYHSCROLL);
}

bool CloseDroppedComboBox() {
    HWND combo = GetFocus();
    if (HasWindowClass(combo, L"Edit")) combo = GetParent(combo);
    if (!HasWindowClass(combo, L"ComboBox") || !SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0)) return false;
    SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
    return true;
}
