// The picture in a file's "DISP" chunk: a packed DIB, which is a header, a colour table and the bits.
#pragma once

#include "foundation/bytes.h"

#include <windows.h>

uint32_t DibColorCount(ByteSpan dib);
uint64_t DibColorTableSize(ByteSpan dib);

// Null when the DIB isn't all there. The palette may be null. The caller deletes the bitmap.
HBITMAP CreateBitmapFromDib(ByteSpan dib, HPALETTE palette);
HBITMAP LoadRiffDispBitmap(const wchar_t* path);
