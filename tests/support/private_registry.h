// Gives this process empty registry roots of its own, so that tests running side by side don't meet.
#pragma once

#include <windows.h>

#include <string>

namespace test {

// Redirects HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER and HKEY_CLASSES_ROOT while it lives.
class PrivateRegistry {
public:
    PrivateRegistry();
    PrivateRegistry(const PrivateRegistry&) = delete;
    PrivateRegistry& operator=(const PrivateRegistry&) = delete;
    ~PrivateRegistry();

private:
    std::wstring path_;
};

}  // namespace test
