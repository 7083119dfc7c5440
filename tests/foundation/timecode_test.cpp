/*
 * Checks SmpteTime against known frame counts, against itself and against typed text. Frame
 * counts, times and single steps must lead to the same labels up to midnight and past it, where a
 * count starts again from zero. Subtract, Add, Increment and Parse change the object they are
 * called on, so later expectations in a test build on earlier calls.
 */
#include "foundation/timecode.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

using Label = std::array<uint32_t, 4>;

Label LabelOf(const SmpteTime& time) { return {time.hours, time.minutes, time.seconds, time.frames}; }

// These count labels, not elapsed time, so k2997 has as many as k30. Drop-frame leaves out 2
// labels in 1296 of the 1440 minutes: 2592000 - 2592 = 2589408.
constexpr std::pair<SmpteType, uint32_t> kFramesPerDay[] = {
    {SmpteType::k30, 2592000}, {SmpteType::k2997Drop, 2589408}, {SmpteType::k25, 2160000},
    {SmpteType::k24, 2073600}, {SmpteType::k2997, 2592000},     {SmpteType::k23976, 2073600},
};

TEST(Timecode, DropFrameSkipsTwoLabelsInNineMinutesOfTen) {
    const std::pair<uint32_t, Label> cases[] = {
        {1799, {0, 0, 59, 29}}, {1800, {0, 1, 0, 2}},   {3598, {0, 2, 0, 2}},        {17981, {0, 9, 59, 29}},
        {17982, {0, 10, 0, 0}}, {107892, {1, 0, 0, 0}}, {2589407, {23, 59, 59, 29}}, {2589408, {0, 0, 0, 0}},
    };
    for (const auto& [frames, label] : cases)
        EXPECT_EQ(LabelOf(SmpteTime{SmpteType::k2997Drop}.FromFrames(frames)), label);
    // 0:01:00:00 is a skipped label and counts the same as 0:01:00:02.
    EXPECT_EQ((SmpteTime{SmpteType::k2997Drop, 0, 1, 0, 0}.ToFrames()), 1800u);
    // 30 frames at 30000/1001 a second last 1.001 s, here in units of 100 ns.
    EXPECT_EQ((SmpteTime{SmpteType::k2997Drop, 0, 0, 1, 0}.ToTime()), 10'010'000);
}

// Eleven minutes up to midnight and a little beyond: every kind of minute, and every unit's wrap.
TEST(Timecode, SteppingCountingAndTimesAgree) {
    for (const auto& [type, day] : kFramesPerDay) {
        SmpteTime stepped = SmpteTime{type}.FromFrames(day - 20000);
        for (uint32_t count = day - 20000; count < day + 100; ++count) {
            const SmpteTime counted = SmpteTime{type}.FromFrames(count);
            ASSERT_EQ(LabelOf(stepped), LabelOf(counted));
            ASSERT_EQ(counted.ToFrames(), count % day);
            ASSERT_EQ(LabelOf(SmpteTime{type}.FromTime(counted.ToTime())), LabelOf(counted));
            // Increment moves stepped on for the next round; the step back is made on a copy.
            ASSERT_EQ(LabelOf(SmpteTime(stepped.Increment()).Decrement()), LabelOf(counted));
        }
    }
}

TEST(Timecode, ArithmeticWrapsAtMidnight) {
    SmpteTime time = {SmpteType::k30, 0, 0, 1, 0};
    const SmpteTime twoSeconds = {SmpteType::k30, 0, 0, 2, 0};
    EXPECT_EQ(LabelOf(time.Subtract(twoSeconds)), (Label{23, 59, 59, 0}));
    EXPECT_EQ(SmpteTime::Compare(time, twoSeconds), 1);
    EXPECT_EQ(LabelOf(time.Add(twoSeconds)), (Label{0, 0, 1, 0}));
    EXPECT_EQ(SmpteTime::Compare(time, twoSeconds), -1);
    EXPECT_EQ(LabelOf(SmpteTime{SmpteType::kNone}.Subtract(twoSeconds)), Label{});
    EXPECT_EQ(time.ToTimeAtRate(0), 0);
}

TEST(Timecode, TypedGroupsFillFromTheFrames) {
    // Digits without separators pair up from the right, so 10203 is 1:02:03. Surplus frames carry:
    // 90 at 25 a second give 3:15, and 23:59:59:25 wraps to zero.
    const struct {
        std::wstring text;
        Label label;
        bool whole;
    } cases[] = {
        {L"1:02:03:04", {1, 2, 3, 4}, true},  {L"10203", {0, 1, 2, 3}, true},
        {L"90", {0, 0, 3, 15}, true},         {L" 5: ", {0, 0, 5, 0}, true},
        {L"23:59:59:25", {0, 0, 0, 0}, true}, {L"", {0, 0, 0, 0}, true},
        {L"1.2.3.4.5", {1, 2, 3, 4}, false},  {std::wstring(5000, L'1'), {11, 11, 11, 11}, false},
    };
    for (const auto& [text, label, whole] : cases) {
        // The nines show up any group that Parse fails to set.
        SmpteTime time = {SmpteType::k25, 9, 9, 9, 9};
        EXPECT_EQ(time.Parse(text.c_str()) == L'\0', whole) << text;
        EXPECT_EQ(LabelOf(time), label) << text;
    }
}

}  // namespace
