// Recolouring and masking of bitmaps, and resources as bitmaps or files.
#pragma once

#include "sdk/gdi_handles.h"

class ResourceModule;

// In the bitmap selected into `memoryDc`, paints over every pixel that has the top-left pixel's colour.
bool DrawTransparentBitmap(HDC memoryDc, const BITMAP& bitmap, COLORREF color);

// A monochrome mask that is 1 where the bitmap has the transparent colour; those pixels of the bitmap
// itself turn black. A null `dc` stands for the screen's.
UniqueBitmap CreateTransparencyMask(HDC dc, HBITMAP bitmap, COLORREF transparent);

// A 16-colour bitmap resource with the colour-table entries that the arguments name replaced.
UniqueBitmap LoadRecoloredBitmap(ResourceModule* resources, int id, COLORREF c0, COLORREF c7, COLORREF c8, COLORREF c15,
                                 COLORREF c11, COLORREF c10);

// Where the pixels of a packed DIB begin.
const void* DibBits(const BITMAPINFOHEADER* dib);
// A bitmap resource as a packed DIB, from the language file when that has it. Null when it is missing or
// holds fewer pixels than its header says.
const BITMAPINFOHEADER* LoadPackedDib(ResourceModule* resources, int id, SIZE* size = nullptr);
// The same from the support library's resources.
const BITMAPINFOHEADER* LoadBitmapResource(int id, SIZE* size);

HRESULT ExtractResourceToFile(ResourceModule* resources, const wchar_t* name, const wchar_t* type, const wchar_t* path);
