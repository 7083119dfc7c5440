// Reference counting and QueryInterface, written once for the plug-in's objects and for a host's.
#pragma once

#include "sdk/iid.h"

#include <wrl/client.h>

#include <initializer_list>
#include <new>
#include <type_traits>
#include <utility>

using Microsoft::WRL::ComPtr;

struct InterfaceEntry {
    const IID& iid;
    IUnknown* table;
};

// The whole of a QueryInterface: hands out the entry that matches, with a reference.
inline HRESULT FindInterface(REFIID iid, void** out, std::initializer_list<InterfaceEntry> entries) {
    if (!out) return E_POINTER;
    *out = nullptr;
    for (const InterfaceEntry& entry : entries) {
        if (entry.iid != iid) continue;
        entry.table->AddRef();
        *out = entry.table;
        return S_OK;
    }
    return E_NOINTERFACE;
}

// The whole of an operation that only hands out a value.
template <class T>
HRESULT StoreResult(T* out, const std::type_identity_t<T>& value) {
    if (!out) return E_POINTER;
    *out = value;
    return S_OK;
}

// An object that frees itself at its last Release. It starts with one reference, its maker's.
// The destructor's slots follow those of the first interface, so they disturb no table.
template <class... Interfaces>
class ComObject : public Interfaces... {
public:
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

    STDMETHODIMP_(ULONG) AddRef() override { return InterlockedIncrement(&references_); }
    STDMETHODIMP_(ULONG) Release() override {
        const LONG left = InterlockedDecrement(&references_);
        if (left == 0) delete this;
        return left;
    }

protected:
    ComObject() = default;
    virtual ~ComObject() = default;

private:
    LONG references_ = 1;
};

// Null when memory runs out.
template <class Object, class... Arguments>
ComPtr<Object> MakeComObject(Arguments&&... arguments) {
    ComPtr<Object> object;
    *object.GetAddressOf() = new (std::nothrow) Object(std::forward<Arguments>(arguments)...);
    return object;
}

// Null when the object is null or doesn't have the interface.
template <class Interface>
ComPtr<Interface> QueryFor(IUnknown* object) {
    ComPtr<Interface> result;
    if (!object || FAILED(object->QueryInterface(__uuidof(Interface), reinterpret_cast<void**>(result.GetAddressOf()))))
        return nullptr;
    return result;
}
