#include "foundation/sysinfo.h"

#include "foundation/exception_guard.h"
#include "foundation/strings.h"
#include "sdk/handles.h"

#include <cpuid.h>
#include <xmmintrin.h>

#include <algorithm>
#include <cwchar>
#include <optional>
#include <tuple>

bool g_isWin9x = false;
HMODULE g_supportModule = nullptr;
HMODULE g_hostModule = nullptr;
int g_hostCursorBase = 0;

namespace {

constexpr unsigned kCpuidFpu = 1 << 0;
constexpr unsigned kCpuidTsc = 1 << 4;
constexpr unsigned kFlushDenormalsToZero = 0x8040;

std::optional<uint32_t> g_cpuFeatures;
void* g_supportUserPointer = nullptr;

// A system that doesn't save the SSE registers makes their instructions illegal.
bool IsExecutable(void (*instruction)()) {
    bool illegal = false;
    RunGuarded(instruction, [&](EXCEPTION_POINTERS* exception) {
        illegal = exception->ExceptionRecord->ExceptionCode == EXCEPTION_ILLEGAL_INSTRUCTION;
        return EXCEPTION_EXECUTE_HANDLER;
    });
    return !illegal;
}

void ProbeSse() { asm volatile("xorps %%xmm0, %%xmm0" ::: "xmm0"); }
void ProbeSse2() { asm volatile("xorpd %%xmm0, %%xmm0" ::: "xmm0"); }
void ProbeSse3() { asm volatile("xorpd %%xmm0, %%xmm0; haddpd %%xmm0, %%xmm0" ::: "xmm0"); }

uint32_t DetectFeatureBits() {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (GetMaxCpuidLeaf() >= 1) __cpuid(1, eax, ebx, ecx, edx);
    uint32_t bits = 0;
    if (edx & kCpuidTsc) bits |= CPU_TSC;
    if (edx & bit_CMOV) bits |= CPU_CMOV;
    if ((edx & bit_CMOV) && (edx & kCpuidFpu)) bits |= CPU_FCMOV;
    if (edx & bit_MMX) bits |= CPU_MMX;
    if ((edx & bit_SSE) && IsExecutable(ProbeSse)) bits |= CPU_SSE;
    if ((edx & bit_SSE2) && IsExecutable(ProbeSse2)) bits |= CPU_SSE2;
    if ((ecx & bit_SSE3) && IsExecutable(ProbeSse3)) bits |= CPU_SSE3;
    return bits;
}

uint32_t LevelOf(uint32_t bits) {
    if (bits & CPU_SSE2) return CPU_LEVEL_SSE2;
    if (bits & CPU_SSE) return CPU_LEVEL_SSE;
    if (bits & CPU_FCMOV) return bits & CPU_MMX ? CPU_LEVEL_MMX : CPU_LEVEL_P6;
    if (GetProcessorType() == PROCESSOR_INTEL_PENTIUM) return CPU_LEVEL_586;
    if (GetProcessorType() == PROCESSOR_INTEL_486) return CPU_LEVEL_486;
    return 0;
}

uint32_t LimitToLevel(uint32_t features, uint32_t level) {
    static constexpr uint32_t kBitsNewAtLevel[] = {
        0, 0, CPU_TSC, CPU_CMOV | CPU_FCMOV, CPU_MMX, CPU_SSE, CPU_SSE2 | CPU_SSE3,
    };
    level = std::min(level, features & CPU_LEVEL_MASK);
    uint32_t allowed = 0;
    for (uint32_t i = 0; i <= level; ++i) allowed |= kBitsNewAtLevel[i];
    return level | (features & allowed);
}

const wchar_t* NameOfWin9x(const OSVERSIONINFOW& system) {
    if (system.dwMajorVersion < 4) return L"Windows 95";
    if (system.dwMinorVersion >= 90) return L"Windows Me";
    if (system.dwMinorVersion != 0) return system.szCSDVersion[1] == L'A' ? L"Windows 98 SE" : L"Windows 98";
    return system.dwMajorVersion == 4 ? L"Windows 95" : L"";
}

// Versions without a name here go by the family's.
const wchar_t* NameOfWinNt(const OSVERSIONINFOW& system) {
    if (system.dwMajorVersion != 5) return L"Windows NT";
    return system.dwMinorVersion == 0 ? L"Windows 2000" : L"Windows XP";
}

int ServicePackOf(const OSVERSIONINFOW& system) {
    constexpr wchar_t kPrefix[] = L"Service Pack";
    if (CompareLeadingChars(system.szCSDVersion, kPrefix, StrLen(kPrefix)) != 0) return 0;
    return std::wcstol(system.szCSDVersion + StrLen(kPrefix), nullptr, 10);
}

}  // namespace

uint32_t GetCpuFeatures(uint32_t mask) {
    if (!g_cpuFeatures) g_cpuFeatures = DetectCpuFeatures();
    return mask ? *g_cpuFeatures & mask : *g_cpuFeatures;
}

uint32_t DetectCpuFeatures() {
    const uint32_t bits = DetectFeatureBits();
    // The first processors with SSE2 fault on the denormals-are-zero bit.
    if (bits & CPU_SSE2) RunGuarded([] { _mm_setcsr(_mm_getcsr() | kFlushDenormalsToZero); });
    return LevelOf(bits) | bits;
}

int GetMaxCpuidLeaf() {
    if (!IsWin9x() && GetProcessorType() != PROCESSOR_INTEL_PENTIUM) return -1;
    // This tries the ID bit of EFLAGS first, and leaves the vendor alone when it can't be toggled.
    unsigned vendor = 0;
    const unsigned leaf = __get_cpuid_max(0, &vendor);
    return vendor ? static_cast<int>(leaf) : -1;
}

DWORD GetProcessorType() {
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    return system.dwProcessorType;
}

ScopedCpuLevel::ScopedCpuLevel(uint32_t level) : previous_(GetCpuFeatures(0)) {
    g_cpuFeatures = LimitToLevel(previous_, level);
}

ScopedCpuLevel::~ScopedCpuLevel() { g_cpuFeatures = previous_; }

OSVERSIONINFOW GetOsVersion() {
    OSVERSIONINFOW system = {};
    system.dwOSVersionInfoSize = sizeof system;
    GetVersionExW(&system);
    return system;
}

bool IsWin9x() {
    static const bool isWin9x = GetOsVersion().dwPlatformId == VER_PLATFORM_WIN32_WINDOWS;
    return isWin9x;
}

bool GetOsName(wchar_t* dst, int capacity, const OSVERSIONINFOW& system) {
    const wchar_t* name = nullptr;
    if (system.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) name = NameOfWin9x(system);
    if (system.dwPlatformId == VER_PLATFORM_WIN32_NT) name = NameOfWinNt(system);
    StrCopyN(dst, name ? name : L"Unknown", capacity);
    return name != nullptr;
}

bool IsOsVersionAtLeast(DWORD platform, DWORD major, DWORD minor, int servicePack, const OSVERSIONINFOW& system) {
    return system.dwPlatformId == platform &&
           std::tuple(system.dwMajorVersion, system.dwMinorVersion, ServicePackOf(system)) >=
               std::tuple(major, minor, servicePack);
}

bool IsWindowsAtLeast(WindowsKind kind) {
    switch (kind) {
    case WindowsKind::k95:
        return IsOsVersionAtLeast(VER_PLATFORM_WIN32_WINDOWS, 4, 0, 0);
    case WindowsKind::k98:
        return IsOsVersionAtLeast(VER_PLATFORM_WIN32_WINDOWS, 4, 1, 0);
    case WindowsKind::k98SecondEdition:
        return IsOsVersionAtLeast(VER_PLATFORM_WIN32_WINDOWS, 4, 1, 1);
    case WindowsKind::kNt4:
        return IsOsVersionAtLeast(VER_PLATFORM_WIN32_NT, 4, 0, 0);
    case WindowsKind::k2000:
        return IsOsVersionAtLeast(VER_PLATFORM_WIN32_NT, 5, 0, 0);
    case WindowsKind::kXp:
        return IsOsVersionAtLeast(VER_PLATFORM_WIN32_NT, 5, 1, 0);
    }
    return IsWin9x();
}

bool IsDebuggerAttached() {
    static const auto isPresent =
        FindExport<decltype(&IsDebuggerPresent)>(GetModuleHandleW(L"KERNEL32"), "IsDebuggerPresent");
    return isPresent && isPresent();
}

void SetSupportUserPointer(void* value) { g_supportUserPointer = value; }
