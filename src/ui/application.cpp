/*
 * Finds window classes and running windows, keeps OLE's start and stop in balance through one
 * flag, and copies global memory.
 */
#include "ui/application.h"

#include "sdk/handles.h"

#include <ole2.h>

#include <cstring>

namespace {

bool g_oleRunning = false;

class LockedGlobal {
public:
    // A block that couldn't be locked isn't handed to lock_, so it won't be unlocked. data_ must
    // stay declared before lock_, whose initialiser reads it.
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
    // A failed start leaves the flag false, so the next call tries again.
    if (init && !g_oleRunning) g_oleRunning = SUCCEEDED(OleInitialize(nullptr));
    if (!init && std::exchange(g_oleRunning, false)) OleUninitialize();
    return g_oleRunning;
}

HGLOBAL DuplicateGlobalMemory(HGLOBAL block) {
    const SIZE_T size = GlobalSize(block);
    UniqueResource<HGLOBAL, GlobalFree> copy(GlobalAlloc(GMEM_MOVEABLE, size));
    // Declared after the copy, the locks go first: on failure the block is unlocked before it is
    // freed.
    const LockedGlobal source(block), destination(copy.Get());
    if (!source.Data() || !destination.Data()) return nullptr;
    std::memcpy(destination.Data(), source.Data(), size);
    return copy.Detach();
}
