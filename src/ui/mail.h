// Hands a message to the user's mail program. S_OK also when the user gives up there; E_FAIL when there
// is no mail program.
#pragma once

#include <windows.h>

HRESULT SendMailWithAttachment(HWND window, const wchar_t* filePath, const wchar_t* fileName, const wchar_t* subject);
HRESULT SendMailTo(HWND window, const wchar_t* subject, const wchar_t* recipientName, const wchar_t* recipientAddress);
HRESULT SendMailToSupport(HWND window, const wchar_t* subject);
