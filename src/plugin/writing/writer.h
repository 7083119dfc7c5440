// The object through which a host saves one MP3 file, or rewrites the tags of one. One call at a time.
#pragma once

#include "foundation/dynarray.h"
#include "foundation/memory.h"
#include "plugin/writing/writer_plugin.h"

struct EncodeJob;
class StagedFile;

class Mp3Writer : public ComObject<IFileWriter, ITemplateGenerator> {
public:
    Mp3Writer(Mp3WriterPlugin* owner, UniqueTemplate encodeTemplate)
        : owner_(owner), template_(std::move(encodeTemplate)) {}

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;

    STDMETHODIMP GetFileFormat(IWriterPlugin** out) override { return GetOwner(out); }
    STDMETHODIMP Reset() override;
    STDMETHODIMP IsDirty() override { return dirty_ ? S_OK : S_FALSE; }
    STDMETHODIMP SetDirty(uint32_t, uint32_t) override;
    STDMETHODIMP SetFileName(const wchar_t* path) override;
    STDMETHODIMP GetFileName(wchar_t* buffer, int32_t capacity) override;
    STDMETHODIMP GetOwner(IWriterPlugin** out) override;
    STDMETHODIMP GetSourceCount(uint32_t* count) override;
    STDMETHODIMP GetItems(WriterItem* items, uint32_t first, uint32_t count) override;
    STDMETHODIMP SetItems(const WriterItem* items, uint32_t count) override;
    STDMETHODIMP GetTemplate(EncodeTemplate** out) override { return owner_->HandOutCopy(template_.get(), out); }
    STDMETHODIMP FreeTemplate(EncodeTemplate* encodeTemplate) override { return owner_->FreeTemplate(encodeTemplate); }
    STDMETHODIMP AddSource(IUnknown* source) override;
    STDMETHODIMP SetMetadata(IMediaMetadata* metadata) override;
    STDMETHODIMP Write(IHostProgress* progress) override;
    STDMETHODIMP UpdateTags(uint32_t hostRate) override;
    STDMETHODIMP Unsupported19(uint32_t, uint32_t) override { return E_NOTIMPL; }
    STDMETHODIMP EstimateFileSize(int64_t* bytes) override;

    STDMETHODIMP GenerateTemplate() override;

private:
    ~Mp3Writer() override { Reset(); }

    std::span<IUnknown*> Sources() const;
    // The first source that is one; null when none is.
    ComPtr<IAudioStream> FindAudioSource() const;

    // The settings and the tags, which the size estimate takes as well.
    HRESULT PrepareRequestAndTags(EncodeJob& job) const;
    HRESULT PrepareEncodeJob(EncodeJob& job, IHostProgress* progress);
    // Leaves the new file staged; `sampleRate` is what it was written at.
    HRESULT EncodeToFile(EncodeJob& job, StagedFile& file, uint32_t& sampleRate);
    HRESULT RewriteTags();

    bool IsMarkerSidecarEnabled() const;
    void DeleteSidecars() const;
    // Puts the staged file and its new sidecar in place of the old ones, both or neither.
    HRESULT CommitWithSidecar(StagedFile& file, uint32_t sampleRate) const;

    ComPtr<Mp3WriterPlugin> owner_;  // Outlives the template, which is given back through it.
    UniqueTemplate template_;
    wchar_t path_[MAX_PATH] = {};
    bool dirty_ = false;
    UniqueDynArray sources_;  // Each with a reference, or null.
    GlobalArray<WriterItem> items_;
    ComPtr<IMediaMetadata> metadata_;
};
