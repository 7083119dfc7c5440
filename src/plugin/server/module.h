// What the DLL does when a process loads and unloads it.
#pragma once

#include <windows.h>

extern HMODULE g_pluginModule;

// False when the plug-in's texts are not available; everything else works all the same.
bool AttachModule(HMODULE module);
void DetachModule(HMODULE module);
