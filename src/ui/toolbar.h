// Making a toolbar, and finding where its buttons lie.
#pragma once

#include <windows.h>

class ResourceModule;

HWND CreateToolbar(ResourceModule* resources, HWND parent, DWORD style, int id);
// The room that the visible buttons take in one row.
void MeasureToolbarButtons(HWND toolbar, SIZE& size);
// Puts the command of the toolbar button under the mouse into the request's control id.
bool ToolbarHelpHitTest(HWND toolbar, HELPINFO* request);
