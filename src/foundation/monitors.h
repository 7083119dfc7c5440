// The multi-monitor functions of USER32, with substitutes that take the whole screen as one monitor on
// a system that lacks them.
#pragma once

#include <windows.h>

#include <optional>

inline const HMONITOR PRIMARY_MONITOR_STANDIN = reinterpret_cast<HMONITOR>(0x12340042);

// Until this is called, the substitutes answer.
bool InitMonitorApi(HMODULE module);
bool TermMonitorApi(HMODULE module);

BOOL CallEnumDisplayMonitors(HDC dc, const RECT* clip, MONITORENUMPROC callback, LPARAM data);
BOOL CallGetMonitorInfo(HMONITOR monitor, MONITORINFO* info);
HMONITOR CallMonitorFromPoint(POINT point, DWORD flags);
HMONITOR CallMonitorFromRect(const RECT* rect, DWORD flags);
HMONITOR CallMonitorFromWindow(HWND window, DWORD flags);
// Empty also for a null monitor.
std::optional<MONITORINFOEXW> ReadMonitorInfo(HMONITOR monitor);

BOOL WINAPI FallbackEnumDisplayMonitors(HDC dc, const RECT* clip, MONITORENUMPROC callback, LPARAM data);
BOOL WINAPI FallbackGetMonitorInfo(HMONITOR monitor, MONITORINFO* info);
HMONITOR WINAPI FallbackMonitorFromPoint(POINT point, DWORD flags);
HMONITOR WINAPI FallbackMonitorFromRect(const RECT* rect, DWORD flags);
HMONITOR WINAPI FallbackMonitorFromWindow(HWND window, DWORD flags);
int GetSystemMetricsSingleMonitor(int index);

BOOL CALLBACK StopMonitorEnumProc(HMONITOR monitor, HDC dc, RECT* rect, LPARAM data);
