// Drives windows as a user would, from another thread than the one that shows them. The waits throw
// when their time is up.
#pragma once

#include "sdk/gdi_handles.h"

#include <functional>
#include <future>
#include <string>
#include <vector>

namespace test {

// A window that is never shown.
UniqueWindow MakeWindow(const wchar_t* windowClass = L"Static", const wchar_t* text = L"", DWORD style = WS_POPUP,
                        RECT bounds = {0, 0, 500, 500}, HWND parent = nullptr, int id = 0);

void WaitUntil(const std::function<bool()>& condition, const char* what);

// A visible top-level window of this process with that title, once it has handled what was sent to it.
HWND WaitForWindow(const std::wstring& title);

std::wstring TextOf(HWND window);
// A control with that id at any depth; a visible one is preferred. Null when there is none.
HWND FindControl(HWND parent, int id);
std::wstring TextOf(HWND parent, int id);
// The visible direct children, in tab order; of one class, or all.
std::vector<HWND> VisibleChildren(HWND parent, const std::wstring& className = {});

// They return when the window has dealt with it, so not for a button that opens a modal window.
void Click(HWND parent, int id);
// Goes through the window's message loop to the control with the focus, as a key does: VK_ESCAPE, VK_RETURN.
void PressKey(HWND window, UINT key);

// Names the first visible child that sticks out of the client area or overlaps another; empty when none
// does. Group boxes and tab controls may hold others.
std::string FindLayoutFault(HWND dialog);

// Saves the screen as NAME.png in the folder (a Unix path) that KELMP3_SCREENSHOTS names, if it is set.
void SaveScreenshot(const std::string& name);

// Runs a call that shows a modal window on a thread of its own, and finds that window. If a test leaves
// the window open, the destructor ends it.
class ModalWindow {
public:
    ModalWindow(const std::wstring& title, std::function<int()> show);
    ~ModalWindow();

    operator HWND() const { return window_; }
    bool IsOpen() const { return IsWindow(window_); }
    // Waits for the call to return.
    int Result();

private:
    std::future<int> result_;
    HWND window_;
};

}  // namespace test
