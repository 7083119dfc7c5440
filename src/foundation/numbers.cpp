#include "foundation/numbers.h"

#include "foundation/format.h"
#include "foundation/locale.h"
#include "foundation/resources.h"
#include "foundation/strings.h"
#include "foundation/time_units.h"
#include "resources/foundation_ids.h"

#include <cmath>
#include <cwchar>
#include <limits>

namespace {

constexpr int kNumberCapacity = 64;
constexpr int kMaxDecimals = 9;
constexpr int kUnitTextLength = 24;
// The system's formatter works in a fixed buffer, which not every version checks.
constexpr int kMaxLocalizedLength = 100;

bool StartsNumber(const wchar_t* text) {
    if (text[0] == L'0') return text[1] == L'.';
    return IsDigit(text[0]) || text[0] == L'-' || text[0] == L'.';
}

int CountDecimals(std::wstring_view number) {
    const size_t point = number.rfind(L'.');
    return point == number.npos ? 0 : number.size() - point - 1;
}

int Localize(const wchar_t* text, wchar_t* dst, int capacity, bool grouped, int decimals) {
    const wchar_t* start = text;
    while (*start && !StartsNumber(start)) ++start;
    const wchar_t* end = TrimTrailingWhiteSpace(start);
    TextWriter out(dst, capacity);
    if (start == end || end - start > kMaxLocalizedLength) return out.Append(text).Length();

    wchar_t number[kMaxLocalizedLength + 1];
    TextWriter(number).Append({start, end});
    LocaleSnapshot& locale = g_localeSnapshot;
    wchar_t plainPoint[] = L".";
    const NUMBERFMTW format = {
        .NumDigits = static_cast<UINT>(decimals < 0 ? CountDecimals(number) : std::min(decimals, kMaxLocalizedLength)),
        .LeadingZero = static_cast<UINT>(locale.leadingZero),
        .Grouping = static_cast<UINT>(grouped ? locale.grouping : 0),
        .lpDecimalSep = locale.decimalSeparator.length ? locale.decimalSeparator.text : plainPoint,
        .lpThousandSep = locale.thousandSeparator.text,
        .NegativeOrder = 0,
    };
    wchar_t localized[MAX_PATH];
    FormatNumberLocale(format, MAX_PATH, number, localized);
    return out.Append({text, start}).Append(localized).Append(end).Length();
}

// `decimalLetter` is the conversion that takes `value` when there are decimals.
template <class Number>
const wchar_t* WriteWithUnit(Number value, int decimals, Number floor, const wchar_t* suffix, wchar_t decimalLetter) {
    if (floor != 0 && value <= floor) return g_supportResources->GetString(IDS_MINUS_INFINITY);
    wchar_t* text = g_supportResources->GetScratch(kUnitTextLength);
    if (!text) return g_supportResources->GetString(IDS_VALUE_ERROR);
    if (decimals <= 0) {
        FormatText(text, kUnitTextLength + 1, L"$I64d%s", TruncateToInt64(value), suffix);
        return text;
    }
    wchar_t format[8];
    FormatText(format, L"$$.%d%c%%s", std::min(decimals, kMaxDecimals), decimalLetter);
    FormatText(text, kUnitTextLength + 1, format, value, suffix);
    return text;
}

struct PlainNumber {
    PlainNumber(const wchar_t* source, const wchar_t** end, bool localeAware = true) {
        const wchar_t* stop = NormalizeNumberText(kNumberCapacity, text, source, localeAware);
        if (end) *end = stop;
    }

    wchar_t text[kNumberCapacity];
};

bool SkipPrefix(const wchar_t*& text, std::wstring_view prefix) {
    if (prefix.empty() || CompareLeadingChars(text, prefix.data(), prefix.size()) != 0) return false;
    text += prefix.size();
    return true;
}

unsigned DigitValue(wchar_t ch) {
    if (IsDigit(ch)) return ch - L'0';
    if (ch >= L'a' && ch <= L'f') return ch - L'a' + 10;
    if (ch >= L'A' && ch <= L'F') return ch - L'A' + 10;
    return UINT_MAX;
}

// A number that is too large gives the largest value, so that limits still catch it.
template <class Unsigned>
Unsigned ReadDigits(const wchar_t* text, unsigned base, const wchar_t** end = nullptr) {
    constexpr Unsigned kLargest = std::numeric_limits<Unsigned>::max();
    Unsigned value = 0;
    for (unsigned digit; (digit = DigitValue(*text)) < base; ++text)
        value = value > (kLargest - digit) / base ? kLargest : value * base + digit;
    if (end) *end = text;
    return value;
}

template <class Unsigned>
Unsigned ReadHex(const wchar_t* text, const wchar_t** end) {
    text = SkipWhiteSpace(text);
    if (CompareNoCase(text, L"0x", 2) == 0) text += 2;
    return ReadDigits<Unsigned>(text, 16, end);
}

template <class T, class Parse>
T ParseClamped(Parse parse, const wchar_t* text, T fallback, T min, T max, const wchar_t** end) {
    const wchar_t* stop = text;
    const T value = parse(text, &stop);
    if (end) *end = stop;
    return ClampParsed(value, stop, fallback, min, max);
}

}  // namespace

int FormatNumberLocale(const NUMBERFMTW& format, int capacity, const wchar_t* number, wchar_t* dst, LCID locale,
                       DWORD flags) {
    NUMBERFMTW signFirst = format;
    signFirst.NegativeOrder = 1;
    wchar_t formatted[MAX_PATH];
    TextWriter out(dst, capacity);
    // A number in plain form is better than none.
    if (!GetNumberFormatW(locale, flags, number, &signFirst, formatted, MAX_PATH)) return out.Append(number).Length();

    const wchar_t* digits = formatted;
    if (SkipPrefix(digits, g_localeSnapshot.negativeSign.text)) out.Append(L'-');
    return out.Append(digits).Length();
}

int GroupDigits(const wchar_t* text, wchar_t* dst, int capacity) { return Localize(text, dst, capacity, true, 0); }

int FormatDecimal(const wchar_t* text, wchar_t* dst, int capacity) {
    return Localize(text, dst, capacity, false, kDecimalsAsWritten);
}

int FormatDecimalGrouped(const wchar_t* text, wchar_t* dst, int capacity, int decimals) {
    return Localize(text, dst, capacity, true, decimals);
}

int FormatInt(int32_t value, std::span<wchar_t> dst, bool grouped) { return FormatInt64(value, dst, grouped); }

int FormatUInt(uint32_t value, std::span<wchar_t> dst, bool grouped) { return FormatUInt64(value, dst, grouped); }

int FormatInt64(int64_t value, std::span<wchar_t> dst, bool grouped) {
    return FormatText(dst, grouped ? L"$I64d" : L"%I64d", value);
}

int FormatUInt64(uint64_t value, std::span<wchar_t> dst, bool grouped) {
    return FormatText(dst, grouped ? L"$I64u" : L"%I64u", value);
}

int FormatDouble(std::span<wchar_t> dst, double value, int decimals, bool grouped) {
    if (decimals < 0 || decimals > kMaxDecimals) decimals = kMaxDecimals;
    int64_t scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    // Rounded here, since the run time's printing may round a half to even.
    const long double magnitude = std::fabs(value) + 0.5L / scale;
    const int64_t whole = TruncateToInt64(magnitude);
    const int64_t fraction = std::min(TruncateToInt64((magnitude - whole) * scale), scale - 1);

    wchar_t plain[kNumberCapacity];
    const int length = FormatText(plain, L"%s%I64d", value < 0 && (whole || fraction) ? L"-" : L"", whole);
    if (decimals > 0) {
        // The leading 1 keeps the fraction's zeros, and makes way for the point.
        FormatInt64(scale + fraction, std::span(plain).subspan(length), false);
        plain[length] = L'.';
    }
    if (grouped) return FormatDecimalGrouped(plain, dst.data(), dst.size(), decimals);
    return TextWriter(dst).Append(plain).Length();
}

const wchar_t* FormatValueWithUnit(int32_t value, int decimals, int32_t floor, const wchar_t* suffix) {
    return WriteWithUnit(value, decimals, floor, suffix, L'z');
}

const wchar_t* FormatFloatWithUnit(double value, int decimals, double floor, const wchar_t* suffix) {
    return WriteWithUnit(value, decimals, floor, suffix, L'f');
}

wchar_t FourCCToText(uint32_t code, std::span<wchar_t> dst) {
    TextWriter out(dst);
    wchar_t shown = L'\0';
    for (int shift = 0; shift < 32; shift += 8) {
        const wchar_t byte = code >> shift & 0xFF;
        shown = byte >= L' ' && byte <= L'~' ? byte : L'.';
        out.Append(shown);
    }
    return shown;
}

const wchar_t* NormalizeNumberText(int capacity, wchar_t* out, const wchar_t* text, bool localeAware) {
    const std::wstring_view thousands = localeAware ? g_localeSnapshot.thousandSeparator.text : L",";
    const std::wstring_view point = localeAware ? g_localeSnapshot.decimalSeparator.text : L".";
    std::ranges::fill(TextRoom(out, capacity), L'\0');
    TextWriter plain(out, capacity);

    text = SkipWhiteSpace(text);
    if (SkipPrefix(text, L"-")) plain.Append(L'-');
    for (;;) {
        if (SkipPrefix(text, thousands)) continue;
        if (SkipPrefix(text, point)) {
            plain.Append(L'.');
        } else if (IsDigit(*text)) {
            plain.Append(*text++);
        } else {
            return text;
        }
    }
}

uint32_t ParseUInt(const wchar_t* text, const wchar_t** end) {
    return ReadDigits<uint32_t>(PlainNumber(text, end).text, 10);
}

uint64_t ParseUInt64(const wchar_t* text, const wchar_t** end) {
    return ReadDigits<uint64_t>(PlainNumber(text, end).text, 10);
}

int32_t ParseInt(const wchar_t* text, const wchar_t** end) {
    return std::clamp<int64_t>(ParseInt64(text, end), INT32_MIN, INT32_MAX);
}

int64_t ParseInt64(const wchar_t* text, const wchar_t** end) {
    return std::wcstoll(PlainNumber(text, end).text, nullptr, 10);
}

uint32_t ParseHex(const wchar_t* text, const wchar_t** end) { return ReadHex<uint32_t>(text, end); }

uint64_t ParseHex64(const wchar_t* text, const wchar_t** end) { return ReadHex<uint64_t>(text, end); }

double ParseDouble(const wchar_t* text, const wchar_t** end, bool localeAware) {
    return std::wcstod(PlainNumber(text, end, localeAware).text, nullptr);
}

uint32_t ParseUIntClamped(const wchar_t* text, uint32_t fallback, uint32_t min, uint32_t max, const wchar_t** end) {
    return ParseClamped(ParseUInt, text, fallback, min, max, end);
}

uint64_t ParseUInt64Clamped(const wchar_t* text, uint64_t fallback, uint64_t min, uint64_t max, const wchar_t** end) {
    return ParseClamped(ParseUInt64, text, fallback, min, max, end);
}

int32_t ParseIntClamped(const wchar_t* text, int32_t fallback, int32_t min, int32_t max, const wchar_t** end) {
    return ParseClamped(ParseInt, text, fallback, min, max, end);
}

int64_t ParseInt64Clamped(const wchar_t* text, int64_t fallback, int64_t min, int64_t max, const wchar_t** end) {
    return ParseClamped(ParseInt64, text, fallback, min, max, end);
}

uint32_t ParseHexClamped(const wchar_t* text, uint32_t fallback, uint32_t min, uint32_t max, const wchar_t** end) {
    return ParseClamped(ParseHex, text, fallback, min, max, end);
}

uint64_t ParseHex64Clamped(const wchar_t* text, uint64_t fallback, uint64_t min, uint64_t max, const wchar_t** end) {
    return ParseClamped(ParseHex64, text, fallback, min, max, end);
}

double ParseDoubleClamped(const wchar_t* text, double fallback, double min, double max, const wchar_t** end,
                          bool localeAware) {
    const auto parse = [=](const wchar_t* source, const wchar_t** stop) {
        return ParseDouble(source, stop, localeAware);
    };
    return ParseClamped(parse, text, fallback, min, max, end);
}
