// Owners of Windows handles. Further kinds are one alias each, beside the code that uses them.
#pragma once

#include <windows.h>

#include <cstdint>
#include <utility>

// Calls `Close` on the handle it holds, unless that is the `Invalid` value.
template <class Handle, auto Close, intptr_t Invalid = 0>
class UniqueResource {
public:
    UniqueResource() = default;
    explicit UniqueResource(Handle handle) : handle_(handle) {}
    UniqueResource(UniqueResource&& other) noexcept : handle_(other.Detach()) {}
    UniqueResource& operator=(UniqueResource&& other) noexcept {
        Reset(other.Detach());
        return *this;
    }
    ~UniqueResource() { Reset(); }

    explicit operator bool() const { return handle_ != None(); }
    Handle Get() const { return handle_; }
    Handle operator->() const { return handle_; }
    Handle Detach() { return std::exchange(handle_, None()); }

    void Reset(Handle handle = None()) {
        const Handle old = std::exchange(handle_, handle);
        if (old != None()) Close(old);
    }

    // For calls that store a new handle through a pointer.
    Handle* Put() {
        Reset();
        return &handle_;
    }

private:
    static Handle None() { return reinterpret_cast<Handle>(Invalid); }

    Handle handle_ = None();
};

using UniqueFile = UniqueResource<HANDLE, CloseHandle, -1>;
using UniqueHandle = UniqueResource<HANDLE, CloseHandle>;  // Events, mutexes, threads.
using UniqueFind = UniqueResource<HANDLE, FindClose, -1>;
using UniqueRegKey = UniqueResource<HKEY, RegCloseKey>;
using UniqueModule = UniqueResource<HMODULE, FreeLibrary>;

// A module's export as a pointer of the right type; null when either is missing.
template <class Function>
Function FindExport(HMODULE module, const char* name) {
    if (!module) return nullptr;
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}
