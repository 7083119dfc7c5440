#include "ui/message_box.h"

#include "foundation/resources.h"
#include "foundation/strings.h"
#include "ui/button_sets.h"
#include "ui/dialog_controls.h"
#include "ui/window_placement.h"
#include "ui/window_text.h"

#include <mmsystem.h>

#include <iterator>

namespace {

// The system shows this one even when it is out of memory, and nothing must get in its way.
constexpr UINT kLastResortType = MB_SYSTEMMODAL | MB_ICONHAND;

MessageBoxServiceState g_service;

bool IsUiThread() { return GetCurrentThreadId() == g_service.uiThreadId; }

void RemovePlacementHook() {
    UnhookWindowsHookEx(g_service.hook);
    g_service.hook = nullptr;
    g_service.awaitedCaption = nullptr;
}

bool IsAwaitedBox(HWND window) {
    if (!HasWindowClass(window, L"#32770")) return false;
    wchar_t title[80] = {};
    GetWindowTextW(window, title, std::size(title));
    return StrCompare(title, g_service.awaitedCaption) == 0;
}

LRESULT CALLBACK MessageBoxPlacementHook(int code, WPARAM wParam, LPARAM lParam) {
    const HHOOK hook = g_service.hook;
    if (!hook) return 0;

    const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code < 0 || !g_service.awaitedCaption || sent->message != WM_CREATE || !IsAwaitedBox(sent->hwnd))
        return CallNextHookEx(hook, code, wParam, lParam);

    PlaceWindow(sent->hwnd, nullptr, nullptr, PW_OVERPARENT | PW_UPPERTHIRD);
    CallNextHookEx(hook, code, wParam, lParam);
    RemovePlacementHook();
    return 0;
}

// Null when another box is still waiting to be placed.
HHOOK InstallPlacementHook(const wchar_t* caption) {
    if (g_service.hook) return nullptr;
    g_service.awaitedCaption = caption;
    g_service.hook = SetWindowsHookExW(WH_CALLWNDPROC, MessageBoxPlacementHook, g_service.module, GetCurrentThreadId());
    return g_service.hook;
}

}  // namespace

bool InitMessageBoxService(HINSTANCE module, HWND mainWindow, const wchar_t* defaultCaption) {
    g_service = {.uiThreadId = GetCurrentThreadId(), .module = module, .mainWindow = mainWindow};
    StrCopyN(g_service.defaultCaption, defaultCaption);
    return true;
}

const MessageBoxServiceState& GetMessageBoxService() { return g_service; }

HWND ResolveMessageBoxOwner(HWND owner) {
    if (owner == kNoOwner) return nullptr;
    return !owner && g_service.mainWindow ? GetLastActivePopup(g_service.mainWindow) : owner;
}

bool SetMessageBoxHandler(MessageBoxHandler handler, void* data) {
    if (!IsUiThread()) return false;
    g_service.handler = handler;
    g_service.handlerData = data;
    return true;
}

bool EnableAutoAnswerMessageBoxes(MessageLogFunction log) {
    return SetMessageBoxHandler(AutoAnswerMessageBox, reinterpret_cast<void*>(log));
}

int AutoAnswerMessageBox(void* log, HWND, const wchar_t* text, const wchar_t*, UINT type) {
    if (!IsUiThread()) return 0;
    const auto write = [log](const wchar_t* line) {
        if (log) reinterpret_cast<MessageLogFunction>(log)(line);
    };
    write(text);

    const ButtonSet& set = ButtonSetOf(type);
    const size_t index = set.id == XMB_OK ? 0 : DefaultButtonIndexOf(type);
    if (index < set.buttons.size()) return set.buttons[index].command;

    write(L"Invalid Message Box parameter...User intervention is needed!!!!");
    return kNotAnswered;
}

int ShowMessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type) {
    owner = ResolveMessageBoxOwner(owner);
    if (g_service.handler) {
        const int answer = g_service.handler(g_service.handlerData, owner, text, caption, type);
        if (answer != kNotAnswered) return answer;
    }

    if (!caption) caption = g_service.defaultCaption;
    const HHOOK hook = type != kLastResortType ? InstallPlacementHook(caption) : nullptr;
    const int answer = MessageBoxW(owner, text, caption, type);
    // Once ours has done its work, the pending hook may be another thread's.
    if (hook && g_service.hook == hook) RemovePlacementHook();
    return answer;
}

int ShowMessageBoxF(HWND owner, UINT type, const wchar_t* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const UiText text(format, arguments);
    va_end(arguments);
    return ShowMessageBox(owner, text.Get(), nullptr, type);
}

int ShowMessageBoxRes(ResourceModule* resources, HWND owner, UINT type, UINT stringId, ...) {
    va_list arguments;
    va_start(arguments, stringId);
    const UiText text(resources, stringId, arguments);
    va_end(arguments);
    return ShowMessageBox(owner, text.Get(), nullptr, type);
}

bool PlayEventSound(int kind) {
    static constexpr const wchar_t* kAliases[] = {L"SystemDefault", L"SystemExclamation", L"SystemAsterisk",
                                                  L"SystemQuestion", L"Morwick_DoneProcessing"};
    const bool known = kind >= 0 && kind < std::ssize(kAliases);
    return sndPlaySoundW(kAliases[known ? kind : kSoundDefault], SND_ASYNC);
}
