/*
 * Checks how numbers are written with separators and units and how they are read back from text,
 * together with small text edits. The formatting and parsing tests expect English separators.
 */
#include "foundation/numbers.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Numbers, DoublesRoundHalvesUpAndNeverShowMinusZero) {
    const struct {
        double value;
        int decimals;
        const wchar_t* expected;
    } cases[] = {
        {0.125, 2, L"0.13"},     {-0.001, 2, L"0.00"},      {2.5, 20, L"2.500000000"},
        {-1234.5, 0, L"-1,235"}, {999.996, 2, L"1,000.00"}, {7.003, 3, L"7.003"},
    };
    for (const auto& [value, decimals, expected] : cases) {
        wchar_t text[64];
        EXPECT_EQ(FormatDouble(text, value, decimals, true), lstrlenW(expected));
        EXPECT_STREQ(text, expected);
    }
}

TEST(Numbers, ValuesWithUnits) {
    EXPECT_STREQ(FormatValueWithUnit(-12345, 1, -99999, L" dB"), L"-1,234.5 dB");
    // A value equal to the third argument counts as minus infinity and drops the unit.
    EXPECT_STREQ(FormatValueWithUnit(-960, 1, -960, L" dB"), L"-Inf.");
    EXPECT_STREQ(FormatFloatWithUnit(-1234.9, 0, 0, nullptr), L"-1,234");
    EXPECT_STREQ(FormatFloatWithUnit(0.5, 2, 0, L"%s"), L"0.50%s");

    const wchar_t* cut = FormatValueWithUnit(1, 0, 0, std::wstring(100, L'x').c_str());
    FormatValueWithUnit(2, 0, 0, nullptr);
    // The first text, cut to 24 characters, must survive the second call, so the two cannot share
    // one buffer.
    EXPECT_EQ(cut, L"1" + std::wstring(23, L'x'));
}

TEST(Numbers, ParsingStopsAtTheFirstStrayCharacter) {
    const wchar_t* end = nullptr;
    // The fraction is read over but dropped, so the end lies behind .9 and not at the point.
    EXPECT_EQ(ParseInt(L"  -1,234.9 Hz", &end), -1234);
    EXPECT_STREQ(end, L" Hz");
    EXPECT_EQ(ParseUInt(L"-5"), 0u);
    EXPECT_EQ(ParseInt64(L"-9000000000"), -9000000000);
    EXPECT_EQ(ParseHex(L"  0X1fG", &end), 31u);
    EXPECT_STREQ(end, L"G");
    EXPECT_EQ(ParseHex64(L"123456789A"), 0x123456789Au);
}

TEST(Numbers, ClampedParsingTellsZeroFromNoNumberAndDoesNotWrap) {
    EXPECT_EQ(ParseUIntClamped(L"abc", 7, 0, 10), 7u);
    EXPECT_EQ(ParseUIntClamped(L"0 abc", 7, 0, 10), 0u);
    // 4294967297 is 2^32 + 1 and would wrap to 1, inside the range; it must meet the upper limit
    // instead.
    EXPECT_EQ(ParseUIntClamped(L"4294967297", 7, 0, 10), 10u);
    EXPECT_EQ(ParseIntClamped(L"-4294967295", 7, -3, 10), -3);
    EXPECT_EQ(ParseUInt64Clamped(std::wstring(500, L'9').c_str(), 7, 0, 10), 10u);
    EXPECT_EQ(ParseDoubleClamped(L"0.25", 1, 0.5, 2, nullptr, true), 0.5);
}

TEST(TextEdit, TrimmingEscapingAndCodes) {
    wchar_t text[16] = L" \t a b \r\n";
    EXPECT_EQ(TrimWhiteSpace(text), 3);
    EXPECT_STREQ(text, L"a b");
    EXPECT_EQ(CopyTrimmed(L"   ", text, 16), nullptr);
    // Three characters fit, and the space that then ends the text is trimmed again.
    EXPECT_STREQ(CopyTrimmed(L"  ab cd", text, 4), L"ab");

    EXPECT_EQ(EscapeAmpersands(text, L"R&B&", 16), 6);
    EXPECT_STREQ(text, L"R&&B&&");
    // The doubled ampersand does not fit whole, so the text stops before it and is not left with
    // half a pair.
    EXPECT_EQ(EscapeAmpersands(text, L"R&B", 3), 1);

    // The low byte comes first; 0xFF is shown as a point, and the last character is returned.
    EXPECT_EQ(FourCCToText(0x2070FF63, text), L' ');
    EXPECT_STREQ(text, L"c.p ");
}

}  // namespace
