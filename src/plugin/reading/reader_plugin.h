// The open side of the plug-in: it recognises MP3 files and makes a media file for each.
#pragma once

#include "plugin/reading/mp3_reader.h"
#include "sdk/reader_plugin.h"

// FindInterface hands out IUnknown through the IReaderPlugin base, so a host that compares objects
// by that pointer gets the same one whichever interface it started from.
class Mp3ReaderPlugin final : public ComObject<IReaderPlugin, IReaderPluginAux, IPluginInfo> {
public:
    // Makes the reader behind TryOpen, which answers E_NOTIMPL without one. The class factory
    // calls it before a host gets the object.
    HRESULT Init();

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;

    STDMETHODIMP SetHostData(uint32_t value) override;
    STDMETHODIMP_(uint32_t) GetHostData() override { return hostData_; }
    STDMETHODIMP SetSite(IPluginSite* site) override;
    STDMETHODIMP GetClassGuid(GUID* out) override;
    STDMETHODIMP GetClassVersion(uint32_t* version) override;
    STDMETHODIMP GetCapabilities(uint32_t* capabilities) override;
    // Passes the writer's class id to the site, so it gives E_ITEM_NOT_FOUND until SetSite has
    // brought one.
    STDMETHODIMP CallSiteWithWriterClass(uint32_t value) override;
    STDMETHODIMP GetDescription(wchar_t* name, int32_t nameCapacity, wchar_t* filter, int32_t filterCapacity,
                                wchar_t* typeName, int32_t typeNameCapacity) override;
    // May move the file's position.
    STDMETHODIMP Sniff(HANDLE file, const uint8_t* firstBytes, int32_t length) override;
    // Opens and closes the one shared reader, which takes one thread at a time, so calls must not
    // overlap.
    STDMETHODIMP TryOpen(const wchar_t* path) override;
    // On success `file` is closed here, unless it is INVALID_HANDLE_VALUE; on failure it stays
    // open and the caller's.
    STDMETHODIMP CreateFileObject(IMediaFile** out, HANDLE file, const wchar_t* path, BOOL open) override;
    STDMETHODIMP Reserved14(uint32_t, uint32_t) override { return E_NOTIMPL; }

    STDMETHODIMP AuxQuery(uint32_t, uint32_t) override { return S_OK; }
    STDMETHODIMP AuxCheck(uint32_t) override { return S_FALSE; }

    STDMETHODIMP InfoReserved3() override { return S_OK; }
    STDMETHODIMP ShowAbout(HWND parent) override;
    STDMETHODIMP InfoReserved5() override { return S_FALSE; }
    STDMETHODIMP InfoReserved6(uint32_t) override { return E_NOTIMPL; }
    STDMETHODIMP InfoReserved7(uint32_t, uint32_t, uint32_t, uint32_t) override { return E_NOTIMPL; }

private:
    IPluginSite* site_ = nullptr;  // The host keeps it alive.
    uint32_t hostData_ = 0;
    ComPtr<Mp3Reader> reader_;  // For TryOpen.
};
