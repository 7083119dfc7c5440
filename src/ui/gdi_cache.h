// Brushes and pens by colour id (ui/colors.h), made on first request and kept. Callers never delete them.
#pragma once

#include <windows.h>

inline constexpr int kDitheredBrush = 10000;
inline constexpr int kFirstPatternBrush = 10001;

enum UiPenStyle : int { UIPEN_SOLID, UIPEN_DOTTED, UIPEN_LIGHT, UIPEN_STYLE_COUNT };

// Both fall back on the stock black object.
HBRUSH GetCachedBrush(int id);
HPEN GetCachedPen(int id, int style);

// With `init`, sets the custom colours to their defaults; without, deletes the brushes and pens.
bool ResetGdiCache(bool init);
// Deletes the brushes, the pens and the fonts.
bool FreeUiGdiObjects();
