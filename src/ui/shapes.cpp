#include "ui/shapes.h"

#include "sdk/gdi_handles.h"
#include "ui/colors.h"
#include "ui/geometry.h"

#include <algorithm>

namespace {

constexpr int kCornerMask = 3;
constexpr int kBorder = 2;

// The first three points are the left and the top edge.
struct Outline {
    POINT points[6];
    int count;
};

// `slope` is the height that the cut takes away.
Outline ShapeOutline(const RECT& rect, int corner, int slope) {
    const int height = RectHeight(rect);
    const int width = std::min(RectWidth(rect), height - 1);
    const int left = rect.left, top = rect.top, right = left + width - 1, bottom = top + height - 1;
    const int knee = top + height - slope;
    const bool partial = slope > 0 && slope < width;
    switch (corner) {
    case SHAPE_CUT_BOTTOM_LEFT:
        return {{{left, knee},
                 {left, top},
                 {right, top},
                 {right, bottom},
                 {partial ? left + width - slope : left, knee},
                 {left, knee}},
                partial ? 6 : 5};
    case SHAPE_CUT_TOP_RIGHT:
        return {{{left, bottom}, {left, top}, {right, top + slope - 1}, {right, bottom}, {left, bottom}}, 5};
    case SHAPE_CUT_TOP_LEFT:
        return {{{left, bottom}, {left, top + slope - 1}, {right, top}, {right, bottom}, {left, bottom}}, 5};
    default:
        return {{{left, bottom},
                 {left, top},
                 {right, top},
                 {right, knee},
                 partial ? POINT{left + slope - 1, knee} : POINT{left, bottom},
                 {left, bottom}},
                partial ? 6 : 5};
    }
}

// Two parts of the colour to one of a grey level.
UniquePen CreateShadePen(COLORREF color, int grey) {
    const auto mix = [&](int channel) { return (2 * channel + grey) / 3; };
    return UniquePen(CreatePen(PS_SOLID, 1, RGB(mix(GetRValue(color)), mix(GetGValue(color)), mix(GetBValue(color)))));
}

void FillHollow(HDC dc, RECT rect, int corner, int slope) {
    const bool cutAtTop = corner == SHAPE_CUT_TOP_RIGHT || corner == SHAPE_CUT_TOP_LEFT;
    rect.left += kBorder;
    rect.right -= kBorder;
    rect.top += cutAtTop ? slope + 1 : kBorder;
    rect.bottom -= cutAtTop ? kBorder : slope + 1;
    SetBkColor(dc, GetNearestUiColor(COLOR_BTNFACE));
    FillBackgroundRect(dc, rect);
}

}  // namespace

void FillBackgroundRect(HDC dc, const RECT& rect) { ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr); }

void FillBackground(HDC dc, int x, int y, int width, int height) {
    FillBackgroundRect(dc, {x, y, x + width, y + height});
}

void DrawShadedShape(HDC dc, const RECT& rect, int shape, COLORREF color, int cut) {
    if (shape < 0 || shape > (SHAPE_HOLLOW | kCornerMask)) shape = SHAPE_CUT_BOTTOM_RIGHT;
    const int corner = shape & kCornerMask;
    const int slope = std::max(0, std::min(RectHeight(rect) - cut, RectWidth(rect)));
    const Outline outline = ShapeOutline(rect, corner, slope);

    const UniqueBrush brush(CreateSolidBrush(color));
    const UniquePen darkPen = CreateShadePen(color, 0);
    const UniquePen lightPen = CreateShadePen(color, 255);
    const SavedDcState saved(dc);
    SelectObject(dc, brush.Get());
    SelectObject(dc, darkPen.Get());
    Polygon(dc, outline.points, outline.count);

    const POINT litEdges[] = {outline.points[2], outline.points[1], outline.points[0]};
    SelectObject(dc, lightPen.Get());
    Polyline(dc, litEdges, std::size(litEdges));
    if (shape & SHAPE_HOLLOW) FillHollow(dc, rect, corner, slope);
}
