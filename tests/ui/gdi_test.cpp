/*
 * Checks colours, cached GDI objects, bitmaps and shapes by their visible results. Drawing goes to
 * a Canvas, whose pixels are read back, and fonts, pens and brushes are examined through Describe.
 * The caches and the custom colours outlive a single test, so the test that changes colours ends
 * by resetting them. Ids that name nothing are tried throughout, as each cache has a fallback for
 * them.
 */
#include <gtest/gtest.h>

#include "foundation/resources.h"
#include "resources/about_ids.h"
#include "sdk/status_codes.h"
#include "tests/support/case_trace.h"
#include "tests/support/files.h"
#include "ui/bitmaps.h"
#include "ui/colors.h"
#include "ui/cursors.h"
#include "ui/fonts.h"
#include "ui/gdi_cache.h"
#include "ui/shapes.h"

#include <map>
#include <optional>

namespace {

// A COLORREF has red in its lowest byte and blue in its third, the reverse of the usual RRGGBB.
constexpr COLORREF kWhite = 0xFFFFFF, kRed = 0x0000FF, kBlue = 0xFF0000;

// A bitmap to draw on and read back.
class Canvas {
public:
    explicit Canvas(UniqueBitmap bitmap) : bitmap_(std::move(bitmap)) {
        GetObjectW(bitmap_.Get(), sizeof shape, &shape);
    }
    // Uses the screen's DC because a bitmap made to match a new memory DC would be monochrome.
    Canvas(int width, int height) : Canvas(UniqueBitmap(CreateCompatibleBitmap(ScreenDc().Get(), width, height))) {
        FillBackground(Dc(), 0, 0, width, height);
    }

    HDC Dc() const { return dc_.Get(); }
    COLORREF At(int x, int y) const { return GetPixel(Dc(), x, y); }
    // Ends the selection before giving the bitmap away, since a bitmap can be selected into only
    // one DC at a time and the next user needs it in its own.
    UniqueBitmap Finish() {
        selected_.reset();
        return std::move(bitmap_);
    }

    BITMAP shape = {};

private:
    // The order of these members matters. They are destroyed from the last to the first: the
    // selection ends, the DC goes, and only then is the bitmap deleted, which GDI refuses while it
    // is selected.
    UniqueBitmap bitmap_;
    UniqueMemoryDc dc_{CreateCompatibleDC(nullptr)};
    std::optional<SelectedObject> selected_{std::in_place, dc_.Get(), bitmap_.Get()};
};

template <class Description>
Description Describe(HGDIOBJ object) {
    Description description = {};
    GetObjectW(object, sizeof description, &description);
    return description;
}

TEST(Colors, HlsHasTheKnownValuesAndComesBackClose) {
    // The result holds luminance, saturation and hue from the third byte down, each on a scale up
    // to 240. Grey has no hue and gets 160. Red has hue 0 and blue 160, two thirds of the way
    // round.
    EXPECT_EQ(RgbToHls(0x808080), 120u << 16 | 160);
    EXPECT_EQ(RgbToHls(kRed), 120u << 16 | 240 << 8 | 0);
    EXPECT_EQ(RgbToHls(kBlue), 120u << 16 | 240 << 8 | 160);
    EXPECT_EQ(HlsToRgb(240 << 16), kWhite);
    for (const COLORREF color : g_defaultColors) {
        const COLORREF back = HlsToRgb(RgbToHls(color));
        // Whole numbers up to 240 can't hold every shade, so each channel may come back up to 6
        // off.
        for (const int shift : {0, 8, 16})
            EXPECT_NEAR(back >> shift & 0xFF, color >> shift & 0xFF, 6) << std::hex << color;
    }
}

TEST(GdiCache, CustomColorsReachBrushesOnlyAfterAReset) {
    // Fetched before the colour changes, to show below that the cache goes on giving the old brush
    // until it is reset.
    const HBRUSH brush = GetCachedBrush(100);
    EXPECT_TRUE(SetCustomColor(100, kRed));
    EXPECT_TRUE(SetCustomColor(161, kSystemColorTag | COLOR_BTNFACE));
    EXPECT_FALSE(SetCustomColor(162, kRed));
    EXPECT_EQ(ResolveColor(100), kRed);
    // A negative id gives the default colour, whatever custom one is set: 0x640000, the same value
    // that id 100 has again at the end.
    EXPECT_EQ(ResolveColor(-100), 0x640000u);
    EXPECT_EQ(ResolveColor(161), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(ResolveColor(162), CLR_INVALID);
    EXPECT_EQ(GetCachedBrush(100), brush);

    // With false the brushes are made anew and the custom colours stay; with true the custom
    // colours are dropped too.
    ResetGdiCache(false);
    EXPECT_EQ(Describe<LOGBRUSH>(GetCachedBrush(100)).lbColor, kRed);
    ResetGdiCache(false);
    ResetGdiCache(true);
    EXPECT_EQ(ResolveColor(100), 0x640000u);
}

TEST(GdiCache, GivesEachStyleItsObjectAndBlackForTheUnknown) {
    constexpr int kBlackId = 105;
    EXPECT_EQ(Describe<LOGPEN>(GetCachedPen(kBlackId, UIPEN_DOTTED)).lopnStyle, UINT{PS_DOT});
    EXPECT_EQ(Describe<LOGPEN>(GetCachedPen(kBlackId, UIPEN_LIGHT)).lopnColor, 0x404040u);
    EXPECT_EQ(Describe<LOGBRUSH>(GetCachedBrush(10016)).lbStyle, UINT{BS_PATTERN});
    for (const int id : {-1, 25, 161, kDitheredBrush, 10017}) {
        EXPECT_EQ(GetCachedBrush(id), GetStockObject(BLACK_BRUSH)) << id;
        EXPECT_EQ(GetCachedPen(id, UIPEN_SOLID), GetStockObject(BLACK_PEN)) << id;
    }
    // A style without a pen of its own gets the black pen as well, even for a colour that exists.
    EXPECT_EQ(GetCachedPen(COLOR_WINDOW, 3), GetStockObject(BLACK_PEN));
}

TEST(Fonts, TypesAreCachedAndStockFontsAreCopied) {
    EXPECT_EQ(GetUiFont(UIFONT_DIALOG), GetUiFont(UIFONT_DIALOG));
    // Stock fonts come as new copies that belong to the caller, hence the owning wrappers. Types
    // such as UIFONT_DIALOG stay with the cache and must not be deleted here.
    const UniqueFont first(GetUiFont(DEFAULT_GUI_FONT)), second(GetUiFont(DEFAULT_GUI_FONT));
    EXPECT_NE(first.Get(), second.Get());
    EXPECT_EQ(GetUiFont(101), GetStockObject(DEFAULT_GUI_FONT));
    EXPECT_EQ(GetUiFontCharSize(101), nullptr);

    const auto boldItalic = Describe<LOGFONTW>(GetUiFont(UIFONT_BOLDITALIC));
    EXPECT_TRUE(boldItalic.lfItalic && boldItalic.lfWeight == FW_BOLD);
    EXPECT_STREQ(Describe<LOGFONTW>(GetUiFont(UIFONT_FIXED)).lfFaceName, L"Courier New");
    EXPECT_GE(Describe<LOGFONTW>(GetUiFont(UIFONT_ICONTITLEBOLD)).lfWeight, FW_BOLD);
    EXPECT_NE(GetUiFont(UIFONT_MESSAGE), GetStockObject(DEFAULT_GUI_FONT));
    EXPECT_GT(GetUiFontCharSize(UIFONT_LARGE16)->cy, GetUiFontCharSize(UIFONT_MEDIUM12)->cy);
    EXPECT_GT(GetUiFontCharSize(UIFONT_MEDIUM12)->cy, GetUiFontCharSize(UIFONT_SMALL)->cy);

    SIZE extent;
    // A length of 0 still measures the whole text: in a fixed-pitch font three digits are three
    // character cells wide.
    ASSERT_TRUE(MeasureText(GetUiFont(UIFONT_FIXED), L"000", 0, extent));
    EXPECT_EQ(extent.cx, 3 * GetUiFontCharSize(UIFONT_FIXED)->cx);
}

TEST(Cursors, AnyIdThatNamesNoneGivesTheArrow) {
    EXPECT_EQ(GetCachedCursor(0x7F02), LoadCursorW(nullptr, IDC_WAIT));
    for (const int id : {-1, 0, 56, 57, 120, 150, 0x7F0C, 32640, 32652})
        EXPECT_EQ(GetCachedCursor(id), LoadCursorW(nullptr, IDC_ARROW)) << id;
    // It shares its slot with 0x7F0C.
    EXPECT_EQ(GetCachedCursor(32649), LoadCursorW(nullptr, IDC_HAND));
}

TEST(Bitmaps, KeyColorIsReplacedOrMasked) {
    Canvas canvas(4, 4);
    SetPixel(canvas.Dc(), 1, 1, kRed);
    // No key colour is passed in. The canvas is white but for one red pixel, and the white is what
    // turns blue.
    ASSERT_TRUE(DrawTransparentBitmap(canvas.Dc(), canvas.shape, kBlue));
    EXPECT_EQ(canvas.At(3, 3), kBlue);
    EXPECT_EQ(canvas.At(1, 1), kRed);

    UniqueBitmap bitmap = canvas.Finish();
    // Must come before the bitmap moves into a Canvas, as this call also changes it: key pixels
    // become black there and white in the mask. That is the pair needed to draw with SRCAND and
    // then SRCPAINT.
    const Canvas mask(CreateTransparencyMask(nullptr, bitmap.Get(), kBlue));
    const Canvas masked(std::move(bitmap));
    EXPECT_EQ(mask.At(3, 3), kWhite);
    EXPECT_EQ(mask.At(1, 1), 0u);
    EXPECT_EQ(masked.At(3, 3), 0u);
    EXPECT_EQ(masked.At(1, 1), kRed);
}

TEST(Bitmaps, RecoloringReplacesOnlyItsSixEntries) {
    const Canvas original{UniqueBitmap(g_supportResources->GetBitmap(IDB_MAKER))};
    const Canvas recolored(LoadRecoloredBitmap(g_supportResources, IDB_MAKER, 1, 2, 3, 4, 5, 6));
    const auto* table = reinterpret_cast<const BITMAPINFO*>(LoadBitmapResource(IDB_MAKER, nullptr))->bmiColors;
    std::map<COLORREF, COLORREF> replaced;
    COLORREF next = 1;
    // The order matches the arguments 1 to 6 above: palette entry 0 becomes colour 1, entry 7
    // colour 2, entry 8 colour 3, and so on to entry 10, which becomes 6.
    for (const int index : {0, 7, 8, 15, 11, 10})
        replaced[RGB(table[index].rgbRed, table[index].rgbGreen, table[index].rgbBlue)] = next++;
    for (int x = 0; x < original.shape.bmWidth; ++x) {
        const COLORREF before = original.At(x, 12);
        // Pixels of any other colour must be unchanged.
        ASSERT_EQ(recolored.At(x, 12), replaced.contains(before) ? replaced[before] : before) << x;
    }
    EXPECT_FALSE(LoadRecoloredBitmap(g_supportResources, 999, 1, 2, 3, 4, 5, 6));
}

TEST(Bitmaps, ExtractedResourceReplacesALongerFile) {
    const test::TempFolder folder;
    const test::Path path = folder / "notice.txt";
    // Makes the old file longer than the resource, so that bytes left behind its end would spoil
    // the comparison.
    test::WriteBytes(path, test::Bytes(10000, 'x'));
    const auto extract = [](int id, const test::Path& to) {
        return ExtractResourceToFile(g_supportResources, MAKEINTRESOURCEW(id), L"TEXTFILE", to.c_str());
    };
    ASSERT_EQ(extract(IDR_COPYRIGHTS_TEXT, path), S_OK);
    EXPECT_TRUE(std::ranges::equal(test::ReadBytes(path),
                                   g_supportResources->GetResourceBytes(IDR_COPYRIGHTS_TEXT, L"TEXTFILE")));
    EXPECT_EQ(extract(999, path), E_ITEM_NOT_FOUND);
    EXPECT_EQ(extract(IDR_COPYRIGHTS_TEXT, folder / "missing" / "notice.txt"), E_FILE_OPEN);
}

TEST(Shapes, EachLosesItsCornerAndIsLitFromTheTopLeft) {
    constexpr COLORREF kGrey = 0x909090;
    // One pixel inside each corner of the 20 by 30 shape: bottom right, bottom left, top right,
    // top left. The remainder by 4 chooses the corner, so shapes 1 and 5 both lose the bottom left
    // one.
    constexpr POINT kNearCorners[] = {{18, 28}, {1, 28}, {18, 1}, {1, 1}};
    for (int shape = 0; shape < 8; ++shape) {
        const test::CaseTrace traced(shape);
        const Canvas canvas(32, 32);
        DrawShadedShape(canvas.Dc(), {0, 0, 20, 30}, shape, kGrey, 20);
        EXPECT_EQ(canvas.At(kNearCorners[shape % 4].x, kNearCorners[shape % 4].y), kWhite);
        // The left edge is a third of the way from the grey to white, 144 + 111 / 3 = 181 or 0xB5,
        // and the right edge has two thirds of the grey, 96 or 0x60. Row 15 is halfway down, clear
        // of the missing corner.
        EXPECT_EQ(canvas.At(0, 15), 0xB5B5B5u);
        EXPECT_EQ(canvas.At(19, 15), 0x606060u);
        EXPECT_EQ(canvas.At(10, 15), shape & SHAPE_HOLLOW ? GetSysColor(COLOR_BTNFACE) : kGrey);
    }
}

}  // namespace
