// The user's locale as it was when the library started. Everything that formats or parses by locale
// reads this one record, so a text written before a change of the settings still reads back.
#pragma once

#include <windows.h>

#include <cstdint>
#include <span>

template <int Capacity>
struct LocaleText {
    wchar_t text[Capacity];
    int32_t length;
};

struct LocaleSnapshot {
    uint32_t size;
    LCID systemLcid;
    int32_t languageNumber;
    LocaleText<64> languageName;
    LocaleText<64> englishLanguageName;
    int32_t countryCode;
    LocaleText<64> countryName;
    LocaleText<64> englishCountryName;
    LocaleText<8> negativeSign;
    LocaleText<8> minusSign;
    LocaleText<8> thousandSeparator;
    LocaleText<8> decimalSeparator;
    int32_t grouping;
    int32_t digits;
    int32_t leadingZero;
    LocaleText<8> timeSeparator;
    LocaleText<8> listSeparator;
    int32_t measure;
    LocaleText<8> smpteWholeSeparator;
    LocaleText<8> smpteNonDropSeparator;
    LocaleText<8> smpteDropSeparator;
    LocaleText<4> languageAbbrev;
    LocaleText<8> measuresBeatsSeparator;
    LocaleText<8> beatsTicksSeparator;
};

extern LocaleSnapshot g_localeSnapshot;

enum class LocaleItem {
    kSystemLcid = 0,
    kLanguageNumber = 1,
    kLanguageName = 2,
    kEnglishLanguageName = 3,
    kCountryCode = 4,
    kDecimalSeparator = 24,
    kListSeparator = 40,
    kTimeSeparator = 60,
    kSmpteWholeSeparator = 100,
    kSmpteNonDropSeparator = 101,
    kSmpteDropSeparator = 102,
    kMeasuresBeatsSeparator = 120,
    kBeatsTicksSeparator = 121,
};

// Copies at most `size` bytes of the snapshot. With a null `dst` it takes the snapshot instead, and
// registers the formatter's variables for time code and musical time.
HRESULT QueryLocaleSnapshot(LocaleSnapshot* dst, size_t size);
// A number's value, or the length of the text that `dst` receives.
int GetLocaleItem(LocaleItem item, std::span<wchar_t> dst = {});
// Null or empty means "ENU". Returns the length.
int SetLanguageAbbrev(const wchar_t* code);

// 0 when the registry names none that is installed.
LCID GetSystemLocaleFromRegistry();
