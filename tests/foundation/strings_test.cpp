/*
 * Checks bounded copies and the conversions between wide and ANSI text. A capacity includes the
 * terminator. A cut copy is normal, while a cut conversion returns 0 yet leaves a terminated text.
 */
#include "foundation/strings.h"

#include <gtest/gtest.h>

namespace {

TEST(Strings, BoundedCopiesCutAndTerminate) {
    wchar_t text[8] = L"1234567";
    // Three characters and the terminator fill the 4 places, so text[4] keeps its "5".
    EXPECT_STREQ(StrCopyN(text, L"abcdef", 4), L"abc");
    EXPECT_EQ(text[4], L'5');
    // A buffer without room may hold no terminator either, so it isn't read.
    EXPECT_EQ(StrCopyNLen(text, L"x", 0), 0);
    EXPECT_EQ(StrCopyNLen(text, L"x", -1), 0);
    EXPECT_STREQ(text, L"abc");
    EXPECT_STREQ(StrAppendN(text, L"def", 4), L"abc");
    EXPECT_STREQ(StrAppendN(text, L"defghijk"), L"abcdefg");
}

TEST(Strings, CaseIsIgnoredBeyondAscii) {
    EXPECT_EQ(StrCompareNoCase(L"Äpfel", L"äPFEL"), 0);
    EXPECT_LT(StrCompareNoCase(L"apple", L"Banana"), 0);
}

TEST(Strings, AConversionThatDoesNotFitAnswersZeroAndStaysTerminated) {
    char ansi[4];
    wchar_t wide[4];
    EXPECT_EQ(WideToAnsi(ansi, L"äbc"), 3);
    EXPECT_EQ(AnsiToWide(wide, ansi), 3);
    EXPECT_STREQ(wide, L"äbc");
    EXPECT_EQ(WideToAnsi(ansi, L"vwxyz"), 0);
    EXPECT_STREQ(ansi, "vwx");
    EXPECT_EQ(AnsiToWide(wide, "vwxyz"), 0);
    EXPECT_STREQ(wide, L"vwx");
}

TEST(JapaneseStrings, ACutNeverSplitsADoubleByteCharacter) {
    ASSERT_EQ(GetACP(), 932u);
    char ansi[4];
    // Three bytes are usable, but the second character would need bytes three and four; one byte
    // stays unused.
    EXPECT_EQ(WideToAnsi(ansi, L"日本語"), 0);
    EXPECT_STREQ(ansi, "\x93\xFA");
}

}  // namespace
