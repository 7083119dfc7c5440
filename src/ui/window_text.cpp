/*
 * Turns formats and string resources into window texts. Each variadic setter builds a UiText while
 * its argument list is open, and passes it on to SetText, which needs no arguments any more. The
 * variants with a resource module differ only in where the format comes from. AppendEditTextF
 * formats into its own buffer, since it first strips the marks at the front and may add a line end
 * after the text.
 */
#include "ui/window_text.h"

#include "foundation/format.h"
#include "foundation/resources.h"
#include "foundation/strings.h"
#include "sdk/gdi_handles.h"
#include "ui/dialog_controls.h"
#include "ui/fonts.h"

namespace {

constexpr UINT kWesternCodePage = 1252;
constexpr int kComparedCapacity = 8192;

int SetText(HWND window, const UiText& text) {
    return text.Get() && SetWindowTextW(window, text.Get()) ? StrLen(text.Get()) : 0;
}

bool ShowsText(HWND window, const wchar_t* text) {
    // A text too long for the buffer can't be compared whole, so it counts as different and is set
    // again.
    if (!window || !text || GetWindowTextLengthW(window) >= kComparedCapacity) return false;
    wchar_t current[kComparedCapacity];
    // Keeps the buffer a valid string should the read below copy nothing.
    current[0] = L'\0';
    GetWindowTextW(window, current, kComparedCapacity);
    return StrCompare(current, text) == 0;
}

}  // namespace

// Without anything to format, text_ stays the caller's own pointer: nothing is copied or cut, and
// the string has to outlive this object. Otherwise text_ points into this object's buffer, which
// is why copying is ruled out.
UiText::UiText(const wchar_t* format, va_list arguments) : text_(format) {
    if (!format || !NeedsFormatting(format)) return;
    FormatTextV(buffer_, format, arguments);
    text_ = buffer_;
}

UiText::UiText(ResourceModule* resources, UINT stringId, va_list arguments)
    : UiText(resources ? resources->GetString(stringId) : g_emptyString, arguments) {}

int SetWindowTextF(HWND window, const wchar_t* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const UiText text(format, arguments);
    va_end(arguments);
    return SetText(window, text);
}

int SetWindowTextRes(ResourceModule* resources, HWND window, UINT stringId, ...) {
    va_list arguments;
    va_start(arguments, stringId);
    const UiText text(resources, stringId, arguments);
    va_end(arguments);
    return SetText(window, text);
}

int SetDlgItemTextF(HWND dialog, int controlId, const wchar_t* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const UiText text(format, arguments);
    va_end(arguments);
    return SetText(GetDlgItem(dialog, controlId), text);
}

int SetDlgItemTextRes(ResourceModule* resources, HWND dialog, int controlId, UINT stringId, ...) {
    va_list arguments;
    va_start(arguments, stringId);
    const UiText text(resources, stringId, arguments);
    va_end(arguments);
    return SetText(GetDlgItem(dialog, controlId), text);
}

int UpdateDlgItemTextF(HWND dialog, int controlId, const wchar_t* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const UiText text(format, arguments);
    va_end(arguments);
    const HWND control = GetDlgItem(dialog, controlId);
    // The length comes back in both cases, so the result doesn't tell whether the control was
    // touched.
    return ShowsText(control, text.Get()) ? StrLen(text.Get()) : SetText(control, text);
}

void AppendEditText(HWND edit, const wchar_t* text) {
    if (!text) return;
    // A selection from -1 only deselects, and would leave the caret wherever the user has put it.
    const int end = GetWindowTextLengthW(edit);
    SendMessageW(edit, EM_SETSEL, end, end);
    // FALSE keeps the insertion out of the edit's undo buffer.
    SendMessageW(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text));
}

int AppendEditTextF(HWND edit, const wchar_t* format, ...) {
    if (!format) {
        SetWindowTextW(edit, L"");
        return 0;
    }
    // All tildes at the front go, so "~~a" adds "a". That `rest` has moved on from `format` is
    // what later holds back the line end.
    const wchar_t* rest = format;
    while (*rest == L'~') ++rest;

    wchar_t text[UiText::kCapacity];
    va_list arguments;
    va_start(arguments, format);
    const int length = FormatTextV(text, rest, arguments);
    va_end(arguments);

    AppendEditText(edit, text);
    if (rest == format) AppendEditText(edit, L"\r\n");
    return length;
}

bool ApplyCodePageDialogFont(HWND dialog, HFONT font) {
    if (GetACP() == kWesternCodePage) return false;
    if (!font) {
        // Made once and kept: controls don't own their font, and each request would make another.
        static const UniqueFont defaultFont(GetUiFont(DEFAULT_GUI_FONT));
        font = defaultFont.Get();
    }
    // Reaches the direct children only, not windows nested inside them.
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        SetControlFont(child, font, true);
    return true;
}
