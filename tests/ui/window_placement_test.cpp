#include "ui/window_placement.h"

#include <gtest/gtest.h>

#include "foundation/metrics_store.h"
#include "sdk/gdi_handles.h"
#include "tests/support/private_registry.h"
#include "tests/support/window_driver.h"
#include "ui/geometry.h"
#include "ui/saved_placement.h"

namespace {

using Corner = std::pair<LONG, LONG>;

Corner CornerOf(const RECT& rect) { return {rect.left, rect.top}; }
Corner CornerOf(const UniqueWindow& window) { return CornerOf(WindowRectOf(window.Get())); }

UniqueWindow WindowAt(int x, int y, int width, int height, HWND owner = nullptr) {
    return test::MakeWindow(L"Static", L"", WS_POPUP, {x, y, x + width, y + height}, owner);
}

RECT WorkArea() {
    RECT area;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    return area;
}

TEST(WindowPlacement, GoesByTheOwnerThePointOrTheScreen) {
    const UniqueWindow owner = WindowAt(100, 90, 400, 300);
    const UniqueWindow window = WindowAt(0, 0, 300, 120, owner.Get());
    const auto place = [&](uint32_t flags, POINT point = {}) {
        PlaceWindow(window.Get(), nullptr, &point, flags);
        return CornerOf(window);
    };
    EXPECT_EQ(place(PW_OVERPARENT | PW_UPPERTHIRD), Corner(150, 150));
    EXPECT_EQ(place(PW_OVERPARENT | PW_CENTER), Corner(150, 180));
    EXPECT_EQ(place(PW_UPPERTHIRD),
              Corner(GetSystemMetrics(SM_CXSCREEN) / 2 - 150, GetSystemMetrics(SM_CYSCREEN) / 3 - 40));
    EXPECT_EQ(place(PW_ATPOINT, {200, 200}), Corner(50, 140));
    EXPECT_EQ(place(PW_ATPOINT, {5, 5}), CornerOf(WorkArea()));
}

TEST(WindowPlacement, RectanglesEndUpInTheWorkArea) {
    const RECT area = WorkArea();
    RECT overhanging = {area.right - 50, 20, area.right + 50, 60};
    KeepRectOnMonitor(overhanging, 0, 0);
    EXPECT_EQ(CornerOf(overhanging), Corner(area.right - 100, 20));
    RECT tooWide = {-30, -30, area.right + 30, 60};
    KeepRectOnMonitor(tooWide, 4, 6);
    EXPECT_EQ(CornerOf(tooWide), Corner(area.left + 4, area.top + 6));

    RECT tip = {0, 0, 50, 40};
    PlaceRectBeside(tip, {10, area.bottom - 30, 30, area.bottom - 10}, 0, 0);
    EXPECT_EQ(CornerOf(tip), Corner(30, area.bottom - 70));

    const UniqueWindow lost = WindowAt(area.right + 500, 20, 100, 40);
    EXPECT_FALSE(IsPointOnMonitor({area.right + 500, 20}));
    EnsureWindowOnScreen(lost.Get());
    EXPECT_EQ(CornerOf(lost), Corner(area.right - 100, 20));
}

TEST(SavedPlacementGui, ComesBackWhereTheUserCanReachIt) {
    const test::PrivateRegistry registry;
    UniqueMetricsStore store;
    ASSERT_EQ(MetricsStore::Open(store.Put(), L"Sample", 0x01000000, nullptr), S_OK);
    const RECT area = WorkArea();
    const UniqueWindow window = WindowAt(1, 1, 10, 10);
    const auto restore = [&](int mode) { return SaveRestoreWindowPlacement(window.Get(), store.Get(), 7, mode); };

    EXPECT_EQ(restore(3), E_FAIL);
    EXPECT_EQ(restore(PLACEMENT_RESTORE), S_FALSE);
    EXPECT_EQ(restore(PLACEMENT_RESTORE_OR_DEFAULT), S_OK);
    EXPECT_EQ(CornerOf(window), Corner(area.left + RectWidth(area) / 16, area.top + RectHeight(area) / 16));

    for (const auto& [top, restoredTop] : {std::pair<int, int>{70, 70}, {-100, area.top}}) {
        ASSERT_EQ(SaveRestoreWindowPlacement(WindowAt(60, top, 200, 150).Get(), store.Get(), 7, PLACEMENT_SAVE), S_OK);
        EXPECT_EQ(restore(PLACEMENT_RESTORE), S_OK);
        EXPECT_EQ(CornerOf(window), Corner(60, restoredTop));
    }
}

}  // namespace
