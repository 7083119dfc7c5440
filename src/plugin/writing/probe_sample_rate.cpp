#include "plugin/writing/probe_sample_rate.h"

#include "foundation/file.h"
#include "plugin/mpeg/audio_extent.h"
#include "plugin/writing/encoder_formats.h"

// The rate of the first frame that the reader plays, wherever the tags and padding leave it.
HRESULT ProbeWrittenSampleRate(const wchar_t* path, uint32_t& sampleRate) {
    sampleRate = kStandardSampleRate;
    const UniqueFile file = OpenForReading(path);
    if (!file) return E_FILE_OPEN;
    AudioLayout layout;
    RETURN_IF_FAILED(LocateAudio(file.Get(), GetFileSize64(file.Get()), layout));
    sampleRate = FrameSampleRate(layout.firstFrame.header);
    return S_OK;
}
