// Cursors by id, from the system, this module or the host program. Callers never destroy them.
#pragma once

#include <windows.h>

// The arrow when there is no such cursor.
HCURSOR GetCachedCursor(int id);
bool FreeCachedCursors();
