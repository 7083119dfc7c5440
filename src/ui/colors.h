// Colours by id, and in hue, lightness and saturation. An id below 100 is a system colour's index, 100 to
// 161 is a custom colour, and a custom colour's id negated is its default.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>

inline constexpr int kFirstCustomColor = 100;
inline constexpr int kCustomColorCount = 62;

// In the top byte of a custom colour, these make the rest the index of a system colour.
inline constexpr COLORREF kSystemColorTag = 0x04000000;
inline constexpr COLORREF kContrastColorTag = 0x05000000;

using ColorTable = std::array<COLORREF, kCustomColorCount>;
extern const ColorTable g_defaultColors;
extern ColorTable g_customColors;

// CLR_INVALID for an unknown id.
COLORREF ResolveColor(int id);
COLORREF GetNearestUiColor(int id);
// Cached brushes and pens keep the old colour until ResetGdiCache.
bool SetCustomColor(int id, COLORREF color);

// Lightness in bits 16 to 23, saturation in 8 to 15 and hue in 0 to 7, each from 0 to 240.
uint32_t RgbToHls(COLORREF color);
COLORREF HlsToRgb(uint32_t hls);
int HueToRgbComponent(int hue, int m2, int m1);

// A system colour, pushed away from middle grey so that it shows when inverted.
COLORREF ContrastSystemColor(int index);
void LightenColor(COLORREF& color);
