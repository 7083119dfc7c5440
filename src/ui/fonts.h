// The user interface's fonts, made on first request and kept, and measurements of text. Like the other
// caches of this folder it has no lock and belongs to the user-interface thread.
#pragma once

#include <windows.h>

enum UiFontType : int {
    UIFONT_DIALOG = 100,
    UIFONT_FIXED = 102,
    UIFONT_BOLD = 104,
    UIFONT_ITALIC = 106,
    UIFONT_BOLDITALIC = 108,
    UIFONT_SMALL = 110,
    UIFONT_SMALLBOLD = 112,
    UIFONT_FIXEDSMALL = 120,
    UIFONT_LARGE16 = 129,
    UIFONT_MEDIUM12 = 130,
    UIFONT_BOLD12 = 134,
    UIFONT_CAPTION = 140,
    UIFONT_SMCAPTION = 141,
    UIFONT_MENU = 142,
    UIFONT_STATUS = 143,
    UIFONT_MESSAGE = 144,
    UIFONT_ICONTITLE = 145,
    UIFONT_ICONTITLEBOLD = 146,
};

// The font of a UiFontType belongs to the cache. The id of a stock font gives a new copy of that font,
// which the caller owns. Anything else gives the stock DEFAULT_GUI_FONT.
HFONT GetUiFont(int type);
// The extent of "0"; null for a type that is neither a UiFontType nor a stock object's id.
const SIZE* GetUiFontCharSize(int type);
void FreeUiFonts();

// A length of 0 or less stands for the whole text.
bool MeasureText(HFONT font, const wchar_t* text, int length, SIZE& extent);
bool MeasureDigit(HFONT font, SIZE& extent);

// Returns the character height as a LOGFONT holds it, that is, negative. `face` and `points` may be null.
int GetStockFontMetrics(int stockId, wchar_t* face, int faceCapacity, int* points);
int GetScreenTextCharset();
