// A document's metadata as the plug-in asks for it when it saves a file or updates its tags.
#pragma once

#include "host/metadata.h"
#include "sdk/com_object.h"

namespace host {

// One object that answers for all the metadata interfaces. It owns its metadata, and each stream
// it hands out holds a copy of the bytes, so callers can't change what is kept here.
class DocumentMetadata
    : public ComObject<IMediaMetadata, ILoopMetadata, IMetadataStreamEnum, IMediaLibraryMetadata, IProjectInfo> {
public:
    explicit DocumentMetadata(Metadata metadata);

    // The bytes of the streams that it hands out. Of an empty one there is no stream.
    Blob summaryStream;
    // Filled once by the constructor. GetMarkerStream looks only at these bytes, so clearing them
    // hides the markers even though metadata_ still has them.
    Blob markerStream;
    Blob stretchListStream;
    Blob libraryListStream;
    // One stream for each kind of record, in the order in which Next gives them out.
    std::vector<Blob> recordStreams;

    // This one override serves all the base interfaces.
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;

    STDMETHODIMP GetMarkerStream(IStream** out) override { return Open(markerStream, out); }
    // Always without content: the caller gets S_FALSE and a null stream.
    STDMETHODIMP GetTextPairStream(IStream** out) override { return Open({}, out); }
    STDMETHODIMP Reserved(uint32_t) override { return E_NOTIMPL; }
    STDMETHODIMP GetSummaryText(uint32_t id, wchar_t* buffer, int32_t capacity) override;
    STDMETHODIMP GetSummaryStream(IStream** out) override { return Open(summaryStream, out); }

    // The sizeof doesn't read through the pointer, so a null one reaches Copy, which answers
    // E_INVALIDARG.
    STDMETHODIMP GetLoopInfo(LoopInfo* out) override { return Copy(metadata_.loopInfo, out, sizeof *out); }
    STDMETHODIMP GetStretchInfo(StretchInfo* out) override { return Copy(metadata_.stretchInfo, out, sizeof *out); }
    STDMETHODIMP GetStretchListStream(IStream** out) override { return Open(stretchListStream, out); }

    // The position belongs to the object, not to the caller, so whoever wants all the streams must
    // call this before the first Next.
    STDMETHODIMP Reset() override;
    STDMETHODIMP Next(IStream** out) override;

    STDMETHODIMP GetListStream(IStream** out) override { return Open(libraryListStream, out); }
    STDMETHODIMP GetInfo(MediaLibraryInfo* out) override { return Copy(metadata_.libraryInfo, out, sizeof *out); }

    // This and the getters below differ only in the part they name. A part that is empty gives
    // S_FALSE.
    STDMETHODIMP GetProjectPath(IStream** out) override { return OpenPart(kProjectPath, out); }
    STDMETHODIMP GetCommandLine(IStream** out) override { return OpenPart(kCommandLine, out); }
    STDMETHODIMP GetRendererGuid(IStream** out) override { return OpenPart(kRendererGuid, out); }
    STDMETHODIMP GetTemplateName(IStream** out) override { return OpenPart(kTemplateName, out); }
    STDMETHODIMP GetAuxData1(IStream** out) override { return OpenPart(kAuxData1, out); }
    STDMETHODIMP GetAuxData2(IStream** out) override { return OpenPart(kAuxData2, out); }
    STDMETHODIMP GetAuxData3(IStream** out) override { return OpenPart(kAuxData3, out); }
    STDMETHODIMP GetCreatorAppInfo(IStream** out) override { return OpenPart(kCreatorAppInfo, out); }
    STDMETHODIMP GetAppWindowClassName(IStream** out) override { return OpenPart(kAppWindowClassName, out); }

private:
    // The stream is positioned at its end.
    static HRESULT Open(const Blob& bytes, IStream** out);
    static HRESULT Copy(const Blob& record, void* out, size_t size);
    HRESULT OpenPart(ProjectPart part, IStream** out) const { return Open(metadata_.project[part], out); }

    // Must stay declared after the streams. Members are initialised in this order, and the
    // constructor packs the streams from its parameter before moving that parameter in here.
    Metadata metadata_;
    // Index of the stream that Next gives out next; equal to the number of streams at the end.
    size_t nextStream_ = 0;
};

}  // namespace host
