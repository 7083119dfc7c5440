// The Tip of the Day: a modal dialog that goes round a range of string ids.
#pragma once

#include <windows.h>

#include <cstdint>

class ResourceModule;

// The caller keeps this from one call to the next, so that each call shows a new tip.
struct TipOfTheDayInfo {
    ResourceModule* resources = nullptr;
    UINT firstId = 0;
    UINT lastId = 0;
    UINT currentId = 0;
    int32_t showAtStartup = 0;
    // The dialog's own, while it is open.
    WNDPROC previousPanelProc = nullptr;
    HBITMAP bulb = nullptr;
};

// Returns the id after that of the tip shown last. Without `force` it shows nothing, and returns 0, once
// the user has turned the tips off.
UINT ShowTipOfTheDay(HWND owner, TipOfTheDayInfo& info, bool force);
