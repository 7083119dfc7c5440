// The module's two help files: finding them, opening them, and the popup that explains a control.
#pragma once

#include <windows.h>

enum HelpKind : int {
    kWinHelp = 0,   // .hlp
    kHtmlHelp = 1,  // .chm
};

// A table of these ends with a row whose control id is 0.
struct HelpIdPair {
    int controlId;
    int helpId;
};

// `out` gets the full path, or an empty text when no file exists.
void LocateHelpFile(HelpKind kind, HMODULE module, wchar_t* out, int capacity, bool helpFolderFirst);

// The paths that are used where no file is given. They are set before any other thread runs.
void SetHelpFilePath(HelpKind kind, const wchar_t* path);
void GetHelpFilePath(HelpKind kind, wchar_t* out, int capacity);

// `helpId` serves a control that the table lacks. WinHelp without a table closes the help window.
bool ShowControlHelpPopup(HelpKind kind, HWND window, int helpId, int controlId, const HelpIdPair* table,
                          const wchar_t* file);
bool OpenHelp(HelpKind kind, HWND window, ULONG_PTR data, UINT command, const wchar_t* file);
// Null also when HTML Help is not installed.
HWND CallHtmlHelp(HWND window, const wchar_t* file, UINT command, ULONG_PTR data);

// The searches. Each prefers the variant in the user's language. The first is true when the shared help
// folder exists, whether or not it holds the file; the others when the file exists.
bool FindHelpFileInHelpFolder(HelpKind kind, HMODULE module, wchar_t* out, int capacity);
bool FindHelpFileBesideModule(HelpKind kind, HMODULE module, wchar_t* out, int capacity);
bool FindHelpFileBesideHost(HelpKind kind, HMODULE module, wchar_t* out, int capacity);
// The help folder, or beside the module when there is none.
bool FindHelpFileAnyFolder(HelpKind kind, HMODULE module, wchar_t* out, int capacity);

// "name.hlp" in the language "DEU" is "nameDEU.hlp", or else "nameDE*.hlp". Returns the length of `out`.
int FindLocalizedHelpFile(const wchar_t* language, const wchar_t* path, wchar_t* out, int capacity);
bool FindFirstMatchingFile(wchar_t* out, const wchar_t* pattern, int capacity);
