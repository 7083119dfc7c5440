// Window texts from formats. A format without '$' or '%' is set as it is; a formatted text is cut at 2047
// characters. The setters return the length of the text, or 0 when the format is null or the call fails.
#pragma once

#include <windows.h>

#include <cstdarg>

class ResourceModule;

int SetWindowTextF(HWND window, const wchar_t* format, ...);
int SetWindowTextRes(ResourceModule* resources, HWND window, UINT stringId, ...);
int SetDlgItemTextF(HWND dialog, int controlId, const wchar_t* format, ...);
int SetDlgItemTextRes(ResourceModule* resources, HWND dialog, int controlId, UINT stringId, ...);
// Leaves a control alone that already shows the text, so that it doesn't flicker.
int UpdateDlgItemTextF(HWND dialog, int controlId, const wchar_t* format, ...);
// Neither formats the text, which may be null, nor ends the line.
void AppendEditText(HWND edit, const wchar_t* text);
// Adds a line; a leading '~' leaves the line open. A null format empties the edit.
int AppendEditTextF(HWND edit, const wchar_t* format, ...);

// Outside code page 1252 a dialog's own font may lack the user's script, so its children get this one
// (null: the default GUI font). False when there was nothing to do.
bool ApplyCodePageDialogFont(HWND dialog, HFONT font);

// The text of a format and its arguments, by the rule that the setters and the message boxes share.
class UiText {
public:
    static constexpr int kCapacity = 2048;

    UiText(const wchar_t* format, va_list arguments);
    UiText(ResourceModule* resources, UINT stringId, va_list arguments);
    UiText(const UiText&) = delete;
    UiText& operator=(const UiText&) = delete;

    // Null for a null format.
    const wchar_t* Get() const { return text_; }

private:
    wchar_t buffer_[kCapacity];
    const wchar_t* text_;
};
