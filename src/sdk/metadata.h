// The metadata of a document or a file. A host implements these for a save and the plug-in for an
// opened file; the companion interfaces are reached from IMediaMetadata by QueryInterface.
#pragma once

#include "sdk/com_object.h"

struct IMediaMetadata : IUnknown {
    STDMETHOD(GetMarkerStream)(IStream** out) = 0;
    STDMETHOD(GetTextPairStream)(IStream** out) = 0;
    STDMETHOD(Reserved)(uint32_t) = 0;
    // Leaves an empty text when there is no item of that four-character code.
    STDMETHOD(GetSummaryText)(uint32_t id, wchar_t* buffer, int32_t capacity) = 0;
    STDMETHOD(GetSummaryStream)(IStream** out) = 0;
};
SDK_DECLARE_IID(IMediaMetadata, 0x001420E1, 0x938C, 0x11D3, 0xA4, 0x83, 0x00, 0x10, 0x5A, 0x24, 0xAA, 0x37)

// The plug-in carries these two records without looking inside.
struct LoopInfo {
    uint8_t bytes[24];
};
struct StretchInfo {
    uint8_t bytes[28];
};

// S_FALSE: there is no such record.
struct ILoopMetadata : IUnknown {
    STDMETHOD(GetLoopInfo)(LoopInfo* out) = 0;
    STDMETHOD(GetStretchInfo)(StretchInfo* out) = 0;
    STDMETHOD(GetStretchListStream)(IStream** out) = 0;
};
SDK_DECLARE_IID(ILoopMetadata, 0xF0345341, 0xBAF2, 0x11D4, 0xB2, 0x6A, 0x00, 0xA0, 0xD2, 0x18, 0x83, 0x87)

// Hands out one stream of typed records for each kind of metadata, then S_FALSE.
struct IMetadataStreamEnum : IUnknown {
    STDMETHOD(Reset)() = 0;
    STDMETHOD(Next)(IStream** out) = 0;
};
SDK_DECLARE_IID(IMetadataStreamEnum, 0x960A6634, 0x5DE0, 0x4C22, 0x90, 0xE0, 0x35, 0xD0, 0x1A, 0x0C, 0xF9, 0x71)

struct MediaLibraryInfo {
    uint32_t version;
    uint32_t hostWord;
    uint32_t count;
};

struct IMediaLibraryMetadata : IUnknown {
    STDMETHOD(GetListStream)(IStream** out) = 0;
    STDMETHOD(GetInfo)(MediaLibraryInfo* out) = 0;
};
SDK_DECLARE_IID(IMediaLibraryMetadata, 0x50FEB89B, 0x8026, 0x4FCC, 0xA2, 0xCC, 0x85, 0x5B, 0xCF, 0x8F, 0xF7, 0x4F)

// The project that a file was rendered from. Each stream comes positioned at its end, which is how
// the reader learns its length; a piece that is absent gives a null stream.
struct IProjectInfo : IUnknown {
    STDMETHOD(GetProjectPath)(IStream** out) = 0;
    STDMETHOD(GetCommandLine)(IStream** out) = 0;
    STDMETHOD(GetRendererGuid)(IStream** out) = 0;
    STDMETHOD(GetTemplateName)(IStream** out) = 0;
    STDMETHOD(GetAuxData1)(IStream** out) = 0;
    STDMETHOD(GetAuxData2)(IStream** out) = 0;
    STDMETHOD(GetAuxData3)(IStream** out) = 0;
    STDMETHOD(GetCreatorAppInfo)(IStream** out) = 0;
    STDMETHOD(GetAppWindowClassName)(IStream** out) = 0;
};
SDK_DECLARE_IID(IProjectInfo, 0xAF5F58C0, 0xF8E2, 0x4F2A, 0xB1, 0x48, 0x82, 0x92, 0x9D, 0x17, 0x2D, 0xBF)

// The QueryInterface of an object that has all five.
template <class Object>
HRESULT FindMetadataInterface(Object* object, REFIID iid, void** out) {
    IMediaMetadata* primary = object;
    return FindInterface(iid, out,
                         {{IID_IUnknown, primary},
                          {IID_IMediaMetadata, primary},
                          {IID_ILoopMetadata, static_cast<ILoopMetadata*>(object)},
                          {IID_IMetadataStreamEnum, static_cast<IMetadataStreamEnum*>(object)},
                          {IID_IMediaLibraryMetadata, static_cast<IMediaLibraryMetadata*>(object)},
                          {IID_IProjectInfo, static_cast<IProjectInfo*>(object)}});
}
