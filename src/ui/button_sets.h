// Which buttons a message box of a given type has.
#pragma once

#include <windows.h>

#include <span>

struct ButtonChoice {
    int command;
    UINT textId;
};

struct ButtonSet {
    UINT id;
    std::span<const ButtonChoice> buttons;
    bool ignoresCancel;
};

// A number that names no set gives XMB_OK's.
const ButtonSet& ButtonSetOf(UINT type);
// It may lie past the last button.
size_t DefaultButtonIndexOf(UINT type);
