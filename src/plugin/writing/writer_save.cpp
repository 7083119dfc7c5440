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

// The encoder, and the audio that it takes.
struct OpenEncoder {
    EncoderHandle handle;
    int channels = 0;
    uint32_t sampleRate = 0;
};

bool ApplyJobSettings(Encoder& encoder, const EncodeJob& job, int channels) {
    EncoderKitSettings& settings = *EncoderGetSettings(encoder);
    settings.privateBit = job.marks.isPrivate;
    settings.copyrightBit = job.marks.copyright;
    settings.originalBit = job.marks.original;
    settings.dualChannel = channels == 2 && (job.flags & ENCODE_DUAL_CHANNEL);
    settings.plainStereo = channels == 2 && !(job.flags & (ENCODE_DUAL_CHANNEL | ENCODE_JOINT_STEREO));
    settings.midSideStereo = (job.flags & ENCODE_MID_SIDE) != 0;
    settings.intensityStereo = (job.flags & ENCODE_INTENSITY) != 0;
    settings.vbrQuality = job.vbrQuality;
    return EncoderApplySettings(encoder, settings);
}

// The job then holds what the file gets, which the VBR header frame goes by.
HRESULT OpenEncoderForJob(EncodeJob& job, OpenEncoder& encoder) {
    const WAVEFORMATEX* source = job.source->GetFormat();
    if (!source) return job.source->FormatFailure();
    if (source->nSamplesPerSec == 0) return E_UNEXPECTED;
    const SavedFormat saved = PlanSave(job, source->nSamplesPerSec, source->nChannels);
    job.vbrQuality = saved.vbrQuality;
    job.sampleRate = saved.sampleRate;
    job.bitrate = saved.bitrate;
    encoder.channels = saved.channels;
    encoder.sampleRate = saved.sampleRate;

    // The encoder is made at the file's rate, so that the source is resampled once, by us.
    encoder.handle = EncoderCreate(saved.sampleRate, saved.channels, saved.mode);
    if (!encoder.handle || !ApplyJobSettings(*encoder.handle, job, encoder.channels)) return E_CODEC_OPEN;
    if (saved.IsVariable()) return S_OK;
    return EncoderSetOutputFormat(*encoder.handle, {job.sampleRate, encoder.channels, job.bitrate}) ? S_OK
                                                                                                    : E_CODEC_OPEN;
}

// The VBR header frame and the audio, from the file's position on.
HRESULT WriteStream(HANDLE file, const EncodeJob& job, const OpenEncoder& encoder) {
    VbrHeaderSlot header(file, job, *encoder.handle, encoder.channels, encoder.sampleRate);
    RETURN_IF_FAILED(header.Reserve());
    const HRESULT encoded = EncodePcmToFile(*job.source.Get(), job.progress.Get(), file, encoder.channels,
                                            encoder.sampleRate, *encoder.handle);
    ResetFpu();
    RETURN_IF_FAILED(encoded);
    RETURN_IF_FAILED(header.Complete());
    return header.IsXing() ? S_OK : encoded;
}

Id3TagRecordA Id3v1RecordOf(const EncodeJob& job) {
    Id3TagRecordA record = *job.id3;
    if (job.track) SetCommentTrack(record.comment, *job.track);
    return record;
}

}  // namespace

HRESULT Mp3Writer::EncodeToFile(EncodeJob& job, StagedFile& file, uint32_t& sampleRate) {
    OpenEncoder encoder;
    RETURN_IF_FAILED(OpenEncoderForJob(job, encoder));
    sampleRate = encoder.sampleRate;
    RETURN_IF_FAILED(file.Create(path_));

    if (job.WantsTags()) RETURN_IF_FAILED(WriteNewFileId3v2Tag(file.Handle(), metadata_.Get(), *job.id3));
    const HRESULT encoded = WriteStream(file.Handle(), job, encoder);
    RETURN_IF_FAILED(encoded);
    if (job.WantsTags()) RETURN_IF_FAILED(AppendId3v1Tag(file.Close(), Id3v1RecordOf(job)));
    return encoded;
}

HRESULT Mp3Writer::Write(IHostProgress* progress) {
    EncodeJob job;
    if (FAILED(PrepareEncodeJob(job, progress))) return E_UNEXPECTED;
    StagedFile file;
    uint32_t sampleRate = 0;
    const HRESULT encoded = EncodeToFile(job, file, sampleRate);
    RETURN_IF_FAILED(encoded);
    if (IsMarkerSidecarEnabled()) return CommitWithSidecar(file, sampleRate);
    RETURN_IF_FAILED(file.Commit());
    DeleteSidecars();
    return encoded;
}
