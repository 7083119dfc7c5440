#include "ui/fonts.h"

#include "foundation/strings.h"
#include "foundation/sysinfo.h"
#include "sdk/gdi_handles.h"

#include <algorithm>
#include <iterator>
#include <optional>

namespace {

constexpr int kPointsPerInch = 72;

enum class Face { Dialog, Fixed, DefaultGuiItalic, System };
enum class Height { OfDefaultGui, PointsFromDefaultGui, PointsFromFixed, Points };

struct FontRecipe {
    UiFontType type;
    Face face = Face::System;
    Height height = Height::OfDefaultGui;
    int points = 0;
    int weight = 0;
    BYTE pitchAndFamily = 0;
};

constexpr BYTE kSwiss = FF_SWISS | VARIABLE_PITCH;
constexpr BYTE kModern = FF_MODERN | FIXED_PITCH;

constexpr FontRecipe kRecipes[] = {
    {UIFONT_DIALOG, Face::Dialog, Height::OfDefaultGui, 0, FW_NORMAL, kSwiss},
    {UIFONT_FIXED, Face::Fixed, Height::PointsFromFixed, -1, FW_NORMAL, kModern},
    {UIFONT_BOLD, Face::Dialog, Height::OfDefaultGui, 0, FW_BOLD, kSwiss},
    {UIFONT_ITALIC, Face::DefaultGuiItalic, Height::OfDefaultGui, 0, FW_NORMAL, kSwiss},
    {UIFONT_BOLDITALIC, Face::DefaultGuiItalic, Height::OfDefaultGui, 0, FW_BOLD, kSwiss},
    {UIFONT_SMALL, Face::Dialog, Height::PointsFromDefaultGui, -1, FW_NORMAL, kSwiss},
    {UIFONT_SMALLBOLD, Face::Dialog, Height::PointsFromDefaultGui, -1, FW_BOLD, kSwiss},
    {UIFONT_FIXEDSMALL, Face::Fixed, Height::PointsFromFixed, -2, FW_NORMAL, kModern},
    {UIFONT_LARGE16, Face::Dialog, Height::Points, 16, FW_MEDIUM, VARIABLE_PITCH},
    {UIFONT_MEDIUM12, Face::Dialog, Height::Points, 12, FW_MEDIUM, kSwiss},
    {UIFONT_BOLD12, Face::Dialog, Height::Points, 12, FW_BOLD, VARIABLE_PITCH},
    {UIFONT_CAPTION},
    {UIFONT_SMCAPTION},
    {UIFONT_MENU},
    {UIFONT_STATUS},
    {UIFONT_MESSAGE},
    {UIFONT_ICONTITLE},
    {UIFONT_ICONTITLEBOLD},
};

struct FontCache {
    UniqueFont fonts[std::size(kRecipes)];
    SIZE charSizes[std::size(kRecipes)] = {};
    SIZE stockCharSizes[DEFAULT_GUI_FONT + 1] = {};
} g_cache;

std::optional<size_t> FindRecipe(int type) {
    const FontRecipe* recipe = std::ranges::find(kRecipes, type, &FontRecipe::type);
    if (recipe == std::end(kRecipes)) return std::nullopt;
    return recipe - kRecipes;
}

bool IsStockFont(int id) { return id >= OEM_FIXED_FONT && id <= DEFAULT_GUI_FONT && id != DEFAULT_PALETTE; }

HFONT StockFont(int id) { return static_cast<HFONT>(GetStockObject(id)); }

bool IsXpOrLater() { return IsWindowsAtLeast(WindowsKind::kXp); }

bool IsClearTypeOn() {
    BOOL smoothing = FALSE;
    UINT kind = 0;
    return SystemParametersInfoW(SPI_GETFONTSMOOTHING, 0, &smoothing, 0) && smoothing &&
           SystemParametersInfoW(SPI_GETFONTSMOOTHINGTYPE, 0, &kind, 0) && kind == FE_FONTSMOOTHINGCLEARTYPE;
}

HFONT CreateSmoothFont(LOGFONTW font) {
    font.lfOutPrecision = IsXpOrLater() ? OUT_TT_ONLY_PRECIS : OUT_TT_PRECIS;
    font.lfQuality = IsXpOrLater() && IsClearTypeOn() ? CLEARTYPE_QUALITY : PROOF_QUALITY;
    return CreateFontIndirectW(&font);
}

HFONT CopyStockFont(int id) {
    LOGFONTW font;
    return GetObjectW(StockFont(id), sizeof font, &font) ? CreateSmoothFont(font) : nullptr;
}

HFONT CreateIconTitleFont(bool bold) {
    LOGFONTW font;
    if (!SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof font, &font, 0)) return nullptr;
    if (bold) {
        font.lfWidth = 0;
        font.lfWeight = font.lfWeight >= FW_BOLD ? FW_EXTRABOLD : FW_BOLD;
    }
    return CreateSmoothFont(font);
}

HFONT CreateSystemFont(UiFontType type) {
    if (type >= UIFONT_ICONTITLE) return CreateIconTitleFont(type == UIFONT_ICONTITLEBOLD);
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = offsetof(NONCLIENTMETRICSW, iPaddedBorderWidth);  // The size that every Windows accepts.
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0)) return nullptr;
    const LOGFONTW* const fonts[] = {&metrics.lfCaptionFont, &metrics.lfSmCaptionFont, &metrics.lfMenuFont,
                                     &metrics.lfStatusFont, &metrics.lfMessageFont};
    return CreateSmoothFont(*fonts[type - UIFONT_CAPTION]);
}

int FontHeight(const FontRecipe& recipe) {
    int basePoints = 0;
    if (recipe.height != Height::Points) {
        const int stockId = recipe.height == Height::PointsFromFixed ? ANSI_FIXED_FONT : DEFAULT_GUI_FONT;
        const int baseHeight = GetStockFontMetrics(stockId, nullptr, 0, &basePoints);
        if (recipe.height == Height::OfDefaultGui) return baseHeight;
    }
    return -MulDiv(basePoints + recipe.points, GetDeviceCaps(ScreenDc().Get(), LOGPIXELSY), kPointsPerInch);
}

HFONT CreateUiFont(const FontRecipe& recipe) {
    if (recipe.face == Face::System) return CreateSystemFont(recipe.type);
    LOGFONTW font = {};
    font.lfHeight = FontHeight(recipe);
    font.lfWeight = recipe.weight;
    font.lfCharSet = static_cast<BYTE>(GetScreenTextCharset());
    font.lfPitchAndFamily = recipe.pitchAndFamily;
    if (recipe.face == Face::DefaultGuiItalic) {
        GetStockFontMetrics(DEFAULT_GUI_FONT, font.lfFaceName, LF_FACESIZE, nullptr);
        font.lfItalic = TRUE;
        font.lfQuality = PROOF_QUALITY;
        return CreateFontIndirectW(&font);
    }
    const wchar_t* const dialogFace = IsXpOrLater() ? L"MS Shell Dlg 2" : L"MS Shell Dlg";
    StrCopyN(font.lfFaceName, recipe.face == Face::Fixed ? L"Courier New" : dialogFace);
    return CreateSmoothFont(font);
}

}  // namespace

HFONT GetUiFont(int type) {
    if (const auto index = FindRecipe(type)) {
        UniqueFont& font = g_cache.fonts[*index];
        if (!font) font.Reset(CreateUiFont(kRecipes[*index]));
        if (font) return font.Get();
        if (kRecipes[*index].face == Face::Fixed) return StockFont(ANSI_FIXED_FONT);
    } else if (IsStockFont(type)) {
        if (const HFONT copy = CopyStockFont(type)) return copy;
    }
    return StockFont(DEFAULT_GUI_FONT);
}

const SIZE* GetUiFontCharSize(int type) {
    const auto index = FindRecipe(type);
    if (!index && (type < 0 || type > DEFAULT_GUI_FONT)) return nullptr;
    SIZE& size = index ? g_cache.charSizes[*index] : g_cache.stockCharSizes[type];
    if (size.cy == 0) {
        const HFONT font = GetUiFont(type);
        const UniqueFont ownedCopy(IsStockFont(type) ? font : nullptr);
        MeasureDigit(font, size);
    }
    return &size;
}

void FreeUiFonts() { g_cache = {}; }

bool MeasureText(HFONT font, const wchar_t* text, int length, SIZE& extent) {
    if (length <= 0 || !text) length = StrLen(text);
    const ScreenDc screen;
    const SelectedObject selected(screen.Get(), font);
    return GetTextExtentPoint32W(screen.Get(), text ? text : L"", length, &extent);
}

bool MeasureDigit(HFONT font, SIZE& extent) { return MeasureText(font, L"0", 1, extent); }

int GetStockFontMetrics(int stockId, wchar_t* face, int faceCapacity, int* points) {
    const ScreenDc screen;
    const SelectedObject selected(screen.Get(), StockFont(stockId));
    TEXTMETRICW metrics = {};
    GetTextMetricsW(screen.Get(), &metrics);
    const int height = metrics.tmHeight - metrics.tmInternalLeading;
    if (face) GetTextFaceW(screen.Get(), faceCapacity, face);
    if (points) *points = MulDiv(height, kPointsPerInch, GetDeviceCaps(screen.Get(), LOGPIXELSY));
    return -height;
}

int GetScreenTextCharset() { return GetTextCharset(ScreenDc().Get()); }
