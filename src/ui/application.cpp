#include "ui/application.h"

#include "foundation/resources.h"
#include "sdk/handles.h"
#include "ui/geometry.h"

#include <commctrl.h>
#include <ole2.h>

#include <algorithm>
#include <cstring>

namespace {

bool g_oleRunning = false;

class LockedGlobal {
public:
    explicit LockedGlobal(HGLOBAL block) : data_(GlobalLock(block)), lock_(data_ ? block : nullptr) {}
    void* Data() const { return data_; }

private:
    void* data_;
    UniqueResource<HGLOBAL, GlobalUnlock> lock_;
};

}  // namespace

void UnregisterWindowClass(const wchar_t* className, HINSTANCE instance) {
    WNDCLASSW windowClass;
    if (GetClassInfoW(instance, className, &windowClass)) UnregisterClassW(className, instance);
}

HWND ActivateExistingInstance(const wchar_t* className) {
    const HWND window = FindWindowW(className, nullptr);
    if (!window) return nullptr;
    const HWND popup = GetLastActivePopup(window);
    if (IsIconic(popup)) {
        ShowWindow(popup, SW_RESTORE);
    } else {
        BringWindowToTop(window);
        SetForegroundWindow(popup);
    }
    return window;
}

bool InitOle(bool init) {
    if (init && !g_oleRunning) g_oleRunning = SUCCEEDED(OleInitialize(nullptr));
    if (!init && std::exchange(g_oleRunning, false)) OleUninitialize();
    return g_oleRunning;
}

HGLOBAL DuplicateGlobalMemory(HGLOBAL block) {
    const SIZE_T size = GlobalSize(block);
    UniqueResource<HGLOBAL, GlobalFree> copy(GlobalAlloc(GMEM_MOVEABLE, size));
    const LockedGlobal source(block), destination(copy.Get());
    if (!source.Data() || !destination.Data()) return nullptr;
    std::memcpy(destination.Data(), source.Data(), size);
    return copy.Detach();
}

HWND CreateToolbar(ResourceModule* resources, HWND parent, DWORD style, int id) {
    const HWND toolbar = CreateWindowExW(0, TOOLBARCLASSNAMEW, nullptr, style, 0, 0, 0, 0, parent,
                                         reinterpret_cast<HMENU>(id), resources->GetResourceInstance(), nullptr);
    if (toolbar) SendMessageW(toolbar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    return toolbar;
}

void MeasureToolbarButtons(HWND toolbar, SIZE& size) {
    size = {};
    const LRESULT count = SendMessageW(toolbar, TB_BUTTONCOUNT, 0, 0);
    for (int index = 0; index < count; ++index) {
        TBBUTTON button = {};
        SendMessageW(toolbar, TB_GETBUTTON, index, reinterpret_cast<LPARAM>(&button));
        if (button.fsState & TBSTATE_HIDDEN) continue;
        RECT rect = {};
        SendMessageW(toolbar, TB_GETRECT, button.idCommand, reinterpret_cast<LPARAM>(&rect));
        size.cx += RectWidth(rect);
        size.cy = std::max<LONG>(size.cy, RectHeight(rect));
    }
}
