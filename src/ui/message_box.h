// The one road by which the plug-in asks the user a question or tells of a failure. A box is placed over
// its owner, and a handler may answer it unseen in an unattended run. The state is not locked.
#pragma once

#include <windows.h>

class ResourceModule;

// Button sets, for the low bits of a box's type. Only the extended box shows those from 10.
inline constexpr UINT XMB_BUTTONMASK = 0x000F;
inline constexpr UINT XMB_OK = 0;
inline constexpr UINT XMB_OKCANCEL = 1;
inline constexpr UINT XMB_ABORTRETRYIGNORE = 2;
inline constexpr UINT XMB_YESNOCANCEL = 3;
inline constexpr UINT XMB_YESNO = 4;
inline constexpr UINT XMB_RETRYCANCEL = 5;
inline constexpr UINT XMB_YESYESTOALLNOCANCEL = 10;
inline constexpr UINT XMB_YESNODELETE = 11;
inline constexpr UINT XMB_YESNONOTOALLCANCEL = 12;
inline constexpr UINT XMB_YESYESTOALLNONOTOALLCANCEL = 13;

inline constexpr UINT XMB_ICONMASK = 0x00F0;
inline constexpr UINT XMB_DEFBUTTONMASK = 0x0F00;

// Answers beside IDOK and its kin.
inline constexpr int kAnswerYesToAll = 100;
inline constexpr int kAnswerDelete = 101;
inline constexpr int kAnswerNoToAll = 102;
// From a handler: show the box after all.
inline constexpr int kNotAnswered = -1;

// As an owner: none, even when there is a main window. A null owner means the main window's last popup.
inline const HWND kNoOwner = reinterpret_cast<HWND>(-1);

using MessageBoxHandler = int (*)(void* data, HWND owner, const wchar_t* text, const wchar_t* caption, UINT type);
using MessageLogFunction = void (*)(const wchar_t* text);

struct MessageBoxServiceState {
    DWORD uiThreadId = 0;
    HINSTANCE module = nullptr;
    HWND mainWindow = nullptr;
    MessageBoxHandler handler = nullptr;
    void* handlerData = nullptr;
    wchar_t defaultCaption[128] = {};
    // Set while a box waits to be placed.
    HHOOK hook = nullptr;
    const wchar_t* awaitedCaption = nullptr;
};

// The calling thread becomes the user-interface thread.
bool InitMessageBoxService(HINSTANCE module, HWND mainWindow, const wchar_t* defaultCaption);
const MessageBoxServiceState& GetMessageBoxService();
HWND ResolveMessageBoxOwner(HWND owner);

// Both are refused on any thread but the user-interface thread.
bool SetMessageBoxHandler(MessageBoxHandler handler, void* data);
bool EnableAutoAnswerMessageBoxes(MessageLogFunction log);
// The handler that logs the text and presses the default button. Its data is a MessageLogFunction.
int AutoAnswerMessageBox(void* log, HWND owner, const wchar_t* text, const wchar_t* caption, UINT type);

// A null caption means the default one. The answer is that of MessageBoxW, or the handler's.
int ShowMessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type);
int ShowMessageBoxF(HWND owner, UINT type, const wchar_t* format, ...);
int ShowMessageBoxRes(ResourceModule* resources, HWND owner, UINT type, UINT stringId, ...);

enum EventSound {
    kSoundDefault = 0,
    kSoundExclamation = 1,
    kSoundAsterisk = 2,
    kSoundQuestion = 3,
    kSoundDoneProcessing = 4,
};

bool PlayEventSound(int kind);
