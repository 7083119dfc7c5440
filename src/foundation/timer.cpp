/*
 * Measures intervals through a table of functions that is swapped whole when a better counter is
 * chosen, together with the scale that turns its counts into time. The tick count serves from the
 * start; InitTimer replaces it with the performance counter when that is fast enough, and may
 * begin a calibration that InstallTscTimer ends by installing the time-stamp counter. A swap
 * changes the units of a stamp, so g_timerStart is read anew after it. The state is in plain
 * globals with no lock, so it must be set up before other threads take stamps.
 */
#include "foundation/timer.h"

#include "foundation/sysinfo.h"

#include <algorithm>
#include <optional>

namespace {

constexpr int kDefaultLevel = 4;
constexpr int kTimeStampLevel = 5;
constexpr uint32_t kMicrosecondsPerSecond = 1'000'000;

constexpr uint32_t kCalibrationMs = 500;
constexpr uint32_t kMinCalibrationMs = 450;
// Readings further apart than this mean that the instruction is emulated.
constexpr uint64_t kMaxCyclesPerReading = 1000;

enum class TimerSource { kTickCount = 0, kPerformanceCounter = 1, kTimeStampCounter = 5 };

struct Calibration {
    TimerStamp stamp = 0;
    uint64_t firstCycles = 0;
};

TimerSource g_timerSource = TimerSource::kTickCount;
TimerScale g_timerScale;
TimerStamp g_timerStart = 0;
std::optional<Calibration> g_calibration;
bool g_timerReady = false;

uint32_t ReadTickCount() { return GetTickCount(); }

uint64_t ReadPerformanceCounter() {
    LARGE_INTEGER counter = {};
    QueryPerformanceCounter(&counter);
    return counter.QuadPart;
}

uint64_t ReadTimeStampCounter() { return __builtin_ia32_rdtsc(); }

uint64_t ReadPerformanceFrequency() {
    LARGE_INTEGER frequency;
    return QueryPerformanceFrequency(&frequency) ? frequency.QuadPart : 0;
}

// The difference has the counter's own width, so it survives the counter's wrapping.
template <auto Read>
uint64_t Lap(TimerStamp& stamp) {
    const auto now = Read();
    // Kept at 32 bits for the tick count: a stamp of 0xFFFFFFF0 and a reading of 0x10 give 0x20
    // counts.
    const decltype(now) counts = now - stamp;
    stamp = now;
    return counts;
}

// The stamp comes by value, so Lap moves only the copy and the caller's stamp stays.
template <auto Read>
uint64_t Elapsed(TimerStamp stamp) {
    return Lap<Read>(stamp);
}

template <auto Read>
constexpr TimerFunctions kFunctionsOf = {
    [](const TimerStamp& stamp) -> uint32_t { return Elapsed<Read>(stamp); },
    [](const TimerStamp& stamp) { return g_timerScale.ToMicroseconds(Elapsed<Read>(stamp)); },
    [](const TimerStamp& stamp) { return g_timerScale.ToMilliseconds(Elapsed<Read>(stamp)); },
    [](TimerStamp& stamp) -> uint32_t { return Lap<Read>(stamp); },
    [](TimerStamp& stamp) { return g_timerScale.ToMicroseconds(Lap<Read>(stamp)); },
    [](TimerStamp& stamp) { return g_timerScale.ToMilliseconds(Lap<Read>(stamp)); },
};

void InstallSource(TimerSource source, const TimerFunctions& functions, const TimerScale& scale) {
    g_timerSource = source;
    g_timerFunctions = functions;
    g_timerScale = scale;
}

bool IsWindowsNt() { return GetOsVersion().dwPlatformId == VER_PLATFORM_WIN32_NT; }

void BeginTscCalibration() {
    if (GetProcessorType() != PROCESSOR_INTEL_PENTIUM || IsWindowsNt()) return;
    Calibration calibration;
    g_timerFunctions.Restart(calibration.stamp);
    calibration.firstCycles = ReadTimeStampCounter();
    if (ReadTimeStampCounter() - calibration.firstCycles <= kMaxCyclesPerReading) g_calibration = calibration;
}

// The cycles in a microsecond, or 0.
uint32_t EndTscCalibration() {
    if (!g_calibration) return 0;
    const Calibration calibration = *g_calibration;
    // Cleared before use, so a calibration serves once and a second call returns 0.
    g_calibration.reset();
    if (const uint32_t passed = TimerElapsedMs(calibration.stamp); passed < kCalibrationMs)
        Sleep(kCalibrationMs - passed);
    const uint64_t ms = TimerElapsedMs(calibration.stamp);
    const uint64_t cycles = ReadTimeStampCounter() - calibration.firstCycles;
    // Adding half the divisor rounds to the nearest megahertz: 50300000 cycles in 500 ms give
    // 50550000 / 500000 = 101.
    return ms < kMinCalibrationMs ? 0 : (cycles + ms * 500) / (ms * 1000);
}

uint32_t SnapToCommonClockRate(uint32_t mhz) {
    for (const uint32_t common : {200, 166, 150, 120, 100, 90, 75, 66, 60, 50, 33, 25, 16}) {
        // Each rate takes in 2 below to 1 above: 164 to 167 become 166, while 168 stays as it is.
        if (mhz >= common - 2 && mhz <= common + 1) return common;
    }
    return mhz;
}

}  // namespace

TimerFunctions g_timerFunctions = kFunctionsOf<ReadTickCount>;

// With 3579545 counts a second, 3 counts make a rough microsecond and the correction is 3579545 /
// 3 = 1193181, the rough microseconds in a true second. A frequency below a million would make the
// second divisor 0.
TimerScale TimerScale::ForFrequency(uint64_t frequency) {
    const uint32_t perMillisecond = Divide64By32Low(frequency, 1000);
    const uint32_t perMicrosecond = perMillisecond / 1000;
    const uint32_t correction = Divide64By32Low(frequency, perMicrosecond);
    return {perMillisecond, perMicrosecond, correction == kMicrosecondsPerSecond ? 0 : correction};
}

uint32_t TimerScale::ToMicroseconds(uint64_t counts) const {
    if (countsPerMicrosecond == 0) return ToMilliseconds(counts) * 1000;
    const uint64_t rough = counts / countsPerMicrosecond;
    if (correction == 0) return rough;
    // Whole seconds are split off first, which keeps the product small, and the rest is rounded to
    // nearest: 1193181 rough microseconds with that same correction become 1000000.
    return rough / correction * kMicrosecondsPerSecond +
           (rough % correction * kMicrosecondsPerSecond + correction / 2) / correction;
}

uint32_t TimerScale::ToMilliseconds(uint64_t counts) const { return Divide64By32Low(counts, countsPerMillisecond); }

void InitTimer(int level) {
    // Once a counter is installed further calls do nothing, so stamps already taken keep their
    // units.
    if (level == 0 || g_timerSource != TimerSource::kTickCount) return;
    // A slower counter can't count microseconds.
    if (const uint64_t frequency = ReadPerformanceFrequency(); frequency >= kMicrosecondsPerSecond) {
        InstallSource(TimerSource::kPerformanceCounter, kFunctionsOf<ReadPerformanceCounter>,
                      TimerScale::ForFrequency(frequency));
    }
    g_timerFunctions.Restart(g_timerStart);
    if (level >= kTimeStampLevel) BeginTscCalibration();
}

void InstallTscTimer() {
    const uint32_t mhz = EndTscCalibration();
    if (mhz == 0) return;
    InstallSource(TimerSource::kTimeStampCounter, kFunctionsOf<ReadTimeStampCounter>, {mhz * 1000, mhz, 0});
    // The old stamp is in the old source's units.
    g_timerFunctions.Restart(g_timerStart);
}

void InitTimerLevel(int level) {
    // From level 5 a calibration that begins here is ended at once, so the call can sleep for
    // about half a second.
    InitTimer(level);
    InstallTscTimer();
}

void InitTimerAndTsc() { InitTimerLevel(kDefaultLevel); }

void InitTimerDefault() { InitTimer(kDefaultLevel); }

void TimerStartHook() {}

void FinishTimerInit() {
    InstallTscTimer();
    g_timerReady = true;
}

uint32_t MicrosecondsSinceStart() { return TimerElapsedUs(g_timerStart); }

uint32_t MillisecondsSinceStart() { return TimerElapsedMs(g_timerStart); }

uint32_t GetPerformanceFrequency() { return ReadPerformanceFrequency(); }

uint32_t GetProcessorSpeed(uint32_t* out) {
    if (IsWindowsNt()) return GetPerformanceFrequency();
    // Under the time-stamp counter the counts in a microsecond are already the megahertz, so no
    // loop is timed.
    if (g_timerSource != TimerSource::kTimeStampCounter) return EstimateCpuMhz(out);
    if (out) *out = g_timerScale.countsPerMicrosecond;
    return g_timerScale.countsPerMicrosecond;
}

uint32_t EstimateCpuMhz(uint32_t* out) {
    constexpr uint32_t kRounds = 20000;
    const uint32_t cyclesPerRound = GetProcessorType() == PROCESSOR_INTEL_386 ? 40 : 21;
    TimerStamp stamp = 0;
    g_timerFunctions.Restart(stamp);
    // These instructions take the same time whatever their operands, and don't run in parallel.
    for (uint32_t round = 0; round < kRounds; ++round) asm volatile(".rept 6; aaa; .endr" ::: "eax", "cc");
    const uint32_t microseconds = TimerElapsedUs(stamp);
    if (out) *out = microseconds;
    // 21 * 20000 = 420000 cycles in 4150 microseconds give 101, which snaps to 100. The lower
    // bound of 1 prevents a division by 0.
    return SnapToCommonClockRate(cyclesPerRound * kRounds / std::max(microseconds, 1u));
}
