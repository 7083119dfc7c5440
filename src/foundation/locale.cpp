#include "foundation/locale.h"

#include "foundation/format.h"
#include "foundation/numbers.h"
#include "foundation/registry.h"
#include "foundation/resources.h"
#include "foundation/strings.h"
#include "resources/foundation_ids.h"

#include <cstdlib>
#include <cstring>

LocaleSnapshot g_localeSnapshot;

namespace {

template <int Capacity>
int SetText(LocaleText<Capacity>& field, const wchar_t* text) {
    return field.length = StrCopyNLen(field.text, text, Capacity);
}

template <int Capacity>
void QueryText(LocaleText<Capacity>& field, LCTYPE type) {
    wchar_t text[Capacity];
    SetText(field, GetLocaleInfoW(LOCALE_USER_DEFAULT, type, text, Capacity) ? text : L"");
}

int32_t QueryNumber(LCTYPE type) {
    LocaleText<8> number;
    QueryText(number, type);
    return _wtoi(number.text);
}

void QueryUserLocale(LocaleSnapshot& locale) {
    locale.systemLcid = GetSystemDefaultLCID();
    locale.languageNumber = QueryNumber(LOCALE_ILANGUAGE);
    QueryText(locale.languageName, LOCALE_SLANGUAGE);
    QueryText(locale.englishLanguageName, LOCALE_SENGLANGUAGE);
    locale.countryCode = QueryNumber(LOCALE_ICOUNTRY);
    QueryText(locale.countryName, LOCALE_SCOUNTRY);
    QueryText(locale.englishCountryName, LOCALE_SENGCOUNTRY);
    QueryText(locale.negativeSign, LOCALE_SNEGATIVESIGN);
    SetText(locale.minusSign, L"-");
    QueryText(locale.thousandSeparator, LOCALE_STHOUSAND);
    QueryText(locale.decimalSeparator, LOCALE_SDECIMAL);
    locale.grouping = QueryNumber(LOCALE_SGROUPING);
    locale.digits = QueryNumber(LOCALE_IDIGITS);
    locale.leadingZero = QueryNumber(LOCALE_ILZERO);
    QueryText(locale.timeSeparator, LOCALE_STIME);
    QueryText(locale.listSeparator, LOCALE_SLIST);
    locale.measure = QueryNumber(LOCALE_IMEASURE);
}

// A number couldn't be read back if its two separators were the same.
void ResolveSeparatorClash(LocaleSnapshot& locale) {
    const auto& thousands = locale.thousandSeparator;
    if (CompareLeadingChars(thousands.text, locale.decimalSeparator.text, thousands.length) == 0)
        SetText(locale.decimalSeparator, thousands.text[0] == L'.' ? L"," : L".");
}

void DefineSeparator(const wchar_t* variable, LocaleText<8>& field, const wchar_t* separator) {
    SetText(field, separator);
    SetFormatVariable(variable, separator);
}

template <class... Separators>
void DefineLabel(const wchar_t* variable, UINT formatId, const Separators&... separators) {
    wchar_t label[64];
    FormatText(label, g_supportResources->GetString(formatId), separators.text...);
    SetFormatVariable(variable, label);
}

void DefineTimeCodeVariables(LocaleSnapshot& locale) {
    auto& whole = locale.smpteWholeSeparator;
    auto& nonDrop = locale.smpteNonDropSeparator;
    auto& drop = locale.smpteDropSeparator;
    DefineSeparator(L"SMPTE.Whole", whole, L":");
    DefineSeparator(L"SMPTE.NonDrop", nonDrop, L".");
    DefineSeparator(L"SMPTE.Drop", drop, L",");
    DefineLabel(L"SMPTE.Label.NonDrop", IDS_SMPTE_LABEL, whole, whole, nonDrop);
    DefineLabel(L"SMPTE.Label.Drop", IDS_SMPTE_LABEL, whole, whole, drop);
    DefineLabel(L"SMPTE.Label.NonDrop.Full", IDS_SMPTE_LABEL_FULL, whole, whole, nonDrop);
    DefineLabel(L"SMPTE.Label.Drop.Full", IDS_SMPTE_LABEL_FULL, whole, whole, drop);
}

void DefineMusicTimeVariables(LocaleSnapshot& locale) {
    auto& beats = locale.measuresBeatsSeparator;
    auto& ticks = locale.beatsTicksSeparator;
    DefineSeparator(L"m.b", beats, L".");
    DefineSeparator(L"b.t", ticks, L".");
    DefineLabel(L"MusicTime.Label", IDS_MUSIC_TIME_LABEL, beats, ticks);
    DefineLabel(L"MusicTime.Label.Full", IDS_MUSIC_TIME_LABEL_FULL, beats, ticks);
}

void TakeSnapshot(LocaleSnapshot& locale) {
    locale = {};
    locale.size = sizeof locale;
    QueryUserLocale(locale);
    ResolveSeparatorClash(locale);
    DefineTimeCodeVariables(locale);
    DefineMusicTimeVariables(locale);
}

}  // namespace

HRESULT QueryLocaleSnapshot(LocaleSnapshot* dst, size_t size) {
    if (!dst) {
        TakeSnapshot(g_localeSnapshot);
        return S_OK;
    }
    LocaleSnapshot copy = g_localeSnapshot;
    copy.size = std::min(size, sizeof copy);
    std::memcpy(dst, &copy, copy.size);
    return S_OK;
}

int GetLocaleItem(LocaleItem item, std::span<wchar_t> dst) {
    const LocaleSnapshot& locale = g_localeSnapshot;
    TextWriter out(dst);
    const auto text = [&](const auto& field) { return out.Append(field.text).Length(); };
    switch (item) {
    case LocaleItem::kSystemLcid:
        return locale.systemLcid;
    case LocaleItem::kLanguageNumber:
        return locale.languageNumber;
    case LocaleItem::kCountryCode:
        return locale.countryCode;
    case LocaleItem::kLanguageName:
        return text(locale.languageName);
    case LocaleItem::kEnglishLanguageName:
        return text(locale.englishLanguageName);
    case LocaleItem::kDecimalSeparator:
        return text(locale.decimalSeparator);
    case LocaleItem::kListSeparator:
        return text(locale.listSeparator);
    case LocaleItem::kTimeSeparator:
        return text(locale.timeSeparator);
    case LocaleItem::kSmpteWholeSeparator:
        return text(locale.smpteWholeSeparator);
    case LocaleItem::kSmpteNonDropSeparator:
        return text(locale.smpteNonDropSeparator);
    case LocaleItem::kSmpteDropSeparator:
        return text(locale.smpteDropSeparator);
    case LocaleItem::kMeasuresBeatsSeparator:
        return text(locale.measuresBeatsSeparator);
    case LocaleItem::kBeatsTicksSeparator:
        return text(locale.beatsTicksSeparator);
    }
    return 0;
}

int SetLanguageAbbrev(const wchar_t* code) {
    return SetText(g_localeSnapshot.languageAbbrev, StrLen(code) > 0 ? code : L"ENU");
}

LCID GetSystemLocaleFromRegistry() {
    const UniqueRegKey key = OpenRegistryKey(HKEY_LOCAL_MACHINE, L"System\\CurrentControlSet\\Control\\Nls\\Locale");
    wchar_t text[MAX_PATH];
    if (!ReadRegistryText(key.Get(), nullptr, text) && !ReadRegistryText(key.Get(), L"(Default)", text)) return 0;
    const LCID locale = ParseHex(text);
    return IsValidLocale(locale, LCID_INSTALLED) ? locale : 0;
}
