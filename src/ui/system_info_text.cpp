#include "ui/system_info_text.h"

#include "foundation/locale.h"
#include "foundation/strings.h"
#include "foundation/sysinfo.h"
#include "foundation/text_edit.h"
#include "sdk/gdi_handles.h"
#include "ui/dialog_controls.h"
#include "ui/fonts.h"
#include "ui/window_text.h"

#include <cpuid.h>

namespace {

constexpr int kLabelWidth = 30;
constexpr int kNameCapacity = 128;
constexpr wchar_t kTextItem[] = L"%s%s";
constexpr wchar_t kHexItem[] = L"%s%.08Xh";

// The format's first argument is the label column.
template <class... Values>
void AppendItem(HWND edit, const wchar_t* label, const wchar_t* format, Values... values) {
    wchar_t column[kNameCapacity];
    FormatInfoLabel(label, kLabelWidth, column, std::size(column));
    AppendEditTextF(edit, format, column, values...);
}

void AppendLanguage(HWND edit, const wchar_t* label, LCID locale) {
    wchar_t name[kNameCapacity] = {};
    if (locale != 0) GetLocaleInfoW(locale, LOCALE_SENGLANGUAGE, name, std::size(name));
    AppendItem(edit, label, kTextItem, name);
}

void AppendFeature(HWND edit, const wchar_t* label, CpuFeatures feature) {
    AppendItem(edit, label, kTextItem, GetCpuFeatures(feature) ? L"Yes" : L"No");
}

struct CpuidAnswer {
    explicit CpuidAnswer(unsigned function) { __cpuid(function, eax, ebx, ecx, edx); }

    unsigned eax, ebx, ecx, edx;
};

void AppendOperatingSystem(HWND edit) {
    AppendEditTextF(edit, L"Operating System");
    wchar_t name[kNameCapacity] = {};
    GetOsName(name, std::size(name));
    AppendItem(edit, L"Platform", kTextItem, name);
    const OSVERSIONINFOW version = GetOsVersion();
    AppendItem(edit, L"Version", version.szCSDVersion[0] ? L"%s%d.%.02d.%.03d (%s)" : L"%s%d.%.02d.%.03d",
               version.dwMajorVersion, version.dwMinorVersion, LOWORD(version.dwBuildNumber), version.szCSDVersion);
    AppendLanguage(edit, L"Language", GetSystemLocaleFromRegistry());
    AppendLanguage(edit, L"System locale", LOCALE_SYSTEM_DEFAULT);
    AppendLanguage(edit, L"User locale", LOCALE_USER_DEFAULT);
}

void AppendProcessorVendor(HWND edit) {
    const CpuidAnswer answer(0);
    const unsigned letters[] = {answer.ebx, answer.edx, answer.ecx, 0};
    wchar_t vendor[16];
    AnsiToWide(vendor, reinterpret_cast<const char*>(letters));
    AppendItem(edit, L"Identifier", kTextItem, vendor);
}

void AppendProcessor(HWND edit, const SYSTEM_INFO& system) {
    constexpr const wchar_t* kClasses[] = {L"Generic",    L"i486",        L"Pentium",  L"Pentium Pro",
                                           L"Pentium II", L"Pentium III", L"Pentium 4"};
    AppendEditTextF(edit, L"\r\nProcessor");
    const uint32_t level = GetCpuFeatures(CPU_LEVEL_MASK);
    AppendItem(edit, L"Class", kTextItem, kClasses[level < std::size(kClasses) ? level : 0]);
    if (GetMaxCpuidLeaf() >= 0) AppendProcessorVendor(edit);
    AppendItem(edit, L"Number of processors", L"%s$u", system.dwNumberOfProcessors);
    AppendFeature(edit, L"MMX available", CPU_MMX);
    AppendFeature(edit, L"SSE available", CPU_SSE);
    AppendFeature(edit, L"SSE2 available", CPU_SSE2);
}

void AppendDisplay(HWND edit) {
    const ScreenDc screen;
    AppendEditTextF(edit, L"\r\nDisplay");
    AppendItem(edit, L"Primary", L"%s%dx%dx%d", GetDeviceCaps(screen.Get(), HORZRES),
               GetDeviceCaps(screen.Get(), VERTRES), GetDeviceCaps(screen.Get(), BITSPIXEL));
}

void AppendMemory(HWND edit, const MEMORYSTATUS& memory) {
    constexpr SIZE_T kTenthOfMegabyte = 102400;
    const auto append = [&](const wchar_t* label, SIZE_T bytes) {
        AppendItem(edit, label, L"%s$.1z MB", bytes / kTenthOfMegabyte);
    };
    AppendEditTextF(edit, L"\r\nMemory");
    append(L"Physical memory", memory.dwTotalPhys);
    append(L"Paging memory available", memory.dwTotalPageFile);
    append(L"Virtual memory possible", memory.dwTotalVirtual);
}

void AppendCpuidDetails(HWND edit) {
    const int maxLeaf = GetMaxCpuidLeaf();
    if (maxLeaf >= 0) AppendItem(edit, L"CPU ID level supported", L"%s%d", maxLeaf);
    if (maxLeaf >= 1) {
        const CpuidAnswer version(1);
        AppendItem(edit, L"Version info (EAX)", kHexItem, version.eax);
        AppendItem(edit, L"Features (EDX)", kHexItem, version.edx);
    }
    if (maxLeaf >= 2) {
        const CpuidAnswer cache(2);
        AppendItem(edit, L"Cache/TLB (EAX)", kHexItem, cache.eax);
        AppendItem(edit, L"Cache/TLB (EBX)", kHexItem, cache.ebx);
        AppendItem(edit, L"Cache/TLB (ECX)", kHexItem, cache.ecx);
        AppendItem(edit, L"Cache/TLB (EDX)", kHexItem, cache.edx);
    }
}

void AppendDebug(HWND edit, const SYSTEM_INFO& system, const MEMORYSTATUS& memory) {
    AppendEditTextF(edit, L"\r\nDebug");
    AppendItem(edit, L"Active processor mask", kHexItem, system.dwActiveProcessorMask);
    AppendItem(edit, L"Memory load (current)", L"%s%d %%", memory.dwMemoryLoad);
    AppendItem(edit, L"Page size", L"%s$u KB", system.dwPageSize >> 10);
    AppendItem(edit, L"Allocation granularity", L"%s$u KB", system.dwAllocationGranularity >> 10);
    AppendItem(edit, L"Min. app address", kHexItem, system.lpMinimumApplicationAddress);
    AppendItem(edit, L"Max. app address", kHexItem, system.lpMaximumApplicationAddress);
    AppendFeature(edit, L"CMOV available", CPU_CMOV);
    AppendFeature(edit, L"FCOMI available", CPU_FCMOV);
    AppendFeature(edit, L"RDTSC available", CPU_TSC);
    AppendCpuidDetails(edit);
}

}  // namespace

void StartListing(HWND edit) {
    AppendEditTextF(edit, nullptr);
    SetControlFont(edit, GetUiFont(UIFONT_FIXED), false);
}

void RewindListing(HWND edit) {
    SendMessageW(edit, EM_SETSEL, 0, 0);
    SendMessageW(edit, EM_SCROLLCARET, 0, 0);
}

void FormatSystemInfoText(HWND edit, const wchar_t* extra, bool debug) {
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    MEMORYSTATUS memory;
    GlobalMemoryStatus(&memory);

    StartListing(edit);
    AppendOperatingSystem(edit);
    AppendProcessor(edit, system);
    AppendDisplay(edit);
    AppendMemory(edit, memory);
    if (debug) AppendDebug(edit, system, memory);
    if (extra) AppendEditText(edit, L"\r\n");
    AppendEditText(edit, extra);
    RewindListing(edit);
}

int FormatInfoLabel(const wchar_t* label, int width, wchar_t* out, int capacity) {
    width = std::min(width, capacity);
    TextWriter column(out, width);
    column.Append(L"    ").Append(label).Append(L':');
    while (!column.WasCut()) column.Append(L' ');
    return width;
}
