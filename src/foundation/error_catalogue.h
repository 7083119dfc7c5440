// The texts that explain a status to the user, and the sentences that say which operation failed.
#pragma once

#include <windows.h>

struct StatusMessageRow {
    HRESULT status;
    // A string id of the support library below 0x10000, a pointer to a text above, or 0 for no text.
    UINT_PTR text;
};

// Null for a status without a text. Most texts begin with two line feeds, to follow an operation's sentence.
const wchar_t* StatusMessage(HRESULT status);

// Adds a table that is searched before the built-in one and must last as long as the process.
// S_FALSE when there is room for no more.
HRESULT RegisterStatusMessages(const StatusMessageRow* rows, int count);

inline constexpr UINT_PTR kCurrentOperation = 0;

// A format with at most one "%s". A value above 0xFFFF is such a format itself, and an unknown number
// counts as kCurrentOperation.
const wchar_t* OperationText(UINT_PTR operation);
