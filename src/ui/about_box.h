// The about box: a property sheet with the pages that its caller picks. The General page needs the link
// control's window class, which the host registers.
#pragma once

#include <windows.h>

#include <cstdint>

enum AboutPageFlags : uint32_t {
    ABOUT_PAGE_COMPUTER = 0x2,
    ABOUT_PAGE_PERFORMANCE = 0x4,
    ABOUT_PAGE_CODEC_NOTICE = 0x8,
    ABOUT_PAGE_CD_DATABASE_NOTICE = 0x10,
    ABOUT_PAGE_PORTABLE_DEVICE_NOTICE = 0x20,
    ABOUT_PAGE_COPYRIGHTS = 0x40,
    ABOUT_PAGE_SKIN = 0x80,
    ABOUT_PAGE_COPYRIGHTS_AND_PATENTS = 0x100,
    ABOUT_PAGE_GENERAL = 0x200,
    ABOUT_PAGE_COMPONENTS = 0x400,
    ABOUT_PAGE_MULTIMEDIA_DEVICES = 0x800,
    ABOUT_PAGE_COPYRIGHTS_TEXT = 0x1000,
};

enum AboutStartPage : int32_t { kStartOnLastPage = 0, kStartOnComputerPage = 2, kStartOnPerformancePage = 3 };

// The texts are shown as they are, a null one as empty.
struct AboutBoxInfo {
    int32_t startPage = kStartOnLastPage;
    const wchar_t* appName = nullptr;
    const wchar_t* versionText = nullptr;
    const wchar_t* copyrightText = nullptr;
    const wchar_t* userText = nullptr;
    const wchar_t* commentsText = nullptr;
    const wchar_t* linkText = nullptr;
    const wchar_t* linkTarget = nullptr;  // As OpenWebLink takes it.
    const wchar_t* skinTitle = nullptr;
    const wchar_t* skinAuthor = nullptr;
    const wchar_t* skinCopyright = nullptr;
    const wchar_t* skinAbout = nullptr;
    const wchar_t* computerExtraText = nullptr;
    const wchar_t* componentsText = nullptr;
    const wchar_t* devicesText = nullptr;
    uint32_t pages = 0;                      // 0: the Computer and Performance pages.
    const BITMAPINFOHEADER* logo = nullptr;  // A packed DIB.
    int32_t logoWidth = 0;
    int32_t logoHeight = 0;
};

// The dialog id of the page that was in front when the last sheet closed.
extern int g_lastAboutPage;

// Modal. Fields beyond `size` count as zero. Nothing is shown when the start page isn't among the pages.
int ShowAboutSheet(HWND owner, const AboutBoxInfo* info, size_t size);
