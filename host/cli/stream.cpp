/*
 * Records an MP3 stream from a URL into a WAV file. RunStream builds a Recording, which opens the
 * stream and learns its format, and only then can the WAV writer be made. Status reports arrive
 * through OnStatus and are kept as flags, which explain a failure and end the wait. The samples
 * take another path, from the PCM sink's callback straight to the writer.
 */
#include "host/cli/interrupt.h"
#include "host/cli/verbs.h"
#include "host/net_sinks.h"
#include "host/plugin_library.h"
#include "host/wav_writer.h"
#include "sdk/fourcc.h"

#include <cstdio>
#include <cwctype>

namespace host {
namespace {

constexpr DWORD kPollMs = 50;

constexpr std::pair<NetStatus, const char*> kStatusNames[] = {
    {NET_STATUS_CONNECTING, "connecting"},
    {NET_STATUS_CONNECTED, "connected"},
    {NET_STATUS_OPENED, "opened"},
    {NET_STATUS_BUFFERING, "buffering"},
    {NET_STATUS_REBUFFERING, "re-buffering"},
    {NET_STATUS_BUFFER_READY, "buffer ready"},
    {NET_STATUS_DECODING_STARTED, "decoding started"},
    {NET_STATUS_DECODING_ENDED, "decoding ended"},
    {NET_STATUS_SERVER_FULL, "server full"},
    {NET_STATUS_OPEN_FAILED, "open failed"},
};

constexpr std::pair<uint32_t, const char*> kTextNames[] = {
    {FourCC("INAM"), "Name:"}, {FourCC("IART"), "Artist:"}, {FourCC("IGNR"), "Genre:"}, {FourCC("TURL"), "Address:"}};

void PrintLine(const char* label, const std::string& text) {
    std::printf("%-9s %s\n", label, text.c_str());
    // Shows the line at once even if the output is a pipe or file, which the C runtime buffers.
    std::fflush(stdout);
}

void PrintTexts(INetMp3Source& source) {
    for (const auto& [id, label] : kTextNames) {
        wchar_t buffer[1024];
        // Counted in characters, not bytes, and set anew for each text because the call gets a
        // pointer to it.
        int32_t length = std::size(buffer);
        if (source.GetInfoText(id, buffer, &length) != S_OK) continue;
        // Skips leading spaces: "  Jazz" becomes "Jazz".
        std::wstring text = buffer + std::wcsspn(buffer, L" ");
        // They are a stranger's, and a terminal would obey its control characters.
        std::erase_if(text, std::iswcntrl);
        PrintLine(label, ToUtf8(text));
    }
}

// One opened stream and what has been reported of it. The status sink is bound to this object's
// address, so the object must stay where it was built; its atomic members already rule out copying
// and moving.
class Recording {
public:
    explicit Recording(std::wstring url) : url_(std::move(url)) {
        const ComPtr<INetMp3Factory> factory = PluginLibrary().Create<INetMp3Factory>();
        // Set before OpenUrl, so that reports made during opening reach the flags that
        // WhyNotOpened reads.
        factory->SetStatusSink(MakeComObject<StatusSink>(std::bind_front(&Recording::OnStatus, this)).Get());
        const HRESULT status = factory->OpenUrl(&source_, url_.c_str(), 0);
        // Check would let S_FALSE pass as a success, but here it means that nothing was opened.
        if (status != S_OK) throw Failure(url_, WhyNotOpened(status));
        Check(source_->GetStream(&stream_, 0), url_);
        Check(stream_->GetFormat(&format_, sizeof format_, nullptr), url_);
    }

    INetMp3Source& Source() const { return *source_.Get(); }
    const WAVEFORMATEX& Format() const { return format_; }

    // Until the stream ends, `maxFrames` are written or the user interrupts. Returns the frames written.
    int64_t WriteTo(WavWriter& output, int64_t maxFrames) {
        int64_t frames = 0;
        std::exception_ptr failure;
        PcmSink sink(format_.nChannels, [&](int64_t, std::span<const int16_t> samples) {
            // Cuts the last block to what is still wanted. In stereo, 2304 samples are 1152
            // frames; if 1000 frames are left, only the first 2000 samples are written.
            const int64_t count = std::min<int64_t>(samples.size() / format_.nChannels, maxFrames - frames);
            try {
                output.Write(samples.first(count * format_.nChannels));
            } catch (...) {
                // The exception must not travel through the plug-in's code that calls the sink, so
                // it is kept and thrown again once decoding has stopped.
                failure = std::current_exception();
            }
            frames += count;
            return !failure && frames < maxFrames;
        });
        stream_->SetSink(&sink);
        // Only a failure reported from here on counts. The flag ended_ isn't cleared, so one
        // Recording serves one WriteTo.
        failed_ = false;
        Check(source_->StartDecode(0, 0, 0, 0, nullptr), url_);
        WaitForEnd();
        // Comes before the throws and the return below, because the sink and the variables that
        // its callback uses live in this function's frame.
        source_->StopDecode();
        if (failure) std::rethrow_exception(failure);
        // Whether decoding had started tells a failed conversion from a codec that didn't open.
        if (failed_) throw Failure(url_, started_ ? E_CODEC_CONVERT : E_CODEC_OPEN);
        return frames;
    }

private:
    // A status without a name in the table prints nothing.
    void OnStatus(NetStatus status) {
        for (const auto& [known, name] : kStatusNames) {
            if (known == status) PrintLine("Status:", name);
        }
        if (status == NET_STATUS_CONNECTED) connected_ = true;
        if (status == NET_STATUS_SERVER_FULL) serverFull_ = true;
        if (status == NET_STATUS_OPEN_FAILED) failed_ = true;
        if (status == NET_STATUS_DECODING_STARTED) started_ = true;
        if (status == NET_STATUS_DECODING_ENDED) ended_ = true;
    }

    const char* WhyNotOpened(HRESULT status) const {
        // The earliest obstacle is named first, since without a connection the later tests say
        // nothing useful.
        if (!connected_) return "no connection could be made";
        if (serverFull_) return "the server is full";
        return status == S_FALSE ? "the server sent nothing" : "this is not an MP3 stream";
    }

    // The source tells of the end however decoding ends.
    void WaitForEnd() const {
        // Ctrl-C is taken over only during the wait, where it ends the recording but not the
        // program, so the output can still be finished.
        const Interrupt interrupt;
        while (!ended_ && !interrupt.Requested()) Sleep(kPollMs);
    }

    std::wstring url_;
    // Atomic because the caller sleeps in WaitForEnd while another thread reports.
    std::atomic<bool> connected_ = false, serverFull_ = false, failed_ = false, started_ = false, ended_ = false;
    WAVEFORMATEX format_ = {};
    // Declared before the stream, and so released after it.
    ComPtr<INetMp3Source> source_;
    ComPtr<INetAudioStream> stream_;
};

}  // namespace

void RunStream(Arguments& arguments) {
    // Without the option the limit is INT32_MAX seconds. The cap also keeps the product with the
    // sample rate below within 64 bits, whatever 32-bit rate the format holds.
    const int64_t seconds = std::min<int64_t>(arguments.TakeNumber(L"--seconds").value_or(INT32_MAX), INT32_MAX);
    const std::vector<std::wstring> operands = arguments.TakeOperands(2);

    Recording recording(operands[0]);
    PrintTexts(recording.Source());
    WavWriter output(operands[1], recording.Format());
    const int64_t frames = recording.WriteTo(output, seconds * recording.Format().nSamplesPerSec);
    output.Finish();
    std::printf("Wrote %s (%lld samples)\n", ToUtf8(operands[1]).c_str(), frames);
}

}  // namespace host
