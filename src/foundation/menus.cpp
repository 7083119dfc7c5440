#include "foundation/menus.h"

#include "foundation/format.h"
#include "foundation/resources.h"
#include "foundation/strings.h"

namespace {

constexpr int kMaxListedIds = 10000;
constexpr int kFormattedItemChars = 100;

bool IsSeparator(HMENU menu, int position) {
    MENUITEMINFOW item = {};
    item.cbSize = sizeof item;
    item.fMask = MIIM_FTYPE;
    return GetMenuItemInfoW(menu, position, TRUE, &item) && (item.fType & MFT_SEPARATOR);
}

// Leaves the item's state and submenu as they are.
void SetItemText(HMENU menu, int position, wchar_t* text) {
    MENUITEMINFOW item = {};
    item.cbSize = sizeof item;
    item.fMask = MIIM_STRING;
    item.dwTypeData = text;
    SetMenuItemInfoW(menu, position, TRUE, &item);
}

std::span<const UINT> ListedIds(const UINT* ids, int count) {
    const size_t limit = !ids ? 0 : count < 0 ? kMaxListedIds : count;
    size_t length = 0;
    while (length < limit && ids[length] != 0) ++length;
    return {ids, length};
}

void SetAllItemStates(HMENU menu, UINT state) {
    for (int i = 0; i < GetMenuItemCount(menu); ++i) EnableMenuItem(menu, i, MF_BYPOSITION | state);
}

// `place` is the position of `menu` in its parent.
HMENU FindMenuItemPos(HMENU menu, UINT id, int place, int* position) {
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        if (const HMENU popup = GetSubMenu(menu, i)) {
            if (const HMENU holder = FindMenuItemPos(popup, id, i, position)) return holder;
        } else if (GetMenuItemID(menu, i) == id) {
            if (position) *position = place;
            return menu;
        }
    }
    return nullptr;
}

}  // namespace

void StripMenuPrefixes(HMENU popup) {
    for (int i = 0; i < GetMenuItemCount(popup); ++i) {
        wchar_t text[MAX_PATH];
        if (const HMENU inner = GetSubMenu(popup, i)) {
            StripMenuPrefixes(inner);
        } else if (GetMenuStringW(popup, i, text, MAX_PATH, MF_BYPOSITION) &&
                   StripPrefix(text, MAX_PATH, kTextMark, StrLen(kTextMark) + 1)) {
            SetItemText(popup, i, text);
        }
    }
}

HMENU StripMenuBarPrefixes(HMENU menu) {
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        if (const HMENU popup = GetSubMenu(menu, i)) StripMenuPrefixes(popup);
    }
    return menu;
}

void FormatMenuItems(HMENU menu) {
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        wchar_t text[kFormattedItemChars];
        if (GetMenuStringW(menu, i, text, kFormattedItemChars, MF_BYPOSITION) && NeedsFormatting(text)) {
            wchar_t formatted[MAX_PATH];
            ExpandText(formatted, text);
            SetItemText(menu, i, formatted);
        }
        if (const HMENU popup = GetSubMenu(menu, i)) FormatMenuItems(popup);
    }
}

void DeleteMenuItems(HMENU menu, const UINT* ids, int count, bool tidy) {
    for (const UINT id : ListedIds(ids, count)) DeleteMenu(menu, id, MF_BYCOMMAND);
    if (tidy) RemoveRedundantSeparators(menu, nullptr, 0);
}

void GrayMenuItems(HMENU menu, const UINT* ids, int count) {
    for (const UINT id : ListedIds(ids, count)) EnableMenuItem(menu, id, MF_BYCOMMAND | MF_GRAYED);
}

void GrayAllMenuItems(HMENU menu) { SetAllItemStates(menu, MF_GRAYED); }

void EnableAllMenuItems(HMENU menu) { SetAllItemStates(menu, MF_ENABLED); }

void RemoveRedundantSeparators(HMENU menu, HMENU parent, int position) {
    // Popups first: one that goes may leave two separators side by side.
    for (int i = GetMenuItemCount(menu) - 1; i >= 0; --i) {
        if (const HMENU popup = GetSubMenu(menu, i)) RemoveRedundantSeparators(popup, menu, i);
    }
    for (int i = GetMenuItemCount(menu) - 1; i >= 0; --i) {
        const bool atEdge = i == 0 || i == GetMenuItemCount(menu) - 1;
        if (IsSeparator(menu, i) && (atEdge || IsSeparator(menu, i - 1))) DeleteMenu(menu, i, MF_BYPOSITION);
    }
    if (parent && GetMenuItemCount(menu) == 0) DeleteMenu(parent, position, MF_BYPOSITION);
}

HMENU FindMenuItem(HMENU menu, UINT id, int* position) {
    if (position) *position = -1;
    return FindMenuItemPos(menu, id, -1, position);
}
