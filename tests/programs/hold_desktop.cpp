// Wine closes its desktop with the last program that uses it, and a test starting just then would
// lose its windows. This keeps it open for a whole run.
#include <windows.h>

#include <cstdio>

int main() {
    // The display has no window manager, and Wine would wait two seconds for one whenever a window closes.
    RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\Wine\\X11 Driver", L"Managed", REG_SZ, L"N", sizeof L"N");
    GetDesktopWindow();
    std::puts("ready");
    std::fflush(stdout);
    Sleep(INFINITE);
}
