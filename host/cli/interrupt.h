// Ctrl-C as a request that a long job can honour at its next step, and so clean up after itself.
#pragma once

#include <windows.h>

#include <atomic>

namespace host {

// Takes Ctrl-C and Ctrl-Break while it lives.
class Interrupt {
public:
    Interrupt() { SetConsoleCtrlHandler(Handle, TRUE); }
    Interrupt(const Interrupt&) = delete;
    Interrupt& operator=(const Interrupt&) = delete;
    ~Interrupt() { SetConsoleCtrlHandler(Handle, FALSE); }

    bool Requested() const { return requested_; }

private:
    static BOOL WINAPI Handle(DWORD event) {
        if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
        requested_ = true;
        return TRUE;
    }

    static inline std::atomic<bool> requested_ = false;
};

}  // namespace host
