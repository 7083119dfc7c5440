// Whether the display has enough colours for the richer pictures. The answers are kept until the display
// changes.
#pragma once

#include <windows.h>

bool IsDisplayHighColor();
bool AreAllMonitorsHighColor();

// They look again when forced to, or when they never have.
void RefreshDisplayHighColor(bool force);
// False when the monitors couldn't be listed.
bool RefreshAllMonitorsHighColor(bool force);

// For a top-level window to pass its messages to. It acts on WM_SYSCOLORCHANGE and WM_DISPLAYCHANGE.
LRESULT HandleDisplayChangeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
