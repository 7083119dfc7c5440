/*
 * Checks a text formatter in which % gives plain conversions and $ gives conversions that follow
 * the locale. Format passes arguments through a large buffer and compares the returned length with
 * the text. The tests cover argument types, refused conversions, cutting at the capacity, stored
 * variables and the separators taken from the locale. The Format tests expect English separators
 * and the GermanFormat test German ones, and neither sets the locale itself. The Locale tests
 * replace the system query or read the snapshot directly.
 */
#include "foundation/format.h"

#include <gtest/gtest.h>

#include "foundation/locale.h"
#include "foundation/numbers.h"
#include "foundation/strings.h"
#include "tests/support/import_hook.h"

#include <string>

namespace {

template <class... Arguments>
std::wstring Format(const std::wstring& format, Arguments... arguments) {
    wchar_t text[2048];
    const int length = FormatText(text, format.c_str(), arguments...);
    EXPECT_EQ(length, lstrlenW(text));
    return text;
}

TEST(Format, ConversionsFollowTheLocaleOnlyAfterADollar) {
    EXPECT_EQ(Format(L"$d %d $u", 1234567, 1234567, 4000000000u), L"1,234,567 1234567 4,000,000,000");
    EXPECT_EQ(Format(L"$d $i $d", INT32_MIN, -12, 0), L"-2,147,483,648 -12 0");
    // The width is filled before the separators go in: 1234 in $5d becomes five characters and
    // then six with its comma.
    EXPECT_EQ(Format(L"[$5d] [$-6d] [$04d]", 1234, 1234, 12), L"[ 1,234] [1,234  ] [0012]");
    EXPECT_EQ(Format(L"$x %08X %o", 0x123456, 0xABC, 8), L"123456 00000ABC 10");
    // The 7 behind the two 64-bit values comes out right only if each of them was taken at its
    // full size.
    EXPECT_EQ(Format(L"%I64d $I64u %d", int64_t{1} << 40, uint64_t{1} << 40, 7), L"1099511627776 1,099,511,627,776 7");
    EXPECT_EQ(Format(L"%.1f $.2f $g", 1234.5, -1234.5, 1234.5), L"1234.5 -1,234.50 1234.5");
    // z sets a decimal point inside an integer: 123456 with .2 gives 1234.56 and -5 with .1 gives
    // -0.5. With a width as well, 12 is printed undivided.
    EXPECT_EQ(Format(L"$.2z %.2z $.1z %5.2z $z", 123456, 123456, -5, 12, 1234), L"1,234.56 1234.56 -0.5    12 1,234");
    // Inserted text is not expanded again, so its $d and %s stay as they are. A null text prints
    // as nothing.
    EXPECT_EQ(Format(L"%s|%-4s|%.2s|%hs|%c|%s", L"a$d%s", L"b", L"cde", "ansi", L'Ω', nullptr),
              L"a$d%s|b   |cd|ansi|Ω|");
}

TEST(Format, FormsWithoutAnArgument) {
    // A $( ) that holds neither a number nor a known name is copied unchanged, as are overlong
    // ones. A $ that starts no finished conversion comes out as %, so 100$ gives 100%.
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"", L""},
        {L"$$ %% $%", L"$ % %"},
        {L"$(22050) $(0.45) $(-1234.5)", L"22,050 0.45 -1,234.5"},
        {L"$(12x $() $(AppName) $(open", L"$(12x $() $(AppName) $(open"},
        {L"$(smpte.drop) $(SMPTE.Label.Drop) $(MusicTime.Label.Full)", L", hr:mn:sc,fr measures.beats.ticks"},
        {L"$* $, $: %!: %!. %!, %&: %&.", L". , : : . , . ."},
        {L"%!x %&", L"x "},
        {L"100$", L"100%"},
        {L"$(" + std::wstring(261, L'n') + L")", L"$(" + std::wstring(261, L'n') + L")"},
        {L"$(" + std::wstring(400, L'1') + L")", L"$(" + std::wstring(400, L'1') + L")"},
        {L"$" + std::wstring(400, L'1'), L"%" + std::wstring(400, L'1')},
    };
    for (const auto& [format, expected] : cases) EXPECT_EQ(Format(format), expected);
}

// What a conversion that is refused would have taken is unknown, so nothing after it takes an argument.
TEST(Format, NeverReadsOrWritesThroughAnArgumentThatWasNotMeant) {
    // Each row gets the arguments 7, text and 0.5. After a refused conversion, forms that need no
    // argument, such as $(1000) and %%, still work.
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"%d [%Lf] [%s]", L"7 [%Lf] [%s]"},
        {L"$d %s [%hhd] %.1f $d", L"7 text [%hhd] %.1f $d"},
        {L"%d%n %s", L"7%n %s"},
        {L"%nd %S%d %d", L"%nd %S%d %d"},
        {L"%ld %ls %.1f %qd $(1000) $$ %%", L"7 text 0.5 %qd $(1000) $$ %%"},
        {L"$d $, %ws %5.2Lf%s", L"7 , text %5.2Lf%s"},
        {L"%I32d %Ls", L"7 %Ls"},
        {L"%d %I64s %s", L"7 %I64s %s"},
    };
    for (const auto& [format, expected] : cases) {
        EXPECT_EQ(Format(format, 7, L"text", 0.5), expected);
        EXPECT_TRUE(ReadsNoOtherArguments(format, L"%d %s %f")) << format;
    }
    // The refused conversion leaves its eight-byte double unread, so a following %s would take
    // part of that number for a pointer.
    EXPECT_EQ(Format(L"[%Lf] [%s]", 0.1, L"x"), L"[%Lf] [%s]");

    wchar_t text[32];
    // Without arguments, conversions stay as written and just the forms that need none are
    // expanded.
    ExpandText(text, L"%s $d $(1000)");
    EXPECT_STREQ(text, L"%s $d 1,000");
}

TEST(Format, TellsWhichArgumentsATextReads) {
    // One letter per argument: i for int, l for 64-bit, a for ANSI text, s for wide text and f for
    // floating point. Forms such as $(x), $, and %% take none and add no letter.
    EXPECT_EQ(FormatArgumentKinds(L"$d $(x) %I64u %c %hs %ls $, %.2z %g %%d"), "iliasif");
    // The list ends at the refused %Lf, because nothing after it takes an argument.
    EXPECT_EQ(FormatArgumentKinds(L"%s %Lf %d"), "s");
    // Reading fewer arguments than the second text is allowed; reading more, or one of another
    // kind, is not.
    EXPECT_TRUE(ReadsNoOtherArguments(L"%d Hz", L"%d Hz, %s"));
    EXPECT_TRUE(ReadsNoOtherArguments(L"no number", L"%d"));
    EXPECT_FALSE(ReadsNoOtherArguments(L"%s Hz", L"%d Hz")) << "a number read as a text";
    EXPECT_FALSE(ReadsNoOtherArguments(L"%hs", L"%s")) << "an ANSI text for a wide one";
    EXPECT_FALSE(ReadsNoOtherArguments(L"%I64d", L"%d"));
    EXPECT_FALSE(ReadsNoOtherArguments(L"%d of %d", L"%d"));
}

TEST(Format, CutsAtEveryCapacity) {
    const std::wstring whole = L"a 1,234,567 text hr:mn:sc.fr";
    for (size_t capacity = 0; capacity <= whole.size() + 1; ++capacity) {
        std::wstring buffer(40, L'#');
        const size_t length = FormatText(buffer.data(), capacity, L"a $d %s $(SMPTE.Label.NonDrop)", 1234567, L"text");
        // Includes the terminator, so it is as long as the capacity; the # signs after it show
        // that nothing was written further on. At capacity 0 not even a terminator is written.
        const std::wstring kept = capacity ? whole.substr(0, capacity - 1) + L'\0' : L"";
        EXPECT_EQ(buffer, kept + std::wstring(40 - capacity, L'#'));
        EXPECT_EQ(length, capacity ? capacity - 1 : 0);
    }
    // One text argument is cut at 1023 characters even though the buffer holds 2048.
    EXPECT_EQ(Format(L"%s", std::wstring(1500, L'x').c_str()).size(), 1023u);
    EXPECT_EQ(Format(L"[%300d]", 1), L"[]");
    // 2e200 has 201 digits, so a size of 201 means that a number this long gets no separators.
    EXPECT_EQ(Format(L"$.0f", 2e200).size(), 201u);
}

TEST(Format, VariablesAreReplacedAndRemovedWhateverTheCase) {
    ASSERT_TRUE(SetFormatVariable(L"Name", L"first"));
    // Replaces the first value, as names ignore case. The %s in the new value is not read as a
    // conversion.
    ASSERT_TRUE(SetFormatVariable(L"NAME", L"50%s"));
    EXPECT_EQ(Format(L"$(name) $(m.b)"), L"50%s .");
    EXPECT_TRUE(RemoveFormatVariable(L"name"));
    EXPECT_FALSE(RemoveFormatVariable(L"name"));
    EXPECT_EQ(Format(L"$(name)"), L"$(name)");
}

TEST(Format, SystemMessagesTakeNumberedInserts) {
    wchar_t text[16];
    EXPECT_EQ(FormatSystemMessage(text, 16, L"%2!d! %1", L"files", 3), 7);
    EXPECT_STREQ(text, L"3 files");
}

TEST(GermanFormat, WritesAndReadsWithGermanSeparators) {
    // $, writes the list separator, a semicolon here, and not the decimal comma.
    EXPECT_EQ(Format(L"$d Kbps$, $d Hz", 128, 44100), L"128 Kbps; 44.100 Hz");
    EXPECT_EQ(Format(L"$(22050) $(0.45) $*"), L"22.050 0,45 ,");
    EXPECT_EQ(Format(L"$.2f %.2f $g $.2z %.2z", -1234.5, 1234.5, 1234.5, 123456, 123456),
              L"-1.234,50 1234.50 1234,5 1.234,56 1234,56");
    EXPECT_EQ(ParseUInt(L"1.234"), 1234u);
    EXPECT_EQ(ParseDouble(L"-1.234,5", nullptr, true), -1234.5);
    // With false as the last argument the comma groups and the point divides, whatever the locale.
    EXPECT_EQ(ParseDouble(L"1,234.5", nullptr, false), 1234.5);
}

TEST(Locale, SeparatorsThatClashAreToldApart) {
    struct Case {
        const wchar_t *thousands, *decimal, *expected;
    };
    // Static, because the replacement must be a plain function pointer and so cannot capture the
    // case.
    static const Case* current = nullptr;
    const decltype(&GetLocaleInfoW) query = [](LCID, LCTYPE type, wchar_t* text, int capacity) WINAPI {
        const wchar_t* answer = type == LOCALE_STHOUSAND   ? current->thousands
                                : type == LOCALE_SDECIMAL  ? current->decimal
                                : type == LOCALE_SGROUPING ? L"3;0"
                                                           : L"";
        // Like GetLocaleInfoW, the count returned includes the terminator.
        return StrCopyNLen(text, answer, capacity) + 1;
    };
    const Case cases[] = {
        {L".", L".", L"1.234,5"}, {L",", L",", L"1,234.5"}, {L"", L",", L"1234.5"}, {L"'", L",", L"1'234,5"}};
    for (const Case& locale : cases) {
        const test::ImportHook hook(GetModuleHandleW(nullptr), "GetLocaleInfoW", query);
        current = &locale;
        // Reads the locale again, now through the hook; a snapshot taken earlier would still hold
        // the old separators.
        QueryLocaleSnapshot(nullptr, 0);
        EXPECT_EQ(Format(L"$.1f", 1234.5), locale.expected);
        EXPECT_EQ(ParseDouble(locale.expected, nullptr, true), 1234.5);
    }
    // The hook of the last round is out of scope, so this brings back the real separators for
    // later tests.
    QueryLocaleSnapshot(nullptr, 0);
}

TEST(Locale, ItemsAndPartialCopies) {
    wchar_t text[64] = L"x";
    EXPECT_EQ(GetLocaleItem(static_cast<LocaleItem>(7), text), 0);
    EXPECT_STREQ(text, L"");
    EXPECT_EQ(GetLocaleItem(LocaleItem::kEnglishLanguageName, text), 7);
    EXPECT_STREQ(text, L"English");
    // The number is 409 in decimal, not 0x409.
    EXPECT_EQ(GetLocaleItem(LocaleItem::kLanguageNumber), 409);

    LocaleSnapshot copy = {};
    // Twelve bytes reach the language number but not the name behind it, and the size field
    // reports what was copied.
    QueryLocaleSnapshot(&copy, 12);
    EXPECT_EQ(copy.size, 12u);
    EXPECT_EQ(copy.languageNumber, 409);
    EXPECT_STREQ(copy.languageName.text, L"");
}

}  // namespace
