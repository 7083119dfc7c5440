// Intervals by the best counter that the system has. The source is chosen when the library starts and
// never changes afterwards. Every result is the low 32 bits of the true value.
#pragma once

#include <cstdint>

// A reading of the active source. Each thread keeps its own.
using TimerStamp = uint64_t;

// The last three also set the stamp to now.
struct TimerFunctions {
    uint32_t (*ElapsedCounts)(const TimerStamp& stamp);
    uint32_t (*ElapsedMicroseconds)(const TimerStamp& stamp);
    uint32_t (*ElapsedMilliseconds)(const TimerStamp& stamp);
    uint32_t (*Restart)(TimerStamp& stamp);
    uint32_t (*LapMicroseconds)(TimerStamp& stamp);
    uint32_t (*LapMilliseconds)(TimerStamp& stamp);
};

extern TimerFunctions g_timerFunctions;

// Turns a source's counts into time. By default it is the tick count's.
struct TimerScale {
    // For a counter of at least a million counts a second.
    static TimerScale ForFrequency(uint64_t frequency);

    uint32_t ToMicroseconds(uint64_t counts) const;
    uint32_t ToMilliseconds(uint64_t counts) const;

    uint32_t countsPerMillisecond = 1;
    uint32_t countsPerMicrosecond = 0;
    uint32_t correction = 0;  // Restores the fraction that the whole number above lacks; 0 when there is none.
};

// Level 0 keeps the tick count. From level 5 the time-stamp counter is calibrated too, until
// InstallTscTimer.
void InitTimer(int level);
void InstallTscTimer();
void InitTimerLevel(int level);
void InitTimerAndTsc();

// The library's first two steps and its last.
void InitTimerDefault();
void TimerStartHook();
void FinishTimerInit();

uint32_t MicrosecondsSinceStart();
uint32_t MillisecondsSinceStart();

inline uint32_t TimerElapsedMs(const TimerStamp& stamp) { return g_timerFunctions.ElapsedMilliseconds(stamp); }
inline uint32_t TimerElapsedUs(const TimerStamp& stamp) { return g_timerFunctions.ElapsedMicroseconds(stamp); }
inline uint32_t TimerLapMs(TimerStamp& stamp) { return g_timerFunctions.LapMilliseconds(stamp); }
inline uint32_t TimerLapUs(TimerStamp& stamp) { return g_timerFunctions.LapMicroseconds(stamp); }

// 0 without a performance counter.
uint32_t GetPerformanceFrequency();
// On Windows NT the performance counter's frequency; elsewhere megahertz. `out` may be null.
uint32_t GetProcessorSpeed(uint32_t* out);
// By timing a loop, whose microseconds go to `out`.
uint32_t EstimateCpuMhz(uint32_t* out);

constexpr uint32_t Divide64By32Low(uint64_t dividend, uint32_t divisor) {
    return static_cast<uint32_t>(dividend / divisor);
}
