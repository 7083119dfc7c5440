// Drop-down lists and context help, as both pages use them.
#pragma once

#include "ui/help.h"

#include <optional>
#include <span>

int GetComboCount(HWND combo);
LPARAM GetComboData(HWND combo, int index);
// Empty when no item is selected.
std::optional<LPARAM> GetSelectedComboData(HWND combo);
bool AddComboItem(HWND combo, const wchar_t* text, LPARAM data);

struct ComboRow {
    int value;
    UINT stringId;
};

// Selects the item with the value, or else the first, and returns its index.
int FillComboFromStringTable(HWND combo, std::span<const ComboRow> rows, int selectedValue);

// Answers WM_HELP.
void ShowPageHelp(HWND dialog, LPARAM helpInfo, const HelpIdPair* table);
