/*
 * Covers the helpers that describe the machine: processor features, Windows versions, timers and
 * monitors. Version checks are given made-up systems and timer scales made-up frequencies, so
 * their results don't depend on the computer. The processor and monitor tests do read the real
 * one, and the monitor substitutes are called directly although the system has its own functions.
 */
#include <gtest/gtest.h>

#include "foundation/monitors.h"
#include "foundation/strings.h"
#include "foundation/sysinfo.h"
#include "foundation/timer.h"

#include <xmmintrin.h>

namespace {

OSVERSIONINFOW VersionOf(DWORD platform, DWORD major, DWORD minor, const wchar_t* servicePack = L"") {
    OSVERSIONINFOW system = {sizeof system, major, minor, 0, platform, {}};
    StrCopyN(system.szCSDVersion, servicePack);
    return system;
}

TEST(Processor, IsDetectedAndCanBeHeldToALevel) {
    EXPECT_EQ(DetectCpuFeatures(), GetCpuFeatures(0));
    EXPECT_EQ(_mm_getcsr() & 0x8040, 0x8040u);
    {
        // The lower level holds only while this object lives; the calls after the block see the
        // full set again.
        const ScopedCpuLevel level(CPU_LEVEL_MMX);
        EXPECT_EQ(GetCpuFeatures(0), CPU_LEVEL_MMX | CPU_MMX | CPU_CMOV | CPU_FCMOV | CPU_TSC);
    }
    // The argument is a mask that picks features from the result, and 0 means no restriction.
    EXPECT_EQ(GetCpuFeatures(CPU_LEVEL_MASK), CPU_LEVEL_SSE2);
    EXPECT_EQ(GetCpuFeatures(CPU_SIMD_MASK), CPU_MMX | CPU_SSE | CPU_SSE2);
}

TEST(WindowsVersion, IsNamedAndCompared) {
    constexpr DWORD k9x = VER_PLATFORM_WIN32_WINDOWS;
    constexpr DWORD kNt = VER_PLATFORM_WIN32_NT;
    const std::pair<OSVERSIONINFOW, const wchar_t*> names[] = {
        {VersionOf(k9x, 4, 0), L"Windows 95"},  {VersionOf(k9x, 4, 10, L" A "), L"Windows 98 SE"},
        {VersionOf(k9x, 4, 90), L"Windows Me"}, {VersionOf(kNt, 5, 0), L"Windows 2000"},
        {VersionOf(kNt, 5, 2), L"Windows XP"},  {VersionOf(kNt, 10, 0), L"Windows NT"},
        {VersionOf(0, 3, 1), L"Unknown"},
    };
    for (const auto& [system, expected] : names) {
        wchar_t name[32];
        // Only platform 0 makes the call fail, and the name is filled in even then.
        EXPECT_EQ(GetOsName(name, 32, system), system.dwPlatformId != 0);
        EXPECT_STREQ(name, expected);
    }
    // The service pack is read from its text and matters only when the version is equal: 6.0
    // without one passes for 5.1 with pack 2. Another platform never passes, however high its
    // version.
    EXPECT_FALSE(IsOsVersionAtLeast(kNt, 5, 1, 2, VersionOf(kNt, 5, 1, L"Service Pack 1")));
    EXPECT_TRUE(IsOsVersionAtLeast(kNt, 5, 1, 2, VersionOf(kNt, 5, 1, L"Service Pack 2")));
    EXPECT_TRUE(IsOsVersionAtLeast(kNt, 5, 1, 2, VersionOf(kNt, 6, 0)));
    EXPECT_FALSE(IsOsVersionAtLeast(k9x, 4, 0, 0, VersionOf(kNt, 6, 0)));
}

TEST(Timer, AFractionalFrequencyIsCorrected) {
    const TimerScale even = TimerScale::ForFrequency(10'000'000);
    // Ten ticks make a microsecond: 25,000 ticks are 2,500 microseconds, and the 2.5 milliseconds
    // are cut to 2.
    EXPECT_EQ(even.ToMicroseconds(25000), 2500u);
    EXPECT_EQ(even.ToMilliseconds(25000), 2u);
    const TimerScale fractional = TimerScale::ForFrequency(3'579'545);
    // There are 3.579545 ticks to a microsecond. Dividing by 3 alone would give 1,193,181 for this
    // second; the correction brings it to 1,000,000.
    EXPECT_EQ(fractional.ToMicroseconds(3'579'545), 1'000'000u);
    // Over 4,000 seconds an error of one part in a million is accepted.
    EXPECT_NEAR(fractional.ToMicroseconds(uint64_t{3'579'545} * 4000), 4e9, 4000);
    // A scale that was never set up counts a tick as a millisecond.
    EXPECT_EQ(TimerScale().ToMicroseconds(1500), 1'500'000u);
}

TEST(Timer, ALapMovesTheStampAndReadingDoesNot) {
    TimerStamp now = 0;
    g_timerFunctions.Restart(now);
    // Sets the stamp one hour back, so no waiting is needed.
    TimerStamp stamp = now - uint64_t{GetPerformanceFrequency()} * 3600;
    EXPECT_GE(TimerElapsedUs(stamp), 3'600'000'000u);
    // The reading before this left the stamp alone, so the hour is still there. This call moves
    // the stamp to the present, and the next one finds almost nothing.
    EXPECT_GE(TimerLapMs(stamp), 3'600'000u);
    EXPECT_LT(TimerLapMs(stamp), 3'600'000u);
}

TEST(MonitorsGui, TheSubstitutesTakeTheScreenAsOneMonitor) {
    EXPECT_NE(CallMonitorFromPoint({1, 1}, MONITOR_DEFAULTTONULL), PRIMARY_MONITOR_STANDIN);
    EXPECT_EQ(FallbackMonitorFromPoint({-5, 10}, MONITOR_DEFAULTTONULL), nullptr);
    EXPECT_EQ(FallbackMonitorFromPoint({-5, 10}, MONITOR_DEFAULTTONEAREST), PRIMARY_MONITOR_STANDIN);
    EXPECT_EQ(FallbackMonitorFromWindow(GetDesktopWindow(), MONITOR_DEFAULTTONULL), PRIMARY_MONITOR_STANDIN);

    MONITORINFOEXW info = {};
    // The size tells the function that this is the larger structure, with room for the device
    // name.
    info.cbSize = sizeof info;
    ASSERT_TRUE(FallbackGetMonitorInfo(PRIMARY_MONITOR_STANDIN, &info));
    EXPECT_STREQ(info.szDevice, L"DISPLAY");
    EXPECT_EQ(info.rcMonitor.right, GetSystemMetricsSingleMonitor(SM_CXVIRTUALSCREEN));

    const RECT across = {-10, -10, 10, 10};
    const RECT outside = {-10, -10, 0, 0};
    // The callback stops the enumeration, so false means that it was called. The second rectangle
    // only touches the screen's corner, because right and bottom edges don't belong to a
    // rectangle.
    EXPECT_FALSE(FallbackEnumDisplayMonitors(nullptr, &across, StopMonitorEnumProc, 0));
    EXPECT_TRUE(FallbackEnumDisplayMonitors(nullptr, &outside, StopMonitorEnumProc, 0)) << "nothing to call back for";
}

}  // namespace
