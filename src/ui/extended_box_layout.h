// Fills the extended message box's dialog with its controls and sizes it to its text.
#pragma once

#include "ui/extended_message_box.h"

// One box, from the call that shows it until it closes.
struct ExtMessageBoxParams {
    bool HasDetails() const { return (type & XMB_DETAILS) == XMB_DETAILS; }
    // Without a state to write back to, the box is shown without its check box rather than not at all.
    bool HasCheckBox() const { return (type & 0x3000) == XMB_DONTSHOWAGAIN && checkState; }

    UINT type = 0;
    const wchar_t* text = nullptr;
    const wchar_t* details = nullptr;
    bool detailsShown = false;
    int detailsHeight = 0;  // What the window grows by to show the pane.
    bool ignoresCancel = false;
    const wchar_t* checkText = nullptr;
    int* checkState = nullptr;
};

// Answers WM_INITDIALOG: FALSE, since it sets the focus itself.
BOOL InitExtendedMessageBox(HWND dialog, ExtMessageBoxParams& params);
