// Locks for std::lock_guard and std::unique_lock. Both are re-entrant.
#pragma once

#include "sdk/handles.h"

#include <mutex>

class CriticalSection {
public:
    CriticalSection() { InitializeCriticalSection(&section_); }
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;
    ~CriticalSection() { DeleteCriticalSection(&section_); }

    void lock() { EnterCriticalSection(&section_); }
    void unlock() { LeaveCriticalSection(&section_); }

private:
    CRITICAL_SECTION section_;
};

// A kernel mutex, which a thread that dies gives up. Locking one that wasn't created does nothing.
class Mutex {
public:
    [[nodiscard]] bool Create() {
        if (!handle_) handle_.Reset(CreateMutexW(nullptr, FALSE, nullptr));
        return static_cast<bool>(handle_);
    }

    void lock() {
        if (handle_) WaitForSingleObject(handle_.Get(), INFINITE);
    }
    void unlock() {
        if (handle_) ReleaseMutex(handle_.Get());
    }

private:
    UniqueHandle handle_;
};
