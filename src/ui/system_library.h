// Loads the parts of Windows that a machine may lack.
#pragma once

#include "sdk/handles.h"

// From the system folder only: by its bare name, a file beside the user's documents could be run instead.
UniqueModule LoadSystemLibrary(const wchar_t* name);
