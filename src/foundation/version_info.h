// The texts of a file's version resource.
#pragma once

#include <windows.h>

// Reads from the block of the resource's first language. E_ITEM_NOT_FOUND, and an empty text, when there
// is no such resource or value. A null `out` only asks whether there is.
HRESULT GetVersionInfoString(const wchar_t* file, const wchar_t* name, wchar_t* out, int capacity);
