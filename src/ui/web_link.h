// Opens a web page in the user's browser.
#pragma once

#include <windows.h>

// The maker's pages. As a target, pass one through MAKEINTRESOURCEW.
enum WebPage {
    kWebPageNews = 101,
    kWebPageFaq = 102,
    kWebPageSupport = 103,
    kWebPageHome = 104,
    kWebPageProduct = 105,
};

// The address that a target stands for. Null for anything but a known page or an http or https address:
// a target may come from a language file, and the shell would as readily start a program.
const wchar_t* ResolveWebLink(const wchar_t* target);

// False when the target is refused or no browser takes it.
bool OpenWebLink(HWND window, const wchar_t* target);
