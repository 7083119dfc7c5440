/*
 * Fills drop-down lists from string-table rows, carrying each row's value as item data so that a
 * selection is read back by value and not by position, and opens help for a single control.
 */
#include "plugin/pages/page_controls.h"

#include "foundation/format.h"
#include "foundation/resources.h"

int GetComboCount(HWND combo) { return SendMessageW(combo, CB_GETCOUNT, 0, 0); }

LPARAM GetComboData(HWND combo, int index) { return SendMessageW(combo, CB_GETITEMDATA, index, 0); }

std::optional<LPARAM> GetSelectedComboData(HWND combo) {
    const int index = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    // A translated page may lack the list, and then every message answers 0.
    if (index < 0 || index >= GetComboCount(combo)) return std::nullopt;
    return GetComboData(combo, index);
}

bool AddComboItem(HWND combo, const wchar_t* text, LPARAM data) {
    const int index = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    // Without the null check a missing list would pass for success, since index and result would
    // both be 0.
    return combo && index >= 0 && SendMessageW(combo, CB_SETITEMDATA, index, data) != CB_ERR;
}

// The search runs from the end, so of equal values the last one wins. Items 10, 20, 30 with 20
// wanted stop at index 1; 99 runs down to 0, which is taken uncompared.
int FillComboFromStringTable(HWND combo, std::span<const ComboRow> rows, int selectedValue) {
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    for (const ComboRow& row : rows) {
        wchar_t text[MAX_PATH];
        ExpandText(text, g_resourceStrings->GetString(row.stringId));
        AddComboItem(combo, text, row.value);
    }
    // A sorted list settles its order only now.
    int selected = std::max(GetComboCount(combo) - 1, 0);
    while (selected > 0 && GetComboData(combo, selected) != selectedValue) --selected;
    SendMessageW(combo, CB_SETCURSEL, selected, 0);
    return selected;
}

void ShowPageHelp(HWND dialog, LPARAM helpInfo, const HelpIdPair* table) {
    ShowControlHelpPopup(kWinHelp, dialog, 0, reinterpret_cast<const HELPINFO*>(helpInfo)->iCtrlId, table, nullptr);
}
