// What every interface header needs. The interfaces are a binary contract with hosts that we don't
// compile: all operations are __stdcall, stand in slot order, and no interface has a destructor.
#pragma once

#include <windows.h>

#include <objbase.h>

#include <cstddef>
#include <cstdint>

// Defines IID_<type> and makes __uuidof(type) work.
#define SDK_DECLARE_IID(type, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8)             \
    inline constexpr IID IID_##type = {l, w1, w2, {b1, b2, b3, b4, b5, b6, b7, b8}}; \
    __CRT_UUID_DECL(type, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8)

inline constexpr CLSID CLSID_Mp3FileFormat = {
    0x145D078B, 0x8A70, 0x46A8, {0xAC, 0xF1, 0x00, 0xAA, 0x00, 0x6B, 0xA2, 0xBA}};
