// Arithmetic on rectangles.
#pragma once

#include <windows.h>

inline int RectWidth(const RECT& rect) { return rect.right - rect.left; }
inline int RectHeight(const RECT& rect) { return rect.bottom - rect.top; }

inline bool IsPointInRect(const RECT& rect, int x, int y) { return PtInRect(&rect, {x, y}); }

inline RECT& OffsetRectBy(RECT& rect, int dx, int dy) {
    OffsetRect(&rect, dx, dy);
    return rect;
}

inline RECT& InflateRectBy(RECT& rect, int dx, int dy) {
    InflateRect(&rect, dx, dy);
    return rect;
}

// Both are empty when there is no such window.
inline RECT WindowRectOf(HWND window) {
    RECT rect = {};
    GetWindowRect(window, &rect);
    return rect;
}

inline RECT ClientRectOf(HWND window) {
    RECT rect = {};
    GetClientRect(window, &rect);
    return rect;
}

// From one window's client coordinates to another's; null stands for the screen.
inline RECT MapRect(HWND from, HWND to, RECT rect) {
    MapWindowPoints(from, to, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}
