#include "foundation/format.h"

#include "foundation/locale.h"
#include "foundation/numbers.h"

#include <cmath>
#include <cstdio>
#include <cwchar>
#include <string>

namespace {

using namespace std::literals;

constexpr size_t kMaxNameLength = 260;
constexpr size_t kMaxSpecificationLength = 258;  // After the opening character.
constexpr int kPrintedCapacity = 260;
constexpr int kMaxTextArgument = 1024;

enum class NumberStyle { kPlain, kGroupedInteger, kDecimal, kGroupedDecimal };

double PowerOfTen(int exponent) {
    static constexpr double kExact[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    return exponent < std::ssize(kExact) ? kExact[exponent] : std::pow(10.0, exponent);
}

std::wstring_view SkipAny(std::wstring_view text, std::wstring_view characters) {
    return text.substr(std::min(text.find_first_not_of(characters), text.size()));
}

// What stands between the opening character and the letter, and the letter.
struct Conversion {
    bool localized;
    std::wstring_view modifiers;
    wchar_t letter;

    // What follows the flags, the width and the precision.
    std::wstring_view SizePrefix() const {
        std::wstring_view rest = SkipAny(SkipAny(modifiers, L"-+ #0"), L"0123456789");
        return rest.starts_with(L'.') ? SkipAny(rest.substr(1), L"0123456789") : rest;
    }

    // The run time knows more letters than we do, "%n" among them, and must not find one in here.
    bool IsWellFormed() const {
        const std::wstring_view size = SizePrefix();
        if (size.empty() || size == L"h" || size == L"l") return true;
        if (letter == L'c' || letter == L's') return size == L"w";
        return L"diuxXo"sv.find(letter) != std::wstring_view::npos && (size == L"I32" || Is64Bit());
    }

    bool Is64Bit() const { return SizePrefix() == L"I64" || SizePrefix() == L"ll"; }
};

// A conversion as the run time's printing calls take it.
class Specification {
public:
    Specification(const Conversion& conversion, wchar_t letter) {
        TextWriter(text_).Append(L'%').Append(conversion.modifiers).Append(letter);
    }

    const wchar_t* Get() const { return text_; }

private:
    wchar_t text_[kMaxSpecificationLength + 2];
};

// Where the arguments come from: the caller's list, none at all, or a record of what would be read.
struct ArgumentSource {
    va_list* arguments = nullptr;
    std::string* kinds = nullptr;
};

class Formatter {
public:
    Formatter(std::span<wchar_t> dst, std::wstring_view format, ArgumentSource source)
        : out_(dst), rest_(format), source_(source) {}

    int Run() {
        while (!rest_.empty()) {
            out_.Append(Take(rest_.find_first_of(L"$%")));
            if (rest_.empty()) break;
            if (Skip(L"$$")) {
                out_.Append(L'$');
            } else if (Skip(L"%%") || Skip(L"$%")) {
                out_.Append(L'%');
            } else if (Skip(L"$(")) {
                WriteBracketed();
            } else {
                WriteConversion(Take(1) == L"$");
            }
        }
        return out_.Length();
    }

private:
    std::wstring_view Take(size_t count) {
        const std::wstring_view taken = rest_.substr(0, count);
        rest_.remove_prefix(taken.size());
        return taken;
    }

    bool Skip(std::wstring_view text) { return rest_.starts_with(text) && !Take(text.size()).empty(); }

    bool HasArguments() const { return source_.arguments || source_.kinds; }

    // `kind` names the slot that the argument takes, so that two texts can be told to read alike.
    template <class T>
    T NextArgument(char kind) {
        if (source_.kinds) {
            source_.kinds->push_back(kind);
            return T{};
        }
        return va_arg(*source_.arguments, T);
    }

    void WriteBracketed() {
        const bool isNumber = rest_.find_first_of(L"0123456789-.") == 0;
        const size_t length = isNumber ? rest_.find_first_not_of(L"0123456789.,", 1) : rest_.find(L')');
        wchar_t text[kMaxNameLength + 1];
        TextWriter(text).Append(Take(std::min(length, kMaxNameLength)));

        if (!Skip(L")")) {
            out_.Append(L"$(").Append(text);
        } else if (isNumber) {
            WriteNumber(text, NumberStyle::kGroupedDecimal);
        } else if (!AppendFormatVariable(out_, text)) {
            out_.Append(L"$(").Append(text).Append(L')');
        }
    }

    void WriteConversion(bool localized) {
        const std::wstring_view tested = rest_.substr(0, kMaxSpecificationLength);
        const std::wstring_view modifiers = Take(std::ranges::find_if(tested, IsConversionChar) - tested.begin());
        if (modifiers.size() == tested.size()) {
            out_.Append(L'%').Append(modifiers);
            return;
        }
        const Conversion conversion = {localized, modifiers, Take(1).front()};
        if (WriteSeparator(conversion.letter)) return;
        if (HasArguments() && conversion.IsWellFormed()) return WriteArgument(conversion);

        out_.Append(localized ? L'$' : L'%').Append(modifiers).Append(conversion.letter);
        // What a refused conversion would have taken is unknown, so every later one would read the wrong
        // argument, or one that was never passed.
        if (HasArguments()) out_.Append(Take(rest_.size()));
    }

    bool WriteSeparator(wchar_t letter) {
        struct Separator {
            wchar_t letter;
            std::wstring_view selector;
            LocaleItem item;
        };
        static constexpr Separator kSeparators[] = {
            {L'*', L"", LocaleItem::kDecimalSeparator},        {L',', L"", LocaleItem::kListSeparator},
            {L':', L"", LocaleItem::kTimeSeparator},           {L'!', L":", LocaleItem::kSmpteWholeSeparator},
            {L'!', L".", LocaleItem::kSmpteNonDropSeparator},  {L'!', L",", LocaleItem::kSmpteDropSeparator},
            {L'&', L":", LocaleItem::kMeasuresBeatsSeparator}, {L'&', L".", LocaleItem::kBeatsTicksSeparator},
        };
        for (const Separator& separator : kSeparators) {
            if (separator.letter != letter || !rest_.starts_with(separator.selector)) continue;
            Take(separator.selector.size());
            wchar_t text[8];
            GetLocaleItem(separator.item, text);
            out_.Append(text);
            return true;
        }
        return letter == L'!' || letter == L'&';
    }

    void WriteArgument(const Conversion& conversion) {
        switch (conversion.letter) {
        case L'c':
        case L's':
            return WriteText(conversion);
        case L'e':
        case L'E':
        case L'f':
        case L'g':
        case L'G':
            return WriteFloat(conversion);
        case L'z':
            return WriteFixedPoint(conversion);
        default:
            return WriteInteger(conversion, conversion.letter);
        }
    }

    void WriteText(const Conversion& conversion) {
        const bool isText = conversion.letter == L's';
        uintptr_t argument = NextArgument<uintptr_t>(!isText ? 'i' : conversion.SizePrefix() == L"h" ? 'a' : 's');
        if (isText && argument == 0) argument = reinterpret_cast<uintptr_t>(L"");
        // Some systems put the terminator after a full buffer.
        wchar_t text[kMaxTextArgument + 1] = {};
        wsprintfW(text, Specification(conversion, conversion.letter).Get(), argument);
        text[kMaxTextArgument - 1] = L'\0';
        out_.Append(text);
    }

    void WriteInteger(const Conversion& conversion, wchar_t letter) {
        const bool grouped = conversion.localized && L"diu"sv.find(letter) != std::wstring_view::npos;
        const NumberStyle style = grouped ? NumberStyle::kGroupedInteger : NumberStyle::kPlain;
        if (conversion.Is64Bit()) return Print(Specification(conversion, letter), NextArgument<int64_t>('l'), style);
        Print(Specification(conversion, letter), NextArgument<int32_t>('i'), style);
    }

    void WriteFloat(const Conversion& conversion) {
        NumberStyle style = NumberStyle::kPlain;
        if (conversion.localized && conversion.letter == L'f') style = NumberStyle::kGroupedDecimal;
        if (conversion.localized && std::towlower(conversion.letter) == L'g') style = NumberStyle::kDecimal;
        Print(Specification(conversion, conversion.letter), NextArgument<double>('f'), style);
    }

    void WriteFixedPoint(const Conversion& conversion) {
        const bool hasDecimals = conversion.modifiers.starts_with(L'.') && IsDigit(conversion.modifiers.back());
        const int decimals = hasDecimals ? std::wcstol(conversion.modifiers.data() + 1, nullptr, 10) : 0;
        if (decimals < 1) return WriteInteger(conversion, L'd');
        Print(Specification(conversion, L'f'), NextArgument<int32_t>('i') / PowerOfTen(decimals),
              conversion.localized ? NumberStyle::kGroupedDecimal : NumberStyle::kDecimal);
    }

    template <class Number>
    void Print(const Specification& specification, Number value, NumberStyle style) {
        wchar_t printed[kPrintedCapacity] = {};
        if (_snwprintf(printed, kPrintedCapacity - 1, specification.Get(), value) <= 0) return;
        WriteNumber(printed, std::wcspbrk(printed, L"eE") ? NumberStyle::kPlain : style);
    }

    void WriteNumber(const wchar_t* number, NumberStyle style) {
        constexpr int kCapacity = 2 * kPrintedCapacity;
        wchar_t text[kCapacity];
        if (style == NumberStyle::kGroupedInteger) GroupDigits(number, text, kCapacity);
        if (style == NumberStyle::kDecimal) FormatDecimal(number, text, kCapacity);
        if (style == NumberStyle::kGroupedDecimal) FormatDecimalGrouped(number, text, kCapacity, kDecimalsAsWritten);
        out_.Append(style == NumberStyle::kPlain ? number : text);
    }

    TextWriter out_;
    std::wstring_view rest_;
    ArgumentSource source_;
};

std::wstring_view ViewOf(const wchar_t* format) { return format ? format : L""; }

}  // namespace

int FormatText(std::span<wchar_t> dst, const wchar_t* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int length = FormatTextV(dst, format, arguments);
    va_end(arguments);
    return length;
}

int FormatText(wchar_t* dst, int capacity, const wchar_t* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int length = FormatTextV(dst, capacity, format, arguments);
    va_end(arguments);
    return length;
}

int FormatTextV(std::span<wchar_t> dst, const wchar_t* format, va_list arguments) {
    return Formatter(dst, ViewOf(format), {.arguments = &arguments}).Run();
}

int FormatTextV(wchar_t* dst, int capacity, const wchar_t* format, va_list arguments) {
    return FormatTextV(TextRoom(dst, capacity), format, arguments);
}

int ExpandText(std::span<wchar_t> dst, const wchar_t* format) { return Formatter(dst, ViewOf(format), {}).Run(); }

std::string FormatArgumentKinds(std::wstring_view format) {
    std::string kinds;
    Formatter({}, format, {.kinds = &kinds}).Run();
    return kinds;
}

bool ReadsNoOtherArguments(std::wstring_view text, std::wstring_view original) {
    return FormatArgumentKinds(original).starts_with(FormatArgumentKinds(text));
}

bool NeedsFormatting(const wchar_t* text) { return text && std::wcspbrk(text, L"$%"); }

bool IsConversionChar(wchar_t ch) { return L"!&*,:EGXcdefgiosuxz"sv.find(ch) != std::wstring_view::npos; }

int FormatSystemMessage(wchar_t* buffer, int size, const wchar_t* source, ...) {
    if (size <= 0) return 0;
    va_list arguments;
    va_start(arguments, source);
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_STRING, source, 0, 0, buffer, size, &arguments);
    va_end(arguments);
    if (length == 0) buffer[0] = L'\0';
    return length;
}
