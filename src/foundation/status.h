// Every operation reports an HRESULT. This turns other kinds of failure into one.
#pragma once

#include "sdk/status_codes.h"

#include <new>

#define RETURN_IF_FAILED(call)                             \
    do {                                                   \
        const HRESULT returnedStatus = (call);             \
        if (FAILED(returnedStatus)) return returnedStatus; \
    } while (false)

// 0 stays a success; an error without a status of its own gives E_FAIL.
HRESULT Win32ErrorToStatus(DWORD error);
// The status of a Windows call that has just failed: never a success.
HRESULT LastErrorToStatus();
HRESULT CommonDialogErrorToStatus(DWORD error);

// No exception crosses an interface: an operation that reaches a throwing allocation runs inside this.
template <class Body>
HRESULT CatchOutOfMemory(Body&& body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}
