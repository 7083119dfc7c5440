// Dialog templates built in memory from descriptors, and descriptors taken from dialog resources.
// In a descriptor a title, text or face may be a string id, and a menu or class a number, each written
// with MAKEINTRESOURCEW.
#pragma once

#include "foundation/bytes.h"
#include "foundation/memory.h"

class ResourceModule;

inline constexpr DWORD kControlStyle = WS_CHILD | WS_VISIBLE;

inline constexpr WORD kButtonClassAtom = 0x80;
inline constexpr WORD kEditClassAtom = 0x81;
inline constexpr WORD kStaticClassAtom = 0x82;

struct DialogTemplateDesc {
    uint32_t style = 0;
    uint32_t exStyle = 0;
    uint16_t itemCount = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    uint16_t menuId = 0;
    uint16_t classAtom = 0;
    const wchar_t* title = nullptr;
    int32_t pointSize = 0;
    const wchar_t* face = nullptr;  // Null: 8-point MS Sans Serif.
};

struct DialogItemDesc {
    uint32_t style = 0;
    uint32_t exStyle = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    uint16_t id = 0;
    const wchar_t* windowClass = nullptr;
    const wchar_t* text = nullptr;
};

struct DialogTemplateDescEx {
    uint32_t helpId = 0;
    uint32_t exStyle = 0;
    uint32_t style = 0;
    uint16_t itemCount = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    const wchar_t* menu = nullptr;
    const wchar_t* windowClass = nullptr;
    const wchar_t* title = nullptr;
    uint16_t pointSize = 0;
    uint16_t weight = 0;
    uint8_t italic = 0;
    uint8_t charset = 0;
    const wchar_t* face = nullptr;  // Null: 8-point MS Sans Serif, whatever the four fields above say.
};

struct DialogItemDescEx {
    uint32_t helpId = 0;
    uint32_t exStyle = 0;
    uint32_t style = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    uint32_t id = 0;
    const wchar_t* windowClass = nullptr;
    const wchar_t* title = nullptr;
    uint16_t creationDataSize = 0;
    const void* creationData = nullptr;
};

// Both take at most 256 items, and give an empty block when memory runs out.
GlobalBlock BuildDialogTemplate(ResourceModule* resources, const DialogTemplateDesc& dialog,
                                const DialogItemDesc* items);
GlobalBlock BuildDialogTemplateEx(ResourceModule* resources, const DialogTemplateDescEx& dialog,
                                  const DialogItemDescEx* items);

inline const DLGTEMPLATE* AsDialogTemplate(ByteSpan bytes) {
    return reinterpret_cast<const DLGTEMPLATE*>(bytes.data());
}

// One block: the dialog's descriptor, those of its items, then the texts that they point to.
struct UnpackedDialog {
    DialogTemplateDescEx& Dialog() { return *reinterpret_cast<DialogTemplateDescEx*>(block.data()); }
    std::span<DialogItemDescEx> Items() {
        return {reinterpret_cast<DialogItemDescEx*>(&Dialog() + 1), Dialog().itemCount};
    }

    GlobalBlock block;
};

// Empty when there is no such dialog.
ByteSpan LoadDialogResource(ResourceModule* resources, const wchar_t* name);
// Both return where the texts begin in the block; 0 for a damaged template, or without memory.
size_t UnpackDialogTemplate(ByteSpan dialogTemplate, UnpackedDialog& unpacked);
size_t LoadAndUnpackDialog(ResourceModule* resources, const wchar_t* name, UnpackedDialog& unpacked);
