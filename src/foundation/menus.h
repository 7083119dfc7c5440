// Edits of menus that were built from resources.
#pragma once

#include <windows.h>

// Take the text mark off the commands of a popup, or of every popup of a bar.
void StripMenuPrefixes(HMENU popup);
HMENU StripMenuBarPrefixes(HMENU menu);
// Runs every item's text through the formatter.
void FormatMenuItems(HMENU menu);

// `ids` ends at a 0 or after `count` entries; a negative count leaves it to the 0.
void DeleteMenuItems(HMENU menu, const UINT* ids, int count, bool tidy);
void GrayMenuItems(HMENU menu, const UINT* ids, int count);
void GrayAllMenuItems(HMENU menu);
void EnableAllMenuItems(HMENU menu);
// Also deletes the menu from its `position` in `parent` when no item is left.
void RemoveRedundantSeparators(HMENU menu, HMENU parent, int position);

// The menu that holds the command itself, or null. `position` receives that menu's place in its parent:
// -1 when it is `menu`.
HMENU FindMenuItem(HMENU menu, UINT id, int* position);
