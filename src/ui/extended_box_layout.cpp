#include "ui/extended_box_layout.h"

#include "foundation/resources.h"
#include "foundation/strings.h"
#include "foundation/sysinfo.h"
#include "resources/message_box_ids.h"
#include "ui/button_sets.h"
#include "ui/dialog_controls.h"
#include "ui/dialog_template.h"
#include "ui/fonts.h"
#include "ui/geometry.h"
#include "ui/window_placement.h"

#include <algorithm>
#include <span>

namespace {

constexpr size_t kMaxButtons = 6;

struct MessageBoxButton {
    int command = 0;
    DWORD style = 0;
    const wchar_t* text = nullptr;
    SIZE extent = {};
};

SIZE ExtentOf(const wchar_t* text, int length = 0) {
    SIZE extent = {};
    MeasureText(GetUiFont(UIFONT_DIALOG), text, length, extent);
    return extent;
}

SIZE ClientSizeOf(HWND window) {
    const RECT client = ClientRectOf(window);
    return {client.right, client.bottom};
}

void InitMessageBoxButton(MessageBoxButton& button, int command, const wchar_t* text) {
    button = {command, kControlStyle | WS_TABSTOP, text, ExtentOf(text)};
}

const wchar_t* SystemIconOf(UINT type) {
    switch (type & XMB_ICONMASK) {
    case MB_ICONHAND:
        return IDI_HAND;
    case MB_ICONQUESTION:
        return IDI_QUESTION;
    case MB_ICONEXCLAMATION:
        return IDI_EXCLAMATION;
    case MB_ICONASTERISK:
        return IDI_ASTERISK;
    default:
        return nullptr;
    }
}

// All measures are pixels in the dialog's client area.
class BoxLayout {
public:
    BoxLayout(HWND dialog, ExtMessageBoxParams& params) : dialog_(dialog), params_(params) {
        RECT icon = {};
        GetDlgItemRect(dialog, nullptr, IDC_XMB_ICON, icon);
        margin_ = {icon.left, icon.top};
    }

    void Apply() {
        SetUpIcon();
        ChooseButtons();
        MeasureButtons();
        MeasureMessage();
        MeasureBox();

        if (params_.HasDetails()) CreateDetailsPane();
        SizeDialog();
        const int textLeft = PlaceMessage();
        if (params_.HasCheckBox()) CreateCheckBox(textLeft);
        CreateButtons();
    }

    int DefaultCommand() const { return buttons_[defaultButton_].command; }

private:
    std::span<MessageBoxButton> Buttons() { return {buttons_, buttonCount_}; }
    HWND Item(int id) const { return GetDlgItem(dialog_, id); }
    LONG WidthLimit() const { return 3 * screen_.cx / 8; }
    LONG HeightLimit() const { return 3 * screen_.cy / 4 / (params_.HasDetails() ? 2 : 1); }
    LONG RowWidth() const { return buttonCount_ * (button_.cx + char_.cx) - char_.cx; }

    void SetUpIcon() {
        const wchar_t* name = SystemIconOf(params_.type);
        const HICON icon = name ? LoadIconW(nullptr, name) : nullptr;
        if (!icon) {
            ShowWindow(Item(IDC_XMB_ICON), SW_HIDE);
            return;
        }
        SendMessageW(Item(IDC_XMB_ICON), STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
        iconColumn_ = ClientSizeOf(Item(IDC_XMB_ICON)).cx + margin_.cx;
    }

    void AddButton(int command, UINT textId) {
        InitMessageBoxButton(buttons_[buttonCount_++], command, g_supportResources->GetString(textId));
    }

    void ChooseButtons() {
        const ButtonSet& set = ButtonSetOf(params_.type);
        params_.type = (params_.type & ~XMB_BUTTONMASK) | set.id;
        params_.ignoresCancel = set.ignoresCancel;
        if (set.ignoresCancel) EnableMenuItem(GetSystemMenu(dialog_, FALSE), SC_CLOSE, MF_GRAYED);

        for (const ButtonChoice& choice : set.buttons) AddButton(choice.command, choice.textId);
        if (params_.HasDetails()) AddButton(IDC_XMB_DETAILS_BUTTON, IDS_BUTTON_DETAILS);

        defaultButton_ = std::min(DefaultButtonIndexOf(params_.type), buttonCount_ - 1);
        buttons_[defaultButton_].style |= BS_DEFPUSHBUTTON;
        buttons_[0].style |= WS_GROUP;
    }

    void MeasureButtons() {
        button_ = ClientSizeOf(Item(IDC_XMB_MODEL_BUTTON));
        ShowWindow(Item(IDC_XMB_MODEL_BUTTON), SW_HIDE);
        const auto makeRoomFor = [this](SIZE text) { button_.cx = std::max(button_.cx, text.cx + char_.cx); };
        for (const MessageBoxButton& button : Buttons()) makeRoomFor(button.extent);
        if (params_.HasDetails()) makeRoomFor(ExtentOf(g_supportResources->GetString(IDS_BUTTON_NO_DETAILS)));
    }

    void MeasureMessage() {
        const LONG maxWidth = std::max<LONG>(WidthLimit() - iconColumn_, 1);
        text_ = ClientSizeOf(Item(IDC_XMB_TEXT));

        // One line more than counted, since breaking at words wastes some room.
        LONG lines = 1;
        for (const wchar_t* piece = params_.text; *piece;) {
            const wchar_t* end = FindCharOrEnd(piece, L'\n');
            const LONG width = end > piece ? ExtentOf(piece, end - piece).cx + char_.cx : 1;
            lines += (width + maxWidth - 1) / maxWidth;
            text_.cx = std::max(text_.cx, width);
            piece = NextChar(end);
        }
        if (params_.HasCheckBox()) {
            if (!params_.checkText) params_.checkText = g_supportResources->GetString(IDS_DONT_SHOW_AGAIN);
            checkBox_ = ExtentOf(params_.checkText);
            checkBox_.cx += 3 * char_.cx;
        }
        text_.cx = std::min(std::max(text_.cx, checkBox_.cx), maxWidth);
        text_.cy = std::min(std::max(text_.cy, lines * char_.cy), HeightLimit());
    }

    void MeasureBox() {
        const SIZE original = ClientSizeOf(dialog_);
        const LONG sides = 2 * margin_.cx;
        box_.cx = std::min(std::max(original.cx, text_.cx + sides) + iconColumn_, WidthLimit() + sides);
        // The limit is for text, which can wrap. Buttons can't, and none may end up outside.
        box_.cx = std::max(box_.cx, RowWidth() + sides);
        if (params_.HasDetails()) box_.cx = std::max(box_.cx, WidthLimit());

        box_.cy = original.cy + text_.cy - ClientSizeOf(Item(IDC_XMB_TEXT)).cy;
        if (params_.HasCheckBox()) box_.cy += margin_.cy + checkBox_.cy;
    }

    HWND CreateControl(const wchar_t* windowClass, const wchar_t* text, DWORD style, int id, POINT at, SIZE size,
                       DWORD extendedStyle = 0) {
        const HWND control = CreateWindowExW(extendedStyle, windowClass, text, style, at.x, at.y, size.cx, size.cy,
                                             dialog_, reinterpret_cast<HMENU>(id), g_supportModule, nullptr);
        SetControlFont(control, GetUiFont(UIFONT_DIALOG), false);
        return control;
    }

    // The pane lies below the client area until the box is enlarged.
    void CreateDetailsPane() {
        constexpr DWORD kStyle = kControlStyle | WS_VSCROLL | WS_GROUP | ES_READONLY | ES_AUTOVSCROLL | ES_MULTILINE;
        const SIZE size = {box_.cx - 2 * margin_.cx, std::clamp(box_.cy, 2 * HeightLimit() / 3, HeightLimit())};
        params_.detailsHeight = size.cy + 2 * margin_.cy;
        const HWND pane = CreateControl(L"Edit", nullptr, kStyle, IDC_XMB_DETAILS_PANE,
                                        {margin_.cx, box_.cy + margin_.cy}, size, WS_EX_CLIENTEDGE);
        SetWindowTextW(pane, params_.details);
    }

    void SizeDialog() {
        ResizeWindow(dialog_, box_.cx + 2 * GetSystemMetrics(SM_CXDLGFRAME),
                     box_.cy + 2 * GetSystemMetrics(SM_CYDLGFRAME) + GetSystemMetrics(SM_CYCAPTION));
    }

    int PlaceMessage() {
        const LONG start = margin_.cx + iconColumn_;
        const LONG left = start + std::max<LONG>((box_.cx - start - 2 * margin_.cx - text_.cx) / 2, 0);
        const HWND message = Item(IDC_XMB_TEXT);
        SetControlFont(message, GetUiFont(UIFONT_DIALOG), false);
        MoveWindow(message, left, margin_.cy, text_.cx, text_.cy, FALSE);
        SetWindowTextW(message, params_.text);
        return left;
    }

    void CreateCheckBox(int left) {
        const POINT at = {left, box_.cy - button_.cy - 2 * margin_.cy - checkBox_.cy};
        CreateControl(L"Button", params_.checkText, kControlStyle | WS_GROUP | WS_TABSTOP | BS_AUTOCHECKBOX,
                      IDC_XMB_CHECK_BOX, at, checkBox_);
        SetChecked(dialog_, IDC_XMB_CHECK_BOX, *params_.checkState);
    }

    void CreateButtons() {
        const LONG spare = box_.cx - RowWidth();
        POINT at = {params_.HasCheckBox() ? spare - margin_.cx : spare / 2, box_.cy - button_.cy - margin_.cy};
        for (const MessageBoxButton& button : Buttons()) {
            CreateControl(L"Button", button.text, button.style, button.command, at, button_);
            at.x += button_.cx + char_.cx;
        }
    }

    const HWND dialog_;
    ExtMessageBoxParams& params_;
    const SIZE screen_ = {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    const SIZE char_ = *GetUiFontCharSize(UIFONT_DIALOG);

    SIZE margin_ = {};
    LONG iconColumn_ = 0;  // The icon and the gap after it.
    MessageBoxButton buttons_[kMaxButtons];
    size_t buttonCount_ = 0;
    size_t defaultButton_ = 0;
    SIZE button_ = {};
    SIZE text_ = {};
    SIZE checkBox_ = {};
    SIZE box_ = {};
};

}  // namespace

BOOL InitExtendedMessageBox(HWND dialog, ExtMessageBoxParams& params) {
    SetWindowTextW(dialog, GetMessageBoxService().defaultCaption);
    BoxLayout layout(dialog, params);
    layout.Apply();
    PlaceWindow(dialog, nullptr, nullptr, PW_OVERPARENT | PW_UPPERTHIRD);

    // Enter in the check box or the details would otherwise go to the hidden model button.
    SendMessageW(dialog, DM_SETDEFID, layout.DefaultCommand(), 0);
    // The first move takes the default's frame from the hidden model button.
    SendMessageW(dialog, WM_NEXTDLGCTL, 1, FALSE);
    SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, layout.DefaultCommand())), TRUE);
    return FALSE;
}
