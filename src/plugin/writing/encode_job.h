// Everything that one save needs, gathered from the writer's template, source and metadata.
#pragma once

#include "plugin/mpeg/frame_marks.h"
#include "plugin/writing/progress_adapter.h"
#include "plugin/writing/source_adapter.h"
#include "plugin/writing/template_blob.h"

#include <optional>

struct EncodeJob {
    ComPtr<EncoderSourceAdapter> source;
    ComPtr<EncoderProgressAdapter> progress;
    int32_t bitrate = 0;
    int32_t quality = 0;
    FrameMarks marks;
    std::optional<Id3TagRecordA> id3;
    // The host's track number. Inside the record it would cut the comment, which only ID3v1 needs.
    std::optional<uint8_t> track;
    int32_t vbrQuality = 0;  // 0: a constant bit rate.
    int32_t sampleRate = 0;  // 0: chosen from the source's.
    uint32_t flags = 0;

    bool WantsTags() const { return id3 && id3->size == sizeof(Id3TagRecordA) && id3->writeTags; }
};

// `id3` is the record that belongs to the settings, or null.
void CopySettingsToEncodeJob(EncodeJob& job, const Mp3EncodeSettings& settings, const Id3TagRecordA* id3);
