#include "plugin/writing/probe_sample_rate.h"

#include "foundation/file.h"
#include "plugin/mpeg/file_scan.h"
#include "plugin/mpeg/vbr_info.h"
#include "plugin/writing/encoder_formats.h"

namespace {

constexpr size_t kProbeBytes = 16384;

}  // namespace

HRESULT ProbeWrittenSampleRate(const wchar_t* path, uint32_t& sampleRate) {
    sampleRate = kStandardSampleRate;
    const UniqueFile file = OpenForReading(path);
    if (!file) return E_FILE_OPEN;
    const int64_t fileSize = GetFileSize64(file.Get());
    int64_t start = 0;
    int64_t end = fileSize;
    DetectTags(file.Get(), end, &start, nullptr);

    GlobalBlock block;
    if (!block.Resize(kProbeBytes)) return E_OUTOFMEMORY;
    size_t size = 0;
    if (!SeekTo(file.Get(), start) || !ReadUpTo(file.Get(), block, size)) return E_FILE_READ;
    block.Truncate(size);

    VbrInfo info;
    if (!info.Parse(block, static_cast<uint32_t>(fileSize))) return E_FAIL;
    sampleRate = info.GetInfo().sampleRate;
    return S_OK;
}
