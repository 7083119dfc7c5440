// Shortens a text in place with "..." until it fits a width in the DC's font. False, with the text
// unchanged, when not even the dots fit.
#pragma once

#include <windows.h>

bool EllipsizeTextEnd(HDC dc, wchar_t* text, int capacity, int width);
bool EllipsizeTextStart(HDC dc, wchar_t* text, int capacity, int width);
