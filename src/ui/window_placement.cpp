/*
 * Works out rectangles first and moves a window only as the last step, by its position alone.
 * PlaceWindow takes a reference rectangle, lays the window's rectangle against it and then shifts
 * it towards a work area. The other functions that move a window read its rectangle, pass it to
 * their counterpart for rectangles and move the window to the result. Monitor rectangles come from
 * MonitorArea, while the visibility tests ask the screen DC or the monitors.
 */
#include "ui/window_placement.h"

#include "foundation/monitors.h"
#include "sdk/gdi_handles.h"
#include "ui/dialog_controls.h"
#include "ui/geometry.h"

#include <algorithm>

namespace {

RECT WholeScreen() { return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

// When the monitor's details can't be read, the clip box of the screen DC stands in, and
// `workArea` makes no difference.
RECT MonitorArea(HMONITOR monitor, bool workArea) {
    if (const auto info = ReadMonitorInfo(monitor)) return workArea ? info->rcWork : info->rcMonitor;
    RECT clipBox = {};
    GetClipBox(ScreenDc().Get(), &clipBox);
    return clipBox;
}

RECT WorkAreaOf(const RECT& rect) { return MonitorArea(CallMonitorFromRect(&rect, MONITOR_DEFAULTTOPRIMARY), true); }

RECT AreaOfReference(HWND reference, const RECT& rect, bool workArea) {
    return MonitorArea(reference ? CallMonitorFromWindow(reference, MONITOR_DEFAULTTONEAREST)
                                 : CallMonitorFromRect(&rect, MONITOR_DEFAULTTONEAREST),
                       workArea);
}

void MoveRectTo(RECT& rect, int left, int top) { OffsetRectBy(rect, left - rect.left, top - rect.top); }

// Works from the sum of both edges: an area from 100 to 500 and a width of 100 give a left edge of
// (600 - 100) / 2 = 250. A rectangle larger than the area sticks out evenly on both sides.
void CentreRectIn(RECT& rect, const RECT& area) {
    MoveRectTo(rect, (area.left + area.right - RectWidth(rect)) / 2, (area.top + area.bottom - RectHeight(rect)) / 2);
}

// How far a span must move to lie between two limits. One that sticks out at both ends keeps to the lower.
int ShiftBetween(int start, int end, int lowLimit, int highLimit) {
    // With limits of 0 and 100, a span from 90 to 120 moves by -20, one from -10 to 30 by 10, and
    // one from 10 to 50 stays.
    return start < lowLimit ? lowLimit - start : std::min(0, highLimit - end);
}

RECT ReferenceRect(HWND reference, uint32_t flags) {
    if (!reference) return WholeScreen();
    // A client rectangle starts at 0, 0, so it is mapped to the screen to be comparable with a
    // window rectangle.
    return flags & PW_CLIENTRECT ? MapRect(reference, nullptr, ClientRectOf(reference)) : WindowRectOf(reference);
}

void PlaceRect(RECT& rect, const RECT& reference, const POINT* point, uint32_t mode) {
    POINT cursor = {};
    // The cursor replaces the caller's point. PW_ATPOINT without a point ends up centred, like
    // PW_CENTER.
    if (mode == PW_ATCURSOR) {
        GetCursorPos(&cursor);
        point = &cursor;
    }
    if ((mode == PW_ATCURSOR || mode == PW_ATPOINT) && point)
        return MoveRectTo(rect, point->x - RectWidth(rect) / 2, point->y - RectHeight(rect) / 2);
    CentreRectIn(rect, reference);
    // Leaves a third of the spare height above: a reference from 0 to 900 and a height of 300 give
    // a top of 300 - 100 = 200. The left edge stays centred.
    if (mode == PW_UPPERTHIRD)
        MoveRectTo(rect, rect.left, reference.top + RectHeight(reference) / 3 - RectHeight(rect) / 3);
}

struct CaptionSearch {
    RECT caption;
    int leastVisible;
    bool found = false;
};

BOOL CALLBACK CheckCaptionOnMonitor(HMONITOR, HDC, RECT* monitorRect, LPARAM data) {
    auto& search = *reinterpret_cast<CaptionSearch*>(data);
    RECT visible;
    // Both the width and the height of the visible part have to reach the limit on a single
    // monitor; parts on two monitors aren't added up.
    if (IntersectRect(&visible, monitorRect, &search.caption) &&
        std::min(RectWidth(visible), RectHeight(visible)) >= search.leastVisible)
        search.found = true;
    // FALSE ends the enumeration, so the first monitor that shows enough settles the answer.
    return !search.found;
}

}  // namespace

void PlaceWindow(HWND window, HWND reference, const POINT* point, uint32_t flags) {
    const HWND parent = GetParent(window);
    // PW_OVERPARENT overrides the caller's reference. A minimised parent has no useful place on
    // the screen, so the whole screen serves instead.
    if (flags & PW_OVERPARENT) reference = parent && !IsIconic(parent) ? parent : nullptr;
    const RECT referenceRect = ReferenceRect(reference, flags);
    RECT rect = WindowRectOf(window);
    PlaceRect(rect, referenceRect, point, flags & PW_MODEMASK);
    if (reference && reference == parent && (GetWindowStyle(window) & WS_CHILD))
        OffsetRectBy(rect, -referenceRect.left, -referenceRect.top);
    KeepRectOnMonitor(rect, 0, 0);
    MoveWindowTo(window, rect.left, rect.top);
}

void KeepRectOnMonitor(RECT& rect, int marginX, int marginY) {
    RECT area = WorkAreaOf(rect);
    InflateRectBy(area, -marginX, -marginY);
    OffsetRectBy(rect, ShiftBetween(rect.left, rect.right, area.left, area.right),
                 ShiftBetween(rect.top, rect.bottom, area.top, area.bottom));
}

void PlaceRectBeside(RECT& rect, const RECT& anchor, int marginX, int marginY) {
    RECT area = WorkAreaOf(anchor);
    // Compares the midpoints, doubtful cases counting as left and top. In a work area from 0 to
    // 1000, an anchor from 800 to 900 lies in the right half, so the rectangle ends at 800.
    const bool inLeftHalf = (area.left + area.right) / 2 >= (anchor.left + anchor.right) / 2;
    const bool inTopHalf = (area.top + area.bottom) / 2 >= (anchor.top + anchor.bottom) / 2;
    MoveRectTo(rect, inLeftHalf ? anchor.right : anchor.left - RectWidth(rect),
               inTopHalf ? anchor.bottom : anchor.top - RectHeight(rect));
    InflateRectBy(area, -marginX, -marginY);
    if (rect.left < area.left || rect.top < area.top || rect.right > area.right || rect.bottom > area.bottom)
        KeepRectOnMonitor(rect, marginX, marginY);
}

void GetMonitorRectOfWindow(HWND window, RECT& rect, bool workArea) {
    rect = MonitorArea(CallMonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), workArea);
}

void GetMonitorRectOfPoint(int x, int y, RECT& rect, bool workArea) {
    rect = MonitorArea(CallMonitorFromPoint({x, y}, MONITOR_DEFAULTTONEAREST), workArea);
}

void KeepRectInMonitorOf(HWND reference, RECT& rect, bool workArea) {
    const RECT area = AreaOfReference(reference, rect, workArea);
    // The near edge is applied last and so wins: a width of 1000 in an area from 0 to 800 gives
    // min(left, -200), then max(0, ...), which is 0.
    MoveRectTo(rect, std::max(area.left, std::min(rect.left, area.right - RectWidth(rect))),
               std::max(area.top, std::min(rect.top, area.bottom - RectHeight(rect))));
}

void CentreRectOnMonitorOf(HWND reference, RECT& rect, bool workArea) {
    CentreRectIn(rect, AreaOfReference(reference, rect, workArea));
}

void KeepWindowOnMonitorOf(HWND reference, HWND window, bool workArea) {
    RECT rect = WindowRectOf(window);
    KeepRectInMonitorOf(reference, rect, workArea);
    MoveWindowTo(window, rect.left, rect.top);
}

void CentreWindowOnMonitorOf(HWND reference, HWND window, bool workArea) {
    RECT rect = WindowRectOf(window);
    CentreRectOnMonitorOf(reference, rect, workArea);
    MoveWindowTo(window, rect.left, rect.top);
}

void CentreWindowOnMonitor(HWND window) { CentreWindowOnMonitorOf(window, window, false); }

bool IsRectOnScreen(const RECT& rect) { return RectVisible(ScreenDc().Get(), &rect); }

bool IsWindowOnScreen(HWND window) { return IsRectOnScreen(WindowRectOf(window)); }

bool IsPointOnMonitor(POINT point) {
    // MONITOR_DEFAULTTONULL matters here, as the nearest monitor would make every point pass.
    const HMONITOR monitor = CallMonitorFromPoint(point, MONITOR_DEFAULTTONULL);
    if (!monitor) return false;
    const auto info = ReadMonitorInfo(monitor);
    return info ? PtInRect(&info->rcMonitor, point) : PtVisible(ScreenDc().Get(), point.x, point.y);
}

bool IsCaptionOnScreen(const RECT& rect) {
    const int height = GetSystemMetrics(SM_CYSMCAPTION);
    // Half the caption's height has to show, but no less than 3 pixels: a height of 20 asks for
    // 10, one of 4 for 3.
    CaptionSearch search = {{rect.left, rect.top, rect.right, rect.top + height}, std::max(height / 2, 3)};
    CallEnumDisplayMonitors(nullptr, &search.caption, CheckCaptionOnMonitor, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// A window that shows even in part is left where it is.
void EnsureWindowOnScreen(HWND window) {
    if (!IsWindowOnScreen(window)) KeepWindowOnMonitorOf(window, window, true);
}
