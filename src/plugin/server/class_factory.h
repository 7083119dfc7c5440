// The one class factory. The interface that a host asks for chooses the object: the save side, the
// open side or the factory of network sources.
#pragma once

#include "sdk/com_object.h"

class ClassFactory final : public ComObject<IClassFactory> {
public:
    explicit ClassFactory(REFCLSID classId) : classId_(classId) {}

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override;
    STDMETHODIMP LockServer(BOOL lock) override;

private:
    CLSID classId_;
};
