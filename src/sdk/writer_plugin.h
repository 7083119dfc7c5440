// The save side: the object that manages encoding templates, and the writers that it makes.
#pragma once

#include "sdk/handles.h"
#include "sdk/host_services.h"
#include "sdk/metadata.h"

#include <ocidl.h>

// Declares the COM interfaces through which a host picks an encoding template and has a file
// written. IWriterPlugin holds the current template and hands out IFileWriter objects, which take
// sources, metadata and a name before Write does the work. The smaller interfaces are tables of
// their own, with their own IIDs, for template texts, presets and metadata fields. Hosts call by
// position in the table, so the order and the parameters of the methods are part of the contract.
struct IWriterPlugin;

// A host's own record, which a writer keeps for it without looking inside.
struct WriterItem {
    // The size is fixed by the hosts: GetItems and SetItems pass arrays of these, so another size
    // would shift each record after the first.
    uint8_t bytes[44];
};

struct IFileWriter : IUnknown {
    STDMETHOD(GetFileFormat)(IWriterPlugin** out) = 0;
    STDMETHOD(Reset)() = 0;
    STDMETHOD(IsDirty)() = 0;
    STDMETHOD(SetDirty)(uint32_t, uint32_t) = 0;
    STDMETHOD(SetFileName)(const wchar_t* path) = 0;
    STDMETHOD(GetFileName)(wchar_t* buffer, int32_t capacity) = 0;
    STDMETHOD(GetOwner)(IWriterPlugin** out) = 0;
    STDMETHOD(GetSourceCount)(uint32_t* count) = 0;
    // The caller brings the room: count records of 44 bytes, so 10 records need 440.
    STDMETHOD(GetItems)(WriterItem* items, uint32_t first, uint32_t count) = 0;
    STDMETHOD(SetItems)(const WriterItem* items, uint32_t count) = 0;
    STDMETHOD(GetTemplate)(EncodeTemplate** out) = 0;
    STDMETHOD(FreeTemplate)(EncodeTemplate* encodeTemplate) = 0;
    STDMETHOD(AddSource)(IUnknown* source) = 0;
    STDMETHOD(SetMetadata)(IMediaMetadata* metadata) = 0;
    // S_FALSE is a success too.
    STDMETHOD(Write)(IHostProgress* progress) = 0;
    STDMETHOD(UpdateTags)(uint32_t sampleRate) = 0;
    // Holds its place in the table. Counted from 0, with IUnknown in slots 0 to 2, this is slot
    // 19; without it EstimateFileSize would move up from slot 20.
    STDMETHOD(Unsupported19)(uint32_t, uint32_t) = 0;
    STDMETHOD(EstimateFileSize)(int64_t* bytes) = 0;
};
// The IID stands for exactly this table. A changed order under the same IID would still compile,
// but a host built before would call the wrong methods.
SDK_DECLARE_IID(IFileWriter, 0x8400C581, 0x86FC, 0x11D3, 0xA4, 0x83, 0x00, 0x10, 0x5A, 0x24, 0xAA, 0x37)

struct ITemplateGenerator : IUnknown {
    STDMETHOD(GenerateTemplate)() = 0;
};
SDK_DECLARE_IID(ITemplateGenerator, 0x00DCDFD4, 0xCAE9, 0x431C, 0xB1, 0x0F, 0x82, 0x11, 0xFC, 0xF0, 0xD3, 0xFF)

struct IWriterPlugin : IUnknown {
    STDMETHOD(SetHostData)(uint32_t value) = 0;
    // Returns the value itself and not an HRESULT, so FAILED() says nothing about it.
    // ReadTagOption does the same.
    STDMETHOD_(uint32_t, GetHostData)() = 0;
    STDMETHOD(SetSite)(IPluginSite* site) = 0;
    STDMETHOD(GetSite)(IPluginSite** out) = 0;
    STDMETHOD(GetClassGuid)(GUID* out) = 0;
    STDMETHOD(GetClassVersion)(uint32_t* version) = 0;
    STDMETHOD(GetCapabilities)(uint32_t* capabilities) = 0;
    STDMETHOD(CallSiteWithReaderClass)(uint32_t value) = 0;
    // Three texts, each with its own buffer and capacity, so the three capacities may differ.
    STDMETHOD(GetDescription)
    (wchar_t* name, int32_t nameCapacity, wchar_t* filter, int32_t filterCapacity, wchar_t* typeName,
     int32_t typeNameCapacity) = 0;
    // The number in the name is the slot, counted from 0 with IUnknown's three methods. The
    // parameters matter even here: on 32-bit x86 a __stdcall method pops its own arguments, 12
    // bytes for these three.
    STDMETHOD(Reserved12)(uint32_t, uint32_t, uint32_t) = 0;
    // sourceCount is the length of the array at sources, which the const makes read-only to the
    // plug-in; the objects in it are not const.
    STDMETHOD(CreateWriter)(IFileWriter** out, const wchar_t* path, int32_t sourceCount, IUnknown* const* sources) = 0;
    STDMETHOD(GetTemplateCount)(int32_t* count) = 0;
    STDMETHOD(GetTemplateName)(int32_t index, wchar_t* buffer, int32_t capacity) = 0;
    STDMETHOD(GetTemplateDescription)(int32_t index, wchar_t* buffer, int32_t capacity) = 0;
    STDMETHOD(SelectTemplate)(int32_t index) = 0;
    STDMETHOD(GetTemplateFormatCode)(int32_t index, uint32_t* formatCode) = 0;
    // The target is untyped, so the compiler can't check that caller and plug-in mean the same
    // kind of object.
    STDMETHOD(CommitTemplate)(void* target, BOOL clearDirty) = 0;
    STDMETHOD(LoadTemplate)(const EncodeTemplate* hostTemplate) = 0;
    STDMETHOD(Reserved21)(uint32_t, uint32_t) = 0;
    STDMETHOD(IsDirty)() = 0;
    STDMETHOD(BuildTemplateForFormat)(const EncodeTemplate* hostTemplate) = 0;
    STDMETHOD(GetTemplateCopy)(EncodeTemplate** out) = 0;
    STDMETHOD(SetTemplate)(const EncodeTemplate* encodeTemplate) = 0;
    STDMETHOD(FreeTemplate)(EncodeTemplate* encodeTemplate) = 0;
    STDMETHOD_(int32_t, ReadTagOption)() = 0;
    STDMETHOD(GetPropertyPage)(uint32_t index, IPropertyPage** out) = 0;
    STDMETHOD(Reserved29)() = 0;
    STDMETHOD(Reserved30)() = 0;
    STDMETHOD(ShowAbout)(HWND parent) = 0;
    STDMETHOD(Reserved32)() = 0;
    STDMETHOD(Reserved33)() = 0;
    // Slot 34, the table's last: new methods can only go behind it without moving the slots that
    // hosts already call.
    STDMETHOD(CreateWriterWithTemplate)
    (IFileWriter** out, const wchar_t* path, int32_t sourceCount, IUnknown* const* sources,
     const EncodeTemplate* encodeTemplate) = 0;
};
SDK_DECLARE_IID(IWriterPlugin, 0x39D2F262, 0x7655, 0x11D3, 0xA4, 0x83, 0x00, 0x10, 0x5A, 0x24, 0xAA, 0x37)

// Later revisions of IWriterPlugin; one table serves them all.
inline constexpr IID IID_IWriterPlugin2 = {
    0xA8C12A95, 0xF198, 0x4D13, {0x98, 0xA4, 0x91, 0x4C, 0xCB, 0x4A, 0x6D, 0x2B}};
inline constexpr IID IID_IWriterPlugin3 = {
    0x62C30A58, 0xEA27, 0x4F92, {0x90, 0x69, 0x8E, 0x32, 0x9B, 0x35, 0x0E, 0x24}};
inline constexpr IID IID_IWriterPlugin4 = {
    0x3A8835EB, 0xF630, 0x4A44, {0xBC, 0x28, 0xE1, 0x51, 0xCB, 0x73, 0xD2, 0x4E}};

struct IPluginAux : IUnknown {
    STDMETHOD(AuxQuery)(uint32_t) = 0;
    STDMETHOD(AuxCheck)() = 0;
};
SDK_DECLARE_IID(IPluginAux, 0x38358514, 0x840F, 0x43DD, 0xAC, 0x16, 0x55, 0x32, 0x23, 0x75, 0xE7, 0x90)

struct ITemplateText : IUnknown {
    STDMETHOD(GetTemplateText)
    (const EncodeTemplate* encodeTemplate, wchar_t* buffer, int32_t capacity, int32_t type) = 0;
    STDMETHOD(GetTemplateValue)(const EncodeTemplate* encodeTemplate, void* buffer, uint32_t size, int32_t type) = 0;
};
SDK_DECLARE_IID(ITemplateText, 0x0EC75FC3, 0x7DCA, 0x11D4, 0xB2, 0x6A, 0x00, 0xA0, 0xD2, 0x18, 0x83, 0x87)

struct ITemplatePresets : IUnknown {
    // Unlike the methods of ITemplateText this takes the template without const, since the preset
    // goes into the caller's own structure.
    STDMETHOD(LoadPreset)(EncodeTemplate* encodeTemplate, int32_t index) = 0;
};
SDK_DECLARE_IID(ITemplatePresets, 0x0EC75FC2, 0x7DCA, 0x11D4, 0xB2, 0x6A, 0x00, 0xA0, 0xD2, 0x18, 0x83, 0x87)

// Which of a host's metadata a writer stores.
struct IMetadataFields : IUnknown {
    STDMETHOD(ResetFields)() = 0;
    // There is no index to pass, so the place in the list is kept by the object. Two walks over
    // one object would disturb each other, and each starts with ResetFields.
    STDMETHOD(NextField)(uint32_t* id, uint32_t* maxLength) = 0;
    STDMETHOD(GetSupportedKinds)(uint32_t* kinds, uint32_t* reserved) = 0;
};
SDK_DECLARE_IID(IMetadataFields, 0xBA95F583, 0xFA5C, 0x436E, 0xB4, 0x5A, 0x0B, 0x76, 0xB6, 0x3B, 0x01, 0x0F)
inline constexpr IID IID_IMetadataFields2 = {
    0x6084E4B3, 0x9479, 0x4545, {0xB4, 0x69, 0xE2, 0xC0, 0x03, 0x2F, 0x20, 0xC3}};

// Owns a text of a PROPPAGEINFO.
using TaskText = UniqueResource<wchar_t*, CoTaskMemFree>;

struct IHostSettingsPage : IPropertyPage {
    // Its methods follow the eleven of IPropertyPage, so this one is slot 14 and Refresh slot 15.
    // A host that got the page as an IPropertyPage asks it for this interface with QueryInterface.
    STDMETHOD(SetHostValues)(int32_t, int32_t, int32_t, int32_t, int32_t) = 0;
    // Reloads the page after the plug-in's current template changed.
    STDMETHOD(Refresh)() = 0;
};
SDK_DECLARE_IID(IHostSettingsPage, 0x2F5B6D61, 0xB2FC, 0x11D3, 0xBE, 0x36, 0x00, 0xA0, 0xC9, 0xE2, 0x16, 0xF4)
