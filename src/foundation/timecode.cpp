/*
 * Turns SMPTE labels into frame counts and 100 ns times and back, by one table of frame rates
 * looked up by type. FromFrames, FromTime, Add and Subtract all end in SetFrameCount, which wraps
 * the count at midnight and steps over dropped labels for them. Increment, Decrement and Parse
 * work on the label's units directly and do their own carrying.
 */
#include "foundation/timecode.h"

#include "foundation/digit_groups.h"
#include "foundation/time_units.h"

#include <iterator>
#include <tuple>

namespace {

constexpr uint32_t kDroppedPerMinute = 2;
// Of an hour's 60 minutes 54 drop 2 labels each, since 6 are tenths: 54 * 2 = 108.
constexpr uint32_t kDroppedPerHour = 108;

struct FrameRate {
    uint32_t labelsPerSecond;
    long double framesPerSecond;
    bool drops;

    int64_t FramesPerDay() const { return 24 * (3600 * labelsPerSecond - (drops ? kDroppedPerHour : 0)); }
};

// By type; the first row serves every type without one of its own.
constexpr FrameRate kFrameRates[] = {
    {30, 30, true},
    {30, 30, false},
    {30, 30000.0L / 1001, true},
    {25, 25, false},
    {24, 24, false},
    {30, 30000.0L / 1001, false},
    {24, 24000.0L / 1001, false},
};

const FrameRate& RateOf(const SmpteTime& time) {
    return kFrameRates[time.HasFrameRate() ? static_cast<uint32_t>(time.type) : 0];
}

// Minutes 0, 10, 20 and so on drop nothing: 1 hour and 25 minutes give 108 + (25 - 2) * 2 = 154
// labels.
uint32_t DroppedBefore(uint32_t hours, uint32_t minutes) {
    return hours * kDroppedPerHour + (minutes - minutes / 10) * kDroppedPerMinute;
}

bool IsDroppedLabel(const SmpteTime& time) {
    return time.type == SmpteType::k2997Drop && time.frames < kDroppedPerMinute && time.seconds == 0 &&
           time.minutes % 10 != 0;
}

void SplitLabels(SmpteTime& time, uint32_t labels) {
    const uint32_t perSecond = RateOf(time).labelsPerSecond;
    time.frames = labels % perSecond;
    time.seconds = labels / perSecond % 60;
    time.minutes = labels / perSecond / 60 % 60;
    time.hours = labels / perSecond / 3600;
}

SmpteTime& SetFrameCount(SmpteTime& time, int64_t count) {
    const FrameRate& rate = RateOf(time);
    // The second remainder lifts a negative count into the day, so -1 becomes the day's last
    // frame.
    const uint32_t frames = (count % rate.FramesPerDay() + rate.FramesPerDay()) % rate.FramesPerDay();
    SplitLabels(time, frames);
    // Adding the dropped labels may reach a later minute, which drops more.
    for (uint32_t added = 0; rate.drops && added != DroppedBefore(time.hours, time.minutes);) {
        // Frame 3598 first splits to 00:01:59:28; adding 2 reaches 00:02:00:00, before which 4 are
        // dropped, and adding 4 gives 00:02:00:02.
        added = DroppedBefore(time.hours, time.minutes);
        SplitLabels(time, frames + added);
    }
    return time;
}

// Rounded up, so that the time lies inside its frame.
int64_t FramesToTime(long double frames, long double rate) {
    return TruncateToInt64(frames / rate * kTimeUnitsPerSecond + 0.999L);
}

// Both answer whether the next larger unit must step too.
bool StepUp(uint32_t& unit, uint32_t count) {
    unit = unit < count - 1 ? unit + 1 : 0;
    return unit == 0;
}

bool StepDown(uint32_t& unit, uint32_t count) {
    const bool borrows = unit == 0;
    unit = (borrows ? count : unit) - 1;
    return borrows;
}

void Carry(uint32_t& unit, uint32_t count, uint32_t& larger) {
    larger += unit / count;
    unit %= count;
}

}  // namespace

bool SmpteTime::HasFrameRate() const {
    return type != SmpteType::kNone && static_cast<uint32_t>(type) < std::size(kFrameRates);
}

uint32_t SmpteTime::ToFrames() const {
    if (!HasFrameRate()) return 0;
    const FrameRate& rate = RateOf(*this);
    // A label that drop-frame code skips, which Parse can store, counts as the label 02 after it:
    // 00:01:00:00 gives 1800 + 2 - 2 = 1800.
    const uint32_t labels = rate.labelsPerSecond * (hours * 3600 + minutes * 60 + seconds) +
                            (IsDroppedLabel(*this) ? kDroppedPerMinute : frames);
    return labels - (rate.drops ? DroppedBefore(hours, minutes) : 0);
}

SmpteTime& SmpteTime::FromFrames(uint32_t count) { return SetFrameCount(*this, count); }

int64_t SmpteTime::ToTime() const { return FramesToTime(ToFrames(), RateOf(*this).framesPerSecond); }

int64_t SmpteTime::ToTimeAtRate(double rate) const {
    return rate > 0 ? FramesToTime((hours * 3600.0L + minutes * 60.0L + seconds) * rate + frames, rate) : 0;
}

SmpteTime& SmpteTime::FromTime(int64_t position) {
    const long double count = RateOf(*this).framesPerSecond * position / kTimeUnitsPerSecond;
    // The small addition lets a time just short of a frame still reach it: 333333 units at 30
    // frames a second are 0.999999 frames and give frame 1.
    return SetFrameCount(*this, TruncateToInt64(count + 0.000005L));
}

SmpteTime& SmpteTime::Add(const SmpteTime& other) {
    return SetFrameCount(*this, int64_t{ToFrames()} + other.ToFrames());
}

SmpteTime& SmpteTime::Subtract(const SmpteTime& other) {
    return SetFrameCount(*this, HasFrameRate() ? int64_t{ToFrames()} - other.ToFrames() : 0);
}

SmpteTime& SmpteTime::Increment() {
    if (!StepUp(frames, RateOf(*this).labelsPerSecond) || !StepUp(seconds, 60)) return *this;
    if (StepUp(minutes, 60)) StepUp(hours, 24);
    // Only a new minute can land on a dropped label, so the early return above misses none:
    // 00:00:59:29 steps to 00:01:00:02.
    if (IsDroppedLabel(*this)) frames = kDroppedPerMinute;
    return *this;
}

SmpteTime& SmpteTime::Decrement() {
    // From 00:01:00:02 this passes the labels 01 and 00 and stops at 00:00:59:29.
    do {
        if (StepDown(frames, RateOf(*this).labelsPerSecond) && StepDown(seconds, 60) && StepDown(minutes, 60))
            StepDown(hours, 24);
    } while (IsDroppedLabel(*this));
    return *this;
}

int SmpteTime::Compare(const SmpteTime& a, const SmpteTime& b) {
    const auto order =
        std::tie(a.hours, a.minutes, a.seconds, a.frames) <=> std::tie(b.hours, b.minutes, b.seconds, b.frames);
    return (order > 0) - (order < 0);
}

wchar_t SmpteTime::Parse(const wchar_t* text) {
    DigitGroups groups = PrepareDigitGroups(text, true);
    uint32_t units[4];
    groups.ReadUnits(units);
    *this = {type, units[0], units[1], units[2], units[3]};
    // Smaller units carry first, as each can raise the next: 75 typed frames at 25 a second become
    // 3 seconds. Without a frame rate the frames stay as typed.
    if (HasFrameRate()) Carry(frames, RateOf(*this).labelsPerSecond, seconds);
    Carry(seconds, 60, minutes);
    Carry(minutes, 60, hours);
    hours %= 24;
    return groups.AtEnd() ? L'\0' : L' ';
}
