// A host that plays a URL through the DLL and remembers all that it is told.
#pragma once

#include <gtest/gtest.h>

#include "host/net_sinks.h"
#include "host/plugin_library.h"
#include "tests/support/loopback_server.h"
#include "tests/support/reading.h"
#include "tests/support/window_driver.h"

#include <algorithm>
#include <mutex>

using Statuses = std::vector<int>;

class Listener {
public:
    // The source goes first: its thread calls the other members.
    ~Listener() { Release(); }

    HRESULT Open(const std::wstring& url) {
        const auto record = [this](NetStatus status) {
            const std::lock_guard lock(mutex_);
            statuses_.push_back(status);
        };
        const auto factory = host::PluginLibrary().Create<INetMp3Factory>();
        statusSink_ = MakeComObject<host::StatusSink>(record);
        factory->SetStatusSink(statusSink_.Get());
        const HRESULT status = factory->OpenUrl(&source, url.c_str(), 0);
        if (status != S_OK) return status;

        host::Check(source->GetStream(&stream, 0), url);
        host::Check(stream->GetFormat(&format, sizeof format, nullptr), url);
        sink_.emplace(format.nChannels, std::bind_front(&Listener::OnSamples, this));
        return stream->SetSink(&*sink_);
    }

    HRESULT Start() { return source->StartDecode(0, 0, 0, 0, nullptr); }

    void Release() {
        stream.Reset();
        source.Reset();
    }

    void WaitFor(NetStatus status) {
        test::WaitUntil([&] { return std::ranges::count(AllStatuses(), status) > 0; }, "a status");
    }

    test::Pcm PlayToEnd() {
        EXPECT_EQ(Start(), S_OK);
        WaitFor(NET_STATUS_DECODING_ENDED);
        return Heard();
    }

    test::Pcm Heard() {
        const std::lock_guard lock(mutex_);
        return samples_;
    }

    Statuses AllStatuses() {
        const std::lock_guard lock(mutex_);
        return statuses_;
    }

    // Whether the plug-in still holds the status sink.
    bool SinkIsHeld() const {
        if (!statusSink_) return false;
        statusSink_->AddRef();
        return statusSink_->Release() > 1;
    }

    // Without those on buffering, which depend on how the threads happen to run.
    Statuses Milestones() {
        Statuses statuses = AllStatuses();
        for (const int status : {NET_STATUS_BUFFERING, NET_STATUS_REBUFFERING, NET_STATUS_BUFFER_READY})
            std::erase(statuses, status);
        return statuses;
    }

    ComPtr<INetMp3Source> source;
    ComPtr<INetAudioStream> stream;
    WAVEFORMATEX format = {};
    // On the decode thread, after each delivery; false ends decoding.
    std::function<bool()> afterSamples = [] { return true; };

private:
    bool OnSamples(int64_t time, std::span<const int16_t> samples) {
        {
            const std::lock_guard lock(mutex_);
            EXPECT_NEAR(time, samples_.size() / format.nChannels * 1e7 / format.nSamplesPerSec, 100);
            samples_.insert(samples_.end(), samples.begin(), samples.end());
        }
        return afterSamples();
    }

    ComPtr<host::StatusSink> statusSink_;
    std::mutex mutex_;
    Statuses statuses_;
    test::Pcm samples_;
    std::optional<host::PcmSink> sink_;
};

// An ID3v2 tag of `size` bytes in all.
inline test::Bytes MakeTag(size_t size, test::Bytes frames = test::Id3TextBytes("TIT2", "Title")) {
    frames.resize(size - 10);
    return test::Id3TagBytes(frames);
}
