// The open side: the object that recognises MP3 files, and the file objects that it makes.
#pragma once

#include "sdk/host_services.h"
#include "sdk/metadata.h"

// Declares the binary interfaces through which a host recognises an MP3 file, opens it and reaches
// its streams and metadata. The path starts at IReaderPlugin: Sniff and TryOpen test a file,
// CreateFileObject hands out an IMediaFile, and that object's GetStream and GetMetadata lead on to
// the audio and the tags. GetFormatObject leads back from a file to its plug-in. Once
// CreateFileObject has succeeded, the caller must not use or close the handle again; after a
// failure the handle is still the caller's to close.
inline constexpr int32_t STREAM_KIND_AUDIO = 1;
inline constexpr int32_t STREAM_KIND_ANY = -1;

// IMediaFile::Open: build a seek index at once.
inline constexpr uint32_t MEDIA_OPEN_SEEK_INDEX = 0x10000;

// The types of IMediaFile::GetText, GetInfoText, GetValue and GetInfoValue.
inline constexpr int32_t MEDIA_TEXT_TYPE_NAME = 1;
inline constexpr int32_t MEDIA_TEXT_BITRATE = 2;
// Each getter numbers its types on its own: 2 is the bit rate for GetText but the summary for
// GetInfoText, where the bit rate is 3. The constants share one integer type, so the compiler
// accepts one meant for another getter.
inline constexpr int32_t MEDIA_INFO_TEXT_CODEC = 1;
inline constexpr int32_t MEDIA_INFO_TEXT_SUMMARY = 2;
inline constexpr int32_t MEDIA_INFO_TEXT_BITRATE = 3;
inline constexpr int32_t MEDIA_VALUE_BYTE_RATE = 1;
inline constexpr int32_t MEDIA_INFO_VALUE_BYTE_RATE = 2;

#pragma pack(push, 4)
// The layout needs 4-byte pointers and the packing of 4. Seven 4-byte fields put `length` at
// offset 28, and 28 + 8 + 8 gives 44; with 8-byte alignment it would move to 32 and the size to
// 48. GetStreamInfo takes an array of these, so another size would misplace each row after the
// first.
struct StreamInfoEntry {
    int32_t kind;
    WAVEFORMATEX* format;
    uint32_t formatSize;
    uint32_t formatNeeded;
    PcmFormatExtra* extra;
    uint32_t extraSize;
    uint32_t extraNeeded;
    int64_t length;
    uint32_t hostWords[2];
};
#pragma pack(pop)
static_assert(sizeof(StreamInfoEntry) == 44);

struct IMediaFile : IUnknown {
    STDMETHOD(GetFormatObject)(IReaderPlugin** out) = 0;
    STDMETHOD(GetText)(wchar_t* buffer, int32_t capacity, int32_t type) = 0;
    STDMETHOD(GetInfoText)(wchar_t* buffer, int32_t capacity, uint32_t ignored, int32_t type) = 0;
    STDMETHOD(GetValue)(void* buffer, uint32_t size, int32_t type) = 0;
    STDMETHOD(GetInfoValue)(void* buffer, uint32_t size, uint32_t ignored, int32_t type) = 0;
    // Holds slot 8, counting from 0 with IUnknown's three first. Without it Close and all that
    // follows would move up one slot, and hosts would call the wrong operations.
    STDMETHOD(Reserved8)(uint32_t) = 0;
    STDMETHOD(Close)() = 0;
    STDMETHOD(IsOpen)() = 0;
    // Takes no path, so one must be in place beforehand, from SetPath or CreateFileObject.
    STDMETHOD(Open)(uint32_t flags, uint32_t ignored) = 0;
    STDMETHOD(SetPath)(const wchar_t* path) = 0;
    STDMETHOD(GetPath)(wchar_t* buffer, int32_t capacity) = 0;
    STDMETHOD(GetDuration)(int64_t* time) = 0;
    STDMETHOD(GetStreamCount)(uint32_t* count) = 0;
    STDMETHOD(GetClassVersion)(uint32_t* version) = 0;
    STDMETHOD(GetStreamInfo)(StreamInfoEntry* rows, uint32_t first, uint32_t count) = 0;
    STDMETHOD(GetStreamType)(uint32_t index, int32_t* kind, uint32_t* subIndex) = 0;
    STDMETHOD(FindStream)(uint32_t group, int32_t kind, uint32_t* index) = 0;
    STDMETHOD(GetStream)(IAudioStream** out, int32_t kind, uint32_t index) = 0;
    STDMETHOD(SetStreamFormat)(uint32_t index, uint32_t, uint32_t, const EncodeTemplate* encodeTemplate) = 0;
    STDMETHOD(GetMetadata)(IMediaMetadata** out) = 0;
};
SDK_DECLARE_IID(IMediaFile, 0x8632B6A1, 0x7717, 0x11D3, 0xA4, 0x83, 0x00, 0x10, 0x5A, 0x24, 0xAA, 0x37)

struct IReaderPlugin : IUnknown {
    STDMETHOD(SetHostData)(uint32_t value) = 0;
    STDMETHOD_(uint32_t, GetHostData)() = 0;
    STDMETHOD(SetSite)(IPluginSite* site) = 0;
    STDMETHOD(GetClassGuid)(GUID* out) = 0;
    STDMETHOD(GetClassVersion)(uint32_t* version) = 0;
    STDMETHOD(GetCapabilities)(uint32_t* capabilities) = 0;
    STDMETHOD(CallSiteWithWriterClass)(uint32_t value) = 0;
    STDMETHOD(GetDescription)
    (wchar_t* name, int32_t nameCapacity, wchar_t* filter, int32_t filterCapacity, wchar_t* typeName,
     int32_t typeNameCapacity) = 0;
    STDMETHOD(Sniff)(HANDLE file, const uint8_t* firstBytes, int32_t length) = 0;
    STDMETHOD(TryOpen)(const wchar_t* path) = 0;
    // Closes `file` when it succeeds.
    STDMETHOD(CreateFileObject)(IMediaFile** out, HANDLE file, const wchar_t* path, BOOL open) = 0;
    STDMETHOD(Reserved14)(uint32_t, uint32_t) = 0;
};
SDK_DECLARE_IID(IReaderPlugin, 0x39D2F263, 0x7655, 0x11D3, 0xA4, 0x83, 0x00, 0x10, 0x5A, 0x24, 0xAA, 0x37)

// The open side answers IID_IPluginAux with this table: each operation takes one argument more than
// the save side's.
struct IReaderPluginAux : IUnknown {
    // Under __stdcall the callee removes the arguments on 32-bit x86, so a call through a table
    // with another argument count leaves the stack pointer wrong.
    STDMETHOD(AuxQuery)(uint32_t, uint32_t) = 0;
    STDMETHOD(AuxCheck)(uint32_t) = 0;
};
SDK_DECLARE_IID(IReaderPluginAux, 0x38358514, 0x840F, 0x43DD, 0xAC, 0x16, 0x55, 0x32, 0x23, 0x75, 0xE7, 0x90)

struct IPluginInfo : IUnknown {
    // The reserved operations keep ShowAbout at slot 4, and their argument counts are part of the
    // contract too.
    STDMETHOD(InfoReserved3)() = 0;
    STDMETHOD(ShowAbout)(HWND parent) = 0;
    STDMETHOD(InfoReserved5)() = 0;
    STDMETHOD(InfoReserved6)(uint32_t) = 0;
    STDMETHOD(InfoReserved7)(uint32_t, uint32_t, uint32_t, uint32_t) = 0;
};
SDK_DECLARE_IID(IPluginInfo, 0xD597E79D, 0x6C91, 0x43AE, 0xA0, 0xE8, 0x00, 0xB4, 0x32, 0x01, 0x8B, 0xD8)
inline constexpr IID IID_IPluginInfo2 = {0xF6DB9C19, 0xE353, 0x4123, {0xB9, 0xB3, 0xD7, 0x56, 0x93, 0xFE, 0xE8, 0xB7}};
