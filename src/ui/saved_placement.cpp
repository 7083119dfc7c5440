#include "ui/saved_placement.h"

#include "foundation/metrics_store.h"
#include "ui/geometry.h"
#include "ui/window_placement.h"

namespace {

WINDOWPLACEMENT DefaultPlacement() {
    constexpr int kMarginsPerSide = 16;
    RECT area = {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    InflateRectBy(area, -RectWidth(area) / kMarginsPerSide, -RectHeight(area) / kMarginsPerSide);
    return {sizeof(WINDOWPLACEMENT), 0, SW_SHOWNORMAL, {-1, -1}, {-1, -1}, area};
}

HRESULT SavePlacement(HWND window, MetricsStore* store, int index) {
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof placement;
    if (!GetWindowPlacement(window, &placement)) return E_FAIL;
    return MetricsStore::WriteBinary(store, index, &placement, sizeof placement);
}

}  // namespace

HRESULT SaveRestoreWindowPlacement(HWND window, MetricsStore* store, int index, int mode) {
    if (mode == PLACEMENT_SAVE) return SavePlacement(window, store, index);
    if (mode != PLACEMENT_RESTORE && mode != PLACEMENT_RESTORE_OR_DEFAULT) return E_FAIL;
    WINDOWPLACEMENT placement;
    if (ReadWindowPlacement(store, index, mode, placement) != S_OK && mode == PLACEMENT_RESTORE) return S_FALSE;
    FixWindowPlacement(placement);
    return SetWindowPlacement(window, &placement) ? S_OK : E_FAIL;
}

HRESULT ReadWindowPlacement(MetricsStore* store, int index, int mode, WINDOWPLACEMENT& placement) {
    const bool stored = MetricsStore::ReadBinary(store, index, &placement, sizeof placement) == sizeof placement;
    if (mode != PLACEMENT_RESTORE_OR_DEFAULT) return stored ? S_OK : S_FALSE;
    if (stored && placement.ptMaxPosition.x < 0 && placement.ptMaxPosition.y < 0) return S_OK;
    placement = DefaultPlacement();
    return S_FALSE;
}

void FixWindowPlacement(WINDOWPLACEMENT& placement) {
    if (placement.showCmd == SW_SHOWMINIMIZED) placement.showCmd = SW_SHOWNORMAL;
    if (!IsCaptionOnScreen(placement.rcNormalPosition)) KeepRectOnMonitor(placement.rcNormalPosition, 0, 0);
}
