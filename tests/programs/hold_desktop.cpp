// Wine closes its desktop with the last program that uses it, and a test starting just then would
// lose its windows. This keeps it open for a whole run.
#include <windows.h>

#include <cstdio>

int main() {
    GetDesktopWindow();
    std::puts("ready");
    std::fflush(stdout);
    Sleep(INFINITE);
}
