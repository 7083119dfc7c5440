// The only code in the tests' language file. It leaves a trace when the file is run as a library.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, void*) { return SetEnvironmentVariableW(L"LANGUAGE_FILE_RAN", L"1"); }
