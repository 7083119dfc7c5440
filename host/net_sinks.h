// What the host gives a network source to hear of its progress and to get its samples. The listeners are
// called on the plug-in's threads, and must not throw.
#pragma once

#include "sdk/com_object.h"
#include "sdk/net_source.h"

#include <functional>
#include <span>

namespace host {

class StatusSink : public ComObject<INetStatusSink> {
public:
    using Listener = std::function<void(NetStatus)>;

    explicit StatusSink(Listener listener) : listener_(std::move(listener)) {}

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        return FindInterface(iid, out, {{IID_IUnknown, this}});
    }

    STDMETHODIMP OnStatus(NetStatus status, uint32_t, uint32_t) override {
        listener_(status);
        return S_OK;
    }

private:
    Listener listener_;
};

class PcmSink final : public INetPcmSink {
public:
    // Answers false to end decoding.
    using Listener = std::function<bool(int64_t time, std::span<const int16_t> samples)>;

    PcmSink(int channels, Listener listener) : channels_(channels), listener_(std::move(listener)) {}

    STDMETHODIMP OnSamples(int64_t time, const void* samples, uint32_t frames) override {
        return listener_(time, {static_cast<const int16_t*>(samples), frames * channels_}) ? S_OK : E_ABORT;
    }

private:
    int channels_;
    Listener listener_;
};

}  // namespace host
