// Everything that one save needs, gathered from the writer's template, source and metadata.
#pragma once

#include "plugin/mpeg/frame_marks.h"
#include "plugin/writing/encoder_formats.h"
#include "plugin/writing/progress_adapter.h"
#include "plugin/writing/source_adapter.h"
#include "plugin/writing/template_blob.h"

#include <optional>

// What a save was asked, and the source and progress that it works with. What the file gets is the plan's
// SavedFormat, which the save keeps with its encoder.
struct EncodeJob {
    SaveRequest request;
    ComPtr<EncoderSourceAdapter> source;
    ComPtr<EncoderProgressAdapter> progress;
    FrameMarks marks;
    std::optional<Id3TagRecordA> id3;
    // The host's track number. Inside the record it would cut the comment, which only ID3v1 needs.
    std::optional<uint8_t> track;

    bool WantsTags() const { return id3 && id3->size == sizeof(Id3TagRecordA) && id3->writeTags; }
};

// `id3` is the record that belongs to the settings, or null.
void CopySettingsToEncodeJob(EncodeJob& job, const Mp3EncodeSettings& settings, const Id3TagRecordA* id3);
