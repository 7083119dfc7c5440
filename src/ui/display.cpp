#include "ui/display.h"

#include "foundation/monitors.h"
#include "sdk/gdi_handles.h"
#include "ui/gdi_cache.h"

#include <optional>

namespace {

constexpr int kHighColorBits = 16;

std::optional<bool> g_displayIsHighColor;
std::optional<bool> g_allMonitorsAreHighColor;

bool IsHighColor(HDC dc) { return GetDeviceCaps(dc, BITSPIXEL) >= kHighColorBits; }

BOOL CALLBACK CheckMonitorHighColor(HMONITOR monitor, HDC, RECT*, LPARAM allHighColor) {
    const auto info = ReadMonitorInfo(monitor);
    if (!info) return TRUE;
    const UniqueMemoryDc dc(CreateDCW(L"DISPLAY", info->szDevice, nullptr, nullptr));
    if (dc && !IsHighColor(dc.Get())) *reinterpret_cast<bool*>(allHighColor) = false;
    return TRUE;
}

}  // namespace

bool IsDisplayHighColor() {
    RefreshDisplayHighColor(false);
    return *g_displayIsHighColor;
}

bool AreAllMonitorsHighColor() {
    RefreshAllMonitorsHighColor(false);
    return *g_allMonitorsAreHighColor;
}

void RefreshDisplayHighColor(bool force) {
    if (force || !g_displayIsHighColor.has_value()) g_displayIsHighColor = IsHighColor(ScreenDc().Get());
}

bool RefreshAllMonitorsHighColor(bool force) {
    if (!force && g_allMonitorsAreHighColor.has_value()) return true;
    bool allHighColor = true;
    const bool listed =
        CallEnumDisplayMonitors(nullptr, nullptr, CheckMonitorHighColor, reinterpret_cast<LPARAM>(&allHighColor));
    g_allMonitorsAreHighColor = allHighColor;
    return listed;
}

LRESULT HandleDisplayChangeMessage(HWND, UINT message, WPARAM, LPARAM) {
    if (message != WM_SYSCOLORCHANGE && message != WM_DISPLAYCHANGE) return 0;
    RefreshDisplayHighColor(true);
    const bool listed = RefreshAllMonitorsHighColor(true);
    if (message == WM_DISPLAYCHANGE) return listed;
    ResetGdiCache(false);
    return ResetGdiCache(true);
}
