// The start and stop of everything that the foundation and the user-interface services keep in globals.
// Both run under the loader's lock, so they start no thread and wait for none.
#pragma once

#include <windows.h>

// False when the library's texts are not available; everything else has started all the same.
bool InitSupportLibrary(HMODULE module);
bool TermSupportLibrary(HMODULE module);
