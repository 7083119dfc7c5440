/*
 * Turns colour ids into colours, and converts between RGB and hue, lightness and saturation in
 * whole numbers. Custom colours are stored unresolved, and a tag in the top byte is followed at
 * each lookup. One kind of tag leads through both conversions, to move a middle grey away from the
 * middle.
 */
#include "ui/colors.h"

#include "sdk/gdi_handles.h"

#include <algorithm>

namespace {

constexpr int kHlsMax = 240;
constexpr int kHlsMiddle = kHlsMax / 2;
// Red lies at hue 0, green at 80 and blue at 160, two sectors apart.
constexpr int kHueSector = kHlsMax / 6;
// Grey has no hue of its own; this fixed value fills the field.
constexpr int kHueOfGrey = 160;

// Nothing is masked here, so each part must already fit its eight bits.
constexpr uint32_t PackHls(int hue, int lightness, int saturation) { return lightness << 16 | saturation << 8 | hue; }
constexpr int HueOf(uint32_t hls) { return hls & 0xFF; }
constexpr int SaturationOf(uint32_t hls) { return hls >> 8 & 0xFF; }
constexpr int LightnessOf(uint32_t hls) { return hls >> 16 & 0xFF; }

bool IsCustomColor(int id) { return id >= kFirstCustomColor && id < kFirstCustomColor + kCustomColorCount; }

// The value 0x0400000F, for instance, gives system colour 15. A value with neither tag is returned
// unchanged.
COLORREF ResolveCustomColor(COLORREF value) {
    const int systemIndex = value & 0xFFFFFF;
    switch (value & 0xFF000000) {
    case kSystemColorTag:
        return GetSysColor(systemIndex);
    case kContrastColorTag:
        return ContrastSystemColor(systemIndex);
    default:
        return value;
    }
}

// Stays 0 if the bitmap can't be made, which ContrastSystemColor treats like a screen of few
// colours.
int ScreenBitsPerPixel() {
    const UniqueBitmap sample(CreateCompatibleBitmap(ScreenDc().Get(), 1, 1));
    BITMAP bitmap = {};
    GetObjectW(sample.Get(), sizeof bitmap, &bitmap);
    return bitmap.bmPlanes * bitmap.bmBitsPixel;
}

}  // namespace

// Indexed by id less 100, and written as COLORREFs, with blue in the highest of the three bytes.
constinit const ColorTable g_defaultColors = {
    0x640000, 0xC80000, 0x640000, 0xC80000, 0xFFFFFF, 0x000000, 0xF00000, 0xC0C0C0, 0x008080, 0xFF00FF, 0x000064,
    0x0000C8, 0x000064, 0x0000C8, 0xFFFFFF, 0x000000, 0xF00000, 0xC0C0C0, 0x008080, 0xFF00FF, 0x004800, 0x00C100,
    0x004800, 0x00C100, 0xFFFFFF, 0x000000, 0xF00000, 0xC0C0C0, 0x008080, 0xFF00FF, 0x578EDB, 0x659E54, 0x808000,
    0x008000, 0x008000, 0x808000, 0x0000FF, 0xFF0000, 0x808000, 0xFFFF00, 0x5C5C5C, 0x0000FF, 0xFF0000, 0xFF8000,
    0xFFFFFF, 0xC0C0C0, 0x0000FF, 0x7D5F38, 0x7D5F38, 0xDB57BD, 0x5757DB, 0x800000, 0x00F4F9, 0xFF6121, 0xB5D2FD,
    0x720092, 0xFFFFFF, 0xE6E6E6, 0xFF6121, 0x0000FF, 0xC00000, 0xE6E6E6,
};

// Black until set.
ColorTable g_customColors = {};

// For example, 5 and -5 both give system colour 5, 104 the custom colour at index 4, -104 its
// default, white, and 170 gives CLR_INVALID.
COLORREF ResolveColor(int id) {
    if (id > -kFirstCustomColor && id < kFirstCustomColor) return GetSysColor(id < 0 ? -id : id);
    if (IsCustomColor(id)) return ResolveCustomColor(g_customColors[id - kFirstCustomColor]);
    // INT_MIN has no positive counterpart, so negating it would overflow.
    if (id != INT_MIN && IsCustomColor(-id)) return ResolveCustomColor(g_defaultColors[-id - kFirstCustomColor]);
    return CLR_INVALID;
}

COLORREF GetNearestUiColor(int id) { return GetNearestColor(ScreenDc().Get(), ResolveColor(id)); }

bool SetCustomColor(int id, COLORREF color) {
    if (!IsCustomColor(id)) return false;
    // Kept with its tag, so a later change of the system colours shows at the next lookup.
    g_customColors[id - kFirstCustomColor] = color;
    return true;
}

uint32_t RgbToHls(COLORREF color) {
    const int red = GetRValue(color), green = GetGValue(color), blue = GetBValue(color);
    const auto [least, most] = std::minmax({red, green, blue});
    // Half the sum scaled to 240 and rounded, with 512 as divisor: white comes to 239, pure red to
    // 120.
    const int lightness = ((most + least) * kHlsMax + 256) >> 9;
    const int spread = most - least;
    // Also keeps the divisions by spread below from dividing by zero.
    if (spread == 0) return PackHls(kHueOfGrey, lightness, 0);

    const int range = lightness <= kHlsMiddle ? most + least : 512 - (most + least);
    const int saturation = (spread * kHlsMax + range / 2) / range;

    // How far a channel falls short of the strongest one, from 0 to 40. For red 255, green 128 and
    // blue 0, blue lags by 40 and green by 20, so the hue is 20, halfway from red to yellow.
    const auto lag = [&](int channel) { return (spread / 2 + (most - channel) * kHueSector) / spread; };
    int hue = red == most     ? lag(blue) - lag(green)
              : green == most ? 2 * kHueSector + lag(red) - lag(blue)
                              : 4 * kHueSector + lag(green) - lag(red);
    // Reds that lean towards blue come out negative: -20 becomes 220.
    if (hue < 0) hue += kHlsMax;
    if (hue > kHlsMax) hue -= kHlsMax;
    return PackHls(hue, lightness, saturation);
}

COLORREF HlsToRgb(uint32_t hls) {
    const int hue = HueOf(hls), lightness = LightnessOf(hls), saturation = SaturationOf(hls);
    if (saturation == 0) {
        const int grey = (lightness * 136) >> 7;  // 136 / 128 is 255 / 240.
        return RGB(grey, grey, grey);
    }
    // m2 is the level of the strongest channel and m1 that of the weakest, with the lightness
    // midway. Lightness 120 at saturation 240 gives 240 and 0.
    const int m2 = lightness <= kHlsMiddle ? (lightness * (kHlsMax + saturation) + kHlsMiddle) / kHlsMax
                                           : lightness + saturation - (lightness * saturation + kHlsMiddle) / kHlsMax;
    const int m1 = 2 * lightness - m2;
    const auto channel = [&](int shift) {
        return (HueToRgbComponent(hue + shift, m2, m1) * 255 + kHlsMiddle) / kHlsMax;
    };
    // The same curve is read a third of the circle apart. At hue 0 with those levels, red reads 80
    // and gets 255, while green at 0 and blue at -80 get 0.
    return RGB(channel(2 * kHueSector), channel(0), channel(-2 * kHueSector));
}

int HueToRgbComponent(int hue, int m2, int m1) {
    // The remainder of a negative number is negative in C++, hence the second step: -80 becomes
    // 160.
    hue = (hue % kHlsMax + kHlsMax) % kHlsMax;
    // Rises from m1 to m2 over one sector, rounded. The curve climbs, holds m2 for two sectors,
    // falls and stays at m1.
    const auto ramp = [&](int position) { return m1 + ((m2 - m1) * position + kHueSector / 2) / kHueSector; };
    if (hue < kHueSector) return ramp(hue);
    if (hue < 3 * kHueSector) return m2;
    if (hue < 4 * kHueSector) return ramp(4 * kHueSector - hue);
    return m1;
}

// Inverting a middle grey gives nearly the same grey. RGB(128, 128, 128) has lightness 120, which
// is moved to 90 and becomes 95 in each channel; RGB(192, 192, 192), at 180, stays as it is.
COLORREF ContrastSystemColor(int index) {
    constexpr int kGreySaturation = 20, kDarkEnough = 90, kLightEnough = 150;
    const COLORREF color = GetSysColor(index);
    const uint32_t hls = RgbToHls(color);
    const int lightness = LightnessOf(hls);
    const bool middleGrey = SaturationOf(hls) < kGreySaturation && lightness > kDarkEnough && lightness < kLightEnough;
    if (!middleGrey || ScreenBitsPerPixel() <= 8) return color;
    return HlsToRgb(PackHls(HueOf(hls), lightness > kHlsMiddle ? kLightEnough : kDarkEnough, SaturationOf(hls)));
}

// Mixes each channel with the colour's average and a fixed lift. Black becomes 64 in each channel
// and white drops to 234, so the results always fit a byte.
void LightenColor(COLORREF& color) {
    const int red = GetRValue(color), green = GetGValue(color), blue = GetBValue(color);
    const int lift = (red + green + blue) / 3 + 192;
    color = RGB((red + lift) / 3, (green + lift) / 3, (blue + lift) / 3);
}
