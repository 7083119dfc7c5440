#include "ui/extended_message_box.h"

#include "foundation/resources.h"
#include "foundation/strings.h"
#include "resources/message_box_ids.h"
#include "ui/dialog_controls.h"
#include "ui/dialog_template.h"
#include "ui/extended_box_layout.h"
#include "ui/geometry.h"
#include "ui/window_text.h"

namespace {

// Only a pattern: the icon's corner gives the margins, and the button the least size of the real ones.
GlobalBlock ExtMessageBoxTemplate() {
    const wchar_t* button = MAKEINTRESOURCEW(kButtonClassAtom);
    const wchar_t* label = MAKEINTRESOURCEW(kStaticClassAtom);
    const DialogItemDesc items[] = {
        {kControlStyle | WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 39, 35, 30, 14, IDC_XMB_MODEL_BUTTON, button},
        {kControlStyle | WS_GROUP | SS_ICON, 0, 6, 6, 21, 20, IDC_XMB_ICON, label},
        {kControlStyle | SS_NOPREFIX, 0, 31, 6, 70, 19, IDC_XMB_TEXT, label},
    };
    const DialogTemplateDesc dialog = {.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
                                       .itemCount = std::size(items),
                                       .cx = 107,
                                       .cy = 55,
                                       .title = L""};
    return BuildDialogTemplate(g_supportResources, dialog, items);
}

void CloseWithAnswer(HWND dialog, const ExtMessageBoxParams& params, int answer) {
    if (params.HasCheckBox()) *params.checkState = IsChecked(dialog, IDC_XMB_CHECK_BOX);
    EndDialog(dialog, answer);
}

void ToggleDetails(HWND dialog, ExtMessageBoxParams& params) {
    params.detailsShown = !params.detailsShown;
    SetDlgItemTextW(dialog, IDC_XMB_DETAILS_BUTTON,
                    g_supportResources->GetString(params.detailsShown ? IDS_BUTTON_NO_DETAILS : IDS_BUTTON_DETAILS));
    const RECT window = WindowRectOf(dialog);
    const int growth = params.detailsShown ? params.detailsHeight : -params.detailsHeight;
    ResizeWindow(dialog, RectWidth(window), RectHeight(window) + growth);
}

bool HandleCommand(HWND dialog, ExtMessageBoxParams& params, int command) {
    switch (command) {
    case IDOK:
    case IDABORT:
    case IDRETRY:
    case IDIGNORE:
    case IDYES:
    case IDNO:
    case kAnswerYesToAll:
    case kAnswerDelete:
    case kAnswerNoToAll:
        CloseWithAnswer(dialog, params, command);
        return true;
    case IDCANCEL:
        if (!params.ignoresCancel)
            CloseWithAnswer(dialog, params, (params.type & XMB_BUTTONMASK) == XMB_OK ? IDOK : IDCANCEL);
        return true;
    case IDC_XMB_DETAILS_BUTTON:
        ToggleDetails(dialog, params);
        return true;
    default:
        return false;
    }
}

INT_PTR CALLBACK ExtendedMessageBoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) SetWindowLongW(dialog, GWL_USERDATA, lParam);
    auto* params = reinterpret_cast<ExtMessageBoxParams*>(GetWindowLongW(dialog, GWL_USERDATA));
    if (!params) return FALSE;

    if (message == WM_INITDIALOG) return InitExtendedMessageBox(dialog, *params);
    return message == WM_COMMAND && HandleCommand(dialog, *params, LOWORD(wParam));
}

// Empty without memory.
GlobalArray<wchar_t> JoinTextAndDetails(const ExtMessageBoxParams& params) {
    GlobalArray<wchar_t> joined;
    for (const wchar_t* piece : {params.text, g_supportResources->GetString(IDS_DETAILS_START), params.details,
                                 g_supportResources->GetString(IDS_DETAILS_END)}) {
        if (!joined.Append(std::span(piece, StrLen(piece)))) return {};
    }
    if (!joined.Resize(joined.size() + 1)) return {};
    return joined;
}

int AskHandler(HWND owner, const ExtMessageBoxParams& params) {
    const MessageBoxServiceState& service = GetMessageBoxService();
    if (!service.handler) return kNotAnswered;
    GlobalArray<wchar_t> joined;
    if (params.type & XMB_DETAILS) joined = JoinTextAndDetails(params);
    const wchar_t* text = joined.empty() ? params.text : joined.data();
    return service.handler(service.handlerData, owner, text, service.defaultCaption, params.type);
}

int Show(HWND owner, ExtMessageBoxParams params) {
    if ((params.type & XMB_DETAILS) && !params.details) return 0;
    if (!params.text) params.text = g_emptyString;

    owner = ResolveMessageBoxOwner(owner);
    const int answer = AskHandler(owner, params);
    if (answer != kNotAnswered) return answer;

    const GlobalBlock layout = ExtMessageBoxTemplate();
    if (layout.empty()) return -1;
    return DialogBoxIndirectParamW(GetMessageBoxService().module, AsDialogTemplate(layout), owner,
                                   ExtendedMessageBoxProc, reinterpret_cast<LPARAM>(&params));
}

}  // namespace

int ShowExtendedMessageBox(HWND owner, UINT type, const wchar_t* details, const wchar_t* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const UiText text(format, arguments);
    va_end(arguments);
    return ShowExtendedMessageText(owner, type, details, text.Get());
}

int ShowExtendedMessageBoxEx(HWND owner, UINT type, const wchar_t* details, const wchar_t* checkText, int* checkState,
                             const wchar_t* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const UiText text(format, arguments);
    va_end(arguments);
    return Show(
        owner,
        {.type = type, .text = text.Get(), .details = details, .checkText = checkText, .checkState = checkState});
}

int ShowExtendedMessageText(HWND owner, UINT type, const wchar_t* details, const wchar_t* text) {
    return Show(owner, {.type = type, .text = text, .details = details});
}
