// What a program's main window needs: window classes, a single instance and OLE.
#pragma once

#include <windows.h>

// Does nothing when the class isn't registered for that instance.
void UnregisterWindowClass(const wchar_t* className, HINSTANCE instance);
// Brings a top-level window of the class to the front and returns it; null when there is none.
HWND ActivateExistingInstance(const wchar_t* className);

// Starts OLE, at most once, and answers whether it runs; or stops it and answers false.
bool InitOle(bool init);
// A movable copy, such as the clipboard takes over.
HGLOBAL DuplicateGlobalMemory(HGLOBAL block);

inline void* PassPointer(void* pointer) { return pointer; }
