/*
 * Starts and stops the services behind the global state in a fixed order. The start sets the
 * module globals before the monitors, GDI cache and formatter variables, and loads the texts last;
 * the stop releases the texts first and clears the module handle at the end.
 */
#include "plugin/server/support_library.h"

#include "foundation/format_variables.h"
#include "foundation/locale.h"
#include "foundation/monitors.h"
#include "foundation/resources.h"
#include "foundation/sysinfo.h"
#include "foundation/timer.h"
#include "ui/cursors.h"
#include "ui/gdi_cache.h"

namespace {

constexpr int kFirstHostCursor = 100;

}  // namespace

bool InitSupportLibrary(HMODULE module) {
    InitTimerDefault();
    TimerStartHook();

    g_isWin9x = IsWin9x();
    g_supportModule = module;
    // Asked for here, so that other threads only ever read the answer.
    GetCpuFeatures(0);
    g_hostCursorBase = kFirstHostCursor;
    g_hostModule = GetModuleHandleW(nullptr);
    SetSupportUserPointer(nullptr);

    InitMonitorApi(module);
    ResetGdiCache(true);

    // The snapshot defines formatter variables from the library's texts.
    InitFormatVariables();
    // A failure isn't returned at once, because the timer's start still has to be finished below.
    const bool hasTexts = SUCCEEDED(ResourceModule::Create(g_supportResources.Put(), module, 0, 0));
    if (hasTexts) QueryLocaleSnapshot(nullptr, 0);

    FinishTimerInit();
    return hasTexts;
}

bool TermSupportLibrary(HMODULE module) {
    g_supportResources.Reset();
    TermFormatVariables();
    TermMonitorApi(module);
    FreeUiGdiObjects();
    FreeCachedCursors();
    g_supportModule = nullptr;
    return true;
}
