#include "foundation/time_format.h"

#include "foundation/digit_groups.h"
#include "foundation/format.h"
#include "foundation/music_time.h"
#include "foundation/numbers.h"
#include "foundation/strings.h"
#include "foundation/time_units.h"

#include <cmath>
#include <numeric>

namespace {

constexpr int kMillisecondsPerSecond = 1000;
constexpr int kTimeUnitsPerMillisecond = 10'000;
constexpr int kTimeUnitsPerMicrosecond = 10;
constexpr int kCdFramesPerSecond = 75;

// What can be typed leaves room for an origin to be added.
constexpr int64_t kEarliestTyped = -(int64_t{1} << 62);
constexpr int64_t kLatestTyped = int64_t{1} << 61;

constexpr wchar_t kWholeText[] = L"$I64d";
constexpr wchar_t kNoDecimalsText[] = L"$.0f";

struct FormatTraits {
    const wchar_t* fullText;
    const wchar_t* shortText;
    SmpteType labels = SmpteType::kNone;
};

constexpr FormatTraits kWhole = {kWholeText, kWholeText};
constexpr FormatTraits kDecimal = {L"$.3f", kNoDecimalsText};
constexpr FormatTraits kMusic = {L"$u$&:%u$&.%03u", L"$u$&:%u"};
constexpr FormatTraits kFeet = {L"$I64d+$I64d", L"$I64d+$I64d"};
constexpr wchar_t kClockText[] = L"%02u$:%02u$:%02u";
constexpr wchar_t kLabelText[] = L"%02u:%02u:%02u:%02u";
constexpr wchar_t kDropLabelText[] = L"%02u:%02u:%02u;%02u";

// In the order of TimeFormat.
constexpr FormatTraits kFormats[] = {
    kWhole,
    {L"%02u$:%02u$:%02u$*%03u", kClockText},
    kDecimal,
    {L"%02u$:%02u$:%02u$*%02u", kClockText},
    kDecimal,
    kMusic,
    {kLabelText, kLabelText, SmpteType::k2997},
    {kLabelText, kLabelText, SmpteType::k30},
    {kDropLabelText, kDropLabelText, SmpteType::k2997Drop},
    {kLabelText, kLabelText, SmpteType::k25},
    {kLabelText, kLabelText, SmpteType::k24},
    kWhole,
    kWhole,
    kMusic,
    kDecimal,
    kFeet,
    kFeet,
    {kLabelText, kClockText},
    {kLabelText, kLabelText, SmpteType::k23976},
};

const FormatTraits& TraitsOf(TimeFormat type) {
    const auto index = static_cast<size_t>(type);
    return index < std::size(kFormats) ? kFormats[index] : kWhole;
}

int64_t FramesPerFoot(TimeFormat type) { return type == TimeFormat::kFeet16mm ? 40 : 16; }

bool CountsFromOne(TimeFormat type, uint32_t flags) {
    return type == TimeFormat::kMeasuresFromOne && !(flags & kTimeAbsolute);
}

int64_t SaturatingAdd(int64_t a, int64_t b) {
    int64_t sum;
    return !__builtin_add_overflow(a, b, &sum) ? sum : b > 0 ? INT64_MAX : INT64_MIN;
}

int64_t SaturatingMultiply(int64_t value, uint32_t factor) {
    int64_t product;
    return !__builtin_mul_overflow(value, factor, &product) ? product : value > 0 ? INT64_MAX : INT64_MIN;
}

int64_t SaturatingNegate(int64_t value) { return value == INT64_MIN ? INT64_MAX : -value; }

// The nudge keeps a position that was rounded down from counting as the unit before.
long double CountAtRate(int64_t position, double rate) {
    return static_cast<long double>(position) * rate / kTimeUnitsPerSecond + 0.00001L;
}

int WriteLabels(std::span<wchar_t> dst, const wchar_t* format, int64_t position, SmpteType type, double rate) {
    SmpteTime labels = {type};
    TimeToLabels(position, labels, rate);
    return FormatText(dst, format, labels.hours, labels.minutes, labels.seconds, labels.frames);
}

// Printing without decimals would round up to a unit that hasn't begun.
int WriteDecimal(std::span<wchar_t> dst, const wchar_t* format, double value) {
    if (StrCompare(format, kNoDecimalsText) == 0) return FormatText(dst, kWholeText, TruncateToInt64(value));
    return FormatText(dst, format, value);
}

int WriteDistance(std::span<wchar_t> dst, const TimeFormatInfo& info, int64_t position, const wchar_t* format,
                  uint32_t flags) {
    if (const SmpteType labels = TraitsOf(info.type).labels; labels != SmpteType::kNone)
        return WriteLabels(dst, format, position, labels, 0);
    switch (info.type) {
    case TimeFormat::kSamples:
        return FormatText(dst, format, TimeToSamples(position, info.sampleRate));
    case TimeFormat::kMicroseconds:
        return FormatText(dst, format,
                          SaturatingAdd(position, kTimeUnitsPerMicrosecond / 2) / kTimeUnitsPerMicrosecond);
    case TimeFormat::kTime:
        return WriteLabels(dst, format, position, SmpteType::kNone, kMillisecondsPerSecond);
    case TimeFormat::kTimeAndFrames:
        return WriteLabels(dst, format, position, SmpteType::kNone, info.frameRate);
    case TimeFormat::kCdTime:
        return WriteLabels(dst, format, position, SmpteType::kNone, kCdFramesPerSecond);
    case TimeFormat::kSeconds:
        return WriteDecimal(dst, format, static_cast<double>(position) / kTimeUnitsPerSecond);
    case TimeFormat::kFrames:
        return WriteDecimal(dst, format, CountAtRate(position, info.frameRate));
    case TimeFormat::kBeats:
        return WriteDecimal(dst, format, position * info.tempo / kTimeUnitsPerMinute);
    case TimeFormat::kMeasuresFromOne:
    case TimeFormat::kMeasuresFromZero: {
        uint32_t measure, beat, tick;
        PositionToMusic(position, info, measure, beat, tick);
        const uint32_t first = CountsFromOne(info.type, flags);
        return FormatText(dst, format, measure + first, beat + first, tick);
    }
    case TimeFormat::kFeet16mm:
    case TimeFormat::kFeet35mm: {
        const int64_t frames = TimeToSamplesAtRate(position, info.frameRate);
        return FormatText(dst, format, frames / FramesPerFoot(info.type), frames % FramesPerFoot(info.type));
    }
    default:
        return FormatText(dst, format, position);
    }
}

int64_t CountToTime(long double count, double perSecond) {
    return perSecond > 0 ? TruncateToInt64(count / perSecond * kTimeUnitsPerSecond + 0.5L) : 0;
}

int64_t ParseDecimal(const wchar_t* text, double perSecond, const wchar_t*& end) {
    const long double limited = std::clamp<long double>(ParseDouble(text, &end, true),
                                                        std::fabs(perSecond) * (kEarliestTyped / kTimeUnitsPerSecond),
                                                        std::fabs(perSecond) * (kLatestTyped / kTimeUnitsPerSecond));
    return CountToTime(limited, perSecond);
}

int64_t ParseSamples(const wchar_t* text, uint32_t rate, const wchar_t*& end) {
    return SamplesToTime(
        std::clamp(ParseInt64(text, &end), TimeToSamples(kEarliestTyped, rate), TimeToSamples(kLatestTyped, rate)),
        rate);
}

// The short forms lack the smallest unit.
std::span<uint32_t> TypedUnits(std::span<uint32_t> units, uint32_t flags) {
    return flags & kTimeShort ? units.first(units.size() - 1) : units;
}

// In milliseconds.
int64_t ParseTimeText(DigitGroups groups, uint32_t flags) {
    uint32_t units[4] = {};
    auto& [hours, minutes, seconds, milliseconds] = units;
    const int count = groups.ReadUnits(TypedUnits(units, flags));
    if (!(flags & kTimeShort) && (count > 1 || groups.HasSeparators())) {
        wchar_t fraction[4];
        TextWriter(fraction).Append(groups.LastGroup()).Append(L"000");
        milliseconds = DigitGroups::ValueOf(fraction);
    } else if (!(flags & kTimeShort)) {
        std::swap(seconds, milliseconds);
    }
    return ((int64_t{hours} * 60 + minutes) * 60 + seconds) * kMillisecondsPerSecond + milliseconds;
}

int64_t ParseTimeAndFrames(DigitGroups groups, double frameRate, uint32_t flags) {
    uint32_t units[4] = {};
    groups.ReadUnits(TypedUnits(units, flags));
    const int64_t time = LabelsToTime({SmpteType::kNone, units[0], units[1], units[2], units[3]}, frameRate);
    return time == INT64_MIN ? INT64_MAX : time;
}

int64_t ParseFeetAndFrames(DigitGroups groups, const TimeFormatInfo& info) {
    uint32_t units[2];
    const auto& [feet, frames] = units;
    groups.ReadUnitsAfterGroupedNumber(units);
    return CountToTime(feet * FramesPerFoot(info.type) + frames, info.frameRate);
}

int64_t ParseMusicText(DigitGroups groups, const TimeFormatInfo& info, uint32_t flags) {
    uint32_t units[3] = {};
    auto& [measures, beats, ticks] = units;
    groups.ReadUnitsAfterGroupedNumber(TypedUnits(units, flags));
    if (CountsFromOne(info.type, flags)) {
        measures -= measures > 0;
        beats -= beats > 0;
    }
    long double allBeats = uint64_t{measures} * info.beatsPerMeasure + beats;
    if (info.ticksPerBeat) allBeats += static_cast<long double>(ticks) / info.ticksPerBeat;
    return info.tempo > 0 ? TruncateToInt64(allBeats * kTimeUnitsPerMinute / info.tempo) : 0;
}

int64_t ParseLabels(const wchar_t* text, SmpteType type, double rate) {
    SmpteTime labels = {type};
    labels.Parse(text);
    return LabelsToTime(labels, rate);
}

int64_t ParseDistance(const wchar_t* text, const TimeFormatInfo& info, uint32_t flags, const wchar_t*& end) {
    if (const SmpteType labels = TraitsOf(info.type).labels; labels != SmpteType::kNone)
        return ParseLabels(text, labels, 0);
    switch (info.type) {
    case TimeFormat::kSamples:
        return ParseSamples(text, info.sampleRate, end);
    case TimeFormat::kTimeUnits:
        return ParseInt64(text, &end);
    case TimeFormat::kMicroseconds:
        return SaturatingMultiply(ParseInt64(text, &end), kTimeUnitsPerMicrosecond);
    case TimeFormat::kSeconds:
        return ParseDecimal(text, 1, end);
    case TimeFormat::kFrames:
        return ParseDecimal(text, info.frameRate, end);
    case TimeFormat::kBeats:
        return ParseDecimal(text, info.tempo / 60, end);
    case TimeFormat::kCdTime:
        return ParseLabels(text, SmpteType::kNone, kCdFramesPerSecond);
    case TimeFormat::kTime:
        return SaturatingMultiply(ParseTimeText(PrepareDigitGroupsMapped(text, end), flags), kTimeUnitsPerMillisecond);
    case TimeFormat::kTimeAndFrames:
        return ParseTimeAndFrames(PrepareDigitGroupsMapped(text, end), info.frameRate, flags);
    case TimeFormat::kMeasuresFromOne:
    case TimeFormat::kMeasuresFromZero:
        return ParseMusicText(PrepareDigitGroupsMapped(text, end), info, flags);
    case TimeFormat::kFeet16mm:
    case TimeFormat::kFeet35mm:
        return ParseFeetAndFrames(PrepareDigitGroupsMapped(text, end), info);
    default:
        return 0;
    }
}

}  // namespace

int FormatTime(std::span<wchar_t> dst, const TimeFormatInfo& info, int64_t position, uint32_t flags) {
    const FormatTraits& traits = TraitsOf(info.type);
    return FormatTimePosition(dst, info, position, flags & kTimeShort ? traits.shortText : traits.fullText, flags);
}

int FormatTimeShort(std::span<wchar_t> dst, const TimeFormatInfo& info, int64_t position, bool shortForm) {
    return FormatTime(dst, info, position, shortForm ? kTimeShort : 0);
}

int FormatTimePosition(std::span<wchar_t> dst, const TimeFormatInfo& info, int64_t position, const wchar_t* format,
                       uint32_t flags) {
    if (!(flags & kTimeAbsolute)) position = SaturatingAdd(position, SaturatingNegate(info.origin));
    if (position >= 0) return WriteDistance(dst, info, position, format, flags);
    const int sign = TextWriter(dst).Append(L'-').Length();
    return sign + WriteDistance(dst.subspan(sign), info, SaturatingNegate(position), format, flags);
}

int64_t ParseTime(const wchar_t* text, const TimeFormatInfo& info, bool shortForm, const wchar_t** end) {
    return ParseTimePosition(text, info, 0, 0, 0, shortForm ? kTimeShort : 0, end);
}

int64_t ParseTimeClamped(const wchar_t* text, const TimeFormatInfo& info, bool shortForm, int64_t fallback, int64_t min,
                         int64_t max, const wchar_t** end) {
    return ParseTimePosition(text, info, fallback, min, max, kTimeClamped | (shortForm ? kTimeShort : 0), end);
}

int64_t ParseTimePosition(const wchar_t* text, const TimeFormatInfo& info, int64_t fallback, int64_t min, int64_t max,
                          uint32_t flags, const wchar_t** end) {
    text = SkipWhiteSpace(text);
    const bool negative = *text == L'-';
    if (negative) ++text;

    const wchar_t* stop = text + StrLen(text);
    int64_t position = fallback;
    if (*text) {
        position = ParseDistance(text, info, flags, stop);
        if (negative) position = SaturatingNegate(position);
        if (!(flags & kTimeAbsolute)) position = SaturatingAdd(position, info.origin);
    }
    if (end) *end = stop;
    return flags & kTimeClamped ? ClampParsed(position, stop, fallback, min, max) : position;
}

void TimeToLabels(int64_t position, SmpteTime& labels, double rate) {
    if (labels.HasFrameRate()) {
        labels.FromTime(position);
        return;
    }
    // Half a frame more makes it the nearest frame.
    const long double time = static_cast<long double>(position) / kTimeUnitsPerSecond + (rate > 0.01 ? 0.5L / rate : 0);
    const int64_t seconds = std::max<int64_t>(TruncateToInt64(time), 0);
    labels.hours = seconds / 3600 % 24;
    labels.minutes = seconds / 60 % 60;
    labels.seconds = seconds % 60;
    labels.frames = std::clamp<int64_t>(TruncateToInt64(rate * (time - seconds)), 0, UINT32_MAX);
}

int64_t LabelsToTime(const SmpteTime& labels, double rate) {
    if (labels.HasFrameRate()) return labels.ToTime();
    long double seconds = (int64_t{labels.hours} * 60 + labels.minutes) * 60 + labels.seconds;
    if (rate > 0) seconds += static_cast<long double>(labels.frames) / rate;
    const int64_t time = CountToTime(seconds, 1);
    return time == INT64_MAX ? INT64_MIN : time;
}

int64_t SamplesToTimeAtRate(int64_t samples, double rate) { return CountToTime(samples, rate); }

int64_t TimeToSamplesAtRate(int64_t position, double rate) { return TruncateToInt64(CountAtRate(position, rate)); }

double TimeToSamplesExact(int64_t position, double rate) { return CountAtRate(position, rate); }

HRESULT DateToDayNumber(uint32_t* out, WORD year, WORD month, WORD day) {
    constexpr int kFirstYear = 1997;
    constexpr int kMonthLengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30};
    *out = 0;
    if (year < kFirstYear) return E_FAIL;
    const int years = year - kFirstYear;
    const int wholeMonths = std::clamp<int>(month - 1, 0, std::size(kMonthLengths));
    const bool afterLeapDay = year % 4 == 0 && month > 2;
    *out =
        years * 365 + years / 4 + std::accumulate(kMonthLengths, kMonthLengths + wholeMonths, 0) + day + afterLeapDay;
    return S_OK;
}

HRESULT TodayDayNumber(uint32_t* out) {
    SYSTEMTIME now;
    GetSystemTime(&now);
    return DateToDayNumber(out, now.wYear, now.wMonth, now.wDay);
}
