// Shows a position on a timeline (a signed count of 100 ns) in one of the time formats, and reads a typed
// text back. A rate, tempo or count that is 0 makes everything that is measured by it 0.
#pragma once

#include "foundation/timecode.h"

#include <windows.h>

#include <cstdint>
#include <span>

enum class TimeFormat : int32_t {
    kSamples = 0,
    kTime = 1,
    kSeconds = 2,
    kTimeAndFrames = 3,
    kFrames = 4,
    kMeasuresFromOne = 5,
    kSmpte2997 = 6,
    kSmpte30 = 7,
    kSmpte2997Drop = 8,
    kSmpte25 = 9,
    kSmpte24 = 10,
    kTimeUnits = 11,
    kMicroseconds = 12,
    kMeasuresFromZero = 13,
    kBeats = 14,
    kFeet16mm = 15,  // 40 frames a foot.
    kFeet35mm = 16,  // 16 frames a foot.
    kCdTime = 17,
    kSmpte23976 = 18,
};

struct TimeFormatInfo {
    TimeFormat type = TimeFormat::kSamples;
    uint32_t sampleRate = 0;
    double frameRate = 0;
    double tempo = 0;       // Beats a minute.
    int64_t origin = 0;     // The position that shows as zero.
    uint16_t beatUnit = 0;  // 4 for a quarter note.
    uint16_t beatsPerMeasure = 0;
    uint32_t ticksPerBeat = 0;
};

inline constexpr uint32_t kTimeShort = 1;
inline constexpr uint32_t kTimeAbsolute = 2;  // No origin, and measures and beats count from 0.
inline constexpr uint32_t kTimeClamped = 4;   // For parsing: the default and the limits apply.

// They return the length. A `format` must take the arguments that the type's own does.
int FormatTime(std::span<wchar_t> dst, const TimeFormatInfo& info, int64_t position, uint32_t flags);
int FormatTimeShort(std::span<wchar_t> dst, const TimeFormatInfo& info, int64_t position, bool shortForm);
int FormatTimePosition(std::span<wchar_t> dst, const TimeFormatInfo& info, int64_t position, const wchar_t* format,
                       uint32_t flags);

// An empty text gives `fallback`. `end` may be null.
int64_t ParseTime(const wchar_t* text, const TimeFormatInfo& info, bool shortForm, const wchar_t** end);
int64_t ParseTimeClamped(const wchar_t* text, const TimeFormatInfo& info, bool shortForm, int64_t fallback, int64_t min,
                         int64_t max, const wchar_t** end);
int64_t ParseTimePosition(const wchar_t* text, const TimeFormatInfo& info, int64_t fallback, int64_t min, int64_t max,
                          uint32_t flags, const wchar_t** end);

// `rate` serves labels whose type has no frame rate of its own.
void TimeToLabels(int64_t position, SmpteTime& labels, double rate);
// INT64_MIN when the time is out of range.
int64_t LabelsToTime(const SmpteTime& labels, double rate);

int64_t SamplesToTimeAtRate(int64_t samples, double rate);
int64_t TimeToSamplesAtRate(int64_t position, double rate);
double TimeToSamplesExact(int64_t position, double rate);

// 1 January 1997 is day 1; an earlier year fails. Today is taken in UTC.
HRESULT DateToDayNumber(uint32_t* out, WORD year, WORD month, WORD day);
HRESULT TodayDayNumber(uint32_t* out);
