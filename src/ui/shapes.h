// Filled rectangles, and the bevelled shapes of markers and handles.
#pragma once

#include <windows.h>

// Fill with the device context's background colour.
void FillBackgroundRect(HDC dc, const RECT& rect);
void FillBackground(HDC dc, int x, int y, int width, int height);

// Which corner is cut off. SHAPE_HOLLOW may be added to any of them.
enum ShadedShape : int {
    SHAPE_CUT_BOTTOM_RIGHT = 0,
    SHAPE_CUT_BOTTOM_LEFT = 1,
    SHAPE_CUT_TOP_RIGHT = 2,
    SHAPE_CUT_TOP_LEFT = 3,
    SHAPE_HOLLOW = 4,
};

// `cut` is the height that is left on the side of the cut corner.
void DrawShadedShape(HDC dc, const RECT& rect, int shape, COLORREF color, int cut);
