// Tells the user of a failure: a sentence on the operation, the reason, and detail lines collected on the
// way. There is one message and one set of details for the whole process.
#pragma once

#include <windows.h>

// The operation's sentence, with `argument` (may be null) in it, followed by the text of the status. The
// operation is a number of the catalogue or a pointer to a format. The next call overwrites the result.
const wchar_t* ComposeErrorText(UINT_PTR operation, HRESULT status, const wchar_t* argument);

// Adds a line to the details. E_FAIL when there is no room, or when another thread has begun the details
// and the status is not the one that it gave.
HRESULT AddErrorContext(HRESULT status, const wchar_t* format, ...);
// For a finished line, in which '$' and '%' are ordinary characters.
HRESULT AddErrorContextLine(HRESULT status, const wchar_t* line);
HRESULT GetErrorContextStatus();
int ClearErrorState();

// Shows the text, as it is, with the details in an extended box, and clears them. Returns the box's answer.
int DisplayErrorBox(HWND owner, UINT style, const wchar_t* text, bool warning);
// Composes and displays. What the user cancelled needs no box and gives IDOK.
int ReportStatusError(HWND owner, UINT type, UINT_PTR operation, HRESULT status, const wchar_t* argument, bool warning);
