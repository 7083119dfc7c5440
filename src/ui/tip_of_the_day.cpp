#include "ui/tip_of_the_day.h"

#include "foundation/format.h"
#include "foundation/resources.h"
#include "foundation/strings.h"
#include "foundation/sysinfo.h"
#include "resources/about_ids.h"
#include "ui/bitmaps.h"
#include "ui/dialog_controls.h"
#include "ui/dialog_template.h"
#include "ui/fonts.h"
#include "ui/gdi_cache.h"
#include "ui/geometry.h"
#include "ui/window_placement.h"
#include "ui/window_text.h"

namespace {

constexpr int kTextMargin = 8;
constexpr int kBulbTop = 16;
constexpr int kMaxTipLength = 1024;

DialogItemDesc Button(uint16_t id, UINT textId, uint32_t kind, int16_t x, int16_t y, int16_t cx, int16_t cy) {
    return {kControlStyle | WS_GROUP | WS_TABSTOP | kind, WS_EX_NOPARENTNOTIFY,    x, y, cx, cy, id,
            MAKEINTRESOURCEW(kButtonClassAtom),           MAKEINTRESOURCEW(textId)};
}

GlobalBlock BuildTipDialog() {
    const DialogItemDesc items[] = {
        Button(IDC_TIP_CLOSE, IDS_TIP_CLOSE, BS_DEFPUSHBUTTON, 222, 136, 50, 14),
        Button(IDC_TIP_NEXT, IDS_TIP_NEXT, BS_PUSHBUTTON, 162, 136, 50, 14),
        Button(IDC_TIP_SHOW_AT_STARTUP, IDS_TIP_SHOW_AT_STARTUP, BS_AUTOCHECKBOX, 8, 140, 103, 10),
        Button(IDC_TIP_PANEL, 0, BS_GROUPBOX, 8, 4, 264, 126),
    };
    const DialogTemplateDesc dialog = {
        .style = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_3DLOOK,
        .itemCount = std::size(items),
        .cx = 280,
        .cy = 158,
        .title = MAKEINTRESOURCEW(IDS_TIP_TITLE),
    };
    return BuildDialogTemplate(g_supportResources, dialog, items);
}

TipOfTheDayInfo& InfoOf(HWND dialog) { return *reinterpret_cast<TipOfTheDayInfo*>(GetWindowLongW(dialog, DWL_USER)); }

void FillAndFrame(HDC dc, const RECT& rect, int color) {
    SelectObject(dc, GetCachedBrush(color));
    SelectObject(dc, GetCachedPen(color, UIPEN_SOLID));
    Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
}

void DrawLines(HDC dc, int color, std::initializer_list<POINT> points) {
    SelectObject(dc, GetCachedPen(color, UIPEN_SOLID));
    Polyline(dc, points.begin(), points.size());
}

void DrawSunkenBorder(HDC dc, const RECT& rect) {
    const int right = rect.right - 1, bottom = rect.bottom - 1;
    DrawLines(dc, COLOR_BTNSHADOW, {{rect.left, bottom}, {rect.left, rect.top}, {right, rect.top}});
    DrawLines(dc, COLOR_BTNHIGHLIGHT, {{rect.left, bottom}, {right, bottom}, {right, rect.top - 1}});
}

void DrawBulb(HDC dc, HBITMAP bulb, const RECT& column) {
    BITMAP shape;
    const UniqueMemoryDc bulbDc(CreateCompatibleDC(dc));
    if (!bulbDc || !GetObjectW(bulb, sizeof shape, &shape)) return;
    const SelectedObject selected(bulbDc.Get(), bulb);
    DrawTransparentBitmap(bulbDc.Get(), shape, GetSysColor(COLOR_INACTIVECAPTION));
    BitBlt(dc, column.left + (RectWidth(column) - shape.bmWidth) / 2, column.top + kBulbTop, shape.bmWidth,
           shape.bmHeight, bulbDc.Get(), 0, 0, SRCCOPY);
}

void DrawHeader(HDC dc, const RECT& area) {
    const wchar_t* header = g_supportResources->GetString(IDS_TIP_HEADER);
    const int y = area.top + (RectHeight(area) - GetUiFontCharSize(UIFONT_BOLD12)->cy) / 2;
    SelectObject(dc, GetUiFont(UIFONT_BOLD12));
    ExtTextOutW(dc, area.left + kTextMargin, y, ETO_CLIPPED | ETO_OPAQUE, &area, header, StrLen(header), nullptr);
}

void DrawTip(HDC dc, HWND panel, RECT area) {
    wchar_t tip[kMaxTipLength + 1];
    const int length = GetWindowTextW(panel, tip, std::size(tip));
    SelectObject(dc, GetUiFont(UIFONT_MEDIUM12));
    SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, tip, length, &area, DT_EXPANDTABS | DT_WORDBREAK);
}

void PaintTipPanel(const TipOfTheDayInfo& info, HWND panel, HDC dc, const RECT& rect) {
    const SavedDcState saved(dc);
    const RECT column = {rect.left, rect.top, rect.left + RectWidth(rect) / 8, rect.bottom};
    const int ruleY = rect.top + RectHeight(rect) / 4;
    FillAndFrame(dc, rect, COLOR_WINDOW);
    FillAndFrame(dc, column, COLOR_INACTIVECAPTION);
    DrawLines(dc, COLOR_INACTIVECAPTION, {{rect.left, ruleY}, {rect.right, ruleY}});
    DrawSunkenBorder(dc, rect);
    DrawBulb(dc, info.bulb, column);

    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    DrawHeader(dc, {column.right, rect.top + 1, rect.right - 1, ruleY - 1});
    DrawTip(dc, panel,
            {column.right + kTextMargin, ruleY + 1 + kTextMargin, rect.right - 1 - kTextMargin, rect.bottom - 1});
}

// Through a bitmap, so that a new tip doesn't flicker. A null `dc` answers WM_PAINT.
void PaintTipWindow(const TipOfTheDayInfo& info, HWND panel, HDC dc) {
    if (!dc) {
        const PaintDc paint(panel);
        if (paint.Get()) PaintTipWindow(info, panel, paint.Get());
        return;
    }
    const RECT client = ClientRectOf(panel);
    const UniqueBitmap buffer(CreateCompatibleBitmap(dc, client.right, client.bottom));
    const UniqueMemoryDc bufferDc(CreateCompatibleDC(dc));
    if (!buffer || !bufferDc) return PaintTipPanel(info, panel, dc, client);
    const SelectedObject selected(bufferDc.Get(), buffer.Get());
    PaintTipPanel(info, panel, bufferDc.Get(), client);
    BitBlt(dc, 0, 0, client.right, client.bottom, bufferDc.Get(), 0, 0, SRCCOPY);
}

LRESULT CALLBACK TipPanelWndProc(HWND panel, UINT message, WPARAM wParam, LPARAM lParam) {
    const TipOfTheDayInfo& info = InfoOf(GetParent(panel));
    switch (message) {
    case WM_PAINT:
        PaintTipWindow(info, panel, nullptr);
        return 1;
    case WM_SETTEXT:
        // The group box would draw the text as its caption.
        InvalidateRect(panel, nullptr, FALSE);
        return DefWindowProcW(panel, message, wParam, lParam);
    case WM_DESTROY:
        SetWindowProc(panel, info.previousPanelProc);
        break;
    }
    return CallWindowProcW(info.previousPanelProc, panel, message, wParam, lParam);
}

void SetTipText(HWND dialog, const TipOfTheDayInfo& info) {
    wchar_t tip[kMaxTipLength + 1];
    ExpandText(tip, info.resources->GetString(info.currentId));
    SetDlgItemTextF(dialog, IDC_TIP_PANEL, L"%s", tip);
}

void SelectTip(TipOfTheDayInfo& info, UINT id) {
    info.currentId = id < info.firstId || id > info.lastId ? info.firstId : id;
}

void InitTipDialog(HWND dialog, TipOfTheDayInfo& info) {
    PlaceWindow(dialog, nullptr, nullptr, PW_OVERPARENT | PW_UPPERTHIRD);
    SetChecked(dialog, IDC_TIP_SHOW_AT_STARTUP, info.showAtStartup);
    info.previousPanelProc = SetWindowProc(GetDlgItem(dialog, IDC_TIP_PANEL), TipPanelWndProc);
    info.bulb = LoadBitmapW(g_supportModule, MAKEINTRESOURCEW(IDB_TIP_BULB));
    SetTipText(dialog, info);
}

void HandleTipCommand(HWND dialog, TipOfTheDayInfo& info, int id) {
    switch (id) {
    case IDOK:
    case IDCANCEL:
    case IDC_TIP_CLOSE:
        EndDialog(dialog, id);
        break;
    case IDC_TIP_NEXT:
        SelectTip(info, info.currentId + 1);
        SetTipText(dialog, info);
        break;
    case IDC_TIP_SHOW_AT_STARTUP:
        info.showAtStartup = IsChecked(dialog, id);
        break;
    }
}

INT_PTR CALLBACK TipDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) SetWindowLongW(dialog, DWL_USER, lParam);
    if (!GetWindowLongW(dialog, DWL_USER)) return FALSE;
    TipOfTheDayInfo& info = InfoOf(dialog);
    switch (message) {
    case WM_INITDIALOG:
        InitTipDialog(dialog, info);
        return TRUE;
    case WM_COMMAND:
        HandleTipCommand(dialog, info, LOWORD(wParam));
        return TRUE;
    case WM_DESTROY:
        DeleteObject(std::exchange(info.bulb, nullptr));
        break;
    }
    return FALSE;
}

}  // namespace

UINT ShowTipOfTheDay(HWND owner, TipOfTheDayInfo& info, bool force) {
    if (!force && !info.showAtStartup) return 0;
    SelectTip(info, info.currentId);
    const HINSTANCE instance =
        owner ? reinterpret_cast<HINSTANCE>(GetWindowLongW(owner, GWL_HINSTANCE)) : g_supportModule;
    const GlobalBlock dialog = BuildTipDialog();
    if (!dialog.empty())
        DialogBoxIndirectParamW(instance, AsDialogTemplate(dialog), owner, TipDialogProc,
                                reinterpret_cast<LPARAM>(&info));
    const UINT next = info.currentId + 1;
    SelectTip(info, next);
    return next;
}
