/*
 * Decodes an MP3 file to PCM, read in bytes from the current position and sought by sample. Open
 * locates the audio, sets up the decoder, reads the file's info and restarts at the first frame.
 * From there RefillInput fetches compressed bytes, DecodeMore turns them into output, and Deliver
 * passes that to the caller's buffer or, for Seek, drops it. All of them share the position and
 * the pending input and output, which RestartAt sets anew together. The file's info can also be
 * had without Open.
 */
#include "plugin/reading/mp3_reader.h"

#include "foundation/exception_guard.h"
#include "foundation/status.h"
#include "sdk/metadata_records.h"

namespace {

constexpr size_t kProbeBytes = 2048;

// Only a VBRI frame's delay is passed over: files with a Xing or Info frame play from their first decoded
// sample, as they always have.
int32_t EncoderDelay(const AudioLayout& layout, int sampleRate) {
    return layout.vbri ? VbriDecodedDelay(*layout.vbri, sampleRate) : 0;
}

}  // namespace

HRESULT Mp3Reader::QueryInterface(REFIID iid, void** out) { return FindInterface(iid, out, {{IID_IMp3Reader, this}}); }

HRESULT Mp3Reader::GetFileInfo(const wchar_t* path, Mp3FileInfo* info) {
    if (!info) return E_POINTER;
    RETURN_IF_FAILED(EnsureInfo(path));
    *info = info_;
    return S_OK;
}

HRESULT Mp3Reader::CopyMetadataItems(const wchar_t* path, DynArray& destination) {
    RETURN_IF_FAILED(EnsureInfo(path));
    for (const auto* item : metadataItems_->Elements<const MetadataTextItem*>())
        RETURN_IF_FAILED(destination.AddCopy(item, sizeof *item + item->textBytes));
    return S_OK;
}

HRESULT Mp3Reader::EnsureInfo(const wchar_t* path) {
    // Once valid, the info is served without a look at `path`, so until Close a reader speaks for
    // one file.
    if (infoValid_) return S_OK;
    // Loading adds to the list, so texts left by a failed attempt have to go first.
    RETURN_IF_FAILED(ResetInfo());
    RETURN_IF_FAILED(LoadMp3FileInfo(path, info_, metadataItems_.Get()));
    infoValid_ = true;
    return S_OK;
}

HRESULT Mp3Reader::ResetInfo() {
    info_ = {};
    return CreateBlockList(metadataItems_);
}

uint32_t Mp3Reader::GetName(wchar_t* buffer, int32_t capacity) {
    if (buffer && capacity > 0) buffer[0] = L'\0';
    return 0;
}

HRESULT Mp3Reader::Open(const wchar_t* path, uint32_t flags) {
    Close();
    openFlags_ = flags;
    if (const HRESULT status = OpenFile(path); FAILED(status)) {
        Close();
        return status;
    }
    delay_ = EncoderDelay(layout_, info_.sampleRate);
    // Positions inside the reader count the delay: with a length of 100000 and a delay of 529 the
    // end is 100529, and a caller's sample 0 is 529 here.
    endSample_ = info_.Length() + delay_;
    cachedFrame_ = {0, layout_.firstFrame.offset};
    BuildSeekIndex();
    RestartAt(cachedFrame_);
    // Passes over the delay. Should that fail, so will the first read.
    Seek(0);
    return S_OK;
}

HRESULT Mp3Reader::OpenFile(const wchar_t* path) {
    file_ = OpenForReading(path);
    if (!file_) return E_FILE_OPEN;
    RETURN_IF_FAILED(LocateAudio(file_.Get(), GetFileSize64(file_.Get()), layout_));
    RETURN_IF_FAILED(OpenDecoder());
    // Drops info that was read before the file was opened, as it may be out of date.
    RETURN_IF_FAILED(ResetInfo());
    RETURN_IF_FAILED(ReadMp3FileInfo(file_.Get(), layout_, info_, metadataItems_.Get()));
    infoValid_ = true;
    return S_OK;
}

HRESULT Mp3Reader::OpenDecoder() {
    inputOffset_ = layout_.firstFrame.offset;
    // Borrows the input buffer for the probe; RestartAt later goes back to the first frame, so
    // nothing is lost to playback.
    RETURN_IF_FAILED(RefillInput());
    const ByteSpan probed = ByteReader(pendingInput_).TakeUpTo(kProbeBytes);
    MPEGLAYER3WAVEFORMAT format = {};
    int firstFrame = -1;
    RunGuarded([&] { firstFrame = DecoderStreamProbe(probed, format, false); });
    if (firstFrame < 0) return E_FILE_OPEN;

    // The probe averages over its frames, but the host is told the format of the first.
    format.wfx.nChannels = FrameChannelCount(layout_.firstFrame.header);
    format.wfx.nSamplesPerSec = FrameSampleRate(layout_.firstFrame.header);
    return OpenPcmDecoder(format, kInputBytes, stream_, output_);
}

HRESULT Mp3Reader::Close() {
    file_.Reset();
    DecoderStreamClose(stream_);
    stream_ = {};
    pendingOutput_ = {};
    output_.Reset();
    index_ = {};
    infoValid_ = false;
    return S_OK;
}

HRESULT Mp3Reader::Read(void* buffer, uint32_t bytes, uint32_t* bytesRead) {
    if (bytesRead) *bytesRead = 0;
    if (!file_) return E_FILE_READ;
    if (positionBytes_ >= endSample_ * BlockAlign()) return E_END_OF_DATA;
    if (!buffer && bytes != 0) return E_POINTER;

    const int64_t start = positionBytes_;
    const HRESULT status = Deliver(static_cast<uint8_t*>(buffer), bytes);
    if (bytesRead) *bytesRead = static_cast<uint32_t>(positionBytes_ - start);
    // A short read is a success: with 1000 bytes left, a request for 4096 gives S_OK and 1000, and
    // the next one E_END_OF_DATA. A decoding failure looks the same to the caller.
    if (SUCCEEDED(status) || status == E_FILE_READ) return status;
    return positionBytes_ > start ? S_OK : E_END_OF_DATA;
}

HRESULT Mp3Reader::Seek(int64_t sample) {
    if (!file_ || sample < 0) return E_INVALIDARG;
    if (sample > endSample_ - delay_) return E_END_OF_DATA;
    const int64_t target = sample + delay_;
    if (target * BlockAlign() == positionBytes_) return S_OK;

    SeekPoint start;
    // Has to give a frame at or before the target, because Deliver only moves forwards. From a
    // start at 4608 to a target of 5000 it drops 392 samples.
    RETURN_IF_FAILED(FindSeekStart(target, start));
    RestartAt(start);
    const HRESULT status = Deliver(nullptr, (target - start.sample) * BlockAlign());
    // An estimated length may end a little after the last frame.
    if (status == E_END_OF_DATA && target == endSample_) return S_OK;
    return status == E_CODEC_CONVERT ? E_FILE_READ : status;
}

void Mp3Reader::RestartAt(SeekPoint frame) {
    // Offset and position have to describe the same frame, and whatever is still buffered belongs
    // to the old place.
    DecoderStreamReset(stream_);
    inputOffset_ = frame.offset;
    positionBytes_ = frame.sample * BlockAlign();
    pendingInput_ = {};
    pendingOutput_ = {};
}

// Moves the position on by `bytes`, or as far as it can. Without a buffer the samples are dropped.
HRESULT Mp3Reader::Deliver(uint8_t* buffer, int64_t bytes) {
    while (bytes > 0) {
        const int64_t wanted = std::min(bytes, endSample_ * BlockAlign() - positionBytes_);
        if (wanted <= 0) return E_END_OF_DATA;
        if (pendingOutput_.empty()) RETURN_IF_FAILED(DecodeMore(wanted));
        const auto count = static_cast<size_t>(std::min<int64_t>(wanted, pendingOutput_.size()));
        if (buffer) buffer = std::copy_n(pendingOutput_.data(), count, buffer);
        pendingOutput_ = pendingOutput_.subspan(count);
        positionBytes_ += count;
        bytes -= count;
    }
    return S_OK;
}

// Decodes at least one frame, and no more than are wanted: the next request may be for another place.
HRESULT Mp3Reader::DecodeMore(int64_t wantedBytes) {
    const int frameBytes = Layer3SamplesPerFrame(stream_.sourceRate) * stream_.outputChannels * sizeof(int16_t);
    // Rounds up to whole frames: with frames of 4608 bytes, 1 wanted byte gives room for one
    // frame, 4608 give 9215, which still holds just one, and 4609 give two.
    const auto room = static_cast<uint32_t>(std::min<int64_t>(wantedBytes + frameBytes - 1, output_.size()));
    for (;;) {
        if (pendingInput_.empty()) RETURN_IF_FAILED(RefillInput());
        DecoderBufferHeader source = {.length = pendingInput_.size(), .data = pendingInput_.data()};
        DecoderBufferHeader output = {.length = room, .data = output_.data()};
        DecoderStreamResult result = DECODER_STREAM_FAILED;
        RunGuarded([&] { result = DecoderStreamConvert(stream_, source, output); });
        pendingInput_ = pendingInput_.subspan(source.used);
        pendingOutput_ = {output.data, output.used};

        const bool failed = result != DECODER_STREAM_OK;
        // Deliver comes here with nothing pending, so positionBytes_ is where this output starts.
        // What was decoded before the failure is still handed out, and its end becomes the new
        // end.
        if (failed) endSample_ = std::min(endSample_, (positionBytes_ + output.used) / BlockAlign());
        if (output.used != 0) return S_OK;
        if (failed) return E_CODEC_CONVERT;
        // No input used and no output made: another round would change nothing.
        if (source.used == 0) return E_END_OF_DATA;
    }
}

// Reads whole blocks where the stream has them, and nothing of an ID3v1 tag.
HRESULT Mp3Reader::RefillInput() {
    const bool hasBlocks = stream_.blockSize > 1 && stream_.blockSize <= kInputBytes;
    // If kInputBytes were 8192 and the block size 417, this would be 7923 bytes, or 19 whole
    // blocks.
    const size_t readSize = kInputBytes - (hasBlocks ? kInputBytes % stream_.blockSize : 0);
    const auto wanted = static_cast<size_t>(std::clamp<int64_t>(layout_.dataEnd - inputOffset_, 0, readSize));
    size_t size = 0;
    if (!SeekTo(file_.Get(), inputOffset_) || !ReadUpTo(file_.Get(), {input_, wanted}, size)) return E_FILE_READ;
    inputOffset_ += size;
    pendingInput_ = {input_, size};
    return S_OK;
}
