/*
 * Formats positions as text and parses text back into positions for the nineteen time formats,
 * then does the same for musical ticks and day numbers. Show and Read wrap the two directions, and
 * InfoOf supplies the rates that the expected texts are based on. ExpectRoundTrips joins both
 * directions and is run under two regional settings. Later tests cover half-typed input, limits
 * and extreme values.
 */
#include "foundation/time_format.h"

#include <gtest/gtest.h>

#include "foundation/music_time.h"

#include <cmath>
#include <string>

namespace {

using enum TimeFormat;

// Positions count units of 100 nanoseconds.
constexpr int64_t kSecond = 10'000'000;
constexpr int kFormatCount = 19;

// The rates are 44,100 samples and 24 frames per second, 120 beats per minute, 4 beats to a
// measure and 960 ticks to a beat.
TimeFormatInfo InfoOf(TimeFormat type) { return {type, 44100, 24, 120, 0, 4, 4, 960}; }

std::wstring Show(const TimeFormatInfo& info, int64_t position, uint32_t flags = 0) {
    wchar_t text[64];
    const int length = FormatTime(text, info, position, flags);
    EXPECT_EQ(length, lstrlenW(text));
    return text;
}

int64_t Read(const TimeFormatInfo& info, const std::wstring& text, bool shortForm = false) {
    return ParseTime(text.c_str(), info, shortForm, nullptr);
}

// What is shown reads back as a position nearby that shows the same.
void ExpectRoundTrips() {
    for (int type = 0; type < kFormatCount; ++type) {
        TimeFormatInfo info = InfoOf(static_cast<TimeFormat>(type));
        // An origin other than 0 also tests that formatting subtracts it and parsing adds it back.
        info.origin = 3 * kSecond;
        for (int64_t position = -1'234'567; position < 20 * 3600 * kSecond; position += 17'123'456'789) {
            const std::wstring text = Show(info, position);
            const int64_t read = Read(info, text);
            // Digits below the smallest unit are lost, so the texts are compared, and the position
            // only has to lie within 1/23 second, a little more than the longest frame, 1/23.976
            // second.
            ASSERT_EQ(Show(info, read), text) << "type " << type;
            ASSERT_LE(std::abs(read - position), kSecond / 23) << "type " << type << ": " << text;
        }
    }
}

TEST(TimeFormats, EachShowsAPositionItsOwnWay) {
    const struct {
        TimeFormat type;
        const wchar_t *full, *brief;
    } cases[] = {
        {kSamples, L"164,195,325", L"164,195,325"},
        {kTime, L"01:02:03.250", L"01:02:03"},
        {kSeconds, L"3,723.250", L"3,723"},
        {kTimeAndFrames, L"01:02:03.06", L"01:02:03"},
        {kFrames, L"89,358.000", L"89,358"},
        {kMeasuresFromOne, L"1,862.3.480", L"1,862.3"},
        {kSmpte2997, L"01:01:59:15", L"01:01:59:15"},
        {kSmpte30, L"01:02:03:07", L"01:02:03:07"},
        {kSmpte2997Drop, L"01:02:03;07", L"01:02:03;07"},
        {kSmpte25, L"01:02:03:06", L"01:02:03:06"},
        {kSmpte24, L"01:02:03:06", L"01:02:03:06"},
        {kTimeUnits, L"37,232,500,000", L"37,232,500,000"},
        {kMicroseconds, L"3,723,250,000", L"3,723,250,000"},
        {kMeasuresFromZero, L"1,861.2.480", L"1,861.2"},
        {kBeats, L"7,446.500", L"7,446"},
        {kFeet16mm, L"2,233+38", L"2,233+38"},
        {kFeet35mm, L"5,584+14", L"5,584+14"},
        {kCdTime, L"01:02:03:19", L"01:02:03"},
        {kSmpte23976, L"01:01:59:12", L"01:01:59:12"},
    };
    // 3,723.25 seconds. At 120 beats per minute that is 7,446.5 beats, or 1,861 measures, 2 beats
    // and 480 ticks, and counting from one gives "1,862.3.480". At 29.97 frames per second it is
    // 111,585 whole frames; numbered 30 to the second they read 01:01:59:15, while the drop form
    // skips numbers and stays with the clock.
    constexpr int64_t kPosition = 37'232'500'000;
    for (const auto& [type, full, brief] : cases) {
        EXPECT_EQ(Show(InfoOf(type), kPosition), full);
        EXPECT_EQ(Show(InfoOf(type), -kPosition, kTimeShort), std::wstring(L"-") + brief);
    }
}

TEST(TimeFormats, RoundTrip) { ExpectRoundTrips(); }

TEST(GermanTimeFormats, RoundTrip) {
    EXPECT_EQ(Show(InfoOf(kTime), 372'305'000'000), L"10:20:30,500");
    // The dot separates thousands as well as groups here: 1,998 seconds are 3,996 beats, or 999
    // full measures, so this is measure 1,000, beat 1. Parsing has to tell the two uses apart.
    EXPECT_EQ(Show(InfoOf(kMeasuresFromOne), 1998 * kSecond), L"1.000.1.000");
    ExpectRoundTrips();
}

TEST(TimeFormats, TheLastTypedGroupIsTheSmallestUnit) {
    const TimeFormatInfo time = InfoOf(kTime);
    // In the full form the last group is the fraction, so this is 1.30 seconds; in the short form
    // it is seconds, which makes 90. A single number without a separator is whole seconds either
    // way.
    EXPECT_EQ(Read(time, L"1:30"), 13'000'000);
    EXPECT_EQ(Read(time, L"1:30", true), 90 * kSecond);
    EXPECT_EQ(Read(time, L"90"), 90 * kSecond);
    EXPECT_EQ(Read(time, L".05"), 500'000);
    EXPECT_EQ(Read(time, L"7."), 7 * kSecond);
    // Digits after the third decimal are cut off, not rounded: 3,723.567 seconds.
    EXPECT_EQ(Read(time, L" -1:02:03.56789"), -37'235'670'000);
    EXPECT_EQ(Read(InfoOf(kMeasuresFromOne), L"2.3", true), 3 * kSecond);
    // The smallest unit here is the frame: 48 frames at 24 per second.
    EXPECT_EQ(Read(InfoOf(kFeet16mm), L"48"), 2 * kSecond);
}

TEST(TimeFormats, ReadingEndsAfterTheLastGroupThatTheFormatTakes) {
    const wchar_t* end = nullptr;
    // A foot of 16 mm film has 40 frames, so 1+8 is 48 frames, or 2 seconds.
    EXPECT_EQ(ParseTime(L"1+8 to 3+0", InfoOf(kFeet16mm), false, &end), 2 * kSecond);
    EXPECT_STREQ(end, L" to 3+0");
}

TEST(TimeFormats, TheAbsoluteFormIgnoresTheOriginAndCountsFromZero) {
    TimeFormatInfo info = InfoOf(kMeasuresFromOne);
    info.origin = 2 * kSecond;
    EXPECT_EQ(Show(info, 2 * kSecond), L"1.1.000");
    // Two seconds are 4 beats, one full measure. Counted from zero that is measure 1, beat 0; the
    // flag has to be given for reading as well.
    EXPECT_EQ(Show(info, 2 * kSecond, kTimeAbsolute), L"1.0.000");
    EXPECT_EQ(ParseTimePosition(L"1.0.000", info, 0, 0, 0, kTimeAbsolute, nullptr), 2 * kSecond);
}

TEST(TimeFormats, ClampedParsingAppliesTheDefaultAndTheLimits) {
    for (const TimeFormat type : {kSeconds, kTime}) {
        const wchar_t* end = nullptr;
        const auto parse = [&](const wchar_t* text) {
            // The default, 7 units, is returned for blank or unreadable text, while a typed 0 is a
            // real value. For unreadable text, end stays at its start.
            return ParseTimeClamped(text, InfoOf(type), false, 7, 0, 5 * kSecond, &end);
        };
        EXPECT_EQ(parse(L"  "), 7);
        EXPECT_EQ(parse(L"0"), 0);
        EXPECT_EQ(parse(L"-3"), 0);
        EXPECT_EQ(parse(L"9"), 5 * kSecond);
        EXPECT_EQ(parse(L"soon"), 7);
        EXPECT_STREQ(end, L"soon");
    }
}

TEST(TimeFormats, ZeroRatesAndExtremeValuesDoNoHarm) {
    // Each group is too large for a signed 64-bit number, and there are far more groups than a
    // format has.
    std::wstring groups;
    while (groups.size() < 3000) groups += L"99999999999999999999:";
    // The first and last values lie just outside the range of formats.
    for (int type = -1; type <= kFormatCount; ++type) {
        const TimeFormatInfo zeros = {static_cast<TimeFormat>(type)};
        const TimeFormatInfo huge = {zeros.type, UINT32_MAX, 1e300, NAN, INT64_MIN, 1, UINT16_MAX, UINT32_MAX};
        for (const TimeFormatInfo& info : {zeros, huge, InfoOf(zeros.type)}) {
            for (const int64_t position : {INT64_MIN, kSecond, INT64_MAX}) {
                // Only 4 of the 6 characters are offered, so the "#" behind them reveals a write
                // past the end.
                wchar_t text[6] = L"#####";
                EXPECT_LE(FormatTime(std::span(text, 4), info, position, 0), 3);
                EXPECT_LE(FormatMusicTicks(std::span(text, 4), info, position, true, false, 0), 3);
                EXPECT_EQ(text[4], L'#');
            }
            for (const std::wstring& text : {groups, std::wstring(3000, L'9')}) {
                EXPECT_GE(ParseTimePosition(text.c_str(), info, 0, 0, 0, kTimeAbsolute, nullptr), 0) << type;
                EXPECT_GE(ParseMusicTicks(text.c_str(), info, true, UINT32_MAX), 0);
            }
        }
    }
    // These formats divide by a rate that is 0 here; the answer is 0.
    for (const TimeFormat type : {kSamples, kFrames, kMeasuresFromOne, kBeats, kFeet35mm})
        EXPECT_EQ(Read({type}, L"5.2.1"), 0);
}

TEST(MusicTime, TicksRoundTripAlsoBeforeTheFirstMeasure) {
    const TimeFormatInfo info = InfoOf(kMeasuresFromOne);
    // The last argument divides the ticks for display: 4,820 is one measure of 3,840, one beat of
    // 960 and 20 ticks, shown as 010. No measure 0 exists, so the beat before the start is the
    // fourth of measure -1.
    const std::pair<int64_t, const wchar_t*> cases[] = {{0, L"1.1.000"}, {4820, L"2.2.010"}, {-960, L"-1.4.000"}};
    for (const auto& [ticks, expected] : cases) {
        wchar_t text[32];
        FormatMusicTicks(text, info, ticks, true, false, 2);
        EXPECT_STREQ(text, expected);
        EXPECT_EQ(ParseMusicTicks(text, info, true, 2), ticks);
    }
}

TEST(DayNumbers, CountLeapDays) {
    uint32_t day = 0;
    // Day 1 is 1 January 1997: three years of 365 days make 1,095, and 31 + 29 + 2 more give
    // 1,157. Earlier dates fail and set the number to 0.
    EXPECT_EQ(DateToDayNumber(&day, 2000, 3, 2), S_OK);
    EXPECT_EQ(day, 1157u);
    DateToDayNumber(&day, 2001, 1, 1);
    EXPECT_EQ(day, 1462u);
    EXPECT_EQ(DateToDayNumber(&day, 1996, 12, 31), E_FAIL);
    EXPECT_EQ(day, 0u);
}

}  // namespace
