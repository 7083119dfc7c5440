// Facts about the processor, the system and the process, each found out once.
#pragma once

#include <windows.h>

#include <cstdint>

// A level in the low four bits, and a bit for each feature.
enum CpuFeatures : uint32_t {
    CPU_LEVEL_MASK = 0x0F,
    CPU_LEVEL_486 = 1,
    CPU_LEVEL_586 = 2,
    CPU_LEVEL_P6 = 3,
    CPU_LEVEL_MMX = 4,
    CPU_LEVEL_SSE = 5,
    CPU_LEVEL_SSE2 = 6,

    CPU_MMX = 0x10,
    CPU_SSE = 0x20,
    CPU_SSE2 = 0x40,
    CPU_SIMD_MASK = 0xF0,
    CPU_CMOV = 0x100,
    CPU_FCMOV = 0x200,
    CPU_TSC = 0x400,
    CPU_SSE3 = 0x1000,
};

// A mask of 0 gives the whole word.
uint32_t GetCpuFeatures(uint32_t mask);
// With SSE2 this also makes the calling thread flush denormals to zero.
uint32_t DetectCpuFeatures();
// -1 without the CPUID instruction.
int GetMaxCpuidLeaf();
// The system's word for it: PROCESSOR_INTEL_386, PROCESSOR_INTEL_486, PROCESSOR_INTEL_PENTIUM.
DWORD GetProcessorType();

// While it lives, GetCpuFeatures answers as a processor of at most that level would. It lets tests and
// benchmarks reach every variant of a kernel on one machine.
class ScopedCpuLevel {
public:
    explicit ScopedCpuLevel(uint32_t level);
    ScopedCpuLevel(const ScopedCpuLevel&) = delete;
    ScopedCpuLevel& operator=(const ScopedCpuLevel&) = delete;
    ~ScopedCpuLevel();

private:
    uint32_t previous_;
};

enum class WindowsKind { k95 = 0, k98 = 1, k98SecondEdition = 2, kNt4 = 4, k2000 = 5, kXp = 6 };

OSVERSIONINFOW GetOsVersion();
bool IsWin9x();
// False, with the name "Unknown", for a platform that is neither Windows 9x nor NT.
bool GetOsName(wchar_t* dst, int capacity, const OSVERSIONINFOW& system = GetOsVersion());
bool IsOsVersionAtLeast(DWORD platform, DWORD major, DWORD minor, int servicePack,
                        const OSVERSIONINFOW& system = GetOsVersion());
bool IsWindowsAtLeast(WindowsKind kind);

bool IsDebuggerAttached();

// Set when the support library starts.
extern bool g_isWin9x;
extern HMODULE g_supportModule;
extern HMODULE g_hostModule;
extern int g_hostCursorBase;  // The first id of the host program's cursors.

void SetSupportUserPointer(void* value);
