// The writer's save, from the job to the finished file.
#include "foundation/exception_guard.h"
#include "foundation/staged_file.h"
#include "foundation/status.h"
#include "plugin/writing/encode_loop.h"
#include "plugin/writing/encoder_formats.h"
#include "plugin/writing/vbr_header_slot.h"
#include "plugin/writing/writer.h"
#include "tags/id3/id3v1.h"
#include "tags/metadata/tag_writer.h"

namespace {

// The encoder, and what the file gets from it.
struct OpenEncoder {
    EncoderHandle handle;
    SavedFormat saved;
};

// Changes the encoder's own settings in place; they count only once EncoderApplySettings has
// accepted them.
bool ApplyJobSettings(Encoder& encoder, const EncodeJob& job, const SavedFormat& saved) {
    EncoderKitSettings& settings = *EncoderGetSettings(encoder);
    const uint32_t flags = job.request.flags;
    const bool stereo = saved.channels == 2;
    settings.privateBit = job.marks.isPrivate;
    settings.copyrightBit = job.marks.copyright;
    settings.originalBit = job.marks.original;
    // For two channels, dual channel wins if its flag is set, joint stereo leaves both of these
    // off, and neither flag means plain stereo. For mono both are off whatever the flags say.
    settings.dualChannel = stereo && (flags & ENCODE_DUAL_CHANNEL);
    settings.plainStereo = stereo && !(flags & (ENCODE_DUAL_CHANNEL | ENCODE_JOINT_STEREO));
    settings.midSideStereo = (flags & ENCODE_MID_SIDE) != 0;
    settings.intensityStereo = (flags & ENCODE_INTENSITY) != 0;
    settings.vbrQuality = saved.vbrQuality;
    return EncoderApplySettings(encoder, settings);
}

HRESULT OpenEncoderForJob(EncodeJob& job, OpenEncoder& encoder) {
    const WAVEFORMATEX* source = job.source->GetFormat();
    if (!source) return job.source->FormatFailure();
    // Refused before PlanSave, which works from the source's rate.
    if (source->nSamplesPerSec == 0) return E_UNEXPECTED;
    const SavedFormat& saved = encoder.saved = PlanSave(job.request, source->nSamplesPerSec, source->nChannels);

    // The encoder is made at the file's rate, so that the source is resampled once, by us.
    encoder.handle = EncoderCreate(saved.sampleRate, saved.channels, saved.mode);
    if (!encoder.handle || !ApplyJobSettings(*encoder.handle, job, saved)) return E_CODEC_OPEN;
    // Only a constant bit rate needs the output format set; a variable one is steered by
    // vbrQuality.
    if (saved.IsVariable()) return S_OK;
    const EncoderOutputFormat format = {static_cast<int32_t>(saved.sampleRate), saved.channels, saved.bitrate};
    return EncoderSetOutputFormat(*encoder.handle, format) ? S_OK : E_CODEC_OPEN;
}

// The VBR header frame and the audio, from the file's position on.
HRESULT WriteStream(HANDLE file, const EncodeJob& job, const OpenEncoder& encoder) {
    const SavedFormat& saved = encoder.saved;
    VbrHeaderSlot header(file, job, saved, *encoder.handle);
    // The order matters: the header's room is taken before the audio is written, and it is filled
    // in afterwards, when the encoding is done.
    RETURN_IF_FAILED(header.Reserve());
    const HRESULT encoded =
        EncodePcmToFile(*job.source.Get(), job.progress.Get(), file, saved.channels, saved.sampleRate, *encoder.handle);
    // Comes before the result is checked, so that it also happens after a failed encoding.
    ResetFpu();
    RETURN_IF_FAILED(encoded);
    RETURN_IF_FAILED(header.Complete());
    // With a Xing header the answer is plain S_OK; otherwise a success code from the encoding goes
    // up to Write's caller.
    return header.IsXing() ? S_OK : encoded;
}

// Works on a copy, so the job's record keeps its full comment. ID3v1 has no track field; version
// 1.1 puts the number in the comment's last bytes.
Id3TagRecordA Id3v1RecordOf(const EncodeJob& job) {
    Id3TagRecordA record = *job.id3;
    if (job.track) SetCommentTrack(record.comment, *job.track);
    return record;
}

}  // namespace

// Writes the whole file under its staged name: ID3v2 tag, header and audio, then the ID3v1 tag.
// Committing it is left to the caller.
HRESULT Mp3Writer::EncodeToFile(EncodeJob& job, StagedFile& file, uint32_t& sampleRate) {
    OpenEncoder encoder;
    // The encoder is opened before the file is created, so a format it refuses leaves nothing on
    // disk.
    RETURN_IF_FAILED(OpenEncoderForJob(job, encoder));
    sampleRate = encoder.saved.sampleRate;
    RETURN_IF_FAILED(file.Create(path_));

    if (job.WantsTags()) RETURN_IF_FAILED(WriteNewFileId3v2Tag(file.Handle(), metadata_.Get(), *job.id3));
    const HRESULT encoded = WriteStream(file.Handle(), job, encoder);
    RETURN_IF_FAILED(encoded);
    // Close gives the staged file's path, and the ID3v1 tag is appended through that, after the
    // last audio byte.
    if (job.WantsTags()) RETURN_IF_FAILED(AppendId3v1Tag(file.Close(), Id3v1RecordOf(job)));
    return encoded;
}

HRESULT Mp3Writer::Write(IHostProgress* progress) {
    EncodeJob job;
    // Any failure to prepare the job reaches the host as E_UNEXPECTED.
    if (FAILED(PrepareEncodeJob(job, progress))) return E_UNEXPECTED;
    StagedFile file;
    uint32_t sampleRate = 0;
    const HRESULT encoded = EncodeToFile(job, file, sampleRate);
    // Returning here leaves the staged file uncommitted, so a file already at the path isn't
    // replaced.
    RETURN_IF_FAILED(encoded);
    if (IsMarkerSidecarEnabled()) return CommitWithSidecar(file, sampleRate);
    RETURN_IF_FAILED(file.Commit());
    // Only after the commit: if that fails, the old file keeps its sidecars.
    DeleteSidecars();
    return encoded;
}
