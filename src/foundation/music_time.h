// Positions as measures, beats and ticks.
#pragma once

#include "foundation/time_format.h"

inline constexpr int64_t kTimeUnitsPerMinute = 600'000'000;

// All three count from 0.
void PositionToMusic(int64_t position, const TimeFormatInfo& info, uint32_t& measure, uint32_t& beat, uint32_t& tick);

// Before the first measure only the measure is negative: beats and ticks always count forward.
int FormatMusicPosition(std::span<wchar_t> dst, const TimeFormatInfo& info, int32_t measure, uint32_t ticksInMeasure,
                        bool oneBased, bool shortForm, uint32_t tickDivisor);
int FormatMusicTicks(std::span<wchar_t> dst, const TimeFormatInfo& info, int64_t ticks, bool oneBased, bool shortForm,
                     uint32_t tickDivisor);

// They return the position in ticks. The three parts may be null.
int64_t ParseMusicPosition(const wchar_t* text, const TimeFormatInfo& info, bool oneBased, uint32_t tickScale,
                           int32_t* measures, uint32_t* beats, uint32_t* ticks);
int64_t ParseMusicTicks(const wchar_t* text, const TimeFormatInfo& info, bool oneBased, uint32_t tickScale);
