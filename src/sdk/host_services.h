// What a host offers the plug-in. Slots named Unused are the host's own and are never called.
#pragma once

#include "sdk/encode_template.h"

// Answers QueryInterface for IHostOptions and ITemplateService.
struct IPluginSite : IUnknown {
    STDMETHOD(Unused3)() = 0;
    STDMETHOD(Unused4)() = 0;
    STDMETHOD(Unused5)() = 0;
    STDMETHOD(Unused6)() = 0;
    STDMETHOD(Unused7)() = 0;
    STDMETHOD(Unused8)() = 0;
    STDMETHOD(Unused9)() = 0;
    STDMETHOD(Unused10)() = 0;
    STDMETHOD(Unused11)() = 0;
    STDMETHOD(Unused12)() = 0;
    STDMETHOD(Unused13)() = 0;
    STDMETHOD(CallWithReaderClass)(uint32_t value, REFGUID readerClass) = 0;
    STDMETHOD(CallWithWriterClass)(uint32_t value, REFGUID writerClass) = 0;
};

enum HostOption : uint32_t {
    HOST_OPTION_LANGUAGE = 10001,            // Data: a language id in four bytes.
    HOST_OPTION_KEEP_TEMPLATE_TAGS = 10006,  // Integer, default 1.
    HOST_OPTION_MARKER_SIDECAR = 10028,      // Integer, default 0.
};

struct IHostOptions : IUnknown {
    STDMETHOD(Unused3)() = 0;
    STDMETHOD(Unused4)() = 0;
    STDMETHOD(Unused5)() = 0;
    STDMETHOD_(int32_t, GetOptionInt)(uint32_t id, int32_t defaultValue) = 0;
    STDMETHOD_(BOOL, GetOptionData)(uint32_t id, void* buffer, uint32_t size) = 0;
};
SDK_DECLARE_IID(IHostOptions, 0xB89ED2E1, 0xD8AB, 0x11D3, 0xA4, 0x84, 0x00, 0x10, 0x5A, 0x24, 0xAA, 0x37)

struct ITemplateService : IUnknown {
    STDMETHOD(CreateTemplate)(EncodeTemplate** out) = 0;
    STDMETHOD(DestroyTemplate)(EncodeTemplate* encodeTemplate) = 0;
    // Copies the settings too.
    STDMETHOD(CopyTemplate)(EncodeTemplate* destination, const EncodeTemplate* source) = 0;
    STDMETHOD(ConvertTemplate)(EncodeTemplate* destination, const EncodeTemplate* source, uint32_t formatCode) = 0;
    STDMETHOD(CommitTemplate)(const EncodeTemplate* encodeTemplate, void* target) = 0;
    // A zero-filled block, or null.
    STDMETHOD_(void*, AllocSettings)(uint32_t globalAllocFlags, uint32_t size) = 0;
    STDMETHOD(FreeSettings)(void* block) = 0;
};
SDK_DECLARE_IID(ITemplateService, 0x1D68CD81, 0x8946, 0x11D3, 0xA4, 0x83, 0x00, 0x10, 0x5A, 0x24, 0xAA, 0x37)

struct IHostProgress : IUnknown {
    STDMETHOD(Begin)(const wchar_t* text, int64_t range) = 0;
    STDMETHOD(Unused4)() = 0;
    STDMETHOD(Unused5)() = 0;
    // Any answer but S_OK cancels.
    STDMETHOD(SetPosition)(int64_t position) = 0;
    STDMETHOD(Unused7)() = 0;
    STDMETHOD(End)(uint32_t reserved) = 0;
};

// The host registers this class for the about box's link, which sends WM_NOTIFY with the code below
// to its parent when it is clicked.
inline constexpr wchar_t kLinkControlClass[] = L"MwKrn_Static_Class";
inline constexpr UINT kLinkClickedCode = static_cast<UINT>(-105);
