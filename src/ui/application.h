// What a program's main window needs: window classes, a single instance, OLE and toolbars.
#pragma once

#include <windows.h>

class ResourceModule;

// Does nothing when the class isn't registered for that instance.
void UnregisterWindowClass(const wchar_t* className, HINSTANCE instance);
// Brings a top-level window of the class to the front and returns it; null when there is none.
HWND ActivateExistingInstance(const wchar_t* className);

// Starts OLE, at most once, and answers whether it runs; or stops it and answers false.
bool InitOle(bool init);
// A movable copy, such as the clipboard takes over.
HGLOBAL DuplicateGlobalMemory(HGLOBAL block);

HWND CreateToolbar(ResourceModule* resources, HWND parent, DWORD style, int id);
// The room that the visible buttons take in one row.
void MeasureToolbarButtons(HWND toolbar, SIZE& size);

inline void* PassPointer(void* pointer) { return pointer; }
