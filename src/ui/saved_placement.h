// Keeps a window's position and state in a settings store from one run to the next.
#pragma once

#include <windows.h>

class MetricsStore;

enum PlacementMode : int { PLACEMENT_SAVE, PLACEMENT_RESTORE, PLACEMENT_RESTORE_OR_DEFAULT };

// PLACEMENT_RESTORE answers S_FALSE when nothing is stored.
HRESULT SaveRestoreWindowPlacement(HWND window, MetricsStore* store, int index, int mode);
// S_OK for a stored placement, else S_FALSE; PLACEMENT_RESTORE_OR_DEFAULT then makes one up.
HRESULT ReadWindowPlacement(MetricsStore* store, int index, int mode, WINDOWPLACEMENT& placement);
// A window never comes back minimised, or on a monitor that has gone.
void FixWindowPlacement(WINDOWPLACEMENT& placement);
