// Small operations on windows and on a dialog's controls. Those that answer false found no such control.
#pragma once

#include <windows.h>

#include <span>

// Neither activates the window nor changes its place among its siblings.
bool MoveWindowTo(HWND window, int x, int y);
bool ResizeWindow(HWND window, int width, int height);
bool HasWindowClass(HWND window, const wchar_t* className);

bool MoveDlgItemBy(HWND dialog, int id, int dx, int dy);
// The new size is that of the control's client area plus the differences.
bool ResizeDlgItemBy(HWND dialog, int id, int dw, int dh);
// Gives a control the left edge and width of one in `otherDialog` (null: the dialog's parent).
bool AlignDlgItemToOther(HWND dialog, HWND otherDialog, int id, int otherId);
// A null `parent` stands for the window's own.
bool ExtendWindowToParentRight(HWND window, HWND parent);

void EnableDlgItems(HWND dialog, std::span<const int> ids, bool enable);
void ShowDlgItems(HWND dialog, std::span<const int> ids, bool show);
int GetCheckedRadioButton(HWND dialog, int firstId, int lastId, int defaultId);

// In the dialog's client coordinates. `id` counts when `control` is null.
bool GetDlgItemRect(HWND dialog, HWND control, int id, RECT& rect);
bool IsPointInDlgItem(HWND dialog, int id, int x, int y, bool clientCoordinates);
void GetClientRectWithScrollBars(HWND window, RECT& rect);

// True when the combo box that has the focus had its list open.
bool CloseDroppedComboBox();

inline bool IsChecked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
inline void SetChecked(HWND dialog, int id, bool checked) {
    CheckDlgButton(dialog, id, checked ? BST_CHECKED : BST_UNCHECKED);
}
inline void SetControlFont(HWND control, HFONT font, bool redraw) {
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw);
}

inline LONG GetWindowStyle(HWND window) { return GetWindowLongW(window, GWL_STYLE); }
inline LONG GetExStyle(HWND window) { return GetWindowLongW(window, GWL_EXSTYLE); }
inline LONG SetExStyle(HWND window, LONG style) { return SetWindowLongW(window, GWL_EXSTYLE, style); }
inline LONG SetDialogResult(HWND dialog, LONG value) { return SetWindowLongW(dialog, DWL_MSGRESULT, value); }
// Returns the previous procedure.
inline WNDPROC SetWindowProc(HWND window, WNDPROC procedure) {
    return reinterpret_cast<WNDPROC>(SetWindowLongW(window, GWL_WNDPROC, reinterpret_cast<LONG>(procedure)));
}
