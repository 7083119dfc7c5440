// Listings in an edit control, above all that of the system, its processor and its memory.
#pragma once

#include <windows.h>

// Empties the edit and gives it a font in which columns line up.
void StartListing(HWND edit);
// Appending leaves the edit scrolled to its end.
void RewindListing(HWND edit);

// `extra` follows at the end, and may be null. `debug` adds what only a developer wants to know.
void FormatSystemInfoText(HWND edit, const wchar_t* extra, bool debug);
// The indented label with its colon, padded to `width` characters counting the terminator. Returns the
// width used, which the capacity limits.
int FormatInfoLabel(const wchar_t* label, int width, wchar_t* out, int capacity);
