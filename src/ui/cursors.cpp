#include "ui/cursors.h"

#include "foundation/sysinfo.h"
#include "sdk/handles.h"

namespace {

using UniqueCursor = UniqueResource<HCURSOR, DestroyCursor>;

constexpr int kArrowId = 0x7F00;
constexpr int kSystemSlots = 15;
// The system's ids come in two runs. The second takes the slots that the first leaves unused.
constexpr int kFirstSizingId = 32642;
constexpr int kFirstSizingSlot = 5;
constexpr int kLibraryCursors = 56;
constexpr int kHostCursors = 50;

HCURSOR g_systemCursors[kSystemSlots];

struct OwnedCursors {
    UniqueCursor library[kLibraryCursors];
    UniqueCursor host[kHostCursors];
} g_owned;

HCURSOR SystemCursor(int id) {
    int slot = id - kArrowId;
    if (id >= kFirstSizingId) slot = id - kFirstSizingId + kFirstSizingSlot;
    if (slot >= kSystemSlots) return SystemCursor(kArrowId);
    if (!g_systemCursors[slot]) g_systemCursors[slot] = LoadCursorW(nullptr, MAKEINTRESOURCEW(id));
    return g_systemCursors[slot];
}

HCURSOR ModuleCursor(UniqueCursor& slot, HMODULE module, int id) {
    if (!slot) slot.Reset(LoadCursorW(module, MAKEINTRESOURCEW(id)));
    return slot.Get();
}

HCURSOR FindCursor(int id) {
    if (id >= kArrowId) return SystemCursor(id);
    if (id < 1) return nullptr;
    if (id <= kLibraryCursors) return ModuleCursor(g_owned.library[id - 1], g_supportModule, id);
    const int hostSlot = id - g_hostCursorBase;
    if (hostSlot >= 0 && hostSlot < kHostCursors) return ModuleCursor(g_owned.host[hostSlot], g_hostModule, id);
    return nullptr;
}

}  // namespace

HCURSOR GetCachedCursor(int id) {
    const HCURSOR cursor = FindCursor(id);
    return cursor ? cursor : LoadCursorW(nullptr, IDC_ARROW);
}

bool FreeCachedCursors() {
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));  // A cursor that is in use can't be destroyed.
    g_owned = {};
    return true;
}
