// The about box's pages, and what they share with the sheet that holds them.
#pragma once

#include "ui/about_box.h"

inline constexpr int kAboutPageCount = 12;

// One for each sheet, given to every page as its lParam.
struct AboutPageContext {
    AboutBoxInfo info;
    HWND owner = nullptr;
    bool changed = false;
    int result = 0;
    bool initialising = false;
    bool centreOnce = true;
    int dialogIds[kAboutPageCount] = {};  // Of the sheet's pages, by position.
    int lastPage = 0;
    const BITMAPINFOHEADER* regionalLogo = nullptr;
    SIZE regionalLogoSize = {};
};

extern const DLGPROC GeneralAboutPageProc;
extern const DLGPROC ComputerAboutPageProc;
extern const DLGPROC PerformanceAboutPageProc;
extern const DLGPROC NoticeAboutPageProc;
extern const DLGPROC SkinAboutPageProc;
extern const DLGPROC ComponentsAboutPageProc;
extern const DLGPROC DevicesAboutPageProc;
extern const DLGPROC TextFileAboutPageProc;

// The maker's logo goes by the locale that its products share. 0 and false for a locale that has none.
int GetRegionalLogoId();
bool IsRegionalLogoShown();
