#include "foundation/monitors.h"

#include "foundation/strings.h"
#include "sdk/handles.h"

namespace {

struct MonitorApi {
    decltype(&EnumDisplayMonitors) enumerate = FallbackEnumDisplayMonitors;
    decltype(&GetMonitorInfoW) getInfo = FallbackGetMonitorInfo;
    decltype(&MonitorFromPoint) fromPoint = FallbackMonitorFromPoint;
    decltype(&MonitorFromRect) fromRect = FallbackMonitorFromRect;
    decltype(&MonitorFromWindow) fromWindow = FallbackMonitorFromWindow;
};

MonitorApi g_monitorApi;

template <class Function>
void UseSystemFunction(Function& slot, const char* name) {
    if (const auto found = FindExport<Function>(GetModuleHandleW(L"USER32"), name)) slot = found;
}

RECT ScreenRect() { return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

bool WantsDefault(DWORD flags) { return flags & (MONITOR_DEFAULTTOPRIMARY | MONITOR_DEFAULTTONEAREST); }

bool GetRestoredRect(HWND window, RECT& rect) {
    if (!IsIconic(window)) return GetWindowRect(window, &rect);
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof placement;
    const bool known = GetWindowPlacement(window, &placement);
    rect = placement.rcNormalPosition;
    return known;
}

}  // namespace

bool InitMonitorApi(HMODULE) {
    UseSystemFunction(g_monitorApi.enumerate, "EnumDisplayMonitors");
    UseSystemFunction(g_monitorApi.getInfo, "GetMonitorInfoW");
    UseSystemFunction(g_monitorApi.fromPoint, "MonitorFromPoint");
    UseSystemFunction(g_monitorApi.fromRect, "MonitorFromRect");
    UseSystemFunction(g_monitorApi.fromWindow, "MonitorFromWindow");
    return true;
}

bool TermMonitorApi(HMODULE) { return true; }

BOOL CallEnumDisplayMonitors(HDC dc, const RECT* clip, MONITORENUMPROC callback, LPARAM data) {
    return g_monitorApi.enumerate(dc, clip, callback, data);
}

BOOL CallGetMonitorInfo(HMONITOR monitor, MONITORINFO* info) { return g_monitorApi.getInfo(monitor, info); }

std::optional<MONITORINFOEXW> ReadMonitorInfo(HMONITOR monitor) {
    MONITORINFOEXW info = {};
    info.cbSize = sizeof info;
    if (!monitor || !CallGetMonitorInfo(monitor, &info)) return std::nullopt;
    return info;
}

HMONITOR CallMonitorFromPoint(POINT point, DWORD flags) { return g_monitorApi.fromPoint(point, flags); }

HMONITOR CallMonitorFromRect(const RECT* rect, DWORD flags) { return g_monitorApi.fromRect(rect, flags); }

HMONITOR CallMonitorFromWindow(HWND window, DWORD flags) { return g_monitorApi.fromWindow(window, flags); }

BOOL WINAPI FallbackEnumDisplayMonitors(HDC dc, const RECT* clip, MONITORENUMPROC callback, LPARAM data) {
    if (!callback) return FALSE;
    RECT area = ScreenRect();
    if (dc) {
        RECT clipBox;
        POINT origin;
        const int region = GetClipBox(dc, &clipBox);
        if (region == NULLREGION) return TRUE;
        if (region == ERROR || !GetDCOrgEx(dc, &origin)) return FALSE;
        OffsetRect(&area, -origin.x, -origin.y);
        if (!IntersectRect(&area, &area, &clipBox)) return TRUE;
    }
    if (clip && !IntersectRect(&area, &area, clip)) return TRUE;
    return callback(PRIMARY_MONITOR_STANDIN, dc, &area, data);
}

BOOL WINAPI FallbackGetMonitorInfo(HMONITOR monitor, MONITORINFO* info) {
    RECT workArea;
    if (monitor != PRIMARY_MONITOR_STANDIN || !info || info->cbSize < sizeof(MONITORINFO) ||
        !SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0))
        return FALSE;
    info->rcMonitor = ScreenRect();
    info->rcWork = workArea;
    info->dwFlags = MONITORINFOF_PRIMARY;
    if (info->cbSize >= sizeof(MONITORINFOEXW)) StrCopyN(static_cast<MONITORINFOEXW*>(info)->szDevice, L"DISPLAY");
    return TRUE;
}

HMONITOR WINAPI FallbackMonitorFromPoint(POINT point, DWORD flags) {
    const RECT screen = ScreenRect();
    return WantsDefault(flags) || PtInRect(&screen, point) ? PRIMARY_MONITOR_STANDIN : nullptr;
}

HMONITOR WINAPI FallbackMonitorFromRect(const RECT* rect, DWORD flags) {
    if (WantsDefault(flags)) return PRIMARY_MONITOR_STANDIN;
    const RECT screen = ScreenRect();
    const bool touches = rect->right > 0 && rect->bottom > 0 && rect->left < screen.right && rect->top < screen.bottom;
    return touches ? PRIMARY_MONITOR_STANDIN : nullptr;
}

HMONITOR WINAPI FallbackMonitorFromWindow(HWND window, DWORD flags) {
    if (WantsDefault(flags)) return PRIMARY_MONITOR_STANDIN;
    RECT rect;
    return GetRestoredRect(window, rect) ? FallbackMonitorFromRect(&rect, flags) : nullptr;
}

int GetSystemMetricsSingleMonitor(int index) {
    switch (index) {
    case SM_XVIRTUALSCREEN:
    case SM_YVIRTUALSCREEN:
        return 0;
    case SM_CXVIRTUALSCREEN:
        return GetSystemMetrics(SM_CXSCREEN);
    case SM_CYVIRTUALSCREEN:
        return GetSystemMetrics(SM_CYSCREEN);
    case SM_CMONITORS:
    case SM_SAMEDISPLAYFORMAT:
        return 1;
    default:
        return GetSystemMetrics(index);
    }
}

BOOL CALLBACK StopMonitorEnumProc(HMONITOR, HDC, RECT*, LPARAM) { return FALSE; }
