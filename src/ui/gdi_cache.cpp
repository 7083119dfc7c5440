#include "ui/gdi_cache.h"

#include "foundation/sysinfo.h"
#include "sdk/gdi_handles.h"
#include "ui/colors.h"
#include "ui/fonts.h"

#include <optional>

namespace {

constexpr int kCachedSystemColors = 25;
constexpr int kCachedCustomColors = 61;
constexpr int kCachedColors = kCachedSystemColors + kCachedCustomColors;
constexpr int kDitherBitmap = 101;

constexpr WORD kPatterns[][8] = {
    {0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555},
    {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF},
    {0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000},
    {0xFFFF, 0x0000, 0xFFFF, 0x0000, 0xFFFF, 0x0000, 0xFFFF, 0x0000},
    {0xFFFF, 0xFFFF, 0x0000, 0x0000, 0xFFFF, 0xFFFF, 0x0000, 0x0000},
    {0xFFFF, 0xFFFF, 0xFFFF, 0x0000, 0xFFFF, 0xFFFF, 0xFFFF, 0x0000},
    {0xFFFF, 0x0000, 0x0000, 0x0000, 0xFFFF, 0x0000, 0x0000, 0x0000},
    {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0x0000, 0x0000, 0x0000, 0x0000},
    {0xAAAA, 0xAAAA, 0xAAAA, 0xAAAA, 0xAAAA, 0xAAAA, 0xAAAA, 0xAAAA},
    {0xCCCC, 0xCCCC, 0xCCCC, 0xCCCC, 0xCCCC, 0xCCCC, 0xCCCC, 0xCCCC},
    {0xEEEE, 0xEEEE, 0xEEEE, 0xEEEE, 0xEEEE, 0xEEEE, 0xEEEE, 0xEEEE},
    {0x8888, 0x8888, 0x8888, 0x8888, 0x8888, 0x8888, 0x8888, 0x8888},
    {0xF0F0, 0xF0F0, 0xF0F0, 0xF0F0, 0xF0F0, 0xF0F0, 0xF0F0, 0xF0F0},
    {0xCCCC, 0xCCCC, 0x3333, 0x3333, 0xCCCC, 0xCCCC, 0x3333, 0x3333},
    {0xF0F0, 0xF0F0, 0xF0F0, 0xF0F0, 0x0F0F, 0x0F0F, 0x0F0F, 0x0F0F},
    {0xF8F8, 0x7C7C, 0x3E3E, 0x1F1F, 0x8F8F, 0xC7C7, 0xE3E3, 0xF1F1},
};
constexpr int kPatternCount = std::size(kPatterns);

using PenSlots = UniquePen[kCachedColors][UIPEN_STYLE_COUNT];

struct GdiCache {
    UniqueBrush solidBrushes[kCachedColors];
    UniqueBrush ditheredBrush;
    UniqueBrush patternBrushes[kPatternCount];
    PenSlots pens;
} g_cache;

std::optional<int> ColorSlot(int id) {
    if (id >= 0 && id < kCachedSystemColors) return id;
    if (id >= kFirstCustomColor && id < kFirstCustomColor + kCachedCustomColors)
        return kCachedSystemColors + id - kFirstCustomColor;
    return std::nullopt;
}

HBRUSH CachePatternBrush(UniqueBrush& slot, const UniqueBitmap& pattern) {
    if (pattern) slot.Reset(CreatePatternBrush(pattern.Get()));
    return slot.Get();
}

HBRUSH FindOrCreateBrush(int id) {
    if (const auto index = ColorSlot(id)) {
        UniqueBrush& slot = g_cache.solidBrushes[*index];
        if (!slot) slot.Reset(CreateSolidBrush(ResolveColor(id)));
        return slot.Get();
    }
    if (id == kDitheredBrush) {
        UniqueBrush& slot = g_cache.ditheredBrush;
        if (slot) return slot.Get();
        return CachePatternBrush(slot, UniqueBitmap(LoadBitmapW(g_supportModule, MAKEINTRESOURCEW(kDitherBitmap))));
    }
    if (id >= kFirstPatternBrush && id < kFirstPatternBrush + kPatternCount) {
        UniqueBrush& slot = g_cache.patternBrushes[id - kFirstPatternBrush];
        if (slot) return slot.Get();
        return CachePatternBrush(slot, UniqueBitmap(CreateBitmap(16, 8, 1, 1, kPatterns[id - kFirstPatternBrush])));
    }
    return nullptr;
}

HPEN CreateCachedPen(PenSlots& slots, int colorIndex, int style, COLORREF color) {
    UniquePen& slot = slots[colorIndex][style];
    if (!slot) {
        if (style == UIPEN_LIGHT) LightenColor(color);
        slot.Reset(CreatePen(style == UIPEN_DOTTED ? PS_DOT : PS_SOLID, 1, color));
    }
    return slot.Get();
}

}  // namespace

HBRUSH GetCachedBrush(int id) {
    const HBRUSH brush = FindOrCreateBrush(id);
    return brush ? brush : static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
}

HPEN GetCachedPen(int id, int style) {
    const auto index = ColorSlot(id);
    const bool known = index && style >= 0 && style < UIPEN_STYLE_COUNT;
    const HPEN pen = known ? CreateCachedPen(g_cache.pens, *index, style, ResolveColor(id)) : nullptr;
    return pen ? pen : static_cast<HPEN>(GetStockObject(BLACK_PEN));
}

bool ResetGdiCache(bool init) {
    if (init)
        g_customColors = g_defaultColors;
    else
        g_cache = {};
    return true;
}

bool FreeUiGdiObjects() {
    ResetGdiCache(false);
    FreeUiFonts();
    return true;
}
