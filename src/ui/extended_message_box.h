// A message box of our own, with more button sets than the system's, a pane of details and a check box.
// It shares owner, caption and handler with the plain box.
#pragma once

#include "ui/message_box.h"

inline constexpr UINT XMB_DONTSHOWAGAIN = 0x1000;
inline constexpr UINT XMB_DETAILS = 0xC000;

// They return the command of the button pressed or the handler's answer; 0, with nothing shown, when the
// type asks for details and they are missing; -1 when the dialog can't be made. A type that asks for the
// check box without a state to keep it in is shown without the check box.
int ShowExtendedMessageBox(HWND owner, UINT type, const wchar_t* details, const wchar_t* format, ...);
// A null check text means the usual one. The state is read at the start and written at the end.
int ShowExtendedMessageBoxEx(HWND owner, UINT type, const wchar_t* details, const wchar_t* checkText, int* checkState,
                             const wchar_t* format, ...);
// For a finished text, in which '$' and '%' are ordinary characters.
int ShowExtendedMessageText(HWND owner, UINT type, const wchar_t* details, const wchar_t* text);
