// The about box that both plug-in objects show.
#pragma once

#include <windows.h>

// Modal, and always S_OK.
HRESULT ShowAboutBox(HWND parent);
