/*
 * Finds windows of this process, sends them clicks and keys, and checks how their controls are
 * laid out. Work that may take a while goes through WaitUntil, which polls a condition until it
 * holds or the time is up. The thread that waits handles no messages meanwhile, so the window must
 * belong to another thread; ModalWindow provides one. WaitForWindow and PressKey also wait until
 * the window has worked off its queue.
 */
#include "tests/support/window_driver.h"

#include "tests/support/tools.h"
#include "ui/geometry.h"

#include <chrono>
#include <cstdlib>
#include <stdexcept>

namespace test {
namespace {

constexpr std::chrono::seconds kPatience{60};

std::wstring ClassOf(HWND window) {
    wchar_t name[80] = {};
    GetClassNameW(window, name, std::size(name));
    return name;
}

// Windows itself ignores case in class names.
bool HasClass(HWND window, const std::wstring& name) { return _wcsicmp(ClassOf(window).c_str(), name.c_str()) == 0; }

HWND FindOwnWindow(const std::wstring& title) {
    HWND window = nullptr;
    // Each search goes on after the window found last, so a window of another process or a hidden
    // one with the same title is passed over. The loop ends with null when none is left.
    while ((window = FindWindowExW(nullptr, window, nullptr, title.c_str()))) {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        if (process == GetCurrentProcessId() && IsWindowVisible(window)) break;
    }
    return window;
}

// The text names the property, and its address serves as the timer's id.
constexpr wchar_t kBusyMark[] = L"TestBusyMark";

void CALLBACK ClearBusyMark(HWND window, UINT, UINT_PTR timer, DWORD) {
    KillTimer(window, timer);
    RemovePropW(window, kBusyMark);
}

// Posted messages come before a timer's, so a timer that has fired proves them handled.
void WaitUntilIdle(HWND window) {
    // The mark is set before the timer starts, or the timer could fire first and leave a mark that
    // nobody clears. Its value only has to differ from null.
    SetPropW(window, kBusyMark, window);
    SetTimer(window, reinterpret_cast<UINT_PTR>(kBusyMark), USER_TIMER_MINIMUM, ClearBusyMark);
    // A window that is gone counts as idle, since a key may have closed it.
    WaitUntil([&] { return !IsWindow(window) || !GetPropW(window, kBusyMark); }, "a window to become idle");
}

bool MayHoldOthers(HWND control) {
    // The low style bits mean something else in other classes: a Static with SS_BLACKFRAME has the
    // same 7 there. So the class is checked as well.
    const bool isGroupBox = (GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX;
    return HasClass(control, L"SysTabControl32") || (HasClass(control, L"Button") && isGroupBox);
}

std::string NameOf(HWND control) { return "control " + std::to_string(GetDlgCtrlID(control)); }

}  // namespace

UniqueWindow MakeWindow(const wchar_t* windowClass, const wchar_t* text, DWORD style, RECT bounds, HWND parent,
                        int id) {
    // For a child window the menu argument carries the control's id.
    return UniqueWindow(CreateWindowW(windowClass, text, style, bounds.left, bounds.top, RectWidth(bounds),
                                      RectHeight(bounds), parent, reinterpret_cast<HMENU>(id), nullptr, nullptr));
}

void WaitUntil(const std::function<bool()>& condition, const char* what) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    // The condition is tested before the clock, so one that already holds succeeds without any
    // sleep.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error(std::string("waited in vain for ") + what);
        Sleep(10);
    }
}

HWND WaitForWindow(const std::wstring& title) {
    HWND window = nullptr;
    WaitUntil([&] { return (window = FindOwnWindow(title)) != nullptr; }, "a window to appear");
    WaitUntilIdle(window);
    return window;
}

std::wstring TextOf(HWND window) {
    std::wstring text(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0), L'\0');
    // The length that was announced may exceed the text, so the string shrinks to what was copied.
    // The extra character asked for is the terminating null, which lands on the string's own.
    text.resize(SendMessageW(window, WM_GETTEXT, text.size() + 1, reinterpret_cast<LPARAM>(text.data())));
    return text;
}

HWND FindControl(HWND parent, int id) {
    HWND hidden = nullptr;
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        // Depth first: a child that doesn't match is searched in turn. Pages of a property sheet
        // may repeat an id, and a control on a hidden page isn't visible to IsWindowVisible, so
        // the search goes on and keeps the first hidden match as a fallback.
        const HWND found = GetDlgCtrlID(child) == id ? child : FindControl(child, id);
        if (IsWindowVisible(found)) return found;
        if (!hidden) hidden = found;
    }
    return hidden;
}

std::wstring TextOf(HWND parent, int id) { return TextOf(FindControl(parent, id)); }

std::vector<HWND> VisibleChildren(HWND parent, const std::wstring& className) {
    std::vector<HWND> children;
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        // The child's own style bit is tested, as IsWindowVisible would deny every child of a
        // dialog that isn't shown itself.
        const bool visible = GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE;
        if (visible && (className.empty() || HasClass(child, className))) children.push_back(child);
    }
    return children;
}

void Click(HWND parent, int id) {
    const HWND button = FindControl(parent, id);
    if (!button) throw std::runtime_error("no control " + std::to_string(id) + " to click");
    SendMessageW(button, BM_CLICK, 0, 0);
    // A property sheet notices that it has ended only when its loop gets a message.
    PostMessageW(parent, WM_NULL, 0, 0);
}

void PressKey(HWND window, UINT key) {
    GUITHREADINFO info = {};
    info.cbSize = sizeof(info);
    GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info);
    // IsChild is false for no focus and for the window itself, and the key then goes to the
    // window. Posting it, unlike sending, lets the message loop translate it.
    PostMessageW(IsChild(window, info.hwndFocus) ? info.hwndFocus : window, WM_KEYDOWN, key, 1);
    WaitUntilIdle(window);
}

std::string FindLayoutFault(HWND dialog) {
    const RECT client = MapRect(dialog, nullptr, ClientRectOf(dialog));
    const std::vector<HWND> controls = VisibleChildren(dialog);
    for (size_t i = 0; i < controls.size(); ++i) {
        const RECT rect = WindowRectOf(controls[i]);
        RECT common;
        IntersectRect(&common, &rect, &client);
        // A control lies inside when its common part with the client area is the whole control:
        // one from 90 to 110 in an area that ends at 100 keeps only 90 to 100. Empty controls
        // can't be clipped.
        if (!IsRectEmpty(&rect) && !EqualRect(&common, &rect)) return NameOf(controls[i]) + " is clipped";
        // Comparing with earlier controls only takes each pair once. Edges that merely touch don't
        // intersect.
        for (size_t j = 0; j < i; ++j) {
            const RECT other = WindowRectOf(controls[j]);
            if (!MayHoldOthers(controls[i]) && !MayHoldOthers(controls[j]) && IntersectRect(&common, &rect, &other))
                return NameOf(controls[i]) + " overlaps " + NameOf(controls[j]);
        }
    }
    return {};
}

void SaveScreenshot(const std::string& name) {
    const char* folder = std::getenv("KELMP3_SCREENSHOTS");
    if (!folder) return;
    Sleep(1000);  // Painting reaches the display in its own time.
    RunTool({"import", "-window", "root", std::string(folder) + "/" + name + ".png"});
}

ModalWindow::ModalWindow(const std::wstring& title, std::function<int()> show)
    : result_(std::async(std::launch::async, std::move(show))), window_(WaitForWindow(title)) {}

// After this body the future from std::async is destroyed, which blocks until the call has
// returned, unless Result has already taken its value.
ModalWindow::~ModalWindow() {
    // A quit message ends any modal loop, also that of a window which refuses to be closed.
    if (IsOpen()) PostMessageW(window_, WM_QUIT, 0, 0);
}

int ModalWindow::Result() {
    if (result_.wait_for(kPatience) != std::future_status::ready) throw std::runtime_error("the window stays open");
    // The value can be taken only once, and an exception thrown by the call comes out here.
    return result_.get();
}

}  // namespace test
