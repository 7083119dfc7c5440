// Puts windows and rectangles where the user can see them. Nothing here changes a size.
#pragma once

#include <windows.h>

#include <cstdint>

enum PlaceWindowFlags : uint32_t {
    PW_CENTER = 0,
    PW_UPPERTHIRD = 1,
    PW_ATCURSOR = 2,
    PW_ATPOINT = 3,
    PW_MODEMASK = 0xF,
    PW_CLIENTRECT = 0x1000,  // Goes by the reference window's client area.
    PW_OVERPARENT = 0x8000,  // The reference window is the parent or owner.
};

// Without a reference window, the screen serves as one.
void PlaceWindow(HWND window, HWND reference, const POINT* point, uint32_t flags);

// Moves the rectangle into its monitor's work area less the margins.
void KeepRectOnMonitor(RECT& rect, int marginX, int marginY);
// At the anchor's corner that points to the middle of the work area.
void PlaceRectBeside(RECT& rect, const RECT& anchor, int marginX, int marginY);

// With `workArea`, these leave out the task bar.
void GetMonitorRectOfWindow(HWND window, RECT& rect, bool workArea);
void GetMonitorRectOfPoint(int x, int y, RECT& rect, bool workArea);
// Without a reference window, the monitor nearest to the rectangle.
void KeepRectInMonitorOf(HWND reference, RECT& rect, bool workArea);
void CentreRectOnMonitorOf(HWND reference, RECT& rect, bool workArea);
void KeepWindowOnMonitorOf(HWND reference, HWND window, bool workArea);
void CentreWindowOnMonitorOf(HWND reference, HWND window, bool workArea);
void CentreWindowOnMonitor(HWND window);

bool IsRectOnScreen(const RECT& rect);
bool IsWindowOnScreen(HWND window);
bool IsPointOnMonitor(POINT point);
// Whether enough of a window's title bar would show to drag it by.
bool IsCaptionOnScreen(const RECT& rect);
void EnsureWindowOnScreen(HWND window);
